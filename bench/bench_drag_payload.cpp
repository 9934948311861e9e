// A cell drag of 20 columns of 1,000 frames, each frame carrying a 1 KB
// drawing block, stored as a drag payload and read back
// (DD_DragUtil::StoreDragObjectToStore, GetDragObjectFromStore), beside
// QDataStream writing and reading the same lists (per column the frame
// count, per frame an absent flag, the block, the label and the
// annotation). Each iteration writes everything into memory, then reads it
// all back. Both sides check what they read: the frame count and the sum of
// every block's bytes; a mismatch fails the run.
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragSequence.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"
#include "DD_PersistentClasses.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Together these give 20,000 frames and 20,480,000 block bytes, written and then read in each
// iteration on both sides.
constexpr int kColumns = 20;
constexpr int kFrames = 1'000;
constexpr int kBlock = 1'024;

unsigned char BlockByte(int column, int frame, int i)
{
    // The cast keeps the low eight bits, so the last byte of the last frame, 19 * 7 + 999 * 3 +
    // 1023 = 4153, becomes 57.
    return static_cast<unsigned char>(column * 7 + frame * 3 + i);
}

uint64_t ExpectedSum()
{
    // A block runs through all 256 byte values four times and so adds 130,560; the 20,000 blocks
    // reach 2,611,200,000, more than a signed 32-bit sum could hold.
    uint64_t sum = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int f = 0; f < kFrames; ++f)
            for (int i = 0; i < kBlock; ++i)
                sum += BlockByte(c, f, i);
    return sum;
}

std::unique_ptr<DD_DragObject> BuildDrag()
{
    DD_InstallPersistentClasses();
    auto* descriptors = new DD_DragLevelDescriptorList;
    auto* levels = new DD_DragLevelList(UT_String("Scene"), 1);
    std::vector<unsigned char> block(kBlock);
    // Each pass adds one descriptor and one level, so both lists hold the columns in the same
    // order.
    for (int c = 0; c < kColumns; ++c) {
        auto* column = new DD_DragVectorLevelDescriptor(1);
        column->AddSequence(0, kFrames);
        descriptors->AddObjectDescriptor(column, true);
        auto* sequence = new DD_DragSequence;
        for (int f = 0; f < kFrames; ++f) {
            for (int i = 0; i < kBlock; ++i)
                block[size_t(i)] = BlockByte(c, f, i);
            auto* data = new DD_DragDataStore(block.data(), kBlock);
            sequence->AddFrame(
                new DD_DragFrame(data, true, UT_String("A"), UT_Id(), UT_Id(0), UT_Id(0), UT_String()), true);
        }
        auto* level = new DD_DragLevel;
        // BM_DragPayload fetches the frames with GetSequence(0), so each level gets exactly one
        // sequence.
        level->AddSequence(0, sequence, true);
        levels->AddLevel(level, true);
    }
    return std::make_unique<DD_DragObject>(levels, descriptors, nullptr);
}

void Check(benchmark::State& state, int frames, uint64_t sum)
{
    // Computed on the first call and kept: Check runs inside the timed loops, and later calls must
    // not walk the 20 million bytes again.
    static const uint64_t expected = ExpectedSum();
    if (frames != kColumns * kFrames || sum != expected)
        state.SkipWithError("read back other data than was written");
}

void BM_DragPayload(benchmark::State& state)
{
    // Built once ahead of the loop, so the timing covers storing and reading but not the building
    // of the source.
    const std::unique_ptr<DD_DragObject> drag = BuildDrag();
    for (auto _ : state) {
        DB_MemFile memory;
        {
            // The inner scope ends the writer's life before the same memory file is reset and
            // handed to the reader.
            CPersistentStore out(&memory, true);
            DD_DragUtil::StoreDragObjectToStore(out, *drag, DD_DropMode::GetClipBoardDefault());
        }
        memory.Reset();
        CPersistentStore in(&memory, true);
        DD_DropMode mode;
        std::unique_ptr<DD_DragObject> read(DD_DragUtil::GetDragObjectFromStore(in, mode, false));
        int frames = 0;
        uint64_t sum = 0;
        // The casts to references throw std::bad_cast when an object read back has another type.
        const auto& levels = dynamic_cast<const DD_DragLevelList&>(*read->GetDragDataObject());
        for (uint32_t c = 0; c < levels.CountLevel(); ++c) {
            const auto& sequence = dynamic_cast<const DD_DragSequence&>(*levels.GetLevel(c)->GetSequence(0));
            for (uint32_t f = 0; f < sequence.CountFrames(); ++f) {
                const auto& frame = dynamic_cast<const DD_DragFrame&>(*sequence.GetFrame(f));
                const auto& data = dynamic_cast<const DD_DragDataStore&>(*frame.GetDataFrame());
                for (uint32_t i = 0; i < data.GetStoreSize(); ++i)
                    sum += data.GetBuffer()[i];
                ++frames;
            }
        }
        Check(state, frames, sum);
    }
}
BENCHMARK(BM_DragPayload)->Unit(benchmark::kMillisecond);

void BM_QDataStreamPeer(benchmark::State& state)
{
    std::vector<std::vector<QByteArray>> columns(kColumns);
    for (int c = 0; c < kColumns; ++c) {
        for (int f = 0; f < kFrames; ++f) {
            // The bytes start out unset; the loop below fills all of them before the block is
            // stored.
            QByteArray block(kBlock, Qt::Uninitialized);
            for (int i = 0; i < kBlock; ++i)
                block[i] = char(BlockByte(c, f, i));
            columns[size_t(c)].push_back(block);
        }
    }
    const QString label = QStringLiteral("A");
    for (auto _ : state) {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream out(&buffer);
            // QDataStream defaults to big-endian, so writer and reader must both set this order or
            // the counts and lengths would be misread.
            out.setByteOrder(QDataStream::LittleEndian);
            // A frame takes 1 byte for the flag, 4 + 1,024 for the block, 4 + 2 for the label and
            // 4 for the null string: 1,039 bytes. With the counts, the buffer reaches 20,780,084
            // bytes.
            out << qint32(columns.size());
            for (const auto& column : columns) {
                out << qint32(column.size());
                for (const QByteArray& block : column)
                    out << false << block << label << QString();
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        in.setByteOrder(QDataStream::LittleEndian);
        qint32 count = 0;
        in >> count;
        // A negative count would turn into a huge size_t, so it is taken as zero; Check then fails
        // on the frame count.
        std::vector<std::vector<QByteArray>> read(static_cast<size_t>(count > 0 ? count : 0));
        int frames = 0;
        uint64_t sum = 0;
        for (auto& column : read) {
            qint32 n = 0;
            in >> n;
            for (qint32 f = 0; f < n; ++f) {
                bool absent = false;
                QByteArray block;
                QString readLabel;
                QString note;
                in >> absent >> block >> readLabel >> note;
                // Where char is signed, a byte of 200 would count as -56, hence the cast before
                // adding.
                for (char byte : block)
                    sum += static_cast<unsigned char>(byte);
                // The move may leave the block empty, so it follows the summing.
                column.push_back(std::move(block));
                ++frames;
            }
        }
        Check(state, frames, sum);
    }
}
BENCHMARK(BM_QDataStreamPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

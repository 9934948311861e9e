// The persistence stream's primitives through a memory stream and back,
// beside QDataStream over a QBuffer doing the same work (little-endian, so
// neither side swaps bytes): 1 M 32-bit integers, 1 M doubles and 100 k
// strings of 16 UTF-16 units. Each iteration writes everything, then reads
// it all back. The strings also go through a file. Both sides check what
// they read: the sum of the numbers against the sum written, every string
// against the one written; a mismatch fails the run.
#include "CPersistentStore.h"
#include "DB_File.h"
#include "DB_MemFile.h"
#include "UT_String.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

// Each count drives the write loop, the read loop and the item total of a run, so writer and
// reader stay matched. Strings() is also sized by kStrings, because the readers index it by the
// loop counter.
constexpr int kNumbers = 1'000'000;
constexpr int kStrings = 100'000;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The benchmarks call it before their timed loop, which keeps the building out of the measurement.
const std::vector<UT_String>& Strings()
{
    static const std::vector<UT_String> strings = [] {
        std::vector<UT_String> out;
        for (int i = 0; i < kStrings; ++i) {
            // The prefix has 14 units and the two appended characters make 16. For i = 27 they are
            // 'B' (27 % 26 = 1) and '7' (27 % 10 = 7). Neighbouring strings always differ, so
            // reading one string too many or too few shows up as mismatches.
            UT_String s(u"Layer drawing ");
            s += static_cast<char16_t>(u'A' + i % 26);
            s += static_cast<char16_t>(u'0' + i % 10);
            out.push_back(s);
        }
        return out;
    }();
    return strings;
}

// Converted from Strings(), so both sides carry the same text in the same order.
const std::vector<QString>& QStrings()
{
    static const std::vector<QString> strings = [] {
        std::vector<QString> out;
        for (const UT_String& s : Strings())
            out.push_back(s.ToQString());
        return out;
    }();
    return strings;
}

// Adds the expected values in the order the reader did and in the same Sum type, so exact
// comparison is sound for doubles too: the terms and partial sums are multiples of 0.5, far below
// the limit of exact representation.
template <class Sum, class ValueOf> void CheckSum(benchmark::State& state, Sum sum, ValueOf valueOf)
{
    Sum expected = 0;
    for (int32_t i = 0; i < kNumbers; ++i)
        expected += valueOf(i);
    if (sum != expected)
        state.SkipWithError("the values read back differ from those written");
}

// The count covers all iterations of the run, and the counter is reported even when it is zero.
void CheckStrings(benchmark::State& state, int64_t mismatched)
{
    state.counters["mismatched"] = double(mismatched);
    if (mismatched)
        state.SkipWithError("the strings read back differ from those written");
}

// Writes kNumbers values, valueOf(0) .. valueOf(kNumbers - 1), then reads
// them back and sums them.
template <class Value, class Sum, class ValueOf> void StoreRoundTrip(benchmark::State& state, ValueOf valueOf)
{
    // Sum must be wider than a 32-bit Value: 0 + 1 + ... + 999,999 is 499,999,500,000. It is
    // declared outside the loop because CheckSum needs the last iteration's result.
    Sum sum = 0;
    for (auto _ : state) {
        // A new file each iteration, so every pass starts empty and pays for the growth of its
        // storage.
        DB_MemFile file;
        CPersistentStore out(file, true);
        for (int32_t i = 0; i < kNumbers; ++i)
            out << valueOf(i);
        // The second store starts reading at the first value without a seek here; the QBuffer
        // version needs one.
        CPersistentStore in(file, true);
        sum = 0;
        for (int i = 0; i < kNumbers; ++i) {
            Value v;
            in >> v;
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is a value both written and read back.
    state.SetItemsProcessed(state.iterations() * kNumbers);
    CheckSum(state, sum, valueOf);
}

// The same work through QDataStream over a QBuffer.
template <class Value, class Sum, class ValueOf> void QDataStreamRoundTrip(benchmark::State& state, ValueOf valueOf)
{
    Sum sum = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        QDataStream out(&buffer);
        // QDataStream defaults to big-endian, so writer and reader must both be set, or the values
        // would come back byte-swapped.
        out.setByteOrder(QDataStream::LittleEndian);
        for (int32_t i = 0; i < kNumbers; ++i)
            out << valueOf(i);
        // Both streams share the buffer's single position, which stands at the end after writing.
        buffer.seek(0);
        QDataStream in(&buffer);
        in.setByteOrder(QDataStream::LittleEndian);
        sum = 0;
        for (int i = 0; i < kNumbers; ++i) {
            Value v;
            in >> v;
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNumbers);
    CheckSum(state, sum, valueOf);
}

// The returned type picks the stream's operator<<, so it has to match the Value that the round
// trip reads.
constexpr auto Int32Of = [](int32_t i) { return i; };
constexpr auto DoubleOf = [](int32_t i) { return i * 0.5; };

void BM_Store_Int32(benchmark::State& state)
{
    StoreRoundTrip<int32_t, int64_t>(state, Int32Of);
}

void BM_QDataStream_Int32(benchmark::State& state)
{
    QDataStreamRoundTrip<qint32, int64_t>(state, Int32Of);
}

void BM_Store_Double(benchmark::State& state)
{
    StoreRoundTrip<double, double>(state, DoubleOf);
}

void BM_QDataStream_Double(benchmark::State& state)
{
    QDataStreamRoundTrip<double, double>(state, DoubleOf);
}

void BM_Store_String16(benchmark::State& state)
{
    const auto& strings = Strings();
    int64_t mismatched = 0;
    for (auto _ : state) {
        DB_MemFile file;
        CPersistentStore out(file, true);
        for (const UT_String& s : strings)
            out << s;
        CPersistentStore in(file, true);
        size_t units = 0;
        // One string object receives every read, as on the QDataStream side.
        UT_String s;
        for (int i = 0; i < kStrings; ++i) {
            in >> s;
            units += s.size();
            // Adds 1 for a differing string and 0 otherwise; the comparison is inside the timed
            // loop on both sides.
            mismatched += !(s == strings[size_t(i)]);
        }
        benchmark::DoNotOptimize(units);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
    CheckStrings(state, mismatched);
}

void BM_QDataStream_String16(benchmark::State& state)
{
    const auto& strings = QStrings();
    int64_t mismatched = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        QDataStream out(&buffer);
        out.setByteOrder(QDataStream::LittleEndian);
        for (const QString& s : strings)
            out << s;
        buffer.seek(0);
        QDataStream in(&buffer);
        in.setByteOrder(QDataStream::LittleEndian);
        qsizetype units = 0;
        QString s;
        for (int i = 0; i < kStrings; ++i) {
            in >> s;
            units += s.size();
            mismatched += !(s == strings[size_t(i)]);
        }
        benchmark::DoNotOptimize(units);
    }
    state.SetItemsProcessed(state.iterations() * kStrings);
    CheckStrings(state, mismatched);
}

// The strings again through a file on the temporary folder, so the cost of
// the file stream and of its bounds checks shows.
void BM_StoreFile_String16(benchmark::State& state)
{
    const auto& strings = Strings();
    const auto path = std::filesystem::temp_directory_path() / "bench_store_roundtrip.bin";
    int64_t mismatched = 0;
    for (auto _ : state) {
        DB_File file;
        file.CreateForOutput(path);
        CPersistentStore out(file, false);
        for (const UT_String& s : strings)
            out << s;
        // The same DB_File is reopened for reading, so writing has to be finished first; the store
        // above is not used after this. Closing and reopening count towards the time.
        file.Close();
        file.OpenForInput(path);
        CPersistentStore in(file, false);
        size_t units = 0;
        UT_String s;
        for (int i = 0; i < kStrings; ++i) {
            in >> s;
            units += s.size();
            mismatched += !(s == strings[size_t(i)]);
        }
        benchmark::DoNotOptimize(units);
    }
    // Done after the loop, so deleting the file is not timed; each iteration reuses the same path.
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kStrings);
    CheckStrings(state, mismatched);
}

} // namespace

// Benchmarks run in the order registered, which puts each store result next to its QDataStream
// counterpart.
BENCHMARK(BM_Store_Int32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStream_Int32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_Double)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStream_Double)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Store_String16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStream_String16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFile_String16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

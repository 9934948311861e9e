// A peg pasted or dragged onto a peg and its clone: the first byte picks the
// payload's data version (bits 1 to 7: 30, 31, 51 to 58, or a payload
// version 10001 to 10005), the next six the drop (the peg functions chosen,
// create-keyframe and move flags, write kind, the receiver's length, whether
// an offset object comes and whether the offset is the exact-restore mark, drop frame, frame count,
// start offset and the receiver's start); the rest is the dropped peg's
// level properties as a drag data store holds them. Every failure must be
// the storage error; the merged peg is then evaluated at a spread of
// frames, and its record must store and read back the same. Both pegs are
// read before the drop too: what they give after it must be what the same
// pegs give that were never read before.
#include "../PegReadings.h"
#include "AS_CommonPegLevel.h"
#include "AS_DopeSheetId.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragDataStore.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"
#include "SP_Cube.h"
#include "VS_Matrix.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int32_t kVersions[] = {30, 31, 51, 52, 53, 54, 55, 56, 57, 58, 10001, 10002, 10003, 10004, 10005};
const int kDurations[] = {0, 1, 2, 5, 12, 40, 3, 9};
const double kFrames[] = {-3.0, 0.0, 0.5, 1.0, 4.0, 17.0, 250.0, 99999.0};
constexpr std::size_t kHeader = 7;

DD_DropMode ModeFrom(const uint8_t* data)
{
    DD_DropMode mode;
    mode.m_velocity = data[1] & 1;
    mode.m_motion = data[1] & 2;
    mode.m_scaling = data[1] & 4;
    mode.m_rotation = data[1] & 8;
    mode.m_skew = data[1] & 16;
    mode.m_pivotPath = data[1] & 32;
    mode.m_createKeyFrame = data[1] & 64;
    mode.m_move = data[1] & 128;
    mode.m_writeKind = 1 + (data[2] & 3);
    return mode;
}

std::vector<uint8_t> Write(const AS_PegLevelObj& peg)
{
    DB_MemFile memory;
    CPersistentStore store(&memory, true);
    store.StoreObject(&peg);
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

std::unique_ptr<AS_PegLevelObj> Read(std::vector<uint8_t>& bytes)
{
    DB_BufferFile file;
    file.SetBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    CPersistentStore store(file, true);
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    auto* peg = dynamic_cast<AS_PegLevelObj*>(object.get());
    if (!peg)
        std::abort();
    object.release();
    return std::unique_ptr<AS_PegLevelObj>(peg);
}

void Evaluate(AS_PegLevelObj& peg)
{
    VS_Matrix m;
    for (const double frame : kFrames) {
        peg.GetMatrix(m, frame);
        peg.GetInvTranslationRotationMatrix(m, frame);
        peg.GetPegVelocityValueAt(frame);
    }
    peg.PegRange();
    SP_Cube cube;
    m.IdentityMatrix();
    peg.GetBoundingCube(cube, m);
}

// A peg and its clone, sharing their data, built and dropped onto as the
// input says.
struct Dropped
{
    std::unique_ptr<AS_PegLevelObj> m_peg;
    std::unique_ptr<AS_ClonableLevel> m_clone;

    AS_PegLevelObj& Sister() const { return dynamic_cast<AS_PegLevelObj&>(*m_clone); }
};

// `readFirst` reads both pegs before the drop: what they keep from that
// must not outlive it.
Dropped Drop(const uint8_t* data, size_t size, bool readFirst)
{
    const int32_t version = kVersions[(data[0] >> 1) % std::size(kVersions)];
    const DD_DropMode mode = ModeFrom(data);
    const int duration = kDurations[(data[2] >> 2) % std::size(kDurations)];
    const long dropStart = static_cast<int8_t>(data[3]);
    const long count = data[4];
    const int startOffset = static_cast<int8_t>(data[5]);
    const int ownStart = data[6] % 32;

    const bool withOffset = !(data[2] & 32);
    const bool restoreMark = data[2] & 128;

    Dropped dropped;
    dropped.m_peg.reset(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 2003, duration));
    AS_PegLevelObj& peg = *dropped.m_peg;
    peg.SetStartFrame(ownStart);
    peg.SetPegStaticRotation(10.0);
    peg.SetPegStaticScaleEW(0.0);
    dropped.m_clone.reset(peg.Clone(2004, true));
    AS_PegLevelObj& sister = dropped.Sister();
    if (readFirst) {
        fuzz_support::Readings(peg, false);
        fuzz_support::Readings(sister, true);
    }
    DD_DragDataStore properties(data + kHeader, static_cast<uint32_t>(size - kHeader));
    properties.GetStore().SetFileVersion(version);
    for (AS_PegLevelObj* level : {&peg, &sister}) {
        UT_String name;
        int32_t sourceCommon = -1;
        try {
            DD_CellItrDragUtil::ExtractProperty(&properties, name, sourceCommon);
            level->DropProperties(&properties, false);
        } catch (const DB_Exception&) {
            // A short or damaged store: nothing of it is merged.
        }
    }
    DD_DragOffset offset(restoreMark ? AS_PegLevelBase::UNDO_COMMAND_OFFSET : startOffset);
    DD_DragSequence cells;
    CPersistentObjBase& sequence = withOffset ? static_cast<CPersistentObjBase&>(offset) : cells;
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    for (AS_PegLevelObj* level : {&peg, &sister})
        level->DropSequence(static_cast<int32_t>(dropStart), static_cast<int32_t>(count), sequence, mode, banks, list,
            false, AS_DopeSheetId(1), order, nullptr, nullptr);
    return dropped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    const Dropped dropped = Drop(data, size, true);
    AS_PegLevelObj& peg = *dropped.m_peg;
    AS_PegLevelObj& sister = dropped.Sister();
    const AS_CommonPegLevel* common = peg.GetCommonPegLevel();
    if (common->GetPegDuration() > AS_CommonPegLevel::kMaxDuration)
        std::abort();
    Evaluate(sister);
    Evaluate(peg);
    // The same pegs never read before: every reading the same bits.
    const Dropped unread = Drop(data, size, false);
    fuzz_support::Check(fuzz_support::Readings(peg, true) == fuzz_support::Readings(*unread.m_peg, false));
    fuzz_support::Check(fuzz_support::Readings(sister, false) == fuzz_support::Readings(unread.Sister(), true));
    for (const AS_PegLevelObj* level : {&peg, &sister}) {
        std::vector<uint8_t> first = Write(*level);
        std::vector<uint8_t> second = Write(*Read(first));
        if (Write(*Read(second)) != second)
            std::abort();
    }
    return 0;
}

/*
 * Implements a timeline level whose content is a peg animation, split between a shared
 * AS_CommonPegLevel that clones refer to and the start frame, offsets and other properties each
 * peg holds itself. Editing calls translate scene frames into frames counted from the peg's start,
 * change the shared animation, then resequence its functions. Drag and drop runs in two stages:
 * DropProperties reads the dropped records, and DropSequence later merges or restores them. The
 * editing and loading methods raise SP_AnimationRevision before their first check, so it rises
 * even when they then change nothing.
 */
#include "AS_PegLevelObj.h"

#include "AS_CommonPegLevel.h"
#include "C3DPoint.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_RegisterObjList.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DropMode.h"
#include "SP_AnimationRevision.h"

#include <algorithm>

template <> const uint16_t CPersistentType<AS_PegLevelObj>::s_id = DB_ClassId::AS_PegLevelObj;
static CPersistentType<AS_PegLevelObj> s_pegLevelType(DB_ClassName::AS_PegLevelObj);

namespace {

// From this file version peg records carry the element block.
constexpr int32_t kElementBlockVersion = 57;

} // namespace

AS_PegLevelObj::AS_PegLevelObj()
    : AS_ClonableLevel(nullptr, DopeSheetLevelId(), kPegLevel)
{ }

AS_PegLevelObj::AS_PegLevelObj(DopeSheetLevelId id, AS_CommonPegLevel* common)
    : AS_ClonableLevel(common, id, kPegLevel)
{ }

// A null source gives a peg without shared data. GetCommonPegLevel then returns null, and the cell
// edits do nothing.
AS_PegLevelObj::AS_PegLevelObj(AS_PegLevelObj* source, DopeSheetLevelId id)
    : AS_ClonableLevel(source ? source->GetCommon() : nullptr, id, kPegLevel)
{ }

AS_PegLevelObj::~AS_PegLevelObj() = default;

AS_PegLevelObj* AS_PegLevelObj::BuildPeg(const UT_String& name, const DopeSheetLevelId& id, int duration)
{
    return new AS_PegLevelObj(id, new AS_CommonPegLevel(name, AS_CommonLevelId(id), duration));
}

AS_PegLevelObj* AS_PegLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return BuildPeg(name, id, 0);
}

// Returns null when there is no shared data or when it is not peg data, so callers must test the
// result before using it.
AS_CommonPegLevel* AS_PegLevelObj::GetCommonPegLevel() const
{
    AS_CommonLevel* common = GetCommon();
    return common ? common->AsCommonPegLevel() : nullptr;
}

void AS_PegLevelObj::StorePegRecord(CPersistentStore& store) const
{
    // The block must match LoadPegRecord value for value. The four points here are read back there
    // as 12 floats, then come an int32, three doubles, an int32 and a bool. A change of type or
    // order on one side shifts everything read after it.
    if (store.GetFileVersion() >= kElementBlockVersion) {
        for (int i = 0; i < 4; ++i)
            C3DPoint().Store(store);
        store << int32_t(0) << 0.0 << 1.0 << 1.0 << int32_t(0) << false;
    }
    PegPropertyStore(store);
}

void AS_PegLevelObj::LoadPegRecord(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    if (store.GetFileVersion() >= kElementBlockVersion) {
        // Skipped: pegs have no element properties.
        float point = 0.0f;
        // The values are read only to move the store on to the peg properties. Files older than
        // version 57 have no such block, and reading one there would consume the properties
        // themselves.
        for (int i = 0; i < 12; ++i)
            store >> point;
        int32_t value = 0;
        double factor = 0.0;
        bool flag = false;
        store >> value >> factor >> factor >> factor >> value >> flag;
    }
    PegPropertyLoad(store, false, true);
}

void AS_PegLevelObj::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    AS_ClonableLevel::Load(store);
    // A peg cannot be evaluated without its animation.
    if (!GetCommonPegLevel())
        store.ThrowUnexpectedData();
    LoadPegRecord(store);
}

void AS_PegLevelObj::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    StorePegRecord(store);
}

void AS_PegLevelObj::StoreWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    StorePegRecord(store);
}

void AS_PegLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    AS_ClonableLevel::LoadWithoutCommon(store);
    LoadPegRecord(store);
}

int AS_PegLevelObj::Range() const
{
    // PegRange is reached by casting const away, as are the frame queries below, so the const
    // signature alone does not promise that the peg stays untouched.
    return const_cast<AS_PegLevelObj*>(this)->PegRange();
}

int AS_PegLevelObj::FirstFrame() const
{
    return const_cast<AS_PegLevelObj*>(this)->FirstPegFrame();
}

int AS_PegLevelObj::LastFrame() const
{
    return const_cast<AS_PegLevelObj*>(this)->LastPegFrame();
}

void AS_PegLevelObj::GetMatrix(VS_Matrix& matrix, double frame)
{
    ComposePegMatrix(matrix, frame, PegMatrixKind::kFull);
}

void AS_PegLevelObj::GetTranslationRotationMatrix(VS_Matrix& matrix, double frame)
{
    ComposePegMatrix(matrix, frame, PegMatrixKind::kTranslationRotation);
}

void AS_PegLevelObj::GetInvTranslationRotationMatrix(VS_Matrix& matrix, double frame)
{
    ComposePegMatrix(matrix, frame, PegMatrixKind::kInverseTranslationRotation);
}

void AS_PegLevelObj::CloneCore(AS_PegLevelObj* source)
{
    SP_AnimationRevision::Raise();
    if (!source)
        return;
    // The base copy is called on the source with this peg as its argument, the reverse of this
    // method's own direction. Swapping the two would overwrite the source.
    source->AS_DopeSheetLevelObj::CloneCore(this);
    ClonePegCore(source);
}

AS_ClonableLevel* AS_PegLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool)
{
    // Unlike Clone, this builds new shared data from the current one, so later edits to the
    // duplicate's animation go to its own AS_CommonPegLevel. The last parameter is ignored: the
    // level data is copied in every case.
    auto* peg = new AS_PegLevelObj(id, new AS_CommonPegLevel(name, AS_CommonLevelId(id), GetCommonPegLevel()));
    peg->CloneCore(this);
    AS_DopeSheetLevelObj::CloneData(peg);
    return peg;
}

AS_ClonableLevel* AS_PegLevelObj::Clone(const DopeSheetLevelId& id, bool withContent)
{
    auto* peg = new AS_PegLevelObj(this, id);
    peg->CloneCore(this);
    if (withContent)
        AS_DopeSheetLevelObj::CloneData(peg);
    return peg;
}

void AS_PegLevelObj::CreateCells(int at, bool insert, int count)
{
    SP_AnimationRevision::Raise();
    AS_CommonPegLevel* common = GetCommonPegLevel();
    if (!insert || !common || count <= 0)
        return;
    const int start = GetStartFrame();
    if (at < start) {
        // Cells inserted ahead of the peg only move it: with start 10, at 4 and count 3 it starts
        // at 13. The sum is made in 64 bits so that a huge count reaches the kMaxFrame limit
        // instead of overflowing.
        SetStartFrame(int(std::min<int64_t>(int64_t(start) + count, kMaxFrame)));
        return;
    }
    // The peg grows no longer than a record may carry: frames past that
    // are not opened.
    const int duration = common->GetPegDuration();
    // A negative duration counts as 0, so it cannot enlarge the room left. With no room left,
    // count drops to 0 or below and the next test skips the insertion.
    count = std::min(count, AS_CommonPegLevel::kMaxDuration - std::max(duration, 0));
    if (at < start + duration && count > 0) {
        common->CreateFrames(at - start, count);
        common->ResequenceFunctions(duration + count, true);
    }
}

void AS_PegLevelObj::DeleteCells(int from, int count, const DD_DropMode& mode)
{
    SP_AnimationRevision::Raise();
    DeleteCells(from, count, mode, 0);
}

void AS_PegLevelObj::DeleteCells(int from, int count, const DD_DropMode& mode, int)
{
    SP_AnimationRevision::Raise();
    AS_CommonPegLevel* common = GetCommonPegLevel();
    if (mode.m_eraseKind == 2 || !common)
        return;
    const int start = GetStartFrame();
    if (start < from) {
        from -= start;
    } else {
        // k counts the deleted cells that lie ahead of the peg, and count keeps those that reach
        // into it. With start 10, from 6 and count 8, k is 4 and 4 frames of the animation remain
        // to be deleted.
        const int k = std::min(count, start - from);
        count -= k;
        if (mode.m_eraseKind == 0) {
            // Closes the gap ahead of the peg. With start 10, from 4 and count 3 the peg moves to
            // 7, count becomes 0 and the animation is left alone.
            SetStartFrame(start - k);
        } else if (mode.IsAllPegFunctions()) {
            const int h = common->getNextKey(count, true);
            if (h < 0) {
                SetStartFrame(int(std::min<int64_t>(int64_t(start) + count, kMaxFrame)));
            } else {
                // The start moves by as many frames as are then deleted from the front. If start
                // is 10 and getNextKey returns 7, the start becomes 17 and frames 0 to 6 go.
                SetStartFrame(start + h);
                count = h;
            }
        }
        from = 0;
        if (count < 1)
            return;
    }
    // From here on, from is relative to the peg's start. A deletion beginning at or past the end
    // changes nothing, and a peg left without frames returns to start frame 0.
    if (from < common->GetPegDuration()) {
        const int duration = common->DeleteFrames(from, count, mode);
        common->ResequenceFunctions(duration, mode.m_createKeyFrame);
        if (common->GetPegDuration() < 1)
            SetStartFrame(0);
    }
}

void AS_PegLevelObj::CreateLevelProperties(CPersistentStore& store) const
{
    if (AS_CommonPegLevel* common = GetCommonPegLevel())
        common->CreateLevelProperties(store);
    PegPropertyStore(store);
}

std::unique_ptr<DD_DragDataStore> AS_PegLevelObj::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    // The base's drag properties go first because DropProperties reads them first. The store has
    // to be written and read in the same order.
    CreateDragProperties(data.get());
    CreateLevelProperties(data->GetStore());
    return data;
}

void AS_PegLevelObj::DropProperties(DD_DragDataStore* data, bool apply)
{
    SP_AnimationRevision::Raise();
    if (!data)
        return;
    CPersistentStore& store = data->GetStore();
    // The base properties are held in a local and applied only after the peg's part has been read,
    // so an exception from that read leaves them unapplied.
    const DroppedProperties base = ReadDroppedProperties(store);
    DropProperties(store, apply);
    ApplyDroppedProperties(base, apply);
}

void AS_PegLevelObj::DropProperties(CPersistentStore& store, bool apply)
{
    SP_AnimationRevision::Raise();
    AS_CommonPegLevel* common = GetCommonPegLevel();
    if (!common)
        store.ThrowUnexpectedData();
    try {
        common->DropLevelProperties(store, apply);
        PegPropertyLoad(store, true, apply);
    } catch (const DB_Exception&) {
        // Half a drop is none: the animation read is not merged.
        common->DiscardDroppedPeg();
        throw;
    }
}

void AS_PegLevelObj::RestoreDroppedPeg()
{
    SP_AnimationRevision::Raise();
    AS_CommonPegLevel* common = GetCommonPegLevel();
    // Tested before anything is restored, so the properties are never put back without the
    // animation that belongs to them.
    if (!common || !common->HasDroppedPeg())
        return;
    RestoreDroppedPegProperties();
    common->CopyDroppedPeg();
}

std::unique_ptr<CPersistentObjBase> AS_PegLevelObj::CreateSequence(
    int32_t first, int32_t, DB_RegisterObjList&, const DD_DragMode& mode, const AS_DopeSheetId&, DD_DragBmpList*)
{
    const bool undo = mode.IsUndoSnapshot() && !mode.GetThirdFlag();
    // Carries only a position: a peg starting at 12 in a drag from frame 10 gives 2. An undo
    // snapshot without the third flag gives the restore mark, which DropSequence tests for before
    // it merges.
    return std::make_unique<DD_DragOffset>(undo ? UNDO_COMMAND_OFFSET : GetStartFrame() - first);
}

bool AS_PegLevelObj::DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
    DD_SharedCellsBankList&, DB_RegisterObjList& list, bool, const AS_DopeSheetId& scene, AS_SPCompositionOrder&,
    CAnimationSetObj*, UT_ComplexCommand*)
{
    SP_AnimationRevision::Raise();
    AS_CommonPegLevel* common = GetCommonPegLevel();
    if (!common || !mode.IsAnyPegFunction())
        return true;
    const auto* offset = dynamic_cast<const DD_DragOffset*>(&sequence);
    // A sequence that is not a DD_DragOffset falls back on the start frame kept in the dropped
    // properties.
    const int32_t startOffset = offset ? offset->GetStartOffset() : GetDroppedPegProperties().m_droppedStartFrame;
    if (startOffset == UNDO_COMMAND_OFFSET) {
        RestoreDroppedPeg();
        return true;
    }
    if (!list.IsRegistered(common)) {
        // Registering the shared data marks it as merged for this drop. Without it, each clone
        // using the same list would merge the animation again.
        list.RegisterStore(common);
        const PegProperties& dropped = GetDroppedPegProperties();
        const PegProperties& own = GetPegProperties();
        AS_CommonPegLevel::Delta delta;
        // The merge receives how far the dropped peg's offsets differ from this peg's: a dropped
        // m_offsetEW of 5 against 2 here gives x = 3.
        delta.x = dropped.m_offsetEW - own.m_offsetEW;
        delta.y = dropped.m_offsetNS - own.m_offsetNS;
        delta.z = dropped.m_offsetFB - own.m_offsetFB;
        SetStartFrame(common->DropSequence(first, count, GetStartFrame(), startOffset, mode, delta, scene));
    } else {
        // A clone brother merged this animation already.
        SetStartFrame(std::clamp(startOffset, 0, kMaxFrame));
    }
    return true;
}

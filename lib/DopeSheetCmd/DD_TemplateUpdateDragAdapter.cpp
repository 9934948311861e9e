/*
 * Brings the drawings of dragged template levels into one existing drawing level and leaves its
 * cells alone. QueryUpdateDrawings fills a list through the level's own query, while DropToLevel,
 * by way of DropToLevelInt, carries the update out. Both walk the dragged levels in the same way
 * and skip those whose descriptor does not fit the target level. The undo command is found by
 * comparison: drawing ids are noted before the update, and those that are new afterwards are what
 * the command removes.
 */
#include "DD_TemplateUpdateDragAdapter.h"

#include "AS_CellIterator.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DB_Exception.h"
#include "DB_RegisterObjList.h"
#include "DC_DrawingSelection.h"
#include "DC_RemoveDrawingCommand.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DrawingUpdateInfoCol.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"

#include <set>

namespace {

// Copies the ids into a set of their own, so that the result stays as it was while the level gains
// drawings.
std::set<DopeSheetDrawingId> DrawingIds(AS_DrawingLevelObj& level)
{
    std::set<DopeSheetDrawingId> ids;
    for (auto it = level.BeginDrawing(); it != level.EndDrawing(); ++it)
        ids.insert(it->first);
    return ids;
}

// The level's drawings that are not among `before`.
DC_DrawingSelection Added(CDopeSheetObj& scene, AS_DrawingLevelObj& level, const std::set<DopeSheetDrawingId>& before)
{
    // With 1 and 2 in `before` and 1, 2 and 5 in the level now, just 5 is selected. A drawing that
    // was changed but kept its id does not show up here.
    DC_DrawingSelection added;
    for (DopeSheetDrawingId id : DrawingIds(level)) {
        if (!before.count(id))
            added.AddDrawing(AS_DrawingKey {
                AS_DopeSheetId(scene.GetId()), DopeSheetLevelId(int32_t(level.GetCommonLevelId())), int32_t(id)});
    }
    return added;
}

} // namespace

DD_TemplateUpdateDragAdapter::DD_TemplateUpdateDragAdapter(
    DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps)
    : DD_CellItrDragAdapter(levels, descriptors, bitmaps)
{ }

// True means the query ran to its end, not that something matched: with no compatible level the
// list simply gains nothing. After a storage error the list may already hold part of the entries,
// so a caller should not use it on false.
bool DD_TemplateUpdateDragAdapter::QueryUpdateDrawings(
    const DD_DropMode& mode, AS_DopeSheetLevelObj* level, DD_DrawingUpdateInfoCol& list)
{
    auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(level);
    auto* levels = dynamic_cast<DD_DragLevelList*>(GetDragDataObject());
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(GetDragObjectDescriptor());
    if (!drawingLevel || !levels || !descriptors)
        return false;
    const std::unique_ptr<DD_DragLevelDescriptor> target(GetLevelDescriptor(level, 0));
    if (!target)
        return false;
    try {
        // The descriptors and the dragged levels are parallel lists: entry i of one describes
        // entry i of the other.
        for (uint32_t i = 0; i < descriptors->CountObjectDescriptor(); ++i) {
            auto* descriptor = dynamic_cast<DD_DragLevelDescriptor*>(descriptors->GetObjectDescriptor(i));
            DD_DragLevel* dragLevel = levels->GetLevel(i);
            if (!descriptor || !dragLevel || !descriptor->IsCompatibleWith(*target))
                continue;
            UT_String name;
            int32_t common = -1;
            // A level whose properties cannot be read is passed over, and the others are still
            // queried.
            if (!DD_CellItrDragUtil::ExtractProperty(dragLevel->GetProperties(), name, common))
                continue;
            list.SetTemplateLevelName(name);
            for (uint32_t j = 0; j < dragLevel->CountSequences(); ++j) {
                if (CPersistentObjBase* sequence = dragLevel->GetSequence(j))
                    drawingLevel->QueryUpdateDrawings(*sequence, mode, list);
            }
        }
    } catch (const DB_Exception&) {
        return false;
    }
    return true;
}

std::unique_ptr<UT_Command> DD_TemplateUpdateDragAdapter::DropToLevel(CAnimationSetObj* set, CDopeSheetObj& scene,
    const AS_CellIterator& iterator, const DD_DropMode& mode, AS_DopeSheetLevelObj* level,
    DD_DrawingUpdateInfoCol* list)
{
    return DropToLevelInt(set, scene, iterator, mode, level, list);
}

std::unique_ptr<UT_Command> DD_TemplateUpdateDragAdapter::DropToLevelInt(CAnimationSetObj* set, CDopeSheetObj& scene,
    const AS_CellIterator& iterator, const DD_DropMode& mode, AS_DopeSheetLevelObj* level,
    DD_DrawingUpdateInfoCol* list)
{
    // The flag is a member, so an error from an earlier drop has to be cleared before this one.
    m_storageError = false;
    auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(level);
    auto* levels = dynamic_cast<DD_DragLevelList*>(GetDragDataObject());
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(GetDragObjectDescriptor());
    AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    if (!drawingLevel || !levels || !descriptors || !order)
        return nullptr;
    const std::unique_ptr<DD_DragLevelDescriptor> target(GetLevelDescriptor(level, 0));
    if (!target)
        return nullptr;
    // This must be read before the first sequence is dropped, or new drawings would pass for old
    // ones and be missing from the undo.
    const std::set<DopeSheetDrawingId> before = DrawingIds(*drawingLevel);
    // The banks and the register are shared by all levels and sequences of this drop, so they
    // stand outside the loops.
    DD_SharedCellsBankList banks;
    DB_RegisterObjList registered;
    // UpdateDrawings gets both sets; objects in `made` that are not in `used` are deleted after
    // the loop.
    std::set<CPersistentObjBase*> made;
    std::set<CPersistentObjBase*> used;
    long left = 0, top = 0, right = 0, bottom = 0;
    descriptors->GetDragRectangle(left, top, right, bottom);
    // Levels of the template that do not match the target level are not
    // dropped anywhere: the update reaches this level only.
    try {
        for (uint32_t i = 0; i < descriptors->CountObjectDescriptor(); ++i) {
            auto* descriptor = dynamic_cast<DD_DragLevelDescriptor*>(descriptors->GetObjectDescriptor(i));
            DD_DragLevel* dragLevel = levels->GetLevel(i);
            if (!descriptor || !dragLevel || !descriptor->IsCompatibleWith(*target))
                continue;
            UT_String name;
            int32_t common = -1;
            if (!DD_CellItrDragUtil::ExtractProperty(dragLevel->GetProperties(), name, common))
                continue;
            // Whatever the caller's mode says about cells, this drop keeps them and writes
            // drawings alone.
            DD_DropMode levelMode(mode);
            levelMode.m_eraseKind = DD_DropMode::kKeepCells;
            levelMode.m_writeKind = DD_DropMode::kDrawingsOnly;
            // Within kNewDrawings, 1 is used when the template was dragged from this same level of
            // this same scene, and 0 otherwise. Both ids must agree, as a common level id is
            // compared within its scene. Other drawing modes pass through unchanged.
            if (mode.m_drawingMode == DD_DropMode::kNewDrawings)
                levelMode.m_drawingMode
                    = levels->GetSceneId() == scene.GetId() && common == int32_t(level->GetCommonLevelId()) ? 1 : 0;
            if (list)
                list->SetTemplateLevelName(name);
            for (uint32_t j = 0; j < dragLevel->CountSequences(); ++j) {
                CPersistentObjBase* sequence = dragLevel->GetSequence(j);
                if (!sequence)
                    continue;
                // With a list the level's update works from its entries; without one the sequence
                // is dropped as a whole.
                if (list) {
                    drawingLevel->UpdateDrawings(
                        *sequence, banks, registered, levelMode, *list, made, used, scene.GetId());
                } else {
                    long start = 0, length = 0;
                    descriptor->GetSequence(j, start, length);
                    // Frames count from the top of the dragged rectangle: with top 10, a sequence
                    // starting at 14 is dropped at frame 4, while one starting at 8 would land at
                    // -2 and is skipped, as is an empty one.
                    if (start - top >= 0 && length > 0)
                        level->DropSequence(int32_t(start - top), int32_t(length), *sequence, levelMode, banks,
                            registered, false, scene.GetId(), *order, set, nullptr);
                }
            }
        }
    } catch (const DB_Exception&) {
        // The error is noted instead of returned, because the objects left over must still be
        // deleted and the drawings already added taken out again.
        m_storageError = true;
    }
    for (CPersistentObjBase* object : made) {
        if (!used.count(object))
            delete object;
    }
    const DC_DrawingSelection added = Added(scene, *drawingLevel, before);
    // Null also comes back when the update changed existing drawings without adding one.
    if (added.IsEmpty())
        return nullptr;
    // One command serves two ends: it is the undo of a finished update, and after an error it is
    // run on the spot to roll the additions back. Its own inverse is then deleted, since nothing
    // is left to redo.
    auto removal = std::make_unique<DC_RemoveDrawingCommand>(set, added, true, iterator, scene.GetId());
    if (m_storageError) {
        // What the update added before the error goes again.
        delete removal->Execute();
        return nullptr;
    }
    return removal;
}

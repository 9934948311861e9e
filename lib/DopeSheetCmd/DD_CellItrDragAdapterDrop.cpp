// The drop half of the cell drag adapter: it builds exposure-sheet commands,
// so it lives with them rather than with the scene model.
#include "DD_CellItrDragAdapter.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_NamedCellLevelInterface.h"
#include "AS_ParamGroupLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_RegisterObjList.h"
#include "DC_AddCellsCommand.h"
#include "DC_AddRemoveExposure.h"
#include "DC_CellLevels.h"
#include "DC_DrawingSelection.h"
#include "DC_DropCheck.h"
#include "DC_RemoveDrawingCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_ReplaceCellsCommand.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_SharedCellsBank.h"
#include "DD_SharedCellsBankList.h"
#include "PL_FilePath.h"
#include "TB_ZarvexTemplate.h"
#include "UT_ComplexCommand.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// One per dragged level, in dragged order.
struct LevelInfo
{
    // Stays -1 when no column or level takes this dragged level; DropSequences then leaves its
    // content out.
    DopeSheetLevelId m_target = -1;
    int32_t m_targetCommon = -1;
    // The common level id stored with the dragged level; when it equals m_targetCommon within the
    // same scene, source and target are the same data.
    int32_t m_sourceCommon = -1;
};

// The dropped rectangle.
struct Rectangle
{
    // Frame -1 marks a rectangle in which nothing has been placed yet. SelectSequence replaces it
    // with the first sequence, and FinishOnColumns sets no selection while it is still there.
    CSelection m_first {-1, AS_COVisIdx()};
    CSelection m_last {-1, AS_COVisIdx()};
};

// Makes a level of the kind the descriptor's dynamic type tells, still outside the scene and owned
// by the caller. An unknown or null descriptor and a storage error give null alike.
AS_DopeSheetLevelObj* CreateLevel(const DD_DragLevelDescriptor* descriptor, CDopeSheetObj& scene, const UT_String& name)
{
    const DopeSheetLevelId id = scene.GetNextLevelId();
    try {
        if (dynamic_cast<const DD_DragVectorLevelDescriptor*>(descriptor))
            return AS_VectorGraphicLevelObj::BuildLevel(name, id);
        if (dynamic_cast<const DD_DragBitmapLevelDescriptor*>(descriptor))
            return AS_BitmapLevelObj::BuildLevel(name, id);
        if (dynamic_cast<const DD_DragMediaLinkLevelDescriptor*>(descriptor))
            return AS_MediaLinkLevelObj::BuildLevel(name, id);
        if (dynamic_cast<const DD_DragSoundLevelDescriptor*>(descriptor))
            return AS_SoundLevel::BuildLevel(name, id);
        if (dynamic_cast<const DD_DragCameraLevelDescriptor*>(descriptor))
            return AS_CameraLevelObj::BuildLevel(name, id);
        if (dynamic_cast<const DD_DragPegLevelDescriptor*>(descriptor))
            return AS_PegLevelObj::BuildLevel(name, id);
        if (dynamic_cast<const DD_DragEffectLevelDescriptor*>(descriptor))
            return AS_EffectLevel::BuildLevel(name, id, nullptr);
        if (dynamic_cast<const DD_DragParamGroupLevelDescriptor*>(descriptor))
            return AS_ParamGroupLevel::BuildLevel(name, id);
    } catch (const DB_Exception&) { }
    return nullptr;
}

// Takes the levels a failed drop made out of the scene again.
void RemoveLevels(CAnimationSetObj* set, CDopeSheetObj& scene, const std::vector<DopeSheetLevelId>& made)
{
    if (made.empty())
        return;
    // With a set, the removal goes through the command, without notice, and its inverse is deleted
    // so that no undo step remains. Without one, the scene deletes each level directly.
    if (set) {
        DC_RemoveLevelCommand removal(set, false, scene.GetId(), made);
        delete removal.Execute();
    } else {
        for (DopeSheetLevelId id : made)
            scene.DeleteLevel(id, false);
    }
}

DD_DragLevelDescriptor* Descriptor(const DD_DragLevelDescriptorList& descriptors, uint32_t i)
{
    return dynamic_cast<DD_DragLevelDescriptor*>(descriptors.GetObjectDescriptor(i));
}

// The levels that receive the drop: new ones (placed in the level tree) or
// the existing columns from `position` on. `made` lists the new levels,
// also when it fails.
bool BuildLevel(DD_DragLevelList& levels, DD_DragLevelDescriptorList& descriptors, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, bool createLevels, AS_COVisIdx position, bool asChildren,
    std::vector<LevelInfo>& infos, std::vector<DopeSheetLevelId>& made)
{
    const uint32_t count = descriptors.CountObjectDescriptor();
    infos.assign(count, LevelInfo());
    // Descriptors and levels are paired by index, so too few levels fail before anything is made.
    if (levels.CountLevel() < count)
        return false;
    int insertion = order.GetVisibleSize(AS_COVisIdx::kAllGroup);
    // The latest level at each depth, with the drop's own parent, if any, at 0. Depths 1, 2, 2, 1
    // put the second and third level under the first, and the fourth under entry 0 beside the
    // first.
    std::map<int, DopeSheetLevelId> parents;
    if (createLevels) {
        const bool valid = position.GetIndex() >= 0 && position.GetIndex() < order.GetVisibleSize(position.GetGroup());
        if (valid) {
            insertion = order.GetIdxFromVisIdx(position);
            // A column can belong to a nested level. The climb goes to its ancestor at depth 1, so
            // the position stands for the whole branch and not for a node inside it: a node at
            // depth 3 takes two steps up.
            if (position.GetGroup() == AS_COVisIdx::kColumnGroup) {
                while (insertion >= 0 && order.GetLevelDepth(insertion) > 1 && order.GetParentIdx(insertion) >= 0)
                    insertion = order.GetParentIdx(insertion);
            }
        }
        if (asChildren) {
            // The node at the position becomes the parent, and the next index makes the first new
            // level its first child.
            if (valid && insertion >= 0) {
                parents[0] = order.GetLevelId(insertion);
                ++insertion;
            } else {
                // Without a valid position the levels go behind the last node, with no parent
                // given.
                insertion = order.GetSize();
            }
        } else if (valid && insertion >= 0) {
            // As siblings, the levels take the parent of the node at the position and are put in
            // front of that node.
            const int parent = order.GetParentIdx(insertion);
            if (parent >= 0)
                parents[0] = order.GetLevelId(parent);
        }
    }
    std::map<UT_String, DopeSheetLevelId> bySourceName;
    for (uint32_t i = 0; i < count; ++i) {
        DD_DragLevelDescriptor* descriptor = Descriptor(descriptors, i);
        DD_DragLevel* dragLevel = levels.GetLevel(i);
        if (!descriptor || !dragLevel)
            return false;
        UT_String name;
        int32_t sourceCommon = -1;
        if (!DD_CellItrDragUtil::ExtractProperty(dragLevel->GetProperties(), name, sourceCommon))
            return false;
        LevelInfo& info = infos[i];
        info.m_sourceCommon = sourceCommon;
        if (!createLevels) {
            // Dragged level i goes to the column i places from the position, in the same group:
            // from column 4, level 2 lands on 6. A missing column is no failure.
            AS_DopeSheetLevelObj* level
                = order.GetLevelVisiblePtr(AS_COVisIdx(position.GetGroup(), position.GetIndex() + int32_t(i)));
            if (level) {
                info.m_target = level->GetLevelId();
                info.m_targetCommon = int32_t(level->GetCommonLevelId());
            }
            continue;
        }
        AS_DopeSheetLevelObj* level = CreateLevel(descriptor, scene, name);
        if (!level)
            return false;
        // The unique name is asked for while the level is still outside the scene, so that its own
        // name does not count as taken.
        const UT_String unique = scene.UniqLevelName(name);
        if (unique != level->GetLevelName())
            level->SetLevelName(unique);
        DopeSheetLevelId id = level->GetLevelId();
        const auto earlier = bySourceName.find(name);
        // A repeated source name makes a clone of the level first added under that name; the
        // object built above has then only served to supply the id. Parameter groups are added on
        // their own each time.
        if (earlier != bySourceName.end() && level->GetLevelType() != kParamGroupLevel) {
            delete level;
            if (scene.CloneLevel(earlier->second, id, false) == DopeSheetLevelId(-1))
                return false;
            made.push_back(id);
        } else {
            // The scene owns the level once it is added; until then it has to be deleted here. The
            // id enters the list of made levels right after, so a later failure or exception still
            // finds it.
            if (!scene.AddLevel(level)) {
                delete level;
                return false;
            }
            made.push_back(id);
            bySourceName.emplace(name, id);
        }
        // Looked up again by id, because in the clone case the object built above is gone.
        AS_DopeSheetLevelObj* added = scene.GetLevelPtr(id);
        info.m_target = id;
        info.m_targetCommon = added ? int32_t(added->GetCommonLevelId()) : -1;
        const int depth = std::max(1, int(descriptor->GetDepth()));
        const auto parent = parents.find(depth - 1);
        // The parent is changed before the position, and the node index is read again afterwards,
        // since a change of parent can shift it. When no level of the depth above is known, the
        // parent stays as the scene set it.
        if (parent != parents.end())
            order.ChangeParent(order.GetIdxFromLevelId(id), order.GetIdxFromLevelId(parent->second));
        const int node = order.GetIdxFromLevelId(id);
        if (node >= 0 && insertion < order.GetSize() && node != insertion)
            order.ReorderLevel(node, insertion, true);
        // The next level is placed right behind this one, so the dragged order is kept: a level at
        // index 3 gives 4.
        insertion = std::min(order.GetIdxFromLevelId(id) + 1, order.GetSize());
        parents[depth] = id;
        // Deeper entries belong to a branch that has ended; without erasing them a later deep
        // level would be hung under it.
        for (auto it = parents.upper_bound(depth); it != parents.end();)
            it = parents.erase(it);
    }
    return true;
}

// A sequence kept as a record, read from its start. Every drop of a body
// reads it whole (the check in a scratch scene first, then the drop itself),
// so each one starts where the writer did.
CPersistentObjBase& FromStart(CPersistentObjBase& sequence)
{
    // A data store has a read position to set back; other sequences are passed on as they are.
    if (auto* data = dynamic_cast<DD_DragDataStore*>(&sequence))
        data->GetStore().Rewind();
    return sequence;
}

void SelectSequence(const AS_COVisIdx& index, long frame, long length, Rectangle& rectangle)
{
    // Both ends are included: 4 frames from 10 end at 13.
    const int32_t end = int32_t(frame + length - 1);
    if (rectangle.m_first.GetFrame() < 0) {
        rectangle.m_first = CSelection(int32_t(frame), index);
        rectangle.m_last = CSelection(end, index);
        return;
    }
    // The rectangle grows to span both: column 2 with frames 5 to 8 and column 4 with frames 3 to
    // 6 give columns 2 to 4 and frames 3 to 8.
    const int32_t left = std::min(rectangle.m_first.GetIndex(), index.GetIndex());
    const int32_t right = std::max(rectangle.m_last.GetIndex(), index.GetIndex());
    rectangle.m_first
        = CSelection(std::min(rectangle.m_first.GetFrame(), int32_t(frame)), AS_COVisIdx(index.GetGroup(), left));
    rectangle.m_last = CSelection(std::max(rectangle.m_last.GetFrame(), end), AS_COVisIdx(index.GetGroup(), right));
}

// Writes every dragged sequence into its target level. False when the
// storage error stopped it; what was dropped until then stays for the
// caller to take back.
bool DropSequences(DD_DragLevelList& levels, DD_DragLevelDescriptorList& descriptors, const DD_DropMode& mode,
    CDopeSheetObj& scene, CAnimationSetObj* set, AS_SPCompositionOrder& order, int frame,
    const std::vector<LevelInfo>& infos, bool createLevels, bool sequenceFlag, Rectangle& rectangle,
    DD_SharedCellsBankList& banks, UT_ComplexCommand* collector)
{
    DB_RegisterObjList registered;
    long left = 0, top = 0, right = 0, bottom = 0;
    descriptors.GetDragRectangle(left, top, right, bottom);
    try {
        for (uint32_t i = 0; i < infos.size(); ++i) {
            const LevelInfo& info = infos[i];
            if (info.m_target == DopeSheetLevelId(-1))
                continue;
            AS_DopeSheetLevelObj* level = scene.GetLevelPtr(info.m_target);
            DD_DragLevel* dragLevel = levels.GetLevel(i);
            DD_DragLevelDescriptor* descriptor = Descriptor(descriptors, i);
            if (!level || !dragLevel || !descriptor)
                continue;
            // The level's own properties follow the fields read first.
            UT_String name;
            int32_t sourceCommon = -1;
            auto* properties = dynamic_cast<DD_DragDataStore*>(dragLevel->GetProperties());
            if (properties && DD_CellItrDragUtil::ExtractProperty(properties, name, sourceCommon))
                level->DropProperties(properties, createLevels);
            DD_DropMode levelMode(mode);
            levelMode.m_velocity = true;
            if (levelMode.m_drawingMode == DD_DropMode::kNewDrawings) {
                // Both tests are needed, since equal common level ids say nothing across two
                // scenes: ids 12 and 12 give 1 in the same scene, but 0 when the drag comes from
                // another.
                const bool sameData
                    = levels.GetSceneId() == scene.GetId() && info.m_targetCommon == info.m_sourceCommon;
                levelMode.m_drawingMode = sameData ? 1 : 0;
            }
            // The index is taken in the group of all levels, whatever group the drop position
            // used, so that the rectangle is measured in one numbering.
            const AS_COVisIdx index = order.GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, info.m_target);
            for (uint32_t j = 0; j < descriptor->CountSequences(); ++j) {
                long start = 0, length = 0;
                descriptor->GetSequence(j, start, length);
                // With the drop at frame 20, top 5 and start 8, the sequence begins at 23. One
                // that would begin before frame 0 is left out whole, not cut.
                const long at = frame - top + start;
                if (at < 0 || length <= 0)
                    continue;
                if (j < dragLevel->CountSequences()) {
                    if (CPersistentObjBase* sequence = dragLevel->GetSequence(j))
                        level->DropSequence(int32_t(at), int32_t(length), FromStart(*sequence), levelMode, banks,
                            registered, sequenceFlag, scene.GetId(), order, set, collector);
                }
                // A sequence that is described but has no data still widens the rectangle, so the
                // selection matches what was dragged.
                SelectSequence(index, at, length, rectangle);
            }
        }
    } catch (const DB_Exception&) {
        // Other exceptions pass through; the callers take the drop back and throw them on.
        return false;
    }
    return true;
}

} // namespace

// Lengthens the named levels that end before the drop frame up to the frame
// before it, as the paste options ask; null when nothing is to do.
static UT_ComplexCommand* ExtendExposure(const DD_DropMode& mode, const std::vector<LevelInfo>& infos, int frame,
    CDopeSheetObj& scene, AS_SPCompositionOrder& order, CAnimationSetObj* set)
{
    if (!mode.IsDrawingTiming() || !mode.IsAutoExtendExposure() || mode.m_writeKind == DD_DropMode::kDrawingsOnly
        || frame <= 0)
        return nullptr;
    auto collected = std::make_unique<UT_ComplexCommand>();
    for (const LevelInfo& info : infos) {
        AS_DopeSheetLevelObj* level = scene.GetLevelPtr(info.m_target);
        if (!level || !dynamic_cast<AS_NamedCellLevelInterface*>(level))
            continue;
        const AS_COVisIdx column = order.GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, info.m_target);
        const int last = level->LastFrame();
        AS_CellIterator cells(&scene, &order);
        // A level that ends at 6 gets 3 more frames for a drop at 10, which fills 7 to 9. An empty
        // level, with its last frame below 0, is not lengthened.
        if (last >= 0 && last < frame - 1) {
            cells = DC_SelectCell(cells, last, column);
            if (UT_Command* reverse = DC_AddRemoveExposure(set, false, frame - 1 - last, cells, scene.GetId()))
                collected->AddCommand(reverse);
        } else if (mode.IsKeyFrameMode() && mode.m_writeKind == DD_DropMode::kOverwriteCells && last > frame - 1) {
            // The cells from the frame before the drop to the level's end
            // come back on undo.
            cells.SetSelection(frame - 1, column, last, column);
            cells.SetCurrentPos(frame - 1, column);
            // This command is not run here: it joins the collected reverses and does its work on
            // undo.
            collected->AddCommand(new DC_AddCellsCommand(set, false, cells,
                DC_Mode(DD_DropMode::kOverwriteCells, DD_DropMode::kClearCells), DD_DragMode(true), scene.GetId()));
        }
    }
    return collected->IsEmpty() ? nullptr : collected.release();
}

namespace {

// The rectangle as the global selection, and the drawings the drop rebuilt
// removed on undo.
void FinishOnColumns(CAnimationSetObj* set, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    const Rectangle& rectangle, DD_SharedCellsBankList& banks, DC_ReplaceCellsCommand* replace, bool addDrawings,
    bool notify)
{
    AS_CellIterator dropped(&scene, &order);
    // When nothing was placed, the iterator goes on without a selection being set, and that is
    // what the global one gets.
    if (rectangle.m_first.GetFrame() >= 0) {
        dropped.SetSelection(rectangle.m_first.GetFrame(), rectangle.m_first.GetVisIdx(), rectangle.m_last.GetFrame(),
            rectangle.m_last.GetVisIdx());
        dropped.SetCurrentPos(rectangle.m_first.GetFrame(), rectangle.m_first.GetVisIdx());
    }
    if (addDrawings && replace) {
        DC_DrawingSelection drawings;
        for (const auto& [name, bank] : banks.GetBanks()) {
            for (const auto& [cell, entry] : bank->GetCells()) {
                if (entry.m_drawingId == -1)
                    continue;
                // A drawing the drop gave new content gets its old content
                // back on undo; one it made is deleted. The banks go with
                // this drop, so their data moves to the selection.
                auto& owned = const_cast<DD_SharedCellsBank::CellElem&>(entry);
                drawings.AddDrawing(
                    AS_DrawingKey {scene.GetId(), bank->GetCommonLevelId(), entry.m_drawingId}, owned.m_data.release());
            }
        }
        // Embedded in the cells' reverse, so that drawings and cells go back in the same step.
        if (!drawings.IsEmpty())
            replace->SetEmbeddedCommand(new DC_RemoveDrawingCommand(set, drawings, true, dropped, scene.GetId()));
    }
    AS_GlobalCellIteratorObservable().CopySelection(dropped);
    if (notify && set)
        set->GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, dropped);
}

// The reverse of a drop onto existing columns: the cells it will cover,
// snapshot now.
DC_ReplaceCellsCommand* ReplaceFor(CAnimationSetObj* set, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    const DD_DropMode& mode, const DD_DragLevelDescriptorList& descriptors, const AS_COVisIdx& from,
    const AS_COVisIdx& to, int frame, bool reflect)
{
    long left = 0, top = 0, right = 0, bottom = 0;
    descriptors.GetDragRectangle(left, top, right, bottom);
    int32_t height = std::max<int32_t>(1, int32_t(bottom - top));
    AS_CellIterator cells(&scene, &order);
    cells.SetSelection(frame, from, frame + height - 1, to);
    cells.SetCurrentPos(frame, from);
    // Levels may need more rows than the rectangle has. The largest answer counts for all columns:
    // 4 rows and a level that asks for 6 give frames from the drop frame to 5 after it. The
    // selection is therefore set twice, first to walk the columns, then to the final height.
    DC_ForEachSelectedCellLevel(cells, [&](AS_CellIterator& at, AS_CellLevelInterface&) {
        if (AS_DopeSheetLevelObj* level = at.GetCurrentLevelPtr())
            height = std::max(height, level->ComputeDropSequenceRange(frame, height, mode));
    });
    cells.SetSelection(frame, from, frame + height - 1, to);
    DD_DropMode replaceMode;
    // Either call fills the mode that undoes the write. Drops onto listed columns ask for the
    // reflected one, drops from a position do so outside key-frame mode.
    if (reflect)
        mode.ReflectWrite(replaceMode);
    else
        mode.Reverse(replaceMode);
    // A drop of drawings alone leaves the cells as they are: its undo
    // writes the same cells over them rather than inserting a second copy.
    if (mode.m_writeKind == DD_DropMode::kDrawingsOnly)
        replaceMode.m_writeKind = DD_DropMode::kOverwriteCells;
    return new DC_ReplaceCellsCommand(set, true, cells, replaceMode, scene.GetId());
}

// Each target column's last frame before the drop writes.
std::map<DopeSheetLevelId, int> LastFrames(CDopeSheetObj& scene, const std::vector<LevelInfo>& infos)
{
    // Keyed by level id, so a level that receives two dragged levels is counted once.
    std::map<DopeSheetLevelId, int> lasts;
    for (const LevelInfo& info : infos) {
        if (AS_DopeSheetLevelObj* level = scene.GetLevelPtr(info.m_target))
            lasts.emplace(info.m_target, level->LastFrame());
    }
    return lasts;
}

// Runs what a failed drop collected, taking it back. The undo of an
// insertion takes the rectangle's rows out of every column; a drop that
// stopped half-way inserted only into the columns it reached, so only the
// rows each column gained go, and the others keep their own cells.
void RollBack(std::unique_ptr<UT_ComplexCommand>& collector, DC_ReplaceCellsCommand* replace, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, const std::map<DopeSheetLevelId, int>& lasts, int frame)
{
    if (collector && replace && replace->RemovesRows()) {
        std::vector<DC_ReplaceCellsCommand::Rows> rows;
        for (const auto& [id, before] : lasts) {
            AS_DopeSheetLevelObj* level = scene.GetLevelPtr(id);
            const int after = level ? level->LastFrame() : before;
            // A column that ended at 5 and ends at 13 after a drop at 10 loses 8 rows from 6, so
            // the gap before the drop goes too. With the drop at 3 and a new end of 9 it loses 4
            // rows from 3.
            if (after > before)
                rows.push_back({order.GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id), std::min(frame, before + 1),
                    after - before});
        }
        replace->LimitRemovalTo(std::move(rows));
    }
    // Execute gives back an inverse of its own, which is deleted since a failed drop is not
    // redone.
    if (collector)
        delete collector->Execute();
    // This also ends the replace command, which the collector owns; the caller's pointer must not
    // be used afterwards.
    collector.reset();
}

// Drops onto existing columns from..to: the exposure extension, the
// snapshot of the cells the drop covers and the drop itself go into one
// command; a drop stopped half-way is taken back whole. Null when nothing
// is to be recorded or the drop failed. The selection change is notified
// always when asked, else only when cells were written.
UT_Command* DropOntoColumns(DD_DragLevelList& levels, DD_DragLevelDescriptorList& descriptors, const DD_DropMode& mode,
    CDopeSheetObj& scene, CAnimationSetObj* set, AS_SPCompositionOrder& order, const std::vector<LevelInfo>& infos,
    const AS_COVisIdx& from, const AS_COVisIdx& to, int frame, bool reflect, bool notify, bool sequenceFlag,
    bool record)
{
    // A merge of drawings writes no cells, so it gets no snapshot, and its reverse consists of
    // what the extension and the sequences add to the collector.
    const bool writes = mode.m_writeKind != DD_DropMode::kMergeDrawings;
    DD_SharedCellsBankList banks;
    Rectangle rectangle;
    DC_ReplaceCellsCommand* replace = nullptr;
    std::unique_ptr<UT_ComplexCommand> collector;
    std::map<DopeSheetLevelId, int> lasts;
    try {
        // The snapshot is made before the extension, which already changes the columns.
        if (record && writes)
            replace = ReplaceFor(set, scene, order, mode, descriptors, from, to, frame, reflect);
        collector.reset(ExtendExposure(mode, infos, frame, scene, order, set));
        if (!collector)
            collector = std::make_unique<UT_ComplexCommand>();
        if (replace)
            collector->AddCommand(replace);
        // Taken after the extension and before the drop, so RollBack counts just the rows the drop
        // added; the extension has its own reverse in the collector.
        lasts = LastFrames(scene, infos);
        if (replace)
            replace->KeepLevelEnds();
        if (!DropSequences(levels, descriptors, mode, scene, set, order, frame, infos, false, sequenceFlag, rectangle,
                banks, collector.get())) {
            RollBack(collector, replace, scene, order, lasts, frame);
            return nullptr;
        }
    } catch (...) {
        // As long as there is no collector, nothing else owns the replace command; later it is
        // deleted with the collector.
        if (!collector)
            delete replace;
        RollBack(collector, collector ? replace : nullptr, scene, order, lasts, frame);
        throw;
    }
    // Without a record the drop stays, but its reverses are thrown away and neither selection nor
    // notice follows.
    if (!record)
        return nullptr;
    FinishOnColumns(set, scene, order, rectangle, banks, replace, writes, notify || writes);
    return collector.release();
}

} // namespace

// Drops onto new levels or onto the columns from the position on. Null does not tell success from
// failure: it is also returned after a complete drop when nothing is recorded. A failed drop is
// taken back: new levels are removed, existing columns rolled back.
UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    const DD_DropMode& mode, bool createLevels, AS_COVisIdx position, int frame, bool asChildren, CAnimationSetObj* set,
    bool sequenceFlag, bool record) const
{
    // Bitmaps stored at the end of the template file the bitmap list names
    // are made available before the drawings that use them are dropped.
    if (const DD_DragBmpList* bitmaps = GetDragBmpList(); bitmaps && !bitmaps->GetBasePath().empty())
        TB_ZarvexTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetBasePath()));
    auto* levels = dynamic_cast<DD_DragLevelList*>(GetDragDataObject());
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(GetDragObjectDescriptor());
    if (!levels || !descriptors || frame < 0)
        return nullptr;
    std::vector<LevelInfo> infos;
    std::vector<DopeSheetLevelId> made;
    DD_SharedCellsBankList banks;
    try {
        if (!BuildLevel(*levels, *descriptors, scene, order, createLevels, position, asChildren, infos, made)) {
            RemoveLevels(set, scene, made);
            return nullptr;
        }
    } catch (...) {
        RemoveLevels(set, scene, made);
        throw;
    }
    Rectangle rectangle;
    if (createLevels) {
        bool dropped = false;
        try {
            // No collector is passed: new levels have no former content to restore, so the undo
            // just removes them.
            dropped = DropSequences(*levels, *descriptors, mode, scene, set, order, frame, infos, true, sequenceFlag,
                rectangle, banks, nullptr);
        } catch (...) {
            RemoveLevels(set, scene, made);
            throw;
        }
        if (!dropped) {
            RemoveLevels(set, scene, made);
            return nullptr;
        }
        // The levels and their content stay in the scene here, without undo step or notice.
        if (!record || !set)
            return nullptr;
        std::vector<int32_t> distinct;
        for (DopeSheetLevelId id : made) {
            if (AS_DopeSheetLevelObj* level = scene.GetLevelPtr(id))
                distinct.push_back(int32_t(level->GetCommonLevelId()));
        }
        // Levels that share a common level name it once in the notice: 3, 5, 3 becomes 3, 5.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        const std::vector<AS_CommonLevelId> commons(distinct.begin(), distinct.end());
        // Also a merge into new levels gets its undo: the new levels go.
        auto* removal = new DC_RemoveLevelCommand(set, true, scene.GetId(), made);
        set->GetDopeSheetNotifProxy().NotifyLevelList(
            nullptr, AS_DopeSheetUpdateData::kLevelsAdded, &scene, made, commons);
        return removal;
    }

    long left = 0, top = 0, right = 0, bottom = 0;
    descriptors->GetDragRectangle(left, top, right, bottom);
    // The right edge counts as a column of its own: left 0 and right 2 from column 4 cover 4 to 6.
    // ReplaceFor, in contrast, treats the bottom as the first row outside.
    const AS_COVisIdx last(position.GetGroup(), position.GetIndex() + int32_t(right - left));
    return DropOntoColumns(*levels, *descriptors, mode, scene, set, order, infos, position, last, frame,
        !mode.IsKeyFrameMode(), false, sequenceFlag, record);
}

UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CAnimationSetObj& set, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, const DD_DropMode& mode, bool createLevels, AS_COVisIdx position, int frame,
    bool asChildren) const
{
    return DropToDopsheetObject(scene, order, mode, createLevels, position, frame, asChildren, &set, false, true);
}

// Drops dragged level i onto entry i of the column list, in list order; the columns need not be
// neighbours. No levels are made, and dragged levels beyond the list are left out.
UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(CAnimationSetObj* set, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, const DD_DropMode& mode, const AS_COVisIdxCol& columns, int frame, bool sequenceFlag,
    bool record) const
{
    auto* levels = dynamic_cast<DD_DragLevelList*>(GetDragDataObject());
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(GetDragObjectDescriptor());
    if (!levels || !descriptors || columns.empty() || frame < 0)
        return nullptr;
    std::vector<LevelInfo> infos(descriptors->CountObjectDescriptor());
    for (uint32_t i = 0; i < infos.size() && i < columns.size(); ++i) {
        AS_DopeSheetLevelObj* level = order.GetLevelVisiblePtr(columns[i]);
        DD_DragLevel* dragLevel = i < levels->CountLevel() ? levels->GetLevel(i) : nullptr;
        if (!level || !dragLevel)
            continue;
        UT_String name;
        // Unreadable properties cost just this level, whereas BuildLevel gives up the whole drop.
        if (!DD_CellItrDragUtil::ExtractProperty(dragLevel->GetProperties(), name, infos[i].m_sourceCommon))
            continue;
        infos[i].m_target = level->GetLevelId();
        infos[i].m_targetCommon = int32_t(level->GetCommonLevelId());
    }
    // The list need not be sorted. The snapshot spans from the lowest to the highest column: 5, 2,
    // 7 give 2 to 7, with the columns between them included. The list is not empty here, so both
    // iterators can be read.
    const auto [low, high] = std::minmax_element(columns.begin(), columns.end(),
        [](const AS_COVisIdx& a, const AS_COVisIdx& b) { return a.GetIndex() < b.GetIndex(); });
    return DropOntoColumns(
        *levels, *descriptors, mode, scene, set, order, infos, *low, *high, frame, true, true, sequenceFlag, record);
}

// Drops onto the columns of the iterator's selection, from its top frame. An empty selection
// leaves the list of columns empty, which the call at the end answers with null.
UT_Command* DD_CellItrDragAdapter::DropToDopsheetObject(
    CAnimationSetObj* set, const AS_CellIterator& cells, const DD_DropMode& mode, bool sequenceFlag, bool record) const
{
    CDopeSheetObj* scene = cells.GetDopeSheet();
    AS_SPCompositionOrder* order = cells.GetCompositionOrder();
    if (!scene || !order)
        return nullptr;
    AS_COVisIdxCol columns;
    AS_CellIterator walk(cells);
    if (!cells.IsEmptySelection() && walk.TopLeft()) {
        do {
            const AS_COVisIdx column = walk.GetCurrentVisIdx();
            // A column listed twice would take a second dragged level, so repeats are dropped
            // while the order of the walk is kept.
            if (std::find(columns.begin(), columns.end(), column) == columns.end())
                columns.push_back(column);
        } while (walk.NextLevel());
    }
    return DropToDopsheetObject(set, *scene, *order, mode, columns, cells.GetTopFrame(), sequenceFlag, record);
}

namespace {

// A drawing level's sequence without the drawings' content: the frames'
// names, ids and annotations and the offset. A drawing level reads content
// it cannot use as absent, so the check leaves the (costly) content out.
std::unique_ptr<DD_DragSequence> WithoutContent(const DD_DragSequence& sequence)
{
    auto bare = std::make_unique<DD_DragSequence>();
    for (uint32_t j = 0; j < sequence.CountFrames(); ++j) {
        auto* frame = dynamic_cast<DD_DragFrame*>(sequence.GetFrame(j));
        // A null frame is kept as null, so that the frames behind it keep their places.
        bare->AddFrame(frame ? new DD_DragFrame(nullptr, false, frame->GetLabel(), frame->GetDrawingId(),
                           frame->GetTemplateId(), frame->GetTemplateVersionId(), frame->GetAnnotation())
                             : nullptr,
            frame != nullptr);
    }
    if (auto* offset = dynamic_cast<DD_DragOffset*>(sequence.GetOffset()))
        bare->SetOffset(new DD_DragOffset(offset->GetStartOffset()));
    return bare;
}

} // namespace

// Rehearses the drop in a scene of its own and tells whether the stored data can be read. False
// stands for a storage error alone: levels that cannot be built or whose properties cannot be read
// are passed over, and a drag without level lists gives true.
bool DC_DropReadsWhole(const DD_DragObject& drag, const CDopeSheetObj& scene, const DD_DropMode& mode)
{
    auto* levels = dynamic_cast<DD_DragLevelList*>(drag.GetDragDataObject());
    auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(drag.GetDragObjectDescriptor());
    if (!levels || !descriptors)
        return true;
    CDopeSheetObj scratch;
    // The scratch scene has the real one's id and palettes, so the data is read in the same
    // surroundings.
    scratch.Initialize(scene.GetId(), UT_String("Scratch"), scene.GetPalList());
    DD_SharedCellsBankList banks;
    DB_RegisterObjList registered;
    try {
        for (uint32_t i = 0; i < descriptors->CountObjectDescriptor() && i < levels->CountLevel(); ++i) {
            DD_DragLevelDescriptor* descriptor = Descriptor(*descriptors, i);
            DD_DragLevel* dragLevel = levels->GetLevel(i);
            UT_String name;
            int32_t sourceCommon = -1;
            if (!descriptor || !dragLevel
                || !DD_CellItrDragUtil::ExtractProperty(dragLevel->GetProperties(), name, sourceCommon))
                continue;
            AS_DopeSheetLevelObj* level = CreateLevel(descriptor, scratch, name);
            if (!level || !scratch.AddLevel(level)) {
                delete level;
                continue;
            }
            level->DropProperties(dynamic_cast<DD_DragDataStore*>(dragLevel->GetProperties()), true);
            DD_DropMode levelMode(mode);
            // The value DropSequences uses when the drag comes from another scene: the scratch
            // level has none of the source's drawings to refer to.
            levelMode.m_drawingMode = 0;
            for (uint32_t j = 0; j < descriptor->CountSequences() && j < dragLevel->CountSequences(); ++j) {
                long start = 0, length = 0;
                descriptor->GetSequence(j, start, length);
                CPersistentObjBase* sequence = dragLevel->GetSequence(j);
                if (!sequence || start < 0 || length <= 0)
                    continue;
                // Declared outside the branch because the sequence pointer refers to it until
                // DropSequence is done.
                std::unique_ptr<DD_DragSequence> bare;
                auto* frames = dynamic_cast<DD_DragSequence*>(sequence);
                if (frames && dynamic_cast<AS_DrawingLevelObj*>(level)) {
                    bare = WithoutContent(*frames);
                    sequence = bare.get();
                }
                // Neither set nor collector is given, so nothing is recorded; the sequence goes in
                // at its own start frame.
                level->DropSequence(int32_t(start), int32_t(length), FromStart(*sequence), levelMode, banks, registered,
                    false, scratch.GetId(), *scratch.GetSPCompositionOrder(), nullptr, nullptr);
            }
        }
    } catch (const DB_Exception&) {
        return false;
    }
    return true;
}

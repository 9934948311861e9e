/*
 * Swaps the visible bitmap levels for one image level and can swap them back. The import command
 * removes the old levels, runs a DC_InsertFileCommand at frame 0, then sets up the new level,
 * collecting the inverses of the removal and the insertion in one group. It hands that group to a
 * DC_DelImportBkgImageCommand, which runs it to undo the import and returns a fresh import as the
 * redo. Both commands also keep the DS_BkgAutoExtention level list, the light table selection and
 * the current tool manager in step with the levels.
 */
#include "DC_ImportBkgImageCommand.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DC_InsertFileCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_ShowLevelCommand.h"
#include "DC_ToolsLink.h"
#include "DC_UpdateElementCommand.h"
#include "DS_BkgAutoExtention.h"
#include "UT_ComplexCommand.h"

namespace {

// The iterator's selection and current cell on the frame of the level's
// column among the shown drawing levels.
void MoveTo(AS_CellIterator& iterator, DopeSheetLevelId level, int32_t frame)
{
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    if (!order)
        return;
    const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::kDrawingGroup, level);
    if (column.GetIndex() < 0) {
        // Not shown there: the frame in the column the iterator is on.
        iterator.SetCurrentFrame(frame);
        iterator.SetSelectionToCurrentPos();
        return;
    }
    // Selection and current position are set to the same single cell, so no wider selection from
    // before survives the move.
    iterator.SetSelection(frame, column, frame, column);
    iterator.SetCurrentPos(frame, column);
}

void MakeCurrent(DT_ToolManager* manager)
{
    if (DC_ToolsLink* link = DC_ToolsLink::Get(); link && manager)
        link->SetCurrentToolManager(*manager, true);
}

// The key of the drawing the level exposes at the frame; no drawing id when
// none.
AS_DrawingKey KeyAt(CDopeSheetObj& scene, DopeSheetLevelId id, int32_t frame)
{
    // The scene id is filled in before the checks, so a level that is no drawing level, or a
    // negative frame, still gives a key naming the scene. Callers tell an empty cell by a drawing
    // id of -1.
    AS_DrawingKey key;
    key.m_sceneId = AS_DopeSheetId(scene.GetId());
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(scene.GetLevelPtr(id));
    if (!level || frame < 0)
        return key;
    key.m_levelId = DopeSheetLevelId(int32_t(level->GetCommonLevelId()));
    if (AS_DopeSheetDrawingObj* drawing = level->GetDrawing(unsigned(frame)))
        key.m_drawingId = int32_t(drawing->GetDrawingId());
    return key;
}

// Tells the views the current cell moved and the timing changed.
void NotifyMoved(AS_DopeSheetObservable& notices, const AS_CellIterator& iterator, AS_DopeSheetObservable::Kind kind)
{
    // The global iterator takes the new selection before its observers are told, so an observer
    // that reads it during the update finds the new cell.
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    global.CopySelection(iterator);
    global.UpdateAllObserver(nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kCurrentCellMoved, -1});
    notices.NotifyTiming(nullptr, kind, iterator);
}

} // namespace

DC_ImportBkgImageCommand::DC_ImportBkgImageCommand(CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene,
    const AS_CellIterator& iterator, PL_FileSpec file, DT_ToolManager* toolManager, DC_STLComponent* lightTable,
    bool hidden, bool autoExtend, bool hideInSceneView)
    : DC_Command(set, notify, scene)
    , m_file(std::move(file))
    , m_target(iterator)
    , m_saved(iterator)
    , m_newLevel(-1)
    , m_toolManager(toolManager)
    , m_lightTable(lightTable)
    , m_hidden(hidden)
    , m_autoExtend(autoExtend)
    , m_hideInSceneView(hideInSceneView)
{ }

UT_Command* DC_ImportBkgImageCommand::Execute()
{
    DS_BkgAutoExtention& backgrounds = *DS_BkgAutoExtention::GetInstance();
    // Taken before anything changes, because RestoreContext puts this list back.
    m_savedBackgrounds = backgrounds.GetLevels();
    m_saved = m_target;
    CDopeSheetObj* scene = GetScene();
    if (!scene || !scene->GetSPCompositionOrder())
        return NothingChanged();
    AS_SPCompositionOrder& order = *scene->GetSPCompositionOrder();
    // m_saved is a copy of m_target, bound here and left at the original cell while other
    // iterators move. It later becomes the undo command's iterator, and through that the target of
    // a redo.
    InitCellIterator(m_saved);
    const DopeSheetLevelId previousLevel = m_saved.GetCurrentLevelId();
    // A negative current frame becomes 0, so the move back at the end has a real frame to go to.
    const int32_t previousFrame = std::max(m_saved.GetCurrentFrame(), 0);
    auto group = std::make_shared<UT_ComplexCommand>();

    // Bitmap levels that have no column among the drawing levels, or that are switched off in the
    // scene, are not collected and so survive the import.
    std::vector<DopeSheetLevelId> earlier;
    for (const auto& elem : scene->GetLevelList()) {
        if (elem.m_removed || !dynamic_cast<AS_BitmapLevelObj*>(elem.m_level))
            continue;
        const AS_COVisIdx shown = order.GetVisIdxFromLevelId(AS_COVisIdx::kDrawingGroup, elem.m_level->GetLevelId());
        if (shown.GetIndex() >= 0 && order.IsVisibleSceneVisible(shown))
            earlier.push_back(elem.m_level->GetLevelId());
    }
    // The removal's inverse goes into the group at once, so that a failed insertion below can
    // bring these levels back by running the group.
    if (!earlier.empty()) {
        DC_RemoveLevelCommand remove(m_animationSet, !m_hidden, GetSceneId(), earlier);
        UT_Command* inverse = remove.Execute();
        if (!inverse)
            return NothingChanged();
        group->AddCommand(inverse);
    }

    AS_CellIterator working = m_hidden ? m_target : AS_CellIterator(AS_GlobalCellIteratorObservable());
    InitCellIterator(working);
    // The insertion reads its frame from the iterator it is given, so moving to frame 0 is what
    // puts the image in the first cell, whatever frame was current.
    MoveTo(working, working.GetCurrentLevelId(), 0);
    std::vector<PL_FileSpec> files {m_file};
    DC_InsertFileCommand insert(m_animationSet, !m_hidden, working, GetSceneId(), files, nullptr);
    UT_Command* inserted = insert.Execute();
    if (!inserted) {
        // The earlier backgrounds come back.
        delete group->Execute();
        return NothingChanged();
    }
    group->AddCommand(inserted);

    // The file's level is the global current level the insertion left.
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    // The insertion works on the global iterator, so the visible case copies it to follow the new
    // level. The hidden case keeps the iterator made from m_target.
    if (!m_hidden)
        working = global;
    m_newLevel = global.GetCurrentLevelId();
    MoveTo(working, m_newLevel, 0);
    if (m_autoExtend)
        backgrounds.SetLevels({m_newLevel});
    const AS_DrawingKey key = KeyAt(*scene, m_newLevel, working.GetCurrentFrame());
    // An id of -1 means the level exposes no drawing at that frame, so there is nothing to add to
    // the light table.
    if (m_lightTable && key.m_drawingId != -1)
        m_lightTable->Add2Slt(key);

    DC_UpdateElementCommand::stElementData_t data;
    data.m_integer2 = 2;
    // The inverse is deleted at once: undoing the import removes the whole level, so its element
    // change needs no undo of its own. The same holds for hiding the column below.
    delete DC_UpdateElementCommand(
        m_animationSet, m_newLevel, DC_UpdateElementCommand::kElementType, data, GetSceneId())
        .Execute();
    if (m_hidden) {
        DC_ShowLevelCommand hide(m_animationSet, m_notify, {m_newLevel}, false, working, GetSceneId());
        delete hide.Execute();
    }
    if (AS_DopeSheetLevelObj* level = scene->GetLevelPtr(m_newLevel))
        level->SetScenePlanningLock(true);
    if (m_hideInSceneView) {
        const int node = order.GetIdxFromLevelId(m_newLevel);
        if (node >= 0)
            order.SetSceneVisible(node, false);
    }

    // The move back is made on a copy. If the previous level has no column now, for instance
    // because it was one of those removed, MoveTo changes the frame and leaves the column as it is
    // in working.
    AS_CellIterator back(working);
    MoveTo(back, previousLevel, previousFrame);
    DC_ToolsLink* link = DC_ToolsLink::Get();
    m_toolManagerWasCurrent = link && m_toolManager && link->IsCurrentToolManager(*m_toolManager);
    MakeCurrent(m_toolManager);
    if (m_notify)
        NotifyMoved(Notices(), back, AS_DopeSheetUpdateData::kLevelsAdded);
    // The undo command shares ownership of the group, so the inverses outlive this command.
    return new DC_DelImportBkgImageCommand(m_animationSet, m_notify, GetSceneId(), m_saved, earlier, m_newLevel, group,
        previousLevel, m_file, m_toolManager, m_lightTable, m_hidden, m_autoExtend, m_hideInSceneView);
}

void DC_ImportBkgImageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_saved);
    MakeCurrent(m_toolManager);
    DS_BkgAutoExtention::GetInstance()->SetLevels(m_savedBackgrounds);
    CDopeSheetObj* scene = GetScene();
    // m_newLevel is still -1 when Execute has made no level. The cast also skips a level that is
    // gone or is no drawing level, so a drawing is taken off the light table just when its level
    // can still be found.
    if (m_newLevel != DopeSheetLevelId(-1) && m_lightTable && scene
        && dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(m_newLevel))) {
        InitCellIterator(m_target);
        m_lightTable->RemoveFromSlt(KeyAt(*scene, m_newLevel, m_target.GetCurrentFrame()));
    }
}

DC_DelImportBkgImageCommand::DC_DelImportBkgImageCommand(CAnimationSetObj* set, bool notify,
    const AS_DopeSheetId& scene, AS_CellIterator iterator, const std::vector<DopeSheetLevelId>& removedLevels,
    DopeSheetLevelId newLevel, std::shared_ptr<UT_Command> inverses, DopeSheetLevelId previousLevel, PL_FileSpec file,
    DT_ToolManager* toolManager, DC_STLComponent* lightTable, bool hidden, bool autoExtend, bool hideInSceneView)
    : DC_Command(set, notify, scene)
    , m_file(std::move(file))
    , m_iterator(iterator)
    , m_working(iterator)
    , m_removedLevels(removedLevels)
    , m_toolManager(toolManager)
    , m_newLevel(newLevel)
    , m_lightTable(lightTable)
    , m_hidden(hidden)
    , m_autoExtend(autoExtend)
    , m_hideInSceneView(hideInSceneView)
    , m_previousLevel(previousLevel)
    , m_inverses(std::move(inverses))
{ }

UT_Command* DC_DelImportBkgImageCommand::Execute()
{
    // MoveTo below shifts m_working, so each run starts again from the untouched m_iterator, which
    // is also the cell passed on to the redo.
    m_working = m_iterator;
    InitCellIterator(m_working);
    if (m_autoExtend)
        DS_BkgAutoExtention::GetInstance()->SetLevels(m_removedLevels);
    // Running the group yields its own redo, which is dropped because the reverse returned below
    // is a complete new import of the file.
    if (m_inverses)
        delete m_inverses->Execute();
    if (m_notify) {
        MoveTo(m_working, m_previousLevel, std::max(m_working.GetCurrentFrame(), 0));
        NotifyMoved(Notices(), m_working, AS_DopeSheetUpdateData::kCellsRemoved);
    }
    MakeCurrent(m_toolManager);
    // This comes after the inverses have run, since the earlier levels have to be back in the
    // scene before their drawings can be looked up. An id that is not live or is no drawing level
    // is passed over.
    if (CDopeSheetObj* scene = GetScene(); scene && m_lightTable) {
        for (DopeSheetLevelId id : m_removedLevels) {
            if (!DC_IsLiveLevel(*scene, id) || !dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(id)))
                continue;
            m_lightTable->Add2Slt(KeyAt(*scene, id, m_working.GetCurrentFrame()));
        }
    }
    return new DC_ImportBkgImageCommand(m_animationSet, m_notify, GetSceneId(), m_iterator, m_file, m_toolManager,
        m_lightTable, m_hidden, m_autoExtend, m_hideInSceneView);
}

void DC_DelImportBkgImageCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    // Makes the imported level the auto-extended one again, the state that held before Execute
    // gave the list back to the earlier levels.
    if (m_autoExtend)
        DS_BkgAutoExtention::GetInstance()->SetLevels({m_newLevel});
    InitCellIterator(m_working);
}

/*
 * Turns the node events of one bracket into a single undo step. The selection snapshot waits in
 * the listener until the first event, which hands it to the new command together with the id of
 * the scene current at that moment. Destroying the listener is what files the step.
 */
#include "DT_UndoListener.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_VectorDrawingCommand.h"
#include "UT_UndoRedoManager.h"

DT_UndoListener::DT_UndoListener(
    const UT_String& label, DT_DrawingToolManager* manager, UT_UndoRedoManager* undoManager)
    : DT_UndoListener(
        label, manager, undoManager, manager ? DT_VectorDrawingCommand::StoreCurrentToolSelection(*manager) : nullptr)
{ }

DT_UndoListener::DT_UndoListener(
    const UT_String& label, DT_DrawingToolManager* manager, UT_UndoRedoManager* undoManager, DB_MemFile* toolSelection)
    : m_label(label)
    , m_toolSelection(toolSelection)
    , m_manager(manager)
    , m_undoManager(undoManager)
{ }

DT_UndoListener::~DT_UndoListener()
{
    // Without an undo manager the command is destroyed along with the listener.
    if (m_command && !m_command->IsEmpty() && m_undoManager)
        m_undoManager->AddUndo(std::unique_ptr<UT_Command>(std::move(m_command)), m_label);
}

void DT_UndoListener::Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    // Later events join the same command, so a change of scene within the bracket does not alter
    // the stored id. With no current scene a default id is used.
    if (!m_command) {
        CAnimationSetObj* set = CAnimationSetObj::s_pAS;
        const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
        m_command = std::make_unique<DT_VectorDrawingCommand>(
            m_toolSelection.release(), scene ? scene->GetId() : AS_DopeSheetId(), true);
    }
    m_command->AddEvent(drawing, node, event);
}

#pragma once

#include "AS_DopeSheetId.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"

#include <memory>

class AS_CellIterator;
class AS_DopeSheetObservable;
class CAnimationSetObj;
class CDopeSheetObj;
class GUT_WaitCursorInterface;

// Base of the exposure-sheet commands (cells, drawings, levels, effects,
// sounds). A command edits one project, tells the views about its changes
// only when its notify flag is set, and remembers the scene it was issued in
// so that undo and redo show that scene again before they run it. Execute
// builds its reverse before it touches the model and hands it back with the
// same project, notify flag and scene.
class DC_Command : public UT_Command
{
public:
    DC_Command(CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene);
    DC_Command(const DC_Command&) = default;
    DC_Command& operator=(const DC_Command&) = delete;

    // Makes the command's scene current again (one current-scene notice when
    // it was not).
    void RestoreContext() override;

    CAnimationSetObj* GetAnimationSet() const { return m_animationSet; }
    bool GetNotify() const { return m_notify; }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

protected:
    // Points a stored iterator at the command's scene and its level tree
    // again; its selection and current cell stay.
    void InitCellIterator(AS_CellIterator& iterator) const;
    // The command's scene, or null when the project no longer holds it.
    CDopeSheetObj* GetScene() const;
    // The project's notice hub.
    AS_DopeSheetObservable& Notices() const;

    CAnimationSetObj* m_animationSet;
    bool m_notify;
    GUT_CommandContext m_context;
};

// The wait cursor while it lives, when the GUI installed a cursor manager.
class DC_WaitCursor
{
public:
    DC_WaitCursor();
    ~DC_WaitCursor();
    DC_WaitCursor(const DC_WaitCursor&) = delete;
    DC_WaitCursor& operator=(const DC_WaitCursor&) = delete;

private:
    std::unique_ptr<GUT_WaitCursorInterface> m_cursor;
};

#pragma once

#include "PL_Keyboard.h"
#include "UT_Point.h"
#include "UT_String.h"

#include <QObject>

#include <cstdint>

class CCanvasViewInterface;
class GUT_CmdUI;
class PL_Window;
class UT_Dialog;

// The base of the two tool managers (drawing view, scene views). They are
// twins: making one current makes the other not current, so exactly one of
// them answers the views and the edit commands at a time. The edit commands
// are slots found by signature through the chain of command; a derived
// manager serves them by overriding the virtual operations.
class DT_ToolManager : public QObject
{
    Q_OBJECT

public:
    enum DrawingViewToolMessage : int32_t
    {
        kLButtonDown = 0,
        kLButtonUp = 1,
        kMouseMove = 2,
        kLButtonDblClk = 3,
        kRButtonUp = 4,
    };
    enum ProximityMessage : int32_t
    {
        kEnterProximity = 0,
        kLeaveProximity = 1,
    };
    enum PointerTypeMessage : int32_t
    {
        kPenTip = 0,
        kEraserEnd = 1,
    };

    explicit DT_ToolManager(const char* name);
    // A twin left behind becomes current: it has no twin any more.
    ~DT_ToolManager() override;

    void SetTwinToolManager(DT_ToolManager* twin) { m_twin = twin; }
    DT_ToolManager* GetTwinToolManager() const { return m_twin; }

    bool IsCurrentToolManager() const { return m_current; }
    void SetCurrentToolManager(bool current);
    // Walks the chain of twins and flips each flag that equals its
    // predecessor's, so the twin ends with the opposite flag.
    void NotifyTwin();

    // The canvas view with the keyboard focus, null without one or without
    // an installed application.
    CCanvasViewInterface* GetCanvasViewWithFocus() const;

    virtual bool OnKeyUp(PL_Keyboard::Key key) = 0;
    virtual bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat, const UT_String& text) = 0;
    virtual bool HandleToolMessage(DrawingViewToolMessage message, PL_Keyboard::Flags flags, const UT_Point* points,
        float* pressures, int count, const PL_Window& window)
        = 0;
    virtual void HandlerProximity(ProximityMessage message, PointerTypeMessage pointer);
    virtual void OnCursorMove(const UT_Point& point, PL_Window& window);
    virtual void OnCursorLeave(PL_Window& window);
    virtual void ResetCurrentTool() = 0;
    virtual void SetCurrentCursor(const UT_Point& point) = 0;
    virtual void OnInteractivePlaybackStart() = 0;
    virtual void OnInteractivePlaybackStop() = 0;

public Q_SLOTS:
    // Each command does nothing here and each update disables its command.
    virtual void cut();
    virtual void updateCut(GUT_CmdUI* i_cmdUI);
    virtual void copy();
    virtual void updateCopy(GUT_CmdUI* i_cmdUI);
    virtual void paste();
    virtual void updatePaste(GUT_CmdUI* i_cmdUI);
    virtual void OnEditPasteSpecial(UT_Dialog* pasteDlg);
    virtual void OnUpdateEditPasteSpecial(GUT_CmdUI* i_cmdUI);
    virtual void OnClear();
    virtual void OnUpdateClear(GUT_CmdUI* i_cmdUI);
    virtual void selectAll();
    virtual void updateSelectAll(GUT_CmdUI* i_cmdUI);
    virtual void deselect();
    virtual void updateDeselect(GUT_CmdUI* i_cmdUI);

private:
    DT_ToolManager* m_twin = nullptr;
    bool m_current = true;
};

#pragma once

#include "TL_GenericVisualControl.h"
#include "TL_Listener.h"

// Wraps one other control and behaves as it: drawing, mouse, menu commands
// and drops go to the reference; size, position and window are set on both.
// It does not pass on FillMenu. The reference is not owned.
class TL_ReferenceVisualControl : public TL_GenericVisualControl, public TL_Listener
{
public:
    explicit TL_ReferenceVisualControl(TL_VisualControl* parent = nullptr);
    ~TL_ReferenceVisualControl() override;

    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int command) override;
    void OnExternalDrop(uint32_t mask) override;

    // Becomes the reference's parent and listens to it.
    virtual void SetReference(TL_VisualControl* reference);
    TL_VisualControl* GetReference() const { return m_reference; }

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender) override;

private:
    TL_VisualControl* m_reference = nullptr;
};

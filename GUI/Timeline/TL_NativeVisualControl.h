#pragma once

#include "TL_VisualControl.h"
#include "TL_VisualControlImplementation.h"

#include <memory>

// A control the platform draws (a scroll bar). It owns its implementation,
// to which it passes its size and position; it draws nothing itself.
class TL_NativeVisualControl : public TL_VisualControl
{
public:
    explicit TL_NativeVisualControl(TL_VisualControl* parent = nullptr);
    ~TL_NativeVisualControl() override;

    // Keeps no window: the platform widget lives in the back end's.
    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;

    // Deletes the implementation it replaces (unless it is the same one).
    virtual void SetImplementation(TL_VisualControlImplementation* implementation);
    TL_VisualControlImplementation* GetImplementation() const { return m_implementation.get(); }

private:
    std::unique_ptr<TL_VisualControlImplementation> m_implementation;
};

#pragma once

class TL_VisualControl;

// The platform side of a control the platform draws; the back end makes its
// widget after the type name ("Button", "ScrollBar").
class TL_VisualControlImplementation
{
public:
    virtual ~TL_VisualControlImplementation();

    void SetVisualControl(TL_VisualControl* control) { m_visualControl = control; }
    TL_VisualControl* GetVisualControl() const { return m_visualControl; }

    virtual void SetSize(int width, int height) = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual const char* GetType() const = 0;

private:
    TL_VisualControl* m_visualControl = nullptr;
};

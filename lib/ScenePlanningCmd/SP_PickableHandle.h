#pragma once

#include "SP_PickableObject.h"

// A handle of the scene furniture in a picking pass: its number and a value
// (the direction of a scale handle). Picked, it selects itself as the
// tool's handle.
class SP_PickableHandle : public SP_PickableObject
{
public:
    SP_PickableHandle(int handle, double value)
        : m_handle(handle)
        , m_value(value)
    { }
    ~SP_PickableHandle() override;

    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;

    int GetHandle() const { return m_handle; }
    double GetValue() const { return m_value; }

private:
    int m_handle;
    double m_value;
};

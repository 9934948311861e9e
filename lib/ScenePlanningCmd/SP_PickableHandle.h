#pragma once

#include "GR_PickableObj.h"

// A handle of the scene furniture in a picking pass: its number and a value
// (the direction of a scale handle).
// TODO(ScenePlanningTools): derives from the scene pickables' base, which
// selects the handle in the tool and gives its hover cursor.
class SP_PickableHandle : public GR_PickableObj
{
public:
    SP_PickableHandle(int handle, double value)
        : m_handle(handle)
        , m_value(value)
    { }

    int GetHandle() const { return m_handle; }
    double GetValue() const { return m_value; }

private:
    int m_handle;
    double m_value;
};

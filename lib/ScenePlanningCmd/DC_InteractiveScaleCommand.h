#pragma once

#include "DC_InteractiveCommand.h"

struct VS_Vector;

// Base of the scale tool's drag command, and by itself the command of a
// level that is no peg: it moves nothing. Handles 0, 1 and 2 scale, 3 is
// the scaling pivot.
class DC_InteractiveScaleCommand : public DC_InteractiveCommand
{
public:
    explicit DC_InteractiveScaleCommand(SPO_SettingsMgr* settings)
        : DC_InteractiveCommand(settings)
    { }

    void SetSelectedHandle(int handle) override { m_selectedHandle = handle; }
    // The scale values at the frame, as the tool computes them.
    virtual void Scale(double northSouth, double eastWest, int frame) { }
    // A point in the level's parent space.
    virtual void MovePivot(VS_Vector& point, int frame) { }
    virtual AS_DopeSheetLevelObj* GetLevelObj() { return nullptr; }

    int GetSelectedHandle() const { return m_selectedHandle; }

protected:
    int32_t m_selectedHandle = -1;
};

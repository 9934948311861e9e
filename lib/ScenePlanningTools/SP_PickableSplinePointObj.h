#pragma once

#include "SP_PickableObject.h"

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;

// A frame tick of a motion path, or a current-frame ring; with an element
// it stands for the ghost of the path drawn through that element.
class SP_PickableFramePointObj : public SP_PickableObject
{
public:
    SP_PickableFramePointObj(AS_DopeSheetLevelObj* level, int frame, AS_BaseLevelElement* element)
        : m_level(level)
        , m_frame(frame)
        , m_element(element)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetPickingPriority() const override;
    AS_DopeSheetLevelObj* GetLevel() const { return m_level; }

private:
    AS_DopeSheetLevelObj* m_level;
    int m_frame;
    AS_BaseLevelElement* m_element;
};

// A key point of a motion path.
class SP_PickableSplinePointObj : public SP_PickableObject
{
public:
    SP_PickableSplinePointObj(AS_DopeSheetLevelObj* level, int point)
        : m_level(level)
        , m_point(point)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetPickingPriority() const override;
    AS_DopeSheetLevelObj* GetLevel() const { return m_level; }

private:
    AS_DopeSheetLevelObj* m_level;
    int m_point;
};

// A ghost copy of a peg's motion path through a child element: only the
// select tool takes it.
class SP_PickableGhostSpline : public SP_PickableObject
{
public:
    SP_PickableGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element)
        : m_peg(peg)
        , m_element(element)
    { }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;

private:
    AS_DopeSheetLevelObj* m_peg;
    AS_BaseLevelElement* m_element;
};

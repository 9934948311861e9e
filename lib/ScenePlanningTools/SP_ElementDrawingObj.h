#pragma once

#include "GR_Rect2d.h"
#include "SP_DrawingObj.h"

class AS_BaseLevelElement;
class CAnimationSetObj;

// A drawing or media element as the top and side views show it: its box in
// its own coordinates outlined in its column's colour (thicker in a picking
// pass), and the selection box the views highlight it with.
class SP_ElementDrawingObj : public SP_DrawingObj
{
public:
    SP_ElementDrawingObj(AS_BaseLevelElement* element, const GR_Rect2d& box);
    ~SP_ElementDrawingObj() override;

    void DrawOnTopView(CAnimationSetObj* set, CGraphicOps& ops, int frame);
    void DrawOnSideView(CAnimationSetObj* set, CGraphicOps& ops, int frame);
    void DrawSelectionBox(CGraphicOps& ops, int frame, bool highlighted);

private:
    bool Shows(int frame) const;
    void DrawOutline(CAnimationSetObj* set, CGraphicOps& ops, int frame);

    AS_BaseLevelElement* m_element;
    GR_Rect2d m_box;
};

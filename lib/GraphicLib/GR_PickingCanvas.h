#pragma once

#include "GR_GraphicOpsCanvas.h"
#include "GR_PickingColorTransform.h"
#include "UT_Rect.h"

#include <cstdint>

class CGraphicOps;
class VS_Canvas;

// Runs a picking pass on a surface (everything pickable drawn in its index
// colour) and tells which object lies at a device point, searching outwards
// in square rings when the point itself hits nothing.
class GR_PickingCanvas
{
public:
    GR_PickingCanvas() = default;
    GR_PickingCanvas(const GR_PickingCanvas&) = delete;
    GR_PickingCanvas& operator=(const GR_PickingCanvas&) = delete;
    virtual ~GR_PickingCanvas() = default;

    // False, leaving the surface as it was, when it refuses to draw. With a
    // read area (its four sides included) the pass answers only inside it:
    // PickAt finds nothing outside, and a software picking canvas clears and
    // draws only those pixels. Inside, the answers are those of a whole pass.
    bool BeginDrawForPicking(VS_Canvas* surface, CGraphicOps& ops, const UT_Rect* readArea = nullptr);
    void EndDraw();
    bool BeginPicking(VS_Canvas* surface, CGraphicOps& ops);
    void EndPicking();
    GR_PickableObj* PickAt(int x, int y, int rings);
    // The pixels PickAt(x, y, rings) reads.
    static UT_Rect RingsArea(int x, int y, int rings);
    // True while nothing was drawn on the surface since the picking draw.
    bool IsValid(VS_Canvas* surface) const;

    GR_PickingColorTransform& GetTransform() { return m_transform; }

private:
    void ReadSize();

    GR_PickingColorTransform m_transform;
    GR_GraphicOpsColorTransform* m_savedTransform = nullptr;
    VS_Canvas* m_surface = nullptr;
    CGraphicOps* m_ops = nullptr;
    GR_GraphicOpsCanvas m_guard;
    VS_RGBA m_savedBackground {0, 0, 0, 255};
    bool m_savedSmoothing = false;
    bool m_savedTransparency = false;
    int32_t m_height = 0;
    int32_t m_width = 0;
    int32_t m_drawSerial = -1;
    UT_Rect m_readArea;
    bool m_limited = false;
};

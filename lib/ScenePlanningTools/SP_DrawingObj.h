#pragma once

#include "GR_PickingColorTransform.h"
#include "VS_RGBA.h"

#include <vector>

class CGraphicOps;
class SP_PickableObject;
class VS_CanvasObjBuilder;

// Base of the short-lived objects that draw the scene views' furniture for
// one level: made on the stack, told whether the draw is a picking pass,
// used once. In a picking pass each pickable piece is begun on the
// context's picking transform and drawn in its index colour.
class SP_DrawingObj
{
public:
    SP_DrawingObj() = default;
    SP_DrawingObj(const SP_DrawingObj&) = delete;
    SP_DrawingObj& operator=(const SP_DrawingObj&) = delete;
    virtual ~SP_DrawingObj();

    void SetPicking(bool picking) { m_picking = picking; }
    bool IsPicking() const { return m_picking; }

    void SetColor(VS_CanvasObjBuilder* builder, VS_RGBA colour);
    // Black in a display pass; the colour of the pickable being drawn in a
    // picking pass (nothing without a picking transform).
    void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
    // Picking passes only: begins the pickable (the picking transform takes
    // it) and returns the context's builder. Otherwise the pickable is
    // dropped and null returned. Every call is paired with EndBuilder.
    VS_CanvasObjBuilder* MakeBuilder(CGraphicOps& ops, SP_PickableObject* pickable);
    void EndBuilder(CGraphicOps& ops, VS_CanvasObjBuilder* builder);

protected:
    // A colour packed 0x00BBGGRR through the context, which turns it into
    // the pickable's index colour in a picking pass.
    static void ApplyColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops, int red, int green, int blue);
    static unsigned long Packed(int red, int green, int blue)
    {
        return (unsigned long)(red & 0xff) | ((unsigned long)(green & 0xff) << 8)
            | ((unsigned long)(blue & 0xff) << 16);
    }

    bool m_picking = false;
    // The contexts of the pickables begun and not yet ended, innermost last
    // (a ghost's ring is begun inside the ghost).
    struct Begun
    {
        GR_PickingColorTransform* m_transform = nullptr;
        GR_PickingColorTransform::Context m_context {};
    };
    std::vector<Begun> m_begun;
};

#pragma once

#include "GR_GraphicOpsColorTransform.h"
#include "UT_SharedPtr.h"
#include "VS_ArrayType.h"

#include <vector>

class GR_Color;
class GR_PickableObj;

// Hands out the picking colours: every object registered gets the colour
// of its 1-based number (red the low byte, then green and blue), and
// everything drawn while it is current takes that colour. It owns the
// registered objects.
class GR_PickingColorTransform : public GR_GraphicOpsColorTransform
{
public:
    // The colour current before an object began, given back at its end.
    struct Context
    {
        VS_RGBA m_colour;
    };

    GR_PickingColorTransform() = default;
    GR_PickingColorTransform(const GR_PickingColorTransform&) = delete;
    GR_PickingColorTransform& operator=(const GR_PickingColorTransform&) = delete;
    ~GR_PickingColorTransform() override;

    // Every colour asked for is the current picking colour.
    VS_RGBA GetColor(const CM_StylizedColor& colour) override;
    using GR_GraphicOpsColorTransform::GetColor;
    VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& colour, const CM_BaseColorObj* entry);
    VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& colour, const CM_BaseColorObj* entry, float position);
    // out holds as many copies of the current colour as in has entries.
    void ApplyColorTransform(const VS_ArrayType<VS_RGBA>& in, VS_ArrayType<VS_RGBA>& out);
    using GR_GraphicOpsColorTransform::ApplyColorTransform;

    // Registers the object (ownership passes) and makes its colour current.
    Context BeginPickableObj(GR_PickableObj* object);
    void EndPickableObj(Context& context);
    // The object whose colour has the low 24 bits of `colour`; null for 0
    // and for numbers past the list.
    GR_PickableObj* At(VS_RGBA colour) const;
    void ClearPickingObjCol();

    VS_RGBA GetCurrentColor() const { return m_current; }
    size_t GetCount() const { return m_objects.size(); }

private:
    std::vector<GR_PickableObj*> m_objects;
    VS_RGBA m_current {0, 0, 0, 255};
};

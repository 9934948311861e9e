/*
 * Numbers the registered objects and gives out the current object's number as the colour for
 * everything drawn, so a pixel read back leads to its object.
 */
#include "GR_PickingColorTransform.h"

#include "GR_PickableObj.h"

GR_PickingColorTransform::~GR_PickingColorTransform()
{
    ClearPickingObjCol();
}

VS_RGBA GR_PickingColorTransform::GetColor(const CM_StylizedColor&)
{
    return m_current;
}

VS_RGBA GR_PickingColorTransform::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*)
{
    return m_current;
}

VS_RGBA GR_PickingColorTransform::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*, float)
{
    return m_current;
}

void GR_PickingColorTransform::ApplyColorTransform(const VS_ArrayType<VS_RGBA>& in, VS_ArrayType<VS_RGBA>& out)
{
    out.assign(in.size(), m_current);
}

GR_PickingColorTransform::Context GR_PickingColorTransform::BeginPickableObj(GR_PickableObj* object)
{
    const Context saved {m_current};
    // Added before the colour is made, so the first object gets 1 and 0 stays free for the
    // background. Each object may be registered once only, since clearing deletes every entry.
    m_objects.push_back(object);
    m_current = VS_RGBA(uint32_t(m_objects.size()));
    return saved;
}

void GR_PickingColorTransform::EndPickableObj(Context& context)
{
    // Restoring the saved colour lets objects nest.
    m_current = context.m_colour;
}

GR_PickableObj* GR_PickingColorTransform::At(VS_RGBA colour) const
{
    // The mask drops alpha; number 300 gives index 299.
    const uint32_t n = colour.Packed() & 0xffffffu;
    if (n < 1 || n > m_objects.size())
        return nullptr;
    return m_objects[n - 1];
}

void GR_PickingColorTransform::ClearPickingObjCol()
{
    m_current = VS_RGBA(0, 0, 0, 255);
    for (GR_PickableObj* object : m_objects)
        delete object;
    m_objects.clear();
}

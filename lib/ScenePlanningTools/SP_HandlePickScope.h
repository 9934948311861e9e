#pragma once

#include "CGraphicOps.h"
#include "GR_PickingColorTransform.h"
#include "SP_PickableHandle.h"

// In a picking pass, what is drawn while the scope lives picks as a handle
// of the scene tools (its id and its value); nothing in a display pass.
class SP_HandlePickScope
{
public:
    SP_HandlePickScope(CGraphicOps& ops, bool picking, int handle, double value = 0.0)
        : m_transform(picking && ops.GetRenderPurpose() == CGraphicOps::kScenePlanningPicking
                ? ops.GetPickingTransform()
                : nullptr)
    {
        if (m_transform)
            m_context = m_transform->BeginPickableObj(new SP_PickableHandle(handle, value));
    }
    ~SP_HandlePickScope()
    {
        if (m_transform)
            m_transform->EndPickableObj(m_context);
    }
    SP_HandlePickScope(const SP_HandlePickScope&) = delete;
    SP_HandlePickScope& operator=(const SP_HandlePickScope&) = delete;

private:
    GR_PickingColorTransform* m_transform;
    GR_PickingColorTransform::Context m_context {};
};

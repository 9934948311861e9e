#pragma once

#include "CM_Types.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_LayerRenderer.h"
#include "VS_ColorTransform.h"

#include <algorithm>

// How a recorded layer sees the graphic context's colour transform while it
// is replayed, vector layers and text layers alike: the adapter of a plain
// colour transform.
class GR_ReplayColorTransform : public VS_ColorTransform
{
public:
    explicit GR_ReplayColorTransform(GR_GraphicOpsColorTransform* transform)
        : m_transform(transform)
    { }
    bool ShadeTexture() const override { return m_transform->ShadeTextures(); }
    void ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) override
    {
        m_transform->ApplyColorTransform(first, last, out);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& colour) override { return m_transform->ApplyColorTransform(colour); }
    bool NeedReference() const override { return false; }
    void SetReference(unsigned int) override { }
    uint32_t GetColorId() const override { return 0; }

private:
    GR_GraphicOpsColorTransform* m_transform;
};

// The replay adapter of a transform that needs to know which palette colour
// each recorded group was drawn with.
class GR_ReplayColorTransformWithColorId : public VS_ColorTransform
{
public:
    GR_ReplayColorTransformWithColorId(GR_GraphicOpsColorTransform* transform, const GR_LayerRendererColorRefData& data)
        : m_data(data)
        , m_transform(transform)
    { }
    bool ShadeTexture() const override { return m_transform->ShadeTextures(); }
    void ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) override
    {
        for (; first != last; ++first, ++out)
            *out = m_transform->ApplyColorTransform(m_colorId, *first);
    }
    VS_RGBA ApplyColorTransform(const VS_RGBA& colour) override
    {
        return m_transform->ApplyColorTransform(m_colorId, colour);
    }
    bool NeedReference() const override { return true; }
    void SetReference(unsigned int reference) override
    {
        const auto found = std::find(m_data.m_numbers.begin(), m_data.m_numbers.end(), reference);
        if (found == m_data.m_numbers.end()) {
            // An id no palette colour has.
            m_colorId = m_unknownId;
            m_canvasObjId = 0;
            return;
        }
        const size_t at = size_t(found - m_data.m_numbers.begin());
        m_colorId = m_data.m_colorIds[at];
        m_canvasObjId = m_data.m_canvasObjIds[at];
    }
    uint32_t GetColorId() const override { return m_canvasObjId; }

private:
    const GR_LayerRendererColorRefData& m_data;
    // A fresh id stands for groups without a colour of the palettes.
    const CM_ColorId_t m_unknownId;
    CM_ColorId_t m_colorId = m_unknownId;
    VS_CanvasObjId m_canvasObjId = 0;
    GR_GraphicOpsColorTransform* m_transform;
};

#pragma once

#include "FX_Base.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"

// The levels below also cast a flat, offset, translucent copy of themselves.
// The shadow's placement is an affine map of the plane given by two axes and
// an origin.
class FX_DropShadow : public FX_Base
{
public:
    FX_DropShadow() = default;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    std::vector<UT_String> GetParamList() override { return {}; }
    void Draw(CGraphicOps&, int) override { }
    void Apply(CGraphicOps&, int) override { }
    bool IsComposite() override { return false; }
    UT_String GetEffectName() override;
    bool IsEffectDynamic() override { return false; }
    int32_t GetEffectType() override { return kDropShadowEffect; }
    bool IsClonable() const override { return true; }

    // Multipliers all 0, addends the colour and 255 x opacity: whatever is
    // drawn through it becomes the shadow. The frame is not used.
    void GetColorTransform(float* multipliers, float* addends, int frame) const;

    // The shadow's placement rebuilt from the axes and the origin: the first
    // axis is the image of x, the second of y, the origin the translation.
    const VS_Matrix& GetMatrix();

    bool m_enabled = true;
    // Only the shadow is drawn, not the levels that cast it.
    bool m_shadowOnly = false;
    VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
    // 0 to 1.
    float m_opacity = 0.5f;
    // The alpha byte is not used: the opacity gives the alpha.
    VS_RGBA m_color {0, 0, 0, 0};
    double m_axis1X = 1.0;
    double m_axis1Y = 0.0;
    double m_axis2X = 1.0;
    double m_axis2Y = 1.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
};

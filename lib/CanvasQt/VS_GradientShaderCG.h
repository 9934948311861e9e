#pragma once

#include "VS_GradientShader.h"

// A gradient colour drawn by the QPainter back end: a toolkit gradient
// brush in the gradient's unit space (along x from 0 to 1, or by the
// distance from the origin), padded past both ends, whose stops are the
// colour's stops sampled through the colour transform of each draw.
class VS_GradientShaderCG : public VS_GradientShader
{
public:
    explicit VS_GradientShaderCG(CM_Color* colour);

    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
        unsigned char passMask) override;

    // Whether the last draw was of a linear gradient.
    bool IsLinear() const { return m_linear; }

private:
    bool m_linear = false;
};

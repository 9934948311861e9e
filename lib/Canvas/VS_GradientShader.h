#pragma once

#include "VS_Shader.h"

#include <cstdint>
#include <vector>

class CM_Color;
class VS_CanvasObjBuilder;

// A gradient as the colour model gives it for one palette type.
struct VS_GradientData
{
    struct Stop
    {
        double m_position = 0.0;
        VS_RGBA m_colour;
    };
    // 1 linear; any other value radial.
    int32_t m_type = 0;
    // The colour at position 0.
    VS_RGBA m_start;
    // In their stored order.
    std::vector<Stop> m_stops;
};

// The fill of a gradient colour, drawn in the gradient's own space: along x
// from 0 to 1 for a linear gradient, by the distance from the origin for a
// radial one. The colour belongs to its palette.
class VS_GradientShader : public VS_Shader
{
public:
    explicit VS_GradientShader(CM_Color* colour);

    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min, const VS_Vector& max,
        unsigned char passMask) override;
    bool GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& lo, VS_Vector& hi) const override;
    int UsedMemory() const override { return 100; }

    // A disc (inner exactly 0) or a ring about the origin, 256 directions
    // from a quarter table of 64.
    static void DrawCircle(
        VS_CanvasObjBuilder* builder, float inner, float outer, VS_RGBA innerColour, VS_RGBA outerColour);
    // The geometry of a gradient into the box min-max, on any builder.
    static void DrawGradient(
        VS_CanvasObjBuilder* builder, const VS_GradientData& gradient, const VS_Vector& min, const VS_Vector& max);

    CM_Color* GetColor() const { return m_colour; }

private:
    CM_Color* m_colour;
};

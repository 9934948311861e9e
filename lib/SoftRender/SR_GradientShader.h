#pragma once

#include "SR_Shader.h"

#include <cmath>
#include <memory>
#include <vector>

// A linear or radial gradient: the parameter t is the texture point's u, or
// its distance from the origin when radial.
class SR_GradientShader : public SR_TextureSpaceDependentShader
{
public:
    struct ColourPos
    {
        SR_ColourNonPreMul m_colour;
        float m_position = 0.0f;
    };

    SR_GradientShader(
        const GR_Matrix2x3& texture, const SR_Matrix& screen, const std::vector<ColourPos>& stops, bool radial);

protected:
    // t at `pixel`; NaN (a singular matrix) counts as 0.
    float Parameter(const GR_Point2d& pixel) const
    {
        const GR_Point2d p = ScreenSpaceToTextureSpace(pixel);
        // Not hypot: an overflow to infinity only means the last stop.
        const double t = m_radial ? std::sqrt(p.m_x * p.m_x + p.m_y * p.m_y) : p.m_x;
        return std::isnan(t) ? 0.0f : float(t);
    }
    // f(i, t) for the parameters of `count` pixels of a row from `first`,
    // each as Parameter gives it, with the matrix held in locals.
    template <class F> void ForEachParameter(const GR_Point2d& first, int count, F&& f) const;
    // With an affine matrix: four(i, t) with the parameters of pixels i to
    // i + 3 as the four lanes of t, for every whole four from the first,
    // then f(i, t) for the pixels left; each parameter as Parameter gives it.
    // Otherwise as ForEachParameter.
    template <class F4, class F>
    void ForEachParameterByFour(const GR_Point2d& first, int count, F4&& four, F&& f) const;
    // `colour` out of the shader, premultiplied, through the colour transform.
    void Finish(const SR_ColourNonPreMul& colour, SR_Colour& out) const;
    // Between lower stop l and upper stop h at t. Stops at one position make a
    // hard edge: the upper (later) stop's colour.
    static void MixStops(const ColourPos& l, const ColourPos& h, float t, SR_ColourNonPreMul& out);

    bool m_radial;
};

// Two stops.
class SR_GradientShaderDual : public SR_GradientShader
{
public:
    SR_GradientShaderDual(
        const GR_Matrix2x3& texture, const SR_Matrix& screen, const std::vector<ColourPos>& stops, bool radial);

    void Shade(const GR_Point2d& pixel, SR_Colour& colour) const override;
    void ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const override;

private:
    void ShadeAt(float t, SR_Colour& colour) const;

    float m_startPosition = 0.0f;
    float m_endPosition = 0.0f;
    float m_range = 0.0f;
    SR_ColourNonPreMul m_startColour {0.0f, 0.0f, 0.0f, 1.0f};
    SR_ColourNonPreMul m_endColour {0.0f, 0.0f, 0.0f, 1.0f};
};

// Any number of stops, found in a balanced tree.
class SR_GradientShaderMultiple : public SR_GradientShader
{
public:
    // `stops` in ascending order of position; others are put in that order.
    SR_GradientShaderMultiple(
        const GR_Matrix2x3& texture, const SR_Matrix& screen, const std::vector<ColourPos>& stops, bool radial);
    ~SR_GradientShaderMultiple() override;

    void Shade(const GR_Point2d& pixel, SR_Colour& colour) const override;
    // Keeps the pair of stops found for one pixel while the next pixels lie
    // strictly between them, searching the tree again only past them.
    void ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const override;

    struct ColourTree
    {
        ColourPos m_stop;
        const ColourTree* m_successor = nullptr;
        const ColourTree* m_predecessor = nullptr;
        std::unique_ptr<ColourTree> m_left;
        std::unique_ptr<ColourTree> m_right;

        // The tree of stops[a..b], rooted at the upper middle.
        static std::unique_ptr<ColourTree> Build(const std::vector<ColourPos>& stops, std::size_t a, std::size_t b);
        const ColourTree* First() const;
        const ColourTree* Last() const;
    };

private:
    // The colour at t from the tree; `low` and `high` get the pair of stops
    // mixed, or stay as they are when t lies outside every pair.
    void Search(float t, SR_ColourNonPreMul& result, const ColourPos*& low, const ColourPos*& high) const;
    void Finish(const SR_ColourNonPreMul& result, SR_Colour& colour) const;

    std::unique_ptr<ColourTree> m_root;
};

#pragma once

#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"
#include "SR_Colour.h"
#include "SR_Matrix.h"

// The colour of a filled region at a pixel.
class SR_Shader
{
public:
    SR_Shader() = default;
    virtual ~SR_Shader();
    SR_Shader(const SR_Shader&) = delete;
    SR_Shader& operator=(const SR_Shader&) = delete;

    // The premultiplied colour at `pixel`.
    virtual void Shade(const GR_Point2d& pixel, SR_Colour& colour) const = 0;
    // Bracket the shading of one scan line.
    virtual void Lock() { }
    virtual void Unlock() { }
    // A constant shader is shaded once per scan line.
    virtual bool IsConstant() const { return false; }
    virtual void SetAdditiveColourTransform(float red, float green, float blue, float alpha) { }
    virtual void SetMultiplicativeColourTransform(float red, float green, float blue, float alpha) { }
    // The colours of `count` pixels of one row, the first at `first` and
    // each next one a pixel to the right: what Shade gives each of them, for
    // a run of covered pixels in one call. Inside Lock and Unlock.
    virtual void ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const;

    // Whether some pixels may come out with alpha below 1.
    bool MayBeTransparent() const { return m_mayBeTransparent; }

protected:
    bool m_mayBeTransparent = false;
};

// One colour everywhere; colour transforms do not apply.
class SR_ConstantShader : public SR_Shader
{
public:
    explicit SR_ConstantShader(const SR_Colour& colour);

    void Shade(const GR_Point2d&, SR_Colour& colour) const override { colour = m_colour; }
    void ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const override;
    bool IsConstant() const override { return true; }
    // What Shade gives every pixel.
    const SR_Colour& Colour() const { return m_colour; }

private:
    SR_Colour m_colour;
};

// A shader whose colour depends on where the pixel lies in the colour's own
// texture space, with the drawing's colour transform.
class SR_TextureSpaceDependentShader : public SR_Shader
{
public:
    // `texture`: world to texture space; `screen`: pixel to world.
    SR_TextureSpaceDependentShader(const GR_Matrix2x3& texture, const SR_Matrix& screen);

    // Offsets: red, green and blue in 0 to 255 units, alpha in 0 to 1.
    void SetAdditiveColourTransform(float red, float green, float blue, float alpha) override;
    void SetMultiplicativeColourTransform(float red, float green, float blue, float alpha) override;

    GR_Point2d ScreenSpaceToTextureSpace(const GR_Point2d& pixel) const
    {
        if (m_affine)
            return m_pixelToTexture.Transform(pixel);
        return m_texture.Transform(m_screen.Transform2D(pixel.m_x, pixel.m_y));
    }
    // `colour` through the colour transform, premultiplied.
    void Transform(const SR_ColourNonPreMul& colour, SR_Colour& out) const
    {
        if (!m_colourTransform)
            out = SR_Colour(colour);
        else
            TransformWithFactors(colour, out);
    }

protected:
    void TransformWithFactors(const SR_ColourNonPreMul& colour, SR_Colour& out) const;

    SR_Matrix m_screen;
    GR_Matrix2x3 m_texture;
    // Screen then texture matrix, when the screen matrix is affine.
    bool m_affine = false;
    GR_Matrix2x3 m_pixelToTexture;
    bool m_colourTransform = false;
    float m_addRed = 0.0f, m_addGreen = 0.0f, m_addBlue = 0.0f, m_addAlpha = 0.0f;
    float m_mulRed = 1.0f, m_mulGreen = 1.0f, m_mulBlue = 1.0f, m_mulAlpha = 1.0f;
};

// Whether the renderer (its shaders, scan conversion and dithered rows)
// takes its AVX2 ways: true where the processor has AVX2. Tests turn it off
// to check that the SSE2 ways give the same results; it is never turned on
// where the processor lacks AVX2.
bool SR_UseAvx2();
void SR_SetUseAvx2(bool use);

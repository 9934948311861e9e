#pragma once

#include "CM_StylizedColor.h"
#include "CM_Types.h"
#include "VS_RGBA.h"

#include <cstdint>

class CM_BaseColorObj;

// The colour transform of a graphic context: every colour the context hands
// to a renderer goes through it. The base is a linear transform per channel
// (factor, then offset in channel units, clamped to 0..255) with a one-entry
// cache, so runs of one colour cost one computation. The factors and offsets
// are set by the code that installs the transform.
class GR_GraphicOpsColorTransform
{
public:
    GR_GraphicOpsColorTransform() = default;
    GR_GraphicOpsColorTransform(const GR_GraphicOpsColorTransform&) = default;
    GR_GraphicOpsColorTransform& operator=(const GR_GraphicOpsColorTransform&) = default;
    virtual ~GR_GraphicOpsColorTransform();

    // A colour object standing for `id` (picking); none here.
    virtual const CM_BaseColorObj* GetColorObj(const CM_ColorId_t& id);
    // The transformed colour of a solid or gradient entry in the stylised
    // colour's palette type; opaque black, untransformed, for anything else.
    virtual VS_RGBA GetColor(const CM_StylizedColor& color);
    // The transform of VS_RGBA(value).
    virtual VS_RGBA GetColor(int value);
    virtual bool NeedColorId() const { return false; }
    virtual bool ShadeTextures() const { return !IsIdentityColorTransform(); }
    // The transform of one colour; the linear transform here.
    virtual VS_RGBA ApplyColorTransform(VS_RGBA color) const;
    // The transform of each colour of [first, last) into out; a copy when
    // the transform is the identity.
    virtual void ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) const;
    // The transform of one colour; the id is not used here.
    virtual VS_RGBA ApplyColorTransform(CM_ColorId_t& id, VS_RGBA color);
    virtual bool IsNormalColorTransform() const { return false; }

    // Only a normal transform with unit factors and zero offsets.
    bool IsIdentityColorTransform() const;

    float m_redMult = 1.0f;
    float m_greenMult = 1.0f;
    float m_blueMult = 1.0f;
    float m_alphaMult = 1.0f;
    float m_redAdd = 0.0f;
    float m_greenAdd = 0.0f;
    float m_blueAdd = 0.0f;
    float m_alphaAdd = 0.0f;

protected:
    // The linear transform alone, whatever the class.
    VS_RGBA ApplyLinear(VS_RGBA color) const;

private:
    struct Parameters
    {
        float values[8];
        bool operator==(const Parameters&) const = default;
    };
    Parameters CurrentParameters() const;

    mutable bool m_cacheValid = false;
    mutable VS_RGBA m_cacheInput {0, 0, 0, 0};
    mutable VS_RGBA m_cacheOutput {0, 0, 0, 0};
    // The factors and offsets the cached result was made with: they are
    // public and may change between two colours.
    mutable Parameters m_cacheParameters {};
};

// The transform installed when colours are shown as they are.
class GR_GraphicNormalColorTransform : public GR_GraphicOpsColorTransform
{
public:
    bool IsNormalColorTransform() const override { return true; }
};

// Pales colours (onion skin, light tables): less saturated by the amount,
// brighter by it up to 0.9. The linear transform is not applied.
class GR_GraphicOpsWashColorTransform : public GR_GraphicOpsColorTransform
{
public:
    explicit GR_GraphicOpsWashColorTransform(float amount)
        : m_amount(amount)
    { }
    VS_RGBA ApplyColorTransform(VS_RGBA color) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;

    float m_amount;
};

// Brightens colours after the linear transform (highlighting): saturation
// and value move toward 1 by the amount (0 to 1), very bright colours get a
// little darker instead, and alpha goes half way to opaque.
class GR_GraphicOpsHiliteColorTransform : public GR_GraphicOpsColorTransform
{
public:
    // The amount is clamped to [0, 1].
    explicit GR_GraphicOpsHiliteColorTransform(float amount);
    VS_RGBA ApplyColorTransform(VS_RGBA color) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;

    float m_amount;
};

// Replaces every colour by a washed version of one colour, keeping the
// colour's own (transformed) alpha.
class GR_GraphicOpsColorWashColorTransform : public GR_GraphicOpsColorTransform
{
public:
    // `color` packs red in its lowest byte, then green and blue.
    GR_GraphicOpsColorWashColorTransform(float amount, uint32_t color)
        : m_washColor(color)
        , m_amount(amount)
    { }
    VS_RGBA ApplyColorTransform(VS_RGBA color) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;

    uint32_t m_washColor;
    float m_amount;
};

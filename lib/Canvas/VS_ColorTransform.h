#pragma once

#include "VS_RGBA.h"

#include <cstdint>

// How display lists and shaders recolour what they replay. The rendering
// code implements it: display colours, picking colours by drawn object.
class VS_ColorTransform
{
public:
    virtual ~VS_ColorTransform() = default;
    // Whether texture fills get a tinted overlay.
    virtual bool ShadeTexture() const = 0;
    // The colours of [first, last) into the range starting at out, which may
    // be first.
    virtual void ApplyColorTransform(const VS_RGBA* first, const VS_RGBA* last, VS_RGBA* out) = 0;
    virtual VS_RGBA ApplyColorTransform(const VS_RGBA& colour) = 0;
    // True when the result depends on the drawn object: replay then tells
    // the reference of every flat object through SetReference.
    virtual bool NeedReference() const = 0;
    // The flat object now drawn; 0 outside flat objects.
    virtual void SetReference(unsigned int reference) = 0;
    // The canvas-object id the transform stands for; 0 when none.
    virtual uint32_t GetColorId() const = 0;
};

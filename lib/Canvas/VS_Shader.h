#pragma once

#include "SmPtr.h"
#include "VS_RGBA.h"
#include "VS_Vector.h"

#include <cstdint>

class BM_Bitmap;
class CGraphicOps;
class CM_Color;
class VS_ColorTransform;

// The id under which canvas objects (display lists and shaders) are cached.
using VS_CanvasObjId = uint32_t;

// What a canvas draws from a cache: a display list, a gradient or a texture.
// Dirty means its content is gone and its owner builds a new one;
// colour-dirty means only its colours are out of date.
class VS_Shader
{
public:
    VS_Shader() = default;
    VS_Shader(const VS_Shader&) = delete;
    VS_Shader& operator=(const VS_Shader&) = delete;
    virtual ~VS_Shader() = default;

    // Draws on the canvas of `ops`; `passMask` selects what is drawn.
    virtual void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min,
        const VS_Vector& max, unsigned char passMask);
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    virtual int UsedMemory() const { return 0; }

    bool IsDirty() const { return m_dirty; }
    bool IsColorDirty() const { return m_colorDirty; }
    void SetColorDirty(bool dirty) { m_colorDirty = dirty; }

private:
    bool m_dirty = false;
    bool m_colorDirty = false;
};

class VS_TextureShader : public VS_Shader
{
public:
    // Whether the texture repeats over the filled area.
    virtual void SetTile(bool tile) = 0;
};

// The current canvas back end's shader factory. The back ends install
// themselves as the current framework; while none is installed, colours and
// textures cache no shader.
class VS_Framework
{
public:
    virtual ~VS_Framework() = default;

    // A shader that draws the colour's gradient; it reads the colour when it
    // draws and does not own it.
    virtual VS_Shader* CreateGradientShader(CM_Color* colour) = 0;
    // A tiled texture shader over `bitmap`, which it does not own.
    virtual VS_TextureShader* CreateTextureShader(const BM_Bitmap* bitmap) = 0;

    static VS_Framework* m_pInst;
};

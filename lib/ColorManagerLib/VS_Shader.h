#pragma once

#include "SmPtr.h"
#include "VS_RGBA.h"

#include <cstdint>

class BM_Bitmap;
class CM_Color;

// The id under which canvas objects (shaders) are cached.
using VS_CanvasObjId = uint32_t;

// What a canvas back end fills an area with. The colour model only creates,
// caches and drops shaders; the back ends draw with them.
class VS_Shader
{
public:
    virtual ~VS_Shader() = default;
};

class VS_TextureShader : public VS_Shader
{
public:
    // Whether the texture repeats over the filled area.
    virtual void SetTile(bool tile) = 0;
};

// The current canvas back end's shader factory. The back ends live above the
// colour model and install themselves as the current framework; while none
// is installed, colours and textures simply cache no shader.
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

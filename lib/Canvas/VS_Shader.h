#pragma once

#include "SmPtr.h"
#include "UT_CacheableObj.h"
#include "VS_RGBA.h"
#include "VS_Vector.h"

#include <cstdint>

class CGraphicOps;
class VS_Canvas;
class VS_ColorTransform;

// The id under which canvas objects (display lists and shaders) are cached.
using VS_CanvasObjId = uint32_t;

// What a canvas draws by itself into a region: a display list, a gradient
// or a texture. It sits in the memory cache of large payloads, which may free
// its content; nothing is ever written to disk, so freeing only marks it
// dirty and its owner builds it again. Colour-dirty means only its colours
// are out of date.
class VS_Shader : public UT_CacheableObj
{
public:
    VS_Shader() = default;
    VS_Shader(const VS_Shader&) = delete;
    VS_Shader& operator=(const VS_Shader&) = delete;
    ~VS_Shader() override;

    int32_t FreeMemoryToFile(UT_String& path) override;
    int32_t WriteFile(UT_String& path) override;
    bool FreeMemory() override;
    void Load(const UT_String& path, uint32_t size) override;
    uint32_t Size() const override { return uint32_t(UsedMemory()); }
    bool NeedsRestore() const override { return m_dirty; }
    void RemovedFromCache(const UT_String&) const override { }

    // Draws into the box min-max of the current model space on the canvas
    // of `ops`; `passMask` selects what a display list replays.
    virtual void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& min,
        const VS_Vector& max, unsigned char passMask)
        = 0;
    // The region a stencil for this shader must cover when it fills the box
    // min-max; false when it has none (the stencil then covers everything).
    virtual bool GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& lo, VS_Vector& hi) const;
    virtual int UsedMemory() const = 0;
    virtual void SetDirty(bool dirty) { m_dirty = dirty; }
    virtual void SetColorDirty(bool dirty) { m_colorDirty = dirty; }
    virtual void FlushTexture() { }
    virtual void LoadTexture(VS_Canvas*) { }

    // Virtual: a shader may know itself stale by more than its flag.
    virtual bool IsDirty() const { return m_dirty; }
    bool IsColorDirty() const { return m_colorDirty; }

private:
    bool m_dirty = false;
    bool m_colorDirty = false;
};

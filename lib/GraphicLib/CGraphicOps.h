#pragma once

#include "AS_DopeSheetId.h"
#include "CM_StylizedColor.h"
#include "CM_Types.h"
#include "GR_Matrix2x3.h"

class CM_PaletteList;
class GR_GraphicOpsColorTransform;
class GR_RendererAdaptor;
struct GR_Box2d;

// The graphic context drawings are drawn into: a renderer adaptor, the
// palettes colours are looked up in, the world-to-device mapping, the
// installed colour transform and whether the canvas is flattening.
class CGraphicOps
{
public:
    // A null adaptor stands for the default one.
    explicit CGraphicOps(GR_RendererAdaptor* adaptor = nullptr);
    CGraphicOps(const CGraphicOps&) = delete;
    CGraphicOps& operator=(const CGraphicOps&) = delete;
    ~CGraphicOps();

    // The adaptor of contexts given none; it lives for the whole run.
    static GR_RendererAdaptor* DefaultRenderer();

    GR_RendererAdaptor* GetRendererAdaptor() const { return m_adaptor; }

    void AttachPalettes(const CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    const CM_PaletteList* GetPaletteList() const { return m_palettes; }
    const AS_DopeSheetId& GetScene() const { return m_scene; }
    // The scene's colour for `id`. The palette list always answers with a
    // colour object; without a palette list the answer holds none.
    CM_StylizedColor GetColor(const CM_ColorId_t& id) const;

    void SetWorldToDeviceMatrix(const GR_Matrix2x3& matrix) { m_worldToDevice = matrix; }
    const GR_Matrix2x3& GetWorldToDeviceMatrix() const { return m_worldToDevice; }
    // The device box covering the mapped corners of `world`; empty for an
    // empty box.
    void WorldToDevice(const GR_Box2d& world, GR_Box2d& device) const;

    // Returns the previous transform; the context owns neither.
    GR_GraphicOpsColorTransform* SetColorTransform(GR_GraphicOpsColorTransform* transform);
    GR_GraphicOpsColorTransform* GetColorTransform() const { return m_colorTransform; }

    // Set by the canvas between BeginFlatten and EndFlatten.
    void SetFlattening(bool on) { m_flattening = on; }
    bool IsFlattening() const { return m_flattening; }

private:
    GR_RendererAdaptor* m_adaptor;
    const CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_scene;
    GR_Matrix2x3 m_worldToDevice;
    GR_GraphicOpsColorTransform* m_colorTransform = nullptr;
    bool m_flattening = false;
};

#pragma once

#include "AS_DopeSheetId.h"
#include "CM_StylizedColor.h"
#include "CM_Types.h"
#include "UT_Rect.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"

#include <cstdint>

class CM_PaletteList;
class GR_GraphicOpsColorTransform;
class GR_Matrix2x3;
class GR_PickingColorTransform;
class GR_RendererAdaptor;
class VL_View;
class VS_Canvas;
struct GR_Box2d;
struct GR_Point2d;
struct GR_Vector2d;
struct UT_Point;

// The drawing context every draw call receives: the matrices that place a
// drawing on the canvas (model, view, projection, viewport) with their
// products, recomputed only when stale; the canvas and the renderer adaptor;
// the palettes and scene colour ids are looked up in; the colour transform
// every colour passes through; and what kind of pass is running. It owns
// none of its pointers and is copied freely.
class CGraphicOps
{
public:
    enum RenderPurpose : int32_t
    {
        kDisplay = 0,
        kScenePlanningPicking = 1,
        kDrawingPicking = 2,
    };
    enum PassKind : int32_t
    {
        kNormalPass = 1,
        kClipMaskPass = 4,
    };

    // A null adaptor stands for the default one.
    explicit CGraphicOps(GR_RendererAdaptor* adaptor = nullptr);
    CGraphicOps(const CGraphicOps&) = default;
    CGraphicOps& operator=(const CGraphicOps&) = default;
    ~CGraphicOps() = default;

    // The process-wide adaptor over the default layer and image renderers.
    static GR_RendererAdaptor* DefaultRenderer();
    // An affine matrix as a canvas matrix: its axes in rows 0 and 1, its
    // origin in row 3.
    static VS_Matrix AffineToMatrix(const GR_Matrix2x3& affine);
    // The shared transform that leaves colours as they are.
    static GR_GraphicOpsColorTransform* DefaultColorTransform();

    GR_RendererAdaptor* GetRendererAdaptor() const { return m_adaptor; }
    // Returns the previous canvas.
    VS_Canvas* SetVisualCanvas(VS_Canvas* canvas);
    VS_Canvas* GetVisualBuilder() const { return m_canvas; }
    void SetWindowCoord(const UT_Rect& viewport);
    void SetWindowCoord(int left, int top, int right, int bottom);
    const UT_Rect& GetWindowCoord() const { return m_viewport; }

    // The view that set the context up, with its kind and grabber matrix
    // (the view model lies above the drawing layer, so it tells them).
    void SetView(VL_View* view, int32_t viewType, const VS_Matrix& grabber);
    VL_View* GetView() const { return m_view; }
    int32_t CurrentViewType() const { return m_view ? m_viewType : 0; }

    const CM_PaletteList* AttachPalettes(const CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    const CM_PaletteList* GetPaletteList() const { return m_palettes; }
    const AS_DopeSheetId& GetScene() const { return m_scene; }

    GR_GraphicOpsColorTransform* SetColorTransform(GR_GraphicOpsColorTransform* transform);
    GR_GraphicOpsColorTransform* GetColorTransform() const { return m_colorTransform; }
    bool IsDefaultColorTransform() const { return m_colorTransform == DefaultColorTransform(); }
    GR_PickingColorTransform* GetPickingTransform() const;

    void SetRenderMode(bool drawingMode) { m_drawingMode = drawingMode; }
    bool IsInDrawingMode() const { return m_drawingMode; }
    void SetPassKind(int32_t kind) { m_passKind = kind; }
    int32_t GetPassKind() const { return m_passKind; }
    void SetRenderPurpose(int32_t purpose) { m_renderPurpose = purpose; }
    int32_t GetRenderPurpose() const { return m_renderPurpose; }
    void SetOutlineOnly(bool on) { m_outlineOnly = on; }
    bool IsOutlineOnly() const { return m_outlineOnly; }
    // Set by the canvas between BeginFlatten and EndFlatten.
    void SetFlattening(bool on) { m_flattening = on; }
    bool IsFlattening() const { return m_flattening; }
    void SetDropShadowPass(bool on) { m_dropShadow = on; }
    bool IsDropShadowPass() const { return m_dropShadow; }

    // Matrices: the setters are the only way to change them.
    void SetModelMatrix(const VS_Matrix& model);
    // The transform acts in the current model's coordinates, before it.
    void TransformModel(const GR_Matrix2x3& transform);
    void SetProjectionMatrix(const VS_Matrix& projection);
    void SetViewMatrix(const VS_Matrix& view);
    const VS_Matrix& GetModelMatrix() const { return m_model; }
    const VS_Matrix& GetViewMatrix() const { return m_viewMatrix; }
    const VS_Matrix& GetProjectionMatrix() const { return m_projection; }
    const VS_Matrix& GetMatrix();
    const VS_Matrix& GetInvMatrix();
    const VS_Matrix& GetModelToDeviceMatrix();
    uint8_t GetStaleFlags() const { return m_stale; }

    // Conversions.
    void ModelToDevice(const GR_Point2d& model, GR_Point2d& device);
    void ModelToDevice(const GR_Point2d& model, UT_Point& device);
    void ModelToDevice(const GR_Vector2d& model, GR_Vector2d& device);
    void ModelToDevice(const GR_Box2d& model, GR_Box2d& device);
    double ModelToDevice(double length);
    void WorldToDevice(const VS_Vector& world, VS_Vector& device);
    void WorldToDevice(const GR_Point2d& world, GR_Point2d& device);
    void WorldToDevice(const GR_Box2d& world, GR_Box2d& device);
    void DeviceToWorld(const VS_Vector& device, VS_Vector& world);
    void DeviceToWorld(const UT_Point& device, GR_Point2d& world);
    void DeviceToWorld(const GR_Vector2d& device, GR_Vector2d& world);
    double DeviceToWorld(double length);
    void DeviceToModel(const UT_Point& device, GR_Point2d& model);
    void DeviceToModel(const GR_Point2d& device, GR_Point2d& model);
    void DeviceToModel(const GR_Vector2d& device, GR_Vector2d& model);
    double DeviceToModel(double length);
    void DeviceToModel(const GR_Matrix2x3& device, GR_Matrix2x3& model);
    // False, leaving `out` alone, when no view is set.
    bool DeviceToUnzoomedNormalizedDevice(const GR_Point2d& device, GR_Point2d& out);
    void WorldToModel(const VS_Matrix& m, VS_Matrix& out);
    double GetDiscretizationScale();

    // Colours.
    CM_StylizedColor GetColor(const CM_ColorId_t& id) const;
    VS_RGBA ApplyColor(CM_ColorId_t id);
    VS_RGBA ApplyColor(unsigned long colour);

private:
    enum Stale : uint8_t
    {
        kViewport = 1,
        kViewportInverse = 2,
        kModelInverse = 4,
        kWorldToDevice = 8,
        kDeviceToWorld = 16,
        kModelToDevice = 32,
        kDeviceToModel = 64,
        kDiscretization = 128,
    };
    void ComputeViewPortMat();
    void ComputeViewPortMatInv();
    void ComputeWorld2DeviceMat();
    void ComputeDevice2WorldMat();
    void ComputeModel2DeviceMat();
    void ComputeModelInverse();
    void ComputeDevice2ModelMat();
    void CalcDiscretizationScale();
    void LoadCanvasMatrices();

    bool m_drawingMode = true;
    int32_t m_passKind = 0;
    int32_t m_renderPurpose = kDisplay;
    uint8_t m_stale = 0xff;
    UT_Rect m_viewport {-100, -100, 100, 100};
    VS_Matrix m_viewportMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix m_viewportInverse = VS_Matrix::CreateIdentity();
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_viewMatrix = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_modelInverse = VS_Matrix::CreateIdentity();
    VS_Matrix m_worldToDevice = VS_Matrix::CreateIdentity();
    VS_Matrix m_deviceToWorld = VS_Matrix::CreateIdentity();
    VS_Matrix m_modelToDevice = VS_Matrix::CreateIdentity();
    VS_Matrix m_deviceToModel = VS_Matrix::CreateIdentity();
    VL_View* m_view = nullptr;
    int32_t m_viewType = 0;
    VS_Matrix m_grabber = VS_Matrix::CreateIdentity();
    VS_Canvas* m_canvas = nullptr;
    GR_GraphicOpsColorTransform* m_colorTransform;
    const CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_scene {-1};
    GR_RendererAdaptor* m_adaptor;
    double m_discretizationScale = 0.0;
    VS_Vector m_modelOrigin;
    bool m_outlineOnly = false;
    bool m_flattening = false;
    bool m_dropShadow = false;
};

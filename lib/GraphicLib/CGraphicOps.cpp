/*
 * Converts points, vectors, lengths, boxes and matrices between model, world and device
 * coordinates, and turns colour ids into the RGBA values drawn. The setters store a matrix or the
 * viewport and set bits in m_stale; a conversion then calls the Compute function of its matrix,
 * which first rebuilds what it depends on and then clears its own bit. Vectors are rows, so
 * products read left to right: model, view, projection, viewport. A further cached matrix needs
 * its own bit, set in the mask of each setter whose input it uses. Colour ids are looked up in the
 * attached palettes, then go through the colour transform.
 */
#include "CGraphicOps.h"

#include "CM_Color.h"
#include "CM_PaletteList.h"
#include "GR_Box2d.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_ImageRenderer.h"
#include "GR_LayerRenderer.h"
#include "GR_Matrix2x3.h"
#include "GR_PickingColorTransform.h"
#include "GR_Point2d.h"
#include "GR_RendererAdaptor.h"
#include "GR_Vector2d.h"
#include "UT_Point.h"
#include "VS_Canvas.h"
#include "VS_GradientShader.h"
#include "VS_GraphicOpsLink.h"

#include <algorithm>
#include <cmath>

namespace {

// A unit diagonal: its device length measures the zoom whatever the
// rotation.
constexpr float kDiagonalF = 0.70710677f;
constexpr double kDiagonal = 0.7071067811865475;

VS_Canvas* CanvasOf(CGraphicOps& ops)
{
    return ops.GetVisualBuilder();
}

void SetFlattening(CGraphicOps& ops, bool on)
{
    ops.SetFlattening(on);
}

void WorldToDevice(CGraphicOps& ops, const VS_Vector& world, VS_Vector& device)
{
    ops.WorldToDevice(world, device);
}

void DeviceToWorld(CGraphicOps& ops, const VS_Vector& device, VS_Vector& world)
{
    ops.DeviceToWorld(device, world);
}

// A gradient in the palette type the context shows for the colour, or its
// first type when the context's palettes do not hold it.
void GradientOf(const CM_Color& colour, CGraphicOps* ops, VS_GradientData& out)
{
    out.m_type = int32_t(colour.GetColorType());
    if (!ops || colour.GetStyleCount() == 0)
        return;
    const CM_StylizedColor shown = ops->GetColor(colour.GetColorId());
    // A style of the context is used only if this colour has it too; otherwise the lookups below
    // would ask for a style that the colour lacks.
    const CM_StyleId style = shown.m_color && colour.HasStyle(shown.m_style) ? shown.m_style : colour.GetFirstStyle();
    out.m_start = colour.GetColor(style, 0.0);
    for (auto it = colour.Begin(style); it != colour.End(style); ++it)
        out.m_stops.push_back({it->m_position, VS_RGBA(it->m_color)});
}

} // namespace

// Row 2 keeps its identity values, so depth passes through unchanged. The doubles are narrowed to
// float.
VS_Matrix CGraphicOps::AffineToMatrix(const GR_Matrix2x3& a)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.m[0][0] = float(a.m_xAxis.m_x);
    m.m[0][1] = float(a.m_xAxis.m_y);
    m.m[1][0] = float(a.m_yAxis.m_x);
    m.m[1][1] = float(a.m_yAxis.m_y);
    m.m[3][0] = float(a.m_origin.m_x);
    m.m[3][1] = float(a.m_origin.m_y);
    return m;
}

namespace {

// Reads back the six cells that AffineToMatrix fills; whatever the matrix does with depth is
// dropped.
GR_Matrix2x3 ToAffine(const VS_Matrix& m)
{
    return GR_Matrix2x3(
        GR_Vector2d(m.m[0][0], m.m[0][1]), GR_Vector2d(m.m[1][0], m.m[1][1]), GR_Point2d(m.m[3][0], m.m[3][1]));
}

GR_Point2d Transform2d(const VS_Matrix& m, double x, double y, double z = 0.0)
{
    const VS_Vector r = m.TransformVector(VS_Vector(float(x), float(y), float(z)));
    return GR_Point2d(r.m_x, r.m_y);
}

// Subtracting the image of the origin cancels the translation, which must not affect a vector or a
// length. Both ends use the same z, so a depth term cancels as well.
GR_Vector2d Displacement(const VS_Matrix& m, double x, double y, double z = 0.0)
{
    const GR_Point2d end = Transform2d(m, x, y, z);
    const GR_Point2d origin = Transform2d(m, 0.0, 0.0, z);
    return GR_Vector2d(end.m_x - origin.m_x, end.m_y - origin.m_y);
}

// Gives the upright box around the transformed one. All four corners are needed, since under a
// rotation any of them can become an extreme. `in` and `out` must be different objects, because
// `out` is reset before `in` is read.
void TransformBox(const VS_Matrix& m, const GR_Box2d& in, GR_Box2d& out)
{
    out = GR_Box2d();
    if (in.IsEmpty())
        return;
    out.AddClosed(Transform2d(m, in.m_min.m_x, in.m_min.m_y));
    out.AddClosed(Transform2d(m, in.m_max.m_x, in.m_max.m_y));
    out.AddClosed(Transform2d(m, in.m_min.m_x, in.m_max.m_y));
    out.AddClosed(Transform2d(m, in.m_max.m_x, in.m_min.m_y));
}

} // namespace

CGraphicOps::CGraphicOps(GR_RendererAdaptor* adaptor)
    : m_colorTransform(DefaultColorTransform())
    , m_adaptor(adaptor ? adaptor : DefaultRenderer())
{
    // The canvas layer below reaches the context through these two; every
    // context that can be handed to it has installed them.
    VS_GraphicOpsLink::Install(&CanvasOf, &::SetFlattening);
    // The :: prefix selects the free functions above; inside the constructor the bare names would
    // find the members first.
    VS_GraphicOpsLink::InstallGeometry(&::WorldToDevice, &::DeviceToWorld, &GradientOf);
}

// Built at the first call and kept for the life of the process. Contexts created without an
// adaptor share this one, so SetVisualCanvas on any of them attaches its canvas to the same
// object.
GR_RendererAdaptor* CGraphicOps::DefaultRenderer()
{
    static GR_LayerRenderer renderer;
    static GR_ImageRenderer imageRenderer;
    static GR_RendererAdaptorObj<GR_LayerRenderer, GR_ImageRenderer> adaptor(&renderer, &imageRenderer);
    return &adaptor;
}

// It has to return the same object each time, because IsDefaultColorTransform compares addresses.
GR_GraphicOpsColorTransform* CGraphicOps::DefaultColorTransform()
{
    static GR_GraphicNormalColorTransform s_default;
    return &s_default;
}

// A caller can draw elsewhere for a while and then pass the returned canvas back in. A new canvas
// gets the current matrices at once, as the setters send them only when they change. A null canvas
// still reaches the adaptor, but no matrices are sent.
VS_Canvas* CGraphicOps::SetVisualCanvas(VS_Canvas* canvas)
{
    VS_Canvas* previous = m_canvas;
    m_canvas = canvas;
    m_adaptor->Attach(canvas);
    if (canvas) {
        ComputeModel2DeviceMat();
        LoadCanvasMatrices();
        canvas->SetModelMatrix(m_model);
    }
    return previous;
}

// View and projection go to the canvas as one product and the model goes separately, so a model
// change does not have to resend this one.
void CGraphicOps::LoadCanvasMatrices()
{
    if (m_canvas)
        m_canvas->SetProjectionMatrix(m_viewMatrix * m_projection);
}

void CGraphicOps::SetWindowCoord(const UT_Rect& viewport)
{
    // A viewport without width or height would divide by zero in every
    // product: the previous one stays.
    if (viewport.right == viewport.left || viewport.bottom == viewport.top)
        return;
    m_viewport = viewport;
    // Every bit but kModelInverse, the one cached matrix that does not involve the viewport or a
    // product with it.
    m_stale |= 0xfb;
}

void CGraphicOps::SetWindowCoord(int left, int top, int right, int bottom)
{
    SetWindowCoord(UT_Rect(left, top, right, bottom));
}

// No stale bit is set, because no cached matrix uses the grabber: DeviceToUnzoomedNormalizedDevice
// inverts it at each call.
void CGraphicOps::SetView(VL_View* view, int32_t viewType, const VS_Matrix& grabber)
{
    m_view = view;
    m_viewType = viewType;
    m_grabber = grabber;
}

// Only the palettes are returned. A caller that means to restore the earlier state must read
// GetScene before this call.
const CM_PaletteList* CGraphicOps::AttachPalettes(const CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    const CM_PaletteList* previous = m_palettes;
    m_palettes = palettes;
    m_scene = scene;
    return previous;
}

// The transform must not be null, since ApplyColor calls through it, and it must outlive its use
// here.
GR_GraphicOpsColorTransform* CGraphicOps::SetColorTransform(GR_GraphicOpsColorTransform* transform)
{
    GR_GraphicOpsColorTransform* previous = m_colorTransform;
    m_colorTransform = transform;
    return previous;
}

// Null when the current transform is not a picking one.
GR_PickingColorTransform* CGraphicOps::GetPickingTransform() const
{
    return dynamic_cast<GR_PickingColorTransform*>(m_colorTransform);
}

void CGraphicOps::SetModelMatrix(const VS_Matrix& model)
{
    m_model = model;
    // kModelInverse, kModelToDevice, kDeviceToModel and kDiscretization: what depends on the
    // model. The world and viewport matrices stay valid.
    m_stale |= 0xe4;
    if (m_canvas)
        m_canvas->SetModelMatrix(m_model);
}

void CGraphicOps::TransformModel(const GR_Matrix2x3& transform)
{
    // The left factor acts first. Under a model that scales by 2, a transform that shifts by 10
    // moves the drawing by 20 in world units.
    SetModelMatrix(AffineToMatrix(transform) * m_model);
}

void CGraphicOps::SetProjectionMatrix(const VS_Matrix& projection)
{
    m_projection = projection;
    // The world and model products in both directions and the discretization scale. The viewport
    // pair and the model inverse do not contain the projection.
    m_stale |= 0xf8;
    LoadCanvasMatrices();
}

void CGraphicOps::SetViewMatrix(const VS_Matrix& view)
{
    m_viewMatrix = view;
    m_stale |= 0xf8;
    LoadCanvasMatrices();
}

// The reference is to the cached member, whose value changes at a later recomputation; copy it to
// keep it. The same holds for the two getters below.
const VS_Matrix& CGraphicOps::GetMatrix()
{
    ComputeWorld2DeviceMat();
    return m_worldToDevice;
}

const VS_Matrix& CGraphicOps::GetInvMatrix()
{
    ComputeDevice2WorldMat();
    return m_deviceToWorld;
}

const VS_Matrix& CGraphicOps::GetModelToDeviceMatrix()
{
    ComputeModel2DeviceMat();
    return m_modelToDevice;
}

void CGraphicOps::ComputeViewPortMat()
{
    if (!(m_stale & kViewport))
        return;
    const float l = float(m_viewport.left), t = float(m_viewport.top);
    const float r = float(m_viewport.right), b = float(m_viewport.bottom);
    m_viewportMatrix.IdentityMatrix();
    // The vertical factor is negative when bottom exceeds top, because normalized y grows upwards
    // and device y downwards. For a viewport of 0, 0, 200, 100 the factors are 100 and -50 and the
    // centre is (100, 50), so (1, 1) lands at (200, 0).
    m_viewportMatrix.Scale((r - l) / 2.0f, (t - b) / 2.0f, 1.0f);
    m_viewportMatrix.Translate(l + (r - l) * 0.5f, t + (b - t) * 0.5f, 0.0f);
    m_stale &= uint8_t(~kViewport);
}

void CGraphicOps::ComputeViewPortMatInv()
{
    if (!(m_stale & kViewportInverse))
        return;
    const float l = float(m_viewport.left), t = float(m_viewport.top);
    const float r = float(m_viewport.right), b = float(m_viewport.bottom);
    m_viewportInverse.IdentityMatrix();
    m_viewportInverse.Translate(-(l + (r - l) * 0.5f), -(t + (b - t) * 0.5f), 0.0f);
    // Undoes the steps of ComputeViewPortMat in reverse order. In the same 200 by 100 viewport,
    // (200, 0) becomes (100, -50) after the shift and (1, 1) after the factors 0.01 and -0.02.
    // SetWindowCoord keeps both divisors from being zero.
    m_viewportInverse.Scale(2.0f / (r - l), -2.0f / (b - t), 1.0f);
    m_stale &= uint8_t(~kViewportInverse);
}

void CGraphicOps::ComputeWorld2DeviceMat()
{
    if (!(m_stale & kWorldToDevice))
        return;
    ComputeViewPortMat();
    m_worldToDevice = m_viewMatrix * m_projection * m_viewportMatrix;
    m_stale &= uint8_t(~kWorldToDevice);
}

void CGraphicOps::ComputeDevice2WorldMat()
{
    if (!(m_stale & kDeviceToWorld))
        return;
    ComputeViewPortMatInv();
    VS_Matrix projectionInverse = VS_Matrix::CreateIdentity();
    VS_Matrix viewInverse = VS_Matrix::CreateIdentity();
    projectionInverse.MatrixInverse(m_projection);
    viewInverse.MatrixInverse(m_viewMatrix);
    // The inverse of a product is the product of the inverses in reverse order: viewport,
    // projection, view.
    m_deviceToWorld = m_viewportInverse * (projectionInverse * viewInverse);
    m_stale &= uint8_t(~kDeviceToWorld);
}

void CGraphicOps::ComputeModel2DeviceMat()
{
    if (!(m_stale & kModelToDevice))
        return;
    ComputeWorld2DeviceMat();
    m_modelToDevice = m_model * m_worldToDevice;
    // The device position of the model's origin is kept under the same bit as the matrix; its z is
    // the depth that the DeviceToModel conversions start from.
    m_modelOrigin = m_modelToDevice.TransformVector(VS_Vector());
    m_stale &= uint8_t(~kModelToDevice);
}

void CGraphicOps::ComputeModelInverse()
{
    if (!(m_stale & kModelInverse))
        return;
    m_modelInverse.IdentityMatrix();
    m_modelInverse.MatrixInverse(m_model);
    m_stale &= uint8_t(~kModelInverse);
}

void CGraphicOps::ComputeDevice2ModelMat()
{
    if (!(m_stale & kDeviceToModel))
        return;
    // The product below does not use this matrix, but the callers do: they read m_modelOrigin, and
    // the matrix overload reads m_modelToDevice.
    ComputeModel2DeviceMat();
    ComputeDevice2WorldMat();
    ComputeModelInverse();
    m_deviceToModel = m_deviceToWorld * m_modelInverse;
    m_stale &= uint8_t(~kDeviceToModel);
}

void CGraphicOps::CalcDiscretizationScale()
{
    if (!(m_stale & kDiscretization))
        return;
    ComputeModel2DeviceMat();
    const double length = Displacement(m_modelToDevice, kDiagonal, kDiagonal).GetLength();
    // Grows with the zoom up to a ceiling: a zoom of 2 gives 2.5, while a zoom of 4 would give 5
    // and is held at 4.
    m_discretizationScale = std::min(1.25 * length, 4.0);
    m_stale &= uint8_t(~kDiscretization);
}

double CGraphicOps::GetDiscretizationScale()
{
    CalcDiscretizationScale();
    return m_discretizationScale;
}

void CGraphicOps::ModelToDevice(const GR_Point2d& model, GR_Point2d& device)
{
    ComputeModel2DeviceMat();
    device = Transform2d(m_modelToDevice, model.m_x, model.m_y);
}

void CGraphicOps::ModelToDevice(const GR_Point2d& model, UT_Point& device)
{
    GR_Point2d p;
    ModelToDevice(model, p);
    // Rounds to the nearest pixel with halves going up, on both sides of zero: 2.5 becomes 3 and
    // -2.5 becomes -2. A plain cast would cut towards zero and shift negative coordinates.
    device = UT_Point(int32_t(std::floor(p.m_x + 0.5)), int32_t(std::floor(p.m_y + 0.5)));
}

void CGraphicOps::ModelToDevice(const GR_Vector2d& model, GR_Vector2d& device)
{
    ComputeModel2DeviceMat();
    device = Displacement(m_modelToDevice, model.m_x, model.m_y);
}

void CGraphicOps::ModelToDevice(const GR_Box2d& model, GR_Box2d& device)
{
    ComputeModel2DeviceMat();
    TransformBox(m_modelToDevice, model, device);
}

// Exact for a uniform scale. With unequal scales it gives the factor along the diagonal: 1 across
// and 3 down yield about 2.24.
double CGraphicOps::ModelToDevice(double length)
{
    ComputeModel2DeviceMat();
    return length * Displacement(m_modelToDevice, kDiagonalF, kDiagonalF).GetLength();
}

void CGraphicOps::WorldToDevice(const VS_Vector& world, VS_Vector& device)
{
    ComputeWorld2DeviceMat();
    device = m_worldToDevice.TransformVector(world);
}

void CGraphicOps::WorldToDevice(const GR_Point2d& world, GR_Point2d& device)
{
    ComputeWorld2DeviceMat();
    device = Transform2d(m_worldToDevice, world.m_x, world.m_y);
}

void CGraphicOps::WorldToDevice(const GR_Box2d& world, GR_Box2d& device)
{
    ComputeWorld2DeviceMat();
    TransformBox(m_worldToDevice, world, device);
}

void CGraphicOps::DeviceToWorld(const VS_Vector& device, VS_Vector& world)
{
    ComputeDevice2WorldMat();
    world = m_deviceToWorld.TransformVector(device);
}

// The point is taken at device depth 0, unlike in DeviceToModel, which uses the depth of the
// model's origin.
void CGraphicOps::DeviceToWorld(const UT_Point& device, GR_Point2d& world)
{
    ComputeDevice2WorldMat();
    world = Transform2d(m_deviceToWorld, device.x, device.y);
}

void CGraphicOps::DeviceToWorld(const GR_Vector2d& device, GR_Vector2d& world)
{
    ComputeDevice2WorldMat();
    world = Displacement(m_deviceToWorld, device.m_x, device.m_y);
}

double CGraphicOps::DeviceToWorld(double length)
{
    ComputeDevice2WorldMat();
    return length * Displacement(m_deviceToWorld, kDiagonalF, kDiagonalF).GetLength();
}

void CGraphicOps::DeviceToModel(const UT_Point& device, GR_Point2d& model)
{
    DeviceToModel(GR_Point2d(device.x, device.y), model);
}

void CGraphicOps::DeviceToModel(const GR_Point2d& device, GR_Point2d& model)
{
    ComputeDevice2ModelMat();
    // A device point has no depth of its own, so it is given that of the model's origin; with a
    // tilted or perspective matrix another depth would lead to another model point.
    model = Transform2d(m_deviceToModel, device.m_x, device.m_y, m_modelOrigin.m_z);
}

void CGraphicOps::DeviceToModel(const GR_Vector2d& device, GR_Vector2d& model)
{
    ComputeDevice2ModelMat();
    model = Displacement(m_deviceToModel, device.m_x, device.m_y, m_modelOrigin.m_z);
}

double CGraphicOps::DeviceToModel(double length)
{
    ComputeDevice2ModelMat();
    return length * Displacement(m_deviceToModel, kDiagonalF, kDiagonalF, m_modelOrigin.m_z).GetLength();
}

// Re-expresses a device-space transform in model space: go to device, apply it, come back.
// Applying the result before the model matrix has the same effect on the drawing as applying
// `device` after it.
void CGraphicOps::DeviceToModel(const GR_Matrix2x3& device, GR_Matrix2x3& model)
{
    ComputeDevice2ModelMat();
    model = ToAffine(m_modelToDevice * AffineToMatrix(device) * m_deviceToModel);
}

bool CGraphicOps::DeviceToUnzoomedNormalizedDevice(const GR_Point2d& device, GR_Point2d& out)
{
    if (!m_view)
        return false;
    ComputeViewPortMatInv();
    VS_Matrix grabberInverse = VS_Matrix::CreateIdentity();
    grabberInverse.MatrixInverse(m_grabber);
    // The viewport inverse gives normalized coordinates, from which the grabber is then taken out.
    out = Transform2d(m_viewportInverse * grabberInverse, device.m_x, device.m_y);
    return true;
}

// The same pattern as the matrix overload of DeviceToModel, with world space in the middle.
void CGraphicOps::WorldToModel(const VS_Matrix& m, VS_Matrix& out)
{
    ComputeModelInverse();
    out = m_model * m * m_modelInverse;
}

// Without palettes the result is a default StylizedColor, which ApplyColor still hands to the
// transform.
CM_StylizedColor CGraphicOps::GetColor(const CM_ColorId_t& id) const
{
    if (!m_palettes)
        return {};
    return m_palettes->GetColor(m_scene, id);
}

VS_RGBA CGraphicOps::ApplyColor(CM_ColorId_t id)
{
    return m_colorTransform->GetColor(GetColor(id));
}

VS_RGBA CGraphicOps::ApplyColor(unsigned long colour)
{
    if (m_renderPurpose != kDisplay) {
        // In a picking pass every colour is the current object's colour.
        if (GR_PickingColorTransform* picking = GetPickingTransform())
            return picking->GetColor(GetColor(CM_ColorId_t(0)));
    }
    // unsigned long is 64 bits wide on some platforms; the value is cut to 32 bits first, and the
    // int selects the transform's overload for raw colours.
    return m_colorTransform->GetColor(int(uint32_t(colour)));
}

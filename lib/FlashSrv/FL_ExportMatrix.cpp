/*
 * Takes a placement from stage widths to drawing units, through its world matrix and a view, and
 * back to stage widths. Both BuildMatrix overloads start from Unstage and end in Restage. Restage
 * alone turns a matrix down, so a null answer means the entry can't be shown.
 */
#include "FL_ExportMatrix.h"
#include "AS_SPCompositionOrder.h"
#include "SP_Cube.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"
#include "flaMatrix.h"

#include <cmath>

FL_ExportMatrix::FL_ExportMatrix(AS_CameraLevelObj* camera, const AS_SPCompositionOrder* order, double aspect)
    : m_camera(camera)
    , m_order(order)
    , m_aspect(aspect > 0.0 && std::isfinite(aspect) ? aspect : 1.0)
{ }

flaMatrix Convert(const VS_Matrix& m)
{
    const float w = m.m[3][3];
    return flaMatrix(m.m[0][0] / w, m.m[0][1] / w, m.m[1][0] / w, m.m[1][1] / w, m.m[3][0] / w, m.m[3][1] / w);
}

VS_Matrix FL_ExportMatrix::Unstage() const
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    // Translation sits in the last row, so steps apply in the order written: the stage centre goes
    // to the origin, then one stage width becomes 5000 units with y turned upwards.
    m.Translate(-0.5f, float(-0.5 / m_aspect), 0.0f);
    m.Scale(5000.0f, -5000.0f, 1.0f);
    return m;
}

flaMatrix* FL_ExportMatrix::Restage(VS_Matrix m) const
{
    m.Scale(0.5f, float(-0.5 / m_aspect), 1.0f);
    m.Translate(0.5f, float(0.5 / m_aspect), 0.0f);
    const float w = m.m[3][3];
    // The negated test also turns away a NaN weight, and Convert never divides by zero here.
    if (!(w >= kMinimumWeight))
        return nullptr;
    const flaMatrix result = Convert(m);
    if (!std::isfinite(result.a) || !std::isfinite(result.b) || !std::isfinite(result.c) || !std::isfinite(result.d)
        || !std::isfinite(result.tx) || !std::isfinite(result.ty))
        return nullptr;
    return new flaMatrix(result);
}

flaMatrix* FL_ExportMatrix::BuildMatrix(const VS_Matrix& world, unsigned frame, const SP_Cube& cube) const
{
    VS_Matrix m = Unstage();
    m.MatrixMult(m, world);
    VL_CameraView view(VL_CameraView::kFront, 1.0f);
    view.SetCamera(m_camera);
    view.SetAspectRatio(m_aspect);
    view.m_compositionOrder = const_cast<AS_SPCompositionOrder*>(m_order);
    view.m_sceneCube = cube;
    m.MatrixMult(m, view.GetViewMatrix(double(frame)));
    m.MatrixMult(m, view.GetProjectionMatrix(double(frame)));
    return Restage(m);
}

flaMatrix* FL_ExportMatrix::BuildMatrix(const VS_Matrix& world, const VL_DrawingView& view) const
{
    VS_Matrix m = Unstage();
    m.MatrixMult(m, world);
    // 0.0004 is 2 / 5000, so 5000 units span -1 to 1, the range Restage maps onto the stage.
    m.Scale(0.0004f, 0.0004f, 1.0f);
    VL_DrawingView copy(view);
    copy.SetAspectRatio(m_aspect);
    m.MatrixMult(m, copy.GetGrabberMatrix());
    return Restage(m);
}

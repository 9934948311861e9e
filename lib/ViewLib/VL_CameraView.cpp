/*
 * Turns the current camera into a view matrix and a perspective projection. The projection needs
 * the view matrix first, because the near and far planes come from the scene cube as the camera
 * sees it, and it ends with the grabber matrix that adds pan and zoom.
 */
#include "VL_CameraView.h"

#include "AS_CameraLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "PR_Preferences.h"
#include "SP_Utils.h"

#include <cmath>

VL_CameraView::VL_CameraView(FixedViewPoint, float baseZoom)
{
    m_current.m_baseZoom = baseZoom;
    m_other.m_baseZoom = baseZoom;
}

uint32_t VL_CameraView::GetBackgroundColor() const
{
    return PR_Preferences::GetInstance().m_drawingViewBGColor;
}

VS_Matrix VL_CameraView::GetViewMatrix(double frame) const
{
    // A camera can be deleted under its view: the view then looks from the
    // origin.
    if (!m_camera)
        return VS_Matrix::CreateIdentity();
    const VS_Vector eye(float(m_camera->GetX()), float(m_camera->GetY()), float(m_camera->GetZ()));
    VS_Matrix view;
    // Looks along -Z with +Y up; any turning comes from the parent matrix below.
    view.ViewMatrix(eye, eye - VS_Vector(0.0f, 0.0f, 1.0f), VS_Vector(0.0f, 1.0f, 0.0f), 0.0f);
    auto* order = dynamic_cast<AS_SPCompositionOrder*>(m_compositionOrder);
    if (!order)
        return view;
    VS_Matrix parents = VS_Matrix::CreateIdentity();
    // Parents are read at the whole frame, so 12.7 uses 12, whereas the field of view is read at
    // the fractional frame.
    SP_Utils::GetParentMatrix(
        order, double(int(frame)), m_camera->GetLevelId(), SP_Utils::kInverseTranslationRotation, parents, -1);
    VS_Matrix result;
    result.MatrixMult(parents, view);
    return result;
}

VS_Matrix VL_CameraView::GetProjectionMatrix(double frame) const
{
    const VS_Matrix view = GetViewMatrix(frame);
    VS_Vector cubeMax, cubeMin;
    m_sceneCube.GetMaxCorner(cubeMax);
    m_sceneCube.GetMinCorner(cubeMin);
    const VS_Vector nearest = view.TransformVector(cubeMax);
    const VS_Vector farthest = view.TransformVector(cubeMin);
    // Written so that a cube that is not a number still gives planes.
    float nearPlane = -0.875f * nearest.m_z;
    if (!(nearPlane <= 3500.0f))
        nearPlane = 3500.0f;
    if (!(nearPlane >= 1.0f))
        nearPlane = 1.0f;
    float farPlane = -1.125f * farthest.m_z;
    if (!(farPlane >= 4500.0f))
        farPlane = 4500.0f;
    double fov = m_camera ? m_camera->GetFOVValueAt(frame) : kNoCameraFov;
    if (fov > m_current.m_maxFov)
        fov = m_current.m_maxFov;
    else if (!(fov >= m_current.m_minFov))
        fov = m_current.m_minFov;
    const float h = float(nearPlane * std::tan(fov / 2.0 * M_PI / 180.0));
    // GetGrabberMatrix reads the stored zoom factor without refreshing it, so this has to come
    // first.
    CalcZoomFactor();
    VS_Matrix frustum;
    frustum.FrustumMatrix(-h, h, h, -h, nearPlane, farPlane);
    VS_Matrix result;
    result.MatrixMult(frustum, GetGrabberMatrix());
    return result;
}

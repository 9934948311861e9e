/*
 * Looks straight down on the scene without perspective, from a height that follows the top of the
 * scene cube.
 */
#include "VL_TopView.h"

#include "UT_Coordinate.h"

#include <algorithm>

VS_Matrix VL_TopView::GetViewMatrix(double) const
{
    if (!m_camera)
        return VS_Matrix::CreateIdentity();
    VS_Vector m;
    m_sceneCube.GetMaxCorner(m);
    VS_Matrix view;
    // The up vector is -Z because +Y would be parallel to the line of sight.
    view.ViewMatrix(VS_Vector(0.0f, m.m_y + 1000.0f, 0.0f), VS_Vector(0.0f, m.m_y + 999.0f, 0.0f),
        VS_Vector(0.0f, 0.0f, -1.0f), 0.0f);
    return view;
}

VS_Matrix VL_TopView::GetProjectionMatrix(double) const
{
    CalcZoomFactor();
    VS_Vector m, n;
    m_sceneCube.GetMaxCorner(m);
    m_sceneCube.GetMinCorner(n);
    // Reaches from the eye to 1 below the cube: a height of 500 gives 1501, doubled to 3002 for
    // the far plane.
    const double depth = double(m.m_y - n.m_y) + 1001.0;
    const double farPlane = 2.0 * std::max(depth, 1001.0);
    const double w = double(UT_COORDINATE_WORLD_SIZE);
    const double a = m_aspectRatio;
    VS_Matrix ortho;
    ortho.OrthoMatrix(float(-w), float(w), float(w / a), float(-w / a), 1.0f, float(farPlane));
    VS_Matrix result;
    result.MatrixMult(ortho, GetGrabberMatrix());
    return result;
}

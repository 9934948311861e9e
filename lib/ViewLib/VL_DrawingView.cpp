/*
 * Projects a single flat drawing by moving its centre to the origin and scaling before pan and
 * zoom.
 */
#include "VL_DrawingView.h"

#include "PR_Preferences.h"

VL_DrawingView::VL_DrawingView()
{
    m_current.m_baseZoom = 0.94;
    m_current.m_minZoomStep = -7;
    m_current.m_maxZoomStep = 17;
}

uint32_t VL_DrawingView::GetBackgroundColor() const
{
    return PR_Preferences::GetInstance().m_drawingViewBGColor;
}

VS_Matrix VL_DrawingView::GetProjectionMatrix(double) const
{
    VS_Matrix t;
    t.TranslateMatrix(float(-m_centerX), float(-m_centerY), 0.0f);
    VS_Matrix s;
    // With a world size of 5000, x = 2500 lands on 1, the edge.
    s.ScaleMatrix(float(2.0 / double(m_worldSize)));
    return (t * s) * GetGrabberMatrix();
}

/*
 * Remembers a context's colour transform when another is set, and restores it on destruction only
 * if Set was called.
 */
#include "GR_ColorTransformAutoSetter.h"

#include "CGraphicOps.h"

GR_ColorTransformAutoSetter::~GR_ColorTransformAutoSetter()
{
    if (m_set)
        m_grOps.SetColorTransform(m_previous);
}

GR_GraphicOpsColorTransform* GR_ColorTransformAutoSetter::Set(GR_GraphicOpsColorTransform* transform)
{
    m_previous = m_grOps.GetColorTransform();
    m_set = true;
    return m_grOps.SetColorTransform(transform);
}

#include "GR_DrawingObj.h"

uint64_t GR_DrawingObjModif::m_globalVal = 0;

GR_DrawingObj::~GR_DrawingObj() = default;

void GR_DrawingObj::UpdateModificationFlags()
{
    m_drawingModified = true;
    m_modif.Renew();
}

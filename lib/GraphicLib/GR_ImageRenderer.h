#pragma once

#include "VS_RGBA.h"

class BM_QYRBitmap;
class CGraphicOps;

// Draws bitmaps as a textured rectangle 5000 drawing units wide, centred on
// the origin; under a colour transform a dark veil lies over it instead of
// recolouring the pixels.
class GR_ImageRenderer
{
public:
    void Draw(CGraphicOps& ops, BM_QYRBitmap* bitmap);
    void DrawBoundingDox(CGraphicOps& ops, BM_QYRBitmap* bitmap, VS_RGBA colour);
};

#pragma once

#include "BM_PixelMap.h"

#include <cstdint>

class VS_CanvasGL;
class VS_CanvasTextureObj;

// The first annotation of that type whose record lies whole inside the
// bitmap's data; null when there is none.
const AnnotationData_t* FindAnnotation(const BM_Bitmap& bitmap, BM_Bitmap::BufferRef& ref, AnnotationType_t type);

// The largest texture edge to use: GL's limit, at most 256 while the
// preference "conservativeTextureManagement" is on; read from the current
// context once it reports one.
int Sg_GetOpenGLMaxTextureSize();
// 0 for 0, else the smallest power of two not below n, at most the largest
// texture edge.
int Sg_GetBestPower2Size(int n);

// Draws one bitmap on an OpenGL canvas as power-of-two textures on the unit
// square centred on the origin (top row at y = 0.5). A source larger than
// the largest texture is cut into tiles of M - 2 pixels, each uploaded with
// a one-pixel border of its neighbours so that filtering shows no seams.
// Grey maps (Grey = true) are alpha textures and may be drawn from their
// tile list alone.
template <class PixelMap, bool Grey> class VS_BitmapRenderGL
{
public:
    explicit VS_BitmapRenderGL(const PixelMap& source)
        : m_source(source)
    { }

    void Render(VS_CanvasGL& canvas) { RenderArea(canvas); }
    void RenderArea(VS_CanvasGL& canvas);
    void RenderAreaWithOverlap(VS_CanvasGL& canvas, int x, int y, int width, int height);
    // Grey form: the tiles the tile annotation of `given` lists, or the
    // whole source without one.
    void RenderWithTileInfo(VS_CanvasGL& canvas, const BM_Bitmap& given);
    VS_CanvasTextureObj* MakeTexture(PixelMap& map, VS_CanvasGL& canvas);
    // A pw x ph texture whose corner holds the cw x ch area of the source at
    // (x, y), its last column and row repeated once beyond it where asked,
    // read straight from the source's rows; null where the rows cannot be
    // described to GL (the caller then copies the area first).
    VS_CanvasTextureObj* MakeTextureFromSource(
        VS_CanvasGL& canvas, int x, int y, int cw, int ch, int pw, int ph, bool repeatColumn, bool repeatRow);

private:
    // Every area of at most M - 2 pixels of the rectangle, with its border.
    void RenderTiles(VS_CanvasGL& canvas, int x, int y, int width, int height, int max);

    const PixelMap& m_source;
};

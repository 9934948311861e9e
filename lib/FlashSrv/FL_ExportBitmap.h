#pragma once

#include "VS_Matrix.h"

#include "UT_String.h"

#include <cstdint>
#include <map>

class AS_DopeSheetDrawingObj;
class AS_DrawingLevelObj;
class BM_Bitmap;
class FL_SizeReporter;
class GR_BitmapDrawingObj;
class flaColor;
class flaColorXForm;
class flaFrame;
class flaGeometry;
struct flaMatrix;
class flaMovie;
class flaStroke;

// Puts bitmaps into an SWF movie: every bitmap once as a JPEG character
// (with a zlib alpha plane when it has 32 bits per pixel), and each bitmap
// drawing as a rectangle shape filled with its bitmap.
class FL_ExportBitmap
{
public:
    FL_ExportBitmap(flaMovie& movie, unsigned jpegQuality, const VS_Matrix& stageMatrix, FL_SizeReporter& reporter);

    // The character id of the bitmap's JPEG character, stored on first use;
    // -1 when the bitmap cannot be encoded.
    int AddBitmapToMovie(const BM_Bitmap& bitmap, unsigned costCode);

    // Places the level's drawing at the frame when it is a bitmap drawing.
    void ExportLevel(flaFrame& frame, unsigned frameIndex, flaMatrix* matrix, AS_DrawingLevelObj& level,
        unsigned costCode, int depth, const flaColorXForm& colour, int maskCount);
    // Defines (once per cell) and places the rectangle shape of a bitmap
    // drawing; with a mask count it clips the depths above it.
    void ExportBitmap(flaFrame& frame, int depth, const UT_String& name, AS_DopeSheetDrawingObj* cell,
        flaMatrix* matrix, unsigned costCode, const flaColorXForm& colour, int maskCount);
    // Fills the shape with the drawing's bitmap rectangle; a bitmap that
    // cannot be encoded leaves the shape without any edge.
    void ExportStroke(
        flaGeometry& shape, const AS_DopeSheetDrawingObj* cell, const GR_BitmapDrawingObj& drawing, unsigned costCode);

private:
    std::map<const BM_Bitmap*, int> m_storedBitmaps;
    std::map<const AS_DopeSheetDrawingObj*, flaGeometry*> m_bitmapShapes;
    std::map<const AS_DopeSheetDrawingObj*, const flaColor*> m_bitmapFills;
    flaMovie* m_movie;
    unsigned m_jpegQuality;
    VS_Matrix m_stageMatrix;
    FL_SizeReporter* m_sizeReporter;
};

// Transforms (x, y, 0) by the matrix and appends the point to the stroke.
void AddPoint(flaStroke& stroke, double x, double y, const VS_Matrix& matrix);

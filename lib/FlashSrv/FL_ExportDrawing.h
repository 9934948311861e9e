#pragma once

#include "AS_DopeSheetId.h"
#include "CM_Types.h"
#include "FL_DrawingOptimizer.h"
#include "GR_LineStyle.h"
#include "VS_Matrix.h"

#include <map>
#include <utility>
#include <vector>

class AS_DopeSheetDrawingObj;
class AS_DrawingLevelObj;
class CM_BaseColorObj;
class CM_PaletteList;
class FL_ExportBitmap;
class FL_SizeReporter;
class GR_Color;
class GR_Layer;
class GR_VectorDrawingObj;
class flaColor;
class flaColorXForm;
class flaFrame;
class flaGeometry;
class flaMovie;
class flaStroke;
class flaSubGeometry;
struct flaMatrix;

// Turns vector drawing cells into SWF shapes: each cell is simplified once
// on a working copy, defined once in the movie and placed wherever a frame
// shows it. Fills become solid, gradient or bitmap fill styles, lines line
// styles of their stage width.
class FL_ExportDrawing
{
public:
    // Shapes are kept under 32000 units across; a larger drawing is stored
    // shrunk by a factor and placed enlarged by its inverse.
    static constexpr double kCoordinateLimit = 32000.0;

    FL_ExportDrawing(flaMovie& movie, FL_ExportBitmap& bitmaps, const CM_PaletteList& palettes,
        const VS_Matrix& stageMatrix, FL_SizeReporter& reporter, const AS_DopeSheetId& scene);
    ~FL_ExportDrawing();
    FL_ExportDrawing(const FL_ExportDrawing&) = delete;
    FL_ExportDrawing& operator=(const FL_ExportDrawing&) = delete;

    // Places the level's vector drawing at the frame from `depth` on (the
    // depth advances once per placement); false when nothing was placed.
    // With a mask count the placement clips the depths above it.
    bool ExportLevel(flaFrame& frame, int& depth, unsigned frameIndex, const flaMatrix& matrix,
        AS_DrawingLevelObj& level, unsigned costCode, const flaColorXForm& colour, int maskCount, float scale,
        bool isMask);
    bool ExportDrawing(flaFrame& frame, int& depth, AS_DopeSheetDrawingObj* cell, const flaMatrix& matrix,
        unsigned costCode, const flaColorXForm& colour, int maskCount, float scale, bool isMask);
    // A transformed copy of the source pasted into the target.
    void MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix);

    void SetColorContext(const CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    const CM_PaletteList* GetPaletteList() const { return m_palettes; }
    const AS_DopeSheetId& GetScene() const { return m_scene; }

    // The shape defined for a cell, or null.
    flaGeometry* GetShape(const AS_DopeSheetDrawingObj* cell) const;

private:
    flaGeometry* DefineShape(AS_DopeSheetDrawingObj* cell, GR_VectorDrawingObj& drawing, unsigned costCode, float scale,
        bool isMask, double& factor);
    bool ExportLayer(flaGeometry& shape, const GR_Layer* layer);
    void WriteStroke(
        flaSubGeometry& sub, GR_VectorStroke* stroke, bool reverse, const GR_Color* outside, const GR_Color* inside);
    void CloseRun(flaSubGeometry& sub);
    flaColor* GetLineColor(flaSubGeometry& sub, const GR_VectorStroke& stroke);
    flaColor* GetContourColor(flaSubGeometry& sub, const GR_Color* colour);
    flaColor* ConvertColor(flaSubGeometry& sub, const CM_ColorId_t& id, const GR_Color* reference, float width);
    flaColor* ConvertBitmapColor(flaSubGeometry& sub, const CM_BaseColorObj& texture, const CM_StyleId& style,
        const GR_Color* reference, float width, long long colourId);
    flaMatrix GetMatrix(const VS_Matrix& base, const GR_Color* reference) const;
    void AddColourToPaletteInformation(const flaColor* colour);

    flaMovie* m_movie;
    FL_ExportBitmap* m_bitmaps;
    const CM_PaletteList* m_palettes;
    AS_DopeSheetId m_scene;
    VS_Matrix m_stageMatrix;
    FL_SizeReporter* m_sizeReporter;
    FL_DrawingOptimizer m_optimizer;
    std::map<const AS_DopeSheetDrawingObj*, flaGeometry*> m_shapes;
    // The scale-back factor of each drawing stored shrunk.
    std::map<const void*, double> m_factors;

    // The run being written: its stroke, style colours and edge kind.
    flaStroke* m_run = nullptr;
    flaColor* m_runLine = nullptr;
    flaColor* m_runFill0 = nullptr;
    flaColor* m_runFill1 = nullptr;
    int m_runKind = -1;
    double m_lineFactor = 1.0;
    unsigned m_costCode = 0;
    std::map<std::pair<int64_t, float>, flaColor*> m_lineCache;
    std::map<const GR_Color*, flaColor*> m_fillCache;
};

#pragma once

#include "AS_DopeSheetId.h"
#include "CGraphicOps.h"
#include "GR_DrawingAccess.h"
#include "GR_LineStyle.h"
#include "GR_Merge.h"
#include "GR_StrokeAccess.h"
#include "GR_StrokeData.h"
#include "GR_VectorStroke.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CM_PaletteList;
class GR_Color;
class GR_Layer;
class GR_VectorDrawingObj;
class VS_Matrix;

// Prepares a working copy of a vector drawing for the SWF shape writer: what
// cannot be seen goes, strokes become quadratic curves, nearly straight
// curves lines and collinear points fewer, layers are flattened, and the
// strokes of a layer are ordered so that the shape records need few style
// changes and short moves, estimated in bits. The simplified geometry is
// kept in a map of its own; the project's drawings are never changed.
class FL_DrawingOptimizer
{
public:
    // Line styles by colour id (upper half signed, lower half unsigned), then
    // thickness for equal types, then type.
    struct LineStyleComp
    {
        bool operator()(const GR_LineStyle& a, const GR_LineStyle& b) const;
    };
    using SimplifiedMap = std::map<GR_VectorStroke*, GR_StrokeData, GR_VectorStroke::SequenceLess>;

    // Answers a stroke's simplified data, or its own when it has none.
    class StrokeMap : public GR_Merge::StrokeMap
    {
    public:
        explicit StrokeMap(const SimplifiedMap& map)
            : m_map(map)
        { }
        GR_StrokeData Convert(GR_VectorStroke* stroke) override;
        // The strokes handed out as copies: the merge erases each one next.
        const std::unordered_set<GR_VectorStroke*>& Consumed() const { return m_consumed; }

    private:
        const SimplifiedMap& m_map;
        std::unordered_set<GR_VectorStroke*> m_consumed;
    };

    FL_DrawingOptimizer(const CM_PaletteList& palettes, const AS_DopeSheetId& scene);
    virtual ~FL_DrawingOptimizer();
    FL_DrawingOptimizer(const FL_DrawingOptimizer&) = delete;
    FL_DrawingOptimizer& operator=(const FL_DrawingOptimizer&) = delete;

    void SetPaletteList(const CM_PaletteList& palettes, const AS_DopeSheetId& scene);
    void SetCurrentDrawing(GR_VectorDrawingObj* drawing, double scale);
    void SetFrameSize(int width, int height)
    {
        m_frameWidth = width;
        m_frameHeight = height;
    }
    void SetPixelScale(double x, double y)
    {
        m_xPixelScale = x;
        m_yPixelScale = y;
    }

    // Line type 1 becomes line type 0; a line of type 2 with the same fill
    // on both sides is erased.
    void CleanUpInvisibleStrokes();
    // kind 2: quadratic curves; kind 1: polylines on a 1/1024 grid.
    void ReduceDegreeAndCopyToSimplifiedMap(int kind, bool wholeStage);
    void FilterLinearBeziers();
    void FilterColinearities();
    void Merge(bool allInOneLayer);
    void FindOptimalTraversalOrder(const GR_Layer* layer, std::vector<GR_StrokeAccess>& order);
    // The next stroke after `from`, as the extremity it is written to; `from`
    // itself when every stroke is written.
    GR_StrokeAccess GetBestNextStrokeAccess(const GR_Layer* layer, const GR_StrokeAccess& from);
    // Estimated shape-record bits from the end of one stroke to the start of
    // the next.
    int Cost(const GR_StrokeAccess& from, const GR_StrokeAccess& to) const;
    // A copy of the source, transformed, pasted into the target.
    void MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix);

    // Layers of at least this many strokes look for the next stroke through
    // a grid of stroke ends instead of scanning them all; the choice is the
    // same either way.
    void SetSpatialSearchFrom(size_t strokes) { m_gridFrom = strokes; }

    const SimplifiedMap& GetSimplifiedMap() const { return m_simplified; }
    GR_DrawingAccess& GetDrawingAccess() { return m_access; }
    int GetFillBits() const { return m_fillBits; }
    int GetLineBits() const { return m_lineBits; }

private:
    void DropErasedStrokes(const std::unordered_set<GR_VectorStroke*>& erased);
    void ToPixels(const GR_Point2d& p, double& x, double& y) const;
    int CostBetween(const GR_LineStyle& fromStyle, const GR_Point2d& fromEnd, const GR_LineStyle& toStyle,
        const GR_Point2d& toStart) const;
    void FilterLinearPath(GR_BezierPath2d& path) const;
    void FilterColinearPath(GR_BezierPath2d& path) const;

    // The graphic context comes first: the drawing access is built on it.
    CGraphicOps m_graphicOps;
    GR_DrawingAccess m_access;
    std::unordered_set<const GR_VectorStroke*> m_visited;
    std::set<GR_LineStyle, LineStyleComp> m_lineStyles;
    std::unordered_set<const GR_Color*> m_fillColors;
    SimplifiedMap m_simplified;
    // Strokes of the current layer not yet written, in layer order, with
    // their ends at hand: the fallback scan reads nothing else.
    struct Pending
    {
        GR_VectorStroke* stroke;
        GR_Point2d ends[2]; // head, tail
        uint32_t style; // index into m_styleTable
        bool written;
        uint32_t order; // place in the layer
    };
    // The cheapest start left by the grid: rings of cells around the end of
    // the last stroke until no cell further out can hold a cheaper one.
    struct Candidate;
    void BuildGrid();
    void GridErase(uint32_t order);
    size_t GridCell(const GR_Point2d& p) const;
    GR_StrokeAccess GridSearch(const GR_StrokeAccess& from);
    std::vector<Pending> m_byOrder;
    std::vector<std::vector<uint32_t>> m_grid; // end keys: 2 x order + (0 tail, 1 head)
    std::vector<uint32_t> m_gridLoose; // ends with no place on the grid
    double m_gridX0 = 0, m_gridY0 = 0, m_gridCell = 1;
    size_t m_gridColumns = 0, m_gridRows = 0;
    size_t m_gridFrom = 256;
    bool m_gridActive = false;
    uint32_t StyleIndex(const GR_LineStyle& style) const;
    int MoveBits(const GR_Point2d& a, const GR_Point2d& b) const;
    std::vector<GR_LineStyle> m_styleTable;
    void MarkWritten(const GR_VectorStroke* stroke);
    std::vector<Pending> m_pending;
    std::unordered_map<const GR_VectorStroke*, uint32_t> m_pendingIndex;
    size_t m_pendingWritten = 0;
    int m_fillBits = 4;
    int m_lineBits = 4;
    int m_frameWidth = 500;
    int m_frameHeight = 500;
    double m_xPixelScale = 0.0002;
    double m_yPixelScale = 0.0002;
    double m_drawingScale = 1.0;
};

// Copies the source, transformed by the matrix's 2-D part, into the target
// through the access, pencil lines first turned into brush strokes.
void MergeDrawingsIntoSingleOne(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix,
    CGraphicOps& ops, GR_DrawingAccess& access);

#pragma once

#include "CM_Types.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "GR_ZVTriangulation.h"
#include "VS_ArrayType.h"
#include "VS_RGBA.h"
#include "VS_Shader.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CGraphicOps;
class GR_BezierPath2d;
class GR_Color;
class GR_Contour;
class GR_Layer;
class GR_LineStyle;
class GR_TextLayer;
class GR_VectorStroke;
class GR_ReplayColorTransform;
class GR_ReplayColorTransformWithColorId;
class VS_CanvasObj;
class VS_CanvasObjBuilder;
class VS_PickingCanvas;

// The colour references of a recorded layer, one entry per drawn group.
struct GR_LayerRendererColorRefData
{
    VS_ArrayType<unsigned int> m_numbers;
    std::vector<CM_ColorId_t> m_colorIds;
    std::vector<VS_CanvasObjId> m_canvasObjIds;
};

// Draws vector layers into a graphic context. Each layer is recorded once
// per power-of-two sampling scale into a display list kept in the canvas
// object cache under the layer's id, and replayed; palette edits and
// picking passes rewrite the recorded colours group by group instead of
// recording again. Filled contours are triangulated (or handed to canvases
// that fill paths themselves); lines become polylines or fans of triangles
// with round caps and joins.
class GR_LayerRenderer
{
public:
    struct DiscretizedVectorStrokeInfo
    {
        uint32_t m_first = 0;
        uint32_t m_count = 0;
    };
    struct ContourElem
    {
        const GR_Contour* m_contour = nullptr;
        uint32_t m_number = 0;
    };
    using ContourCol = std::vector<ContourElem>;
    // By the inside colour's id, ascending.
    struct ContourPred
    {
        bool operator()(const ContourElem& a, const ContourElem& b) const;
    };
    using StrokeGroups = std::vector<std::vector<GR_VectorStroke*>>;
    // The adapters through which a recording sees the context's colour
    // transform when it is replayed.
    using ColorTransform = GR_ReplayColorTransform;
    using ColorTransformWithColorId = GR_ReplayColorTransformWithColorId;

    GR_LayerRenderer();
    GR_LayerRenderer(const GR_LayerRenderer&) = delete;
    GR_LayerRenderer& operator=(const GR_LayerRenderer&) = delete;
    virtual ~GR_LayerRenderer();

    void Draw(CGraphicOps& ops, const GR_Layer* layer);
    // The recording of the layer; the caller owns it. Null without a canvas.
    VS_CanvasObj* BuildCanvasObj(CGraphicOps& ops, const GR_Layer* layer, bool contours, bool strokes, double minArea);
    void Init(CGraphicOps& ops);
    void GetSortedDrawableContours(const GR_Layer* layer, ContourCol& contours, unsigned int& counter);
    bool ContourIsInteresting(CGraphicOps& ops, const GR_Contour* contour, double minArea);
    void DrawContour(CGraphicOps& ops, const GR_Contour* contour, unsigned int number, bool flag, double minArea);
    void DrawHighLevelContour(
        CGraphicOps& ops, const GR_Contour* contour, unsigned int number, bool flag, double minArea);
    // False for a contour too small to draw (at most two points).
    bool FeedContourPointsToCollection(const GR_Contour* contour);
    void DrawTrianglesOfTheContour(CGraphicOps& ops, GR_Color* colour, const GR_Box2d& box,
        const std::vector<GR_ZVTriangulation::Triangle>& triangles);
    void RenderTriangles(
        VS_CanvasObjBuilder* builder, const std::vector<GR_ZVTriangulation::Triangle>& triangles, VS_RGBA colour);

    void UpdateColors(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object);
    // UpdateColors with plain palette colours for display, whatever the
    // context's colour transform and render purpose.
    void RefreshColors(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object);
    // Replays a recording of the layer for display through the context's
    // colour transform (the drop-shadow pass draws its own way).
    void ReplayForDisplay(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object);
    void ApplyDrawingPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object);
    void ApplySPPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object);
    void InitColorRefDataForLayer(CGraphicOps& ops, GR_LayerRendererColorRefData& data, const GR_Layer* layer);

    // Lines.
    // The largest power of two not above the context's sampling scale
    // (0.8 of it outside drawing mode), kept within [2^-16, 4].
    static float GetDiscretizationScale(CGraphicOps& ops);
    void DiscretizeBezierPath(double scale, std::vector<GR_Point2d>& points, const GR_BezierPath2d& path);
    DiscretizedVectorStrokeInfo GetDiscretizedStrokeInfo(GR_VectorStroke* stroke);
    bool GetStrokeRenderingParameter(
        CGraphicOps& ops, const GR_LineStyle& style, VS_RGBA& colour, bool& hairline, float& width);
    void DrawStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info, VS_RGBA colour, bool hairline, float width,
        unsigned int number, unsigned int mask);
    static void DrawStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& directions,
        const GR_Point2d& a, const GR_Point2d& b, float radius, float z, bool flatStart);
    static void DrawInnerStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& directions,
        const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c, float radius, float z);
    // Array k of the direction table: k + 3 unit vectors counter-clockwise
    // from (1, 0); k is clamped to 0..24.
    static const std::vector<GR_Vector2d>& GetDirections(int k);

    // Tool feedback and outlines.
    void DrawBezierPath(
        CGraphicOps& ops, const GR_BezierPath2d& path, VS_RGBA colour, bool hairline, float width, float factor);
    void DrawBezierPath(CGraphicOps& ops, const GR_BezierPath2d& path, const GR_LineStyle& style, float factor);
    void DrawVectorStrokeCenterLine(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA colour);
    void DrawSingleContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour);
    void DrawContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour);
    void DrawTextLayerOutline(CGraphicOps& ops, const GR_TextLayer* textLayer, VS_RGBA colour);

    const std::vector<GR_Point2d>& GetPointBuffer() const { return m_points; }
    double GetSamplingScale() const { return m_scale; }
    const GR_Box2d& GetStrokeBounds() const { return m_strokeBounds; }

private:
    // Feeds the contour and its holes to the triangulator; false when it is
    // not drawn. `mask` is the group mask of the contour.
    bool CollectContour(CGraphicOps& ops, const GR_Contour* contour, double minArea, unsigned char& mask);
    // Where the colour's gradient or texture lies over the contour's box.
    static GR_Matrix2x3 FillMatrix(const GR_Color& colour, const GR_Box2d& box);
    // The numbered pieces of a layer as a build numbers them: the listed
    // contours, then the stroke groups from m_firstGroup on.
    struct Pieces
    {
        ContourCol m_contours;
        StrokeGroups m_groups;
        unsigned int m_firstGroup = 1;
    };
    Pieces NumberPieces(const GR_Layer* layer);
    // A stroke takes part in colour references when it is visible or of
    // line type 2; `colour` is then its colour.
    bool StrokeColour(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA& colour);
    void DrawPolylineOfPoints(CGraphicOps& ops, const std::vector<GR_Point2d>& points, size_t first, size_t count);

    // A picking pass on a software picking canvas limited to a small draw
    // area replays only the flat objects of the recording that may reach
    // the area, found through an index of the recording (its flat objects
    // on a grid, and the layer's pieces by number) that lives as long as
    // the recording; the objects are registered with the picking transform
    // as they are drawn. False, having drawn nothing, when the recording
    // cannot be replayed that way.
    struct PickingIndex;
    bool DrawForPickingInArea(CGraphicOps& ops, const GR_Layer* layer, VS_CanvasObjId id,
        const SmPtr<VS_Shader>& object, VS_PickingCanvas& canvas);
    PickingIndex& IndexForPicking(const GR_Layer* layer, VS_CanvasObjId id, const SmPtr<VS_Shader>& object);
    std::unordered_map<VS_CanvasObjId, std::unique_ptr<PickingIndex>> m_pickingIndices;

    std::vector<int32_t> m_indices;
    GR_ZVTriangulation m_triangulator;
    double m_scale = 0.1;
    std::vector<GR_Point2d> m_points;
    // The strokes sampled in this build: by topology rank, the slot naming
    // its stroke; a stroke whose rank leads to another stroke's slot (or
    // past the table) is kept in the map.
    struct RankedStroke
    {
        const GR_VectorStroke* m_stroke = nullptr;
        DiscretizedVectorStrokeInfo m_info;
    };
    void ClearStrokeCache(size_t strokes);
    std::vector<RankedStroke> m_rankedStrokes;
    std::unordered_map<const GR_VectorStroke*, DiscretizedVectorStrokeInfo> m_strokeCache;
    size_t m_sampledStrokes = 0;
    GR_BezierPathDiscretizer m_discretizer;
    GR_Box2d m_strokeBounds;
};

// The layer's strokes of line types 2 to 4 grouped by connection and line
// style, groups in the order of their first stroke in the layer.
void FillAndSortStrokeCol(GR_LayerRenderer::StrokeGroups& groups, const GR_Layer* layer);

#pragma once

#include "CM_Types.h"
#include "GR_BezierPath2d.h"
#include "GR_Point2d.h"
#include "GR_VectorStroke.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class GR_Contour;
class GR_DrawingAccess;
class GR_Layer;
class GR_LineStyle;

// Turns the filled shapes of a layer into strokes along their middle: each
// shape is cut into triangles by a constrained Delaunay triangulation of its
// boundary, the centre line joins the midpoints of the sides shared between
// triangles (with a centre point in each junction triangle), short hairs at
// its ends are trimmed, and its chains become strokes half as thick as the
// shape is wide on average.
class GR_CenterLineExtractor
{
public:
    struct VertexInfo
    {
        VertexInfo(const GR_Point2d& position, double width)
            : m_position(position)
            , m_width(width)
        { }
        GR_Point2d m_position;
        double m_width;
        CM_ColorId_t m_color = CM_ColorId_t(-1);
    };

    using StrokeSet = std::set<GR_VectorStroke*, GR_VectorStroke::SequenceLess>;

    struct ConstraintGraphNode
    {
        // The strokes that must come after this one, and before it.
        StrokeSet m_successors;
        StrokeSet m_predecessors;
    };
    // Strokes by creation, never by address.
    using ConstraintGraph = std::map<GR_VectorStroke*, ConstraintGraphNode, GR_VectorStroke::SequenceLess>;
    using Edge = std::pair<int32_t, int32_t>;

    GR_CenterLineExtractor() = default;

    // Runs inside the caller's batch, which it may end and restart. The
    // colour and record layers may be null; without an output layer one is
    // created on top for the first shape found. The style's thickness
    // becomes half the measured width.
    void ExtractCenterLine(const GR_Layer* colourLayer, const GR_Layer* shapeLayer, GR_Layer* outputLayer,
        GR_LineStyle& style, GR_DrawingAccess& access, double tolerance, int mode, GR_Layer* recordLayer);

    // Inspection.
    double GetAverageWidth() const { return m_averageWidth; }
    void SetUseMeasuredWidth(bool on) { m_useMeasuredWidth = on; }

    // The centre-line graph of the shape last extracted.
    const std::vector<VertexInfo>& GetVertices() const { return m_vertices; }
    const std::set<Edge>& GetEdges() const { return m_edges; }

    // Shared with the benchmark, which times the steps apart: the mesh input
    // of one filled contour (false when the shape is skipped), and the
    // centre-line graph from the triangles.
    struct MeshInput
    {
        std::vector<GR_Point2d> m_points;
        std::vector<std::pair<int32_t, int32_t>> m_segments;
        std::vector<GR_Point2d> m_holes;
    };
    static bool BuildMeshInput(const GR_Layer& layer, const GR_Contour& contour, MeshInput& input);
    void BuildGraph(const std::vector<GR_Point2d>& points, const std::vector<std::array<int32_t, 3>>& triangles,
        const std::vector<std::array<int32_t, 3>>& neighbours);
    void HairRemoval();
    void InitMaps();

private:
    static void ConnectNodes(ConstraintGraphNode& a, GR_VectorStroke* aStroke, ConstraintGraphNode& b,
        GR_VectorStroke* bStroke);

    int32_t VertexAt(const GR_Point2d& position, double width);
    void AddCenterLineStroke(const GR_Point2d& p, const GR_Point2d& q, double width, int32_t* pVertex = nullptr,
        int32_t* qVertex = nullptr);
    void Process1NeighbourTriangle(const GR_Point2d& tip, const GR_Point2d& a, const GR_Point2d& b);
    void Process2NeighbourTriangle(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c);
    void Process3NeighbourTriangle(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c, bool ownCentre);
    void RecordTriangle(const GR_Point2d& centre, const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c,
        bool joined);
    bool GetNextEdge(const Edge& edge, Edge& next) const;
    void RemoveEdge(const Edge& edge);
    void ComputeAverageWidth();
    void FillLayerWithStrokes(const GR_Layer* colourLayer, GR_Layer* outputLayer, const GR_LineStyle& style,
        GR_DrawingAccess& access);
    void SplitPathAtColorBreaks(const std::vector<int32_t>& chain, std::vector<std::pair<size_t, CM_ColorId_t>>& pieces,
        const GR_LineStyle& style) const;
    void Tag3NeighbourTriangleIfNecessary(int32_t vertex);
    GR_BezierPath2d Fitted(const GR_BezierPath2d& polyline) const;
    GR_Layer* ColourPass(const GR_Layer* colourLayer, GR_Layer* outputLayer, const GR_LineStyle& style,
        GR_DrawingAccess& access);
    GR_VectorStroke* FindSinkingNode();

    ConstraintGraph m_constraintGraph;
    std::map<GR_Point2d, int32_t, GR_Point2d::PointLessXY> m_vertexOfPoint;
    std::vector<VertexInfo> m_vertices;
    std::set<Edge> m_edges;
    std::vector<int32_t> m_freeEnds;
    std::set<int32_t> m_junctionVertices;
    bool m_useMeasuredWidth = true;
    double m_averageWidth = 5.0;
    double m_fittingTolerance = 10.0;
    int32_t m_chainMode = 3;
    std::map<GR_Point2d, GR_BezierPath2d, GR_Point2d::PointLessXY> m_triangleOutlines;
    std::map<GR_Point2d, GR_BezierPath2d, GR_Point2d::PointLessXY> m_keptTriangleOutlines;
    bool m_recordTriangles = false;
};

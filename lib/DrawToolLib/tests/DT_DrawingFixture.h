#pragma once

#include "DT_TestWorld.h"
#include "DT_ToolContext.h"
#include "GR_BezierPath2d.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include <initializer_list>
#include <string>
#include <vector>

// Paths and layers named by a digit: every stroke of layer n starts at
// x = 10 n, so a drawing reads as "1:1,2:3" (layer 1 with one stroke,
// layer 2 with three).
namespace dttest {

// A path of straight segments through the points, closed back to the first
// when asked.
inline GR_BezierPath2d Polyline(std::initializer_list<GR_Point2d> points, bool close = false)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    if (close)
        path.Append(*points.begin(), true);
    return path;
}

// A closed path of four cubics through (r, 0), (0, r), (-r, 0), (0, -r).
inline GR_BezierPath2d Round(double r)
{
    const double k = 0.5523 * r;
    const GR_Point2d on[] = {{r, 0}, {0, r}, {-r, 0}, {0, -r}};
    const GR_Vector2d tangent[] = {{0, k}, {-k, 0}, {0, -k}, {k, 0}};
    GR_BezierPath2d path;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        GR_Bezier2d b(3, GR_Constants::Closed, GR_Constants::Closed);
        b.SetPoint(0, on[i]);
        b.SetPoint(1, on[i] + tangent[i]);
        b.SetPoint(2, on[j] - tangent[j]);
        b.SetPoint(3, on[j]);
        path.Append(b);
    }
    return path;
}

inline GR_BezierPath2d Line(double x, double y)
{
    GR_BezierPath2d path;
    path.Append(GR_Point2d(x, y), true);
    path.Append(GR_Point2d(x + 5, y + 1), true);
    return path;
}

inline GR_StrokeData LineData(const GR_BezierPath2d& path)
{
    GR_StrokeData data;
    data.m_path = path;
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    return data;
}

// A layer put straight into the drawing, no event heard.
inline GR_Layer* PutLayer(GR_VectorDrawingObj& drawing, const UT_NodePosition& position, int name)
{
    auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kPen));
    drawing.InsertNodeAt(position, *node);
    GR_StrokeData data = LineData(Line(10.0 * name, 0));
    node->m_layer->Insert(data);
    return node->m_layer;
}

inline std::string Describe(const GR_VectorDrawingObj& drawing)
{
    std::string text;
    for (unsigned i = 0; GR_Layer* layer = drawing.GetLayerAt(i); ++i) {
        if (!text.empty())
            text += ',';
        const auto& strokes = layer->GetStrokes();
        const int name = strokes.empty() ? 0 : int(strokes.front()->GetPath().GetPoint(0).m_x / 10.0);
        text += std::to_string(name) + ':' + std::to_string(strokes.size());
    }
    return text;
}

// Edits through an access, each heard by its listeners.
struct Edits
{
    GR_DrawingAccess& m_access;

    // A new layer named `name` on top.
    void Add(int name)
    {
        std::vector<GR_StrokeData*> data {new GR_StrokeData(LineData(Line(10.0 * name, 0)))};
        m_access.CreateLayerAbove(data, GR_Layer::kPen, nullptr);
    }
    // One more stroke in the layer at `index` from the bottom.
    void Change(unsigned index)
    {
        GR_Layer* layer = m_access.GetCurrentDrawing()->GetLayerAt(index);
        const auto& strokes = layer->GetStrokes();
        const double x = strokes.front()->GetPath().GetPoint(0).m_x;
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
        m_access.Insert(LineData(Line(x, 10.0 * double(strokes.size()))), layer);
        m_access.EndOperations(true);
    }
    void Erase(unsigned index) { m_access.EraseNodeAt(UT_NodePosition {0, index}); }
};

} // namespace dttest

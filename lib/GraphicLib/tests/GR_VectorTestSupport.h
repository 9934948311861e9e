#pragma once

#include "GR_BezierPath2d.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include <initializer_list>
#include <utility>

namespace grtest {

// A polyline through the points, all on the curve.
inline GR_BezierPath2d Polyline(std::initializer_list<std::pair<double, double>> points)
{
    GR_BezierPath2d path;
    for (const auto& [x, y] : points)
        path.Append(GR_Point2d(x, y), true);
    return path;
}

inline GR_StrokeData Data(const GR_BezierPath2d& path)
{
    GR_StrokeData data;
    data.m_path = path;
    return data;
}

// Inserts a stroke with the path into the layer and returns it; null when
// the layer refused it.
inline GR_VectorStroke* AddStroke(GR_Layer& layer, const GR_BezierPath2d& path)
{
    GR_StrokeData data = Data(path);
    if (!layer.Insert(data))
        return nullptr;
    return layer.GetStrokes().back();
}

// A visible line: the end of a batch removes invisible strokes that
// separate nothing.
inline GR_StrokeData LineData(const GR_BezierPath2d& path)
{
    GR_StrokeData data = Data(path);
    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    return data;
}

inline GR_VectorStroke* AddLine(GR_Layer& layer, const GR_BezierPath2d& path)
{
    GR_StrokeData data = LineData(path);
    return layer.Insert(data) ? layer.GetStrokes().back() : nullptr;
}

} // namespace grtest

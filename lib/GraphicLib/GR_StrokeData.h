#pragma once

#include "GR_BezierPath2d.h"
#include "GR_LineStyle.h"
#include "UT_SharedPtr.h"

class CPersistentStore;
class GR_Color;
class GR_RecordBuffer;

// The value form of a stroke: strokes are created from it, copied out into
// it and exchanged through it.
class GR_StrokeData
{
public:
    GR_StrokeData();
    GR_StrokeData(const GR_StrokeData& other);
    GR_StrokeData& operator=(const GR_StrokeData& other);
    // `path` with the colours and line style of `attributes`; no stops.
    GR_StrokeData(const GR_BezierPath2d& path, const GR_StrokeData& attributes);
    ~GR_StrokeData();

    // Line style, the two colour references and the stops, followed by the
    // path record when `withPath`.
    void Store(CPersistentStore& store, bool withPath) const;
    void Load(CPersistentStore& store, bool withPath);
    // The record Store(store, true) writes, gathered from the parts of a
    // stroke without a copy of it.
    static void AppendRecord(GR_RecordBuffer& out, const GR_LineStyle& style, const UT_SharedPtr<GR_Color>& colour0,
        const UT_SharedPtr<GR_Color>& colour1, bool headStop, bool tailStop, const GR_BezierPath2d& path);

    GR_BezierPath2d m_path;
    UT_SharedPtr<GR_Color> m_color0;
    UT_SharedPtr<GR_Color> m_color1;
    GR_LineStyle m_lineStyle;
    bool m_headStop = false;
    bool m_tailStop = false;
};

// The peer's form of a drawing's paths for the record benchmarks: a
// QDataStream of the point count, the on-curve flags as bits and the points
// as floats, as a program storing its own drawings with Qt would.
#pragma once

#include "GR_BezierPath2d.h"

#include <QDataStream>

#include <vector>

inline void WritePath(QDataStream& out, const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPoints();
    std::vector<char> flags((n + 7) / 8, 0);
    for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k) {
        const unsigned i = path.GetOnCurveIndex(k);
        flags[i / 8] = static_cast<char>(flags[i / 8] | (1 << (i % 8)));
    }
    out << quint16(n);
    out.writeRawData(flags.data(), static_cast<int>(flags.size()));
    for (unsigned i = 0; i < n; ++i) {
        const GR_BezierPath2d::Point p(path.GetPoint(i));
        out << p.m_x << p.m_y;
    }
}

inline void ReadPath(QDataStream& in, GR_BezierPath2d& path)
{
    quint16 n = 0;
    in >> n;
    std::vector<char> flags((n + 7u) / 8u);
    in.readRawData(flags.data(), static_cast<int>(flags.size()));
    path.Clear();
    for (unsigned i = 0; i < n; ++i) {
        float x = 0;
        float y = 0;
        in >> x >> y;
        path.Append(GR_Point2d(x, y), (flags[i / 8] >> (i % 8)) & 1);
    }
}

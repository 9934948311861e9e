#pragma once

// Independent answers about a set of rings filled by the non-zero winding
// rule, for checking the triangulator: the area as the GLU tessellator
// finds it, and the winding number of a point.

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "GR_Point2d.h"
#include "GR_ZVTriangulation.h"

namespace GR_TriangulationOracle {

using Rings = std::vector<std::vector<GR_Point2d>>;

inline double TriangleArea(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    return 0.5 * std::abs((b - a).Cross(c - a));
}

struct GluState
{
    std::deque<std::array<GLdouble, 3>> combined;
    GLdouble corners[3][2] = {};
    int count = 0;
    double area = 0.0;
    GLenum error = 0;
};

inline void GLAPIENTRY GluBegin(GLenum, void*) { }
inline void GLAPIENTRY GluEdgeFlag(GLboolean, void*) { }
inline void GLAPIENTRY GluVertex(void* vertex, void* data)
{
    auto* s = static_cast<GluState*>(data);
    const auto* v = static_cast<const GLdouble*>(vertex);
    s->corners[s->count][0] = v[0];
    s->corners[s->count][1] = v[1];
    if (++s->count == 3) {
        s->count = 0;
        s->area += TriangleArea({s->corners[0][0], s->corners[0][1]}, {s->corners[1][0], s->corners[1][1]},
            {s->corners[2][0], s->corners[2][1]});
    }
}
inline void GLAPIENTRY GluCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    auto* s = static_cast<GluState*>(data);
    s->combined.push_back({coords[0], coords[1], coords[2]});
    *out = s->combined.back().data();
}
inline void GLAPIENTRY GluError(GLenum error, void* data)
{
    static_cast<GluState*>(data)->error = error;
}

// The area GLU's tessellator covers under the non-zero winding rule; the
// edge-flag callback makes it emit separate triangles only.
inline double GluNonZeroArea(const Rings& rings)
{
    GLUtesselator* tess = gluNewTess();
    GluState state;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&GluBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&GluVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&GluCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&GluError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    // Deque elements stay where they are as it grows.
    std::deque<std::array<GLdouble, 3>> coords;
    gluTessBeginPolygon(tess, &state);
    for (const auto& ring : rings) {
        gluTessBeginContour(tess);
        for (const GR_Point2d& p : ring) {
            coords.push_back({p.m_x, p.m_y, 0.0});
            GLdouble* v = coords.back().data();
            gluTessVertex(tess, v, v);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return state.area;
}

// The signed number of times the rings wind round p.
inline int WindingNumber(const Rings& rings, const GR_Point2d& p)
{
    int w = 0;
    for (const auto& ring : rings) {
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const GR_Point2d& a = ring[i];
            const GR_Point2d& b = ring[(i + 1) % n];
            const double side = (b - a).Cross(p - a);
            if (a.m_y <= p.m_y) {
                if (b.m_y > p.m_y && side > 0)
                    ++w;
            } else if (b.m_y <= p.m_y && side < 0) {
                --w;
            }
        }
    }
    return w;
}

// The non-zero-winding area counted on a grid of samples x samples cell
// centres over the rings' box; tolerance receives a bound of its error.
inline double SampledNonZeroArea(const Rings& rings, int samples, double& tolerance)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, perimeter = 0;
    for (const auto& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            x0 = std::min(x0, ring[i].m_x);
            y0 = std::min(y0, ring[i].m_y);
            x1 = std::max(x1, ring[i].m_x);
            y1 = std::max(y1, ring[i].m_y);
            perimeter += ring[i].GetDistance(ring[(i + 1) % ring.size()]);
        }
    }
    if (x1 <= x0 || y1 <= y0) {
        tolerance = 0;
        return 0;
    }
    const double w = (x1 - x0) / samples;
    const double h = (y1 - y0) / samples;
    long long inside = 0;
    for (int i = 0; i < samples; ++i)
        for (int j = 0; j < samples; ++j)
            inside += WindingNumber(rings, {x0 + (i + 0.5) * w, y0 + (j + 0.5) * h}) != 0;
    // Only cells the boundary passes through can be miscounted.
    tolerance = 2 * perimeter * std::max(w, h) + 4 * w * h;
    return inside * w * h;
}

// What the triangles of t cover, checked against the rings: their total
// area, and the area of those whose centroid lies outside the region.
struct Coverage
{
    double area = 0.0;
    double outside = 0.0;
    bool indicesValid = true;
};

inline Coverage Measure(const GR_ZVTriangulation& t, const Rings& rings)
{
    Coverage c;
    const GR_TriangulationPointCollection& points = t.GetPointCollection();
    for (const GR_ZVTriangulation::Triangle& tri : t.GetTriangles()) {
        for (int32_t i : tri.m_points) {
            if (i < 0 || i >= points.GetNumPoints()) {
                c.indicesValid = false;
                return c;
            }
        }
        const GR_Point2d& a = points.GetPosition(tri.m_points[0]);
        const GR_Point2d& b = points.GetPosition(tri.m_points[1]);
        const GR_Point2d& d = points.GetPosition(tri.m_points[2]);
        const double area = TriangleArea(a, b, d);
        c.area += area;
        // Several inner points, since one may fall on an edge of a ring
        // that has no width there.
        const double weights[4][2] = {{1.0 / 3, 1.0 / 3}, {0.5, 0.25}, {0.25, 0.5}, {0.25, 0.25}};
        bool inside = false;
        for (const auto& w : weights)
            inside = inside || WindingNumber(rings, GR_Point2d::Interpolate(a, w[0], b, w[1], d)) != 0;
        if (area > 0 && !inside)
            c.outside += area;
    }
    return c;
}

// The rings as the collection stores them: snapped, repeats dropped.
inline Rings Snapped(const Rings& rings)
{
    Rings out;
    for (const auto& ring : rings) {
        std::vector<GR_Point2d> r;
        for (GR_Point2d p : ring) {
            p.Round(0.0009765625);
            if (r.size() < 2 || !(r.back() == p))
                r.push_back(p);
        }
        out.push_back(r);
    }
    return out;
}

inline void Feed(GR_ZVTriangulation& t, const Rings& rings)
{
    GR_TriangulationPointCollection& c = t.GetPointCollection();
    c.Clear();
    for (const auto& ring : rings) {
        c.BeginPath();
        for (const GR_Point2d& p : ring) {
            GR_TriangulationPoint tp(p);
            c.AddPoint(tp);
        }
        c.EndPath();
    }
}

} // namespace GR_TriangulationOracle

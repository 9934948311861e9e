// The peer of the paint bucket: GEOS (C API, reentrant functions) noding a
// set of polylines, polygonising them and finding the face under a point.
#pragma once

#include <geos_c.h>

#include <vector>

#include "GR_Point2d.h"

namespace bench_geos {

using Polyline = std::vector<GR_Point2d>;

// Has the variadic signature GEOS wants of a message handler and drops the text; failures show
// only in the return values.
inline void Quiet(const char*, ...) { }

struct Geos
{
    // Every call below needs this context, and it must outlive the geometries made with it, so
    // FaceArea destroys its own before returning.
    GEOSContextHandle_t context = GEOS_init_r();
    Geos()
    {
        GEOSContext_setNoticeHandler_r(context, Quiet);
        GEOSContext_setErrorHandler_r(context, Quiet);
    }
    ~Geos() { GEOS_finish_r(context); }

    // Nodes the lines, polygonises them and gives the area of the face
    // holding the point; -1 without one.
    double FaceArea(const std::vector<Polyline>& lines, const GR_Point2d& click) const
    {
        std::vector<GEOSGeometry*> geometries;
        geometries.reserve(lines.size());
        std::vector<double> buffer;
        for (const Polyline& line : lines) {
            buffer.clear();
            for (const GR_Point2d& p : line) {
                buffer.push_back(p.m_x);
                buffer.push_back(p.m_y);
            }
            // The buffer holds x and y in turn without Z or M, and the size counts points, not
            // doubles: three points are six doubles and a size of 3. The values are copied, so the
            // buffer can be reused for the next line.
            GEOSCoordSequence* sequence
                = GEOSCoordSeq_copyFromBuffer_r(context, buffer.data(), static_cast<unsigned>(line.size()), 0, 0);
            geometries.push_back(GEOSGeom_createLineString_r(context, sequence));
        }
        // The collection takes over the line strings, as each line string took over its sequence;
        // destroying it below frees them all.
        GEOSGeometry* all = GEOSGeom_createCollection_r(
            context, GEOS_MULTILINESTRING, geometries.data(), static_cast<unsigned>(geometries.size()));
        // Polygonising needs lines that meet only at their ends: noding cuts two crossing lines
        // into four pieces.
        GEOSGeometry* noded = GEOSNode_r(context, all);
        GEOSGeom_destroy_r(context, all);
        double area = -1.0;
        if (noded) {
            const GEOSGeometry* input[1] = {noded};
            GEOSGeometry* faces = GEOSPolygonize_r(context, input, 1);
            GEOSGeometry* point = GEOSGeom_createPointFromXY_r(context, click.m_x, click.m_y);
            const int n = faces ? GEOSGetNumGeometries_r(context, faces) : 0;
            for (int i = 0; i < n; ++i) {
                const GEOSGeometry* face = GEOSGetGeometryN_r(context, faces, i);
                // The call gives 2 on an exception, so only 1 counts as a hit. A point on a face's
                // boundary is not contained.
                if (GEOSContains_r(context, face, point) == 1) {
                    GEOSArea_r(context, face, &area);
                    break;
                }
            }
            GEOSGeom_destroy_r(context, point);
            if (faces)
                GEOSGeom_destroy_r(context, faces);
            GEOSGeom_destroy_r(context, noded);
        }
        return area;
    }
};

} // namespace bench_geos

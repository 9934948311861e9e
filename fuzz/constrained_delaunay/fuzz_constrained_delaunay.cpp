// Feeds planar straight-line graphs read from arbitrary bytes to the
// constrained Delaunay triangulation and checks its output: corner indices
// within the points (crossing segments add vertices past the input's),
// counter-clockwise triangles, neighbours symmetric across the side
// opposite their corner. Input is refused only for a reason.
//
// Layout: a mode byte, a point count byte (1 to 64), a hole count byte (0 to
// 3), the points, the hole points, then segments as pairs of index bytes,
// taken modulo the point count plus two so that some fall past the points.
// In the default mode a point is two 16-bit integers divided by
// 2^(mode & 7), so that points coincide and segments cross and overlap;
// with bit 0x80 set a point is two raw doubles (huge, NaN and infinite
// values included).

#include "GR_ConstrainedDelaunay.h"
#include "GR_ConstrainedDelaunayCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Within the range; NaN compares false, so it is refused too.
bool Takeable(const GR_Point2d& p)
{
    const double limit = GR_ConstrainedDelaunay::kMaxCoordinate;
    return std::fabs(p.m_x) <= limit && std::fabs(p.m_y) <= limit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    const bool raw = (mode & 0x80) != 0;
    const double scale = 1.0 / (1 << (mode & 7));
    const size_t pointCount = (data[1] & 63) + 1;
    const size_t holeCount = data[2] & 3;
    const size_t pointBytes = raw ? 16 : 4;
    size_t at = 3;
    const auto readPoint = [&](GR_Point2d& p) {
        if (at + pointBytes > size)
            return false;
        if (raw) {
            double xy[2];
            std::memcpy(xy, data + at, sizeof xy);
            p = {xy[0], xy[1]};
        } else {
            int16_t xy[2];
            std::memcpy(xy, data + at, sizeof xy);
            p = {xy[0] * scale, xy[1] * scale};
        }
        at += pointBytes;
        return true;
    };
    GR_ConstrainedDelaunay::Input input;
    bool takeable = true;
    GR_Point2d p;
    for (size_t i = 0; i < pointCount && readPoint(p); ++i) {
        takeable = takeable && Takeable(p);
        input.m_points.push_back(p);
    }
    for (size_t i = 0; i < holeCount && readPoint(p); ++i) {
        takeable = takeable && Takeable(p);
        input.m_holes.push_back(p);
    }
    const auto modulo = static_cast<int32_t>(input.m_points.size() + 2);
    for (; at + 2 <= size; at += 2) {
        const int32_t a = data[at] % modulo;
        const int32_t b = data[at + 1] % modulo;
        takeable = takeable && a < modulo - 2 && b < modulo - 2;
        input.m_segments.emplace_back(a, b);
    }

    GR_ConstrainedDelaunay::Output out;
    const bool done = GR_ConstrainedDelaunay::Triangulate(input, out);
    Check(done == takeable);
    if (!done) {
        Check(out.m_points.empty() && out.m_triangles.empty());
        return 0;
    }
    Check(out.m_points.size() == input.m_points.size() + static_cast<size_t>(out.m_addedPoints));
    Check(grtest::CheckTriangulation(out).empty());
    return 0;
}

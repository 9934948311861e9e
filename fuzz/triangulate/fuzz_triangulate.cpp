// Feeds rings of points read from arbitrary bytes to the triangulator and
// checks what it gives: indices always valid, no triangle outside the
// rings' non-zero-winding region, and, once every crossing is resolved,
// the region's area covered as the GLU tessellator finds it (or, where GLU
// is wrong, as counted on a grid of samples).
//
// Layout: one mode byte, then rings, each a count byte (1 to 32 points)
// followed by its points. In the default mode a point is two 16-bit
// integers divided by 2^(mode & 7), so that many points meet, coincide and
// overlap; with bit 0x80 set a point is two raw doubles (huge, tiny, NaN and
// infinite values included), checked for valid indices only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QLoggingCategory>

#include "GR_TriangulationOracle.h"
#include "GR_ZVTriangulation.h"

using namespace GR_TriangulationOracle;

namespace {

// Enough for every sweep event and crossing pattern; larger inputs only
// take longer.
constexpr size_t kMaxPoints = 256;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("pellar.triangulation=false"));
        return true;
    }();
    (void)quiet;
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const bool raw = (mode & 0x80) != 0;
    const double scale = 1.0 / (1 << (mode & 7));
    const size_t pointBytes = raw ? 16 : 4;
    Rings rings;
    size_t at = 1;
    size_t total = 0;
    while (at < size && total < kMaxPoints) {
        const size_t count = (data[at++] & 31) + 1;
        std::vector<GR_Point2d> ring;
        for (size_t k = 0; k < count && at + pointBytes <= size && total < kMaxPoints; ++k, ++total) {
            if (raw) {
                double xy[2];
                std::memcpy(xy, data + at, sizeof xy);
                ring.push_back({xy[0], xy[1]});
            } else {
                int16_t xy[2];
                std::memcpy(xy, data + at, sizeof xy);
                ring.push_back({xy[0] * scale, xy[1] * scale});
            }
            at += pointBytes;
        }
        rings.push_back(ring);
    }

    static GR_ZVTriangulation t;
    Feed(t, rings);
    t.Triangulate();
    const GR_TriangulationPointCollection& c = t.GetPointCollection();
    for (const GR_ZVTriangulation::Triangle& tri : t.GetTriangles())
        for (const int32_t i : tri.m_points)
            Check(i >= 0 && i < c.GetNumPoints());
    if (raw || c.GetNumPoints() <= 3 || t.GetResolvingPasses() >= GR_ZVTriangulation::MaxResolvingPasses)
        return 0;

    const Rings snapped = Snapped(rings);
    const Coverage got = Measure(t, snapped);
    double extent = 0;
    for (const auto& ring : snapped)
        for (const GR_Point2d& p : ring)
            extent = std::max({extent, std::abs(p.m_x), std::abs(p.m_y)});
    // Each added point moves its crossing by at most half a grid step.
    const double tolerance
        = 1e-9 * (1 + extent * extent) + t.GetAddedPointCount() * 2 * extent * GR_Constants::GridStep;
    Check(got.outside <= tolerance);
    if (std::abs(got.area - GluNonZeroArea(snapped)) > tolerance) {
        // GLU overfills some edges that run along each other in one
        // direction; counting samples settles it.
        double sampling;
        const double sampled = SampledNonZeroArea(snapped, 400, sampling);
        Check(std::abs(got.area - sampled) <= sampling + tolerance);
    }
    return 0;
}

// The persistent record of GR_BezierPath2d.

#include <cmath>
#include <vector>

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "GR_BezierPath2d.h"

namespace {

bool IsFinite(float v)
{
    return std::isfinite(v);
}

// Whether the on-curve flags make a path every reader can take apart into
// segments: empty, or at least two points, starting and ending on the curve
// with at most two control points between consecutive on-curve points. A
// lone point has no segment: readers that take the first and last segment
// would find none.
bool IsWellFormed(const std::vector<bool>& onCurve)
{
    if (onCurve.empty())
        return true;
    if (onCurve.size() < 2 || !onCurve.front() || !onCurve.back())
        return false;
    int offCurveRun = 0;
    for (bool on : onCurve) {
        offCurveRun = on ? 0 : offCurveRun + 1;
        if (offCurveRun > 2)
            return false;
    }
    return true;
}

} // namespace

CPersistentStore& operator<<(CPersistentStore& store, const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPoints();
    // The count is 16 bits wide: a longer path would be written with a
    // wrong count and the rest of the file could no longer be read.
    if (n > GR_BezierPath2d::MaxPoints)
        throw DB_Exception("A path has more than 65,535 points and cannot be saved.");
    std::vector<bool> onCurve(n, false);
    const unsigned c = path.GetNumPointsOnCurve();
    for (unsigned k = 0; k < c; ++k)
        onCurve[path.GetOnCurveIndex(k)] = true;
    // Refuse what the reader would refuse, so that a save never leaves a
    // file that cannot be opened again.
    bool finite = true;
    for (unsigned i = 0; i < n; ++i) {
        const GR_BezierPath2d::Point p(path.GetPoint(i));
        finite = finite && IsFinite(p.m_x) && IsFinite(p.m_y);
    }
    if (!finite || !IsWellFormed(onCurve))
        throw DB_Exception("A path is malformed and cannot be saved.");

    std::vector<unsigned char> flags((n + 7) / 8, 0);
    for (unsigned i = 0; i < n; ++i)
        if (onCurve[i])
            flags[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
    store << static_cast<unsigned short>(n);
    if (!flags.empty())
        store.StoreBuffer(flags.data(), static_cast<uint32_t>(flags.size()));
    for (unsigned i = 0; i < n; ++i) {
        const GR_BezierPath2d::Point p(path.GetPoint(i));
        store << p.m_x << p.m_y;
    }
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, GR_BezierPath2d& path)
{
    path.Clear();
    unsigned short count = 0;
    store >> count;
    const unsigned n = count;
    const unsigned flagBytes = (n + 7) / 8;
    store.RequireRemaining(uint64_t(flagBytes) + uint64_t(n) * 8);
    std::vector<unsigned char> flags(flagBytes);
    if (flagBytes)
        store.LoadBuffer(flags.data(), flagBytes);
    std::vector<bool> onCurve(n);
    for (unsigned i = 0; i < n; ++i)
        onCurve[i] = (flags[i / 8] >> (i % 8)) & 1u;
    if (!IsWellFormed(onCurve))
        store.ThrowUnexpectedData();

    GR_BezierPath2d loaded;
    for (unsigned i = 0; i < n; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        store >> x >> y;
        if (!IsFinite(x) || !IsFinite(y))
            store.ThrowUnexpectedData();
        loaded.Append(GR_Point2d(x, y), onCurve[i]);
    }
    path = std::move(loaded);
    return store;
}

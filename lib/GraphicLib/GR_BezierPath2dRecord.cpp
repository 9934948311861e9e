// The persistent record of GR_BezierPath2d.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_Stream.h"
#include "GR_BezierPath2d.h"
#include "GR_RecordBuffer.h"

namespace {

constexpr unsigned kMaxFlagBytes = (GR_BezierPath2d::MaxPoints + 7) / 8;
// Points read at a time: a count read from a stream of unknown length
// allocates no more than the points that came.
constexpr unsigned kPointsAtATime = 512;

bool IsFinite(float v)
{
    return std::isfinite(v);
}

bool IsOn(const unsigned char* flags, unsigned i)
{
    return (flags[i / 8] >> (i % 8)) & 1u;
}

// Whether the on-curve flags of `n` points make a path every reader can take
// apart into segments: empty, or at least two points, starting and ending
// on the curve with at most two control points between consecutive
// on-curve points. A lone point has no segment: readers that take the first
// and last segment would find none.
bool IsWellFormed(const unsigned char* flags, unsigned n)
{
    if (n == 0)
        return true;
    if (n < 2 || !IsOn(flags, 0) || !IsOn(flags, n - 1))
        return false;
    int offCurveRun = 0;
    for (unsigned i = 0; i < n; ++i) {
        offCurveRun = IsOn(flags, i) ? 0 : offCurveRun + 1;
        if (offCurveRun > 2)
            return false;
    }
    return true;
}

float LittleFloat(const unsigned char* bytes)
{
    const uint32_t bits
        = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return std::bit_cast<float>(bits);
}

} // namespace

void GR_AppendPathRecord(GR_RecordBuffer& out, const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPoints();
    // The count is 16 bits wide: a longer path would be written with a
    // wrong count and the rest of the file could no longer be read.
    if (n > GR_BezierPath2d::MaxPoints)
        throw DB_Exception("A path has more than 65,535 points and cannot be saved.");
    const unsigned flagBytes = (n + 7) / 8;
    unsigned char flags[kMaxFlagBytes];
    std::memset(flags, 0, flagBytes);
    bool wellFormed = true;
    const unsigned c = path.GetNumPointsOnCurve();
    for (unsigned k = 0; k < c; ++k) {
        const unsigned i = path.GetOnCurveIndex(k);
        if (i >= n)
            wellFormed = false;
        else
            flags[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
    }
    // Refuse what the reader would refuse, so that a save never leaves a
    // file that cannot be opened again.
    for (unsigned i = 0; i < n && wellFormed; ++i) {
        const GR_BezierPath2d::Point p(path.GetPoint(i));
        wellFormed = IsFinite(p.m_x) && IsFinite(p.m_y);
    }
    if (!wellFormed || !IsWellFormed(flags, n))
        throw DB_Exception("A path is malformed and cannot be saved.");

    out.PutU16(static_cast<uint16_t>(n));
    out.PutBytes(flags, flagBytes);
    for (unsigned i = 0; i < n; ++i) {
        const GR_BezierPath2d::Point p(path.GetPoint(i));
        out.PutFloat(p.m_x);
        out.PutFloat(p.m_y);
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const GR_BezierPath2d& path)
{
    GR_RecordBuffer out(store);
    GR_AppendPathRecord(out, path);
    out.Flush();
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
    unsigned char flags[kMaxFlagBytes];
    if (flagBytes)
        store.LoadBuffer(flags, flagBytes);
    if (!IsWellFormed(flags, n))
        store.ThrowUnexpectedData();

    // Read straight into the path, as appending each point would leave it:
    // every point kept, the on-curve points listed.
    try {
        const bool known = store.Remaining() != DB_Stream::kUnknownRemaining;
        path.m_points.reserve(known ? n : std::min(n, kPointsAtATime));
        unsigned char bytes[kPointsAtATime * 8];
        for (unsigned first = 0; first < n; first += kPointsAtATime) {
            const unsigned pieces = std::min(n - first, kPointsAtATime);
            store.LoadBuffer(bytes, pieces * 8);
            for (unsigned i = 0; i < pieces; ++i) {
                GR_BezierPath2d::Point p;
                p.m_x = LittleFloat(bytes + i * 8);
                p.m_y = LittleFloat(bytes + i * 8 + 4);
                if (!IsFinite(p.m_x) || !IsFinite(p.m_y))
                    store.ThrowUnexpectedData();
                path.m_points.push_back(p);
            }
        }
        unsigned onCurve = 0;
        for (unsigned k = 0; k < flagBytes; ++k)
            onCurve += unsigned(std::popcount(flags[k]));
        path.m_onCurveIndices.reserve(onCurve);
        for (unsigned i = 0; i < n; ++i)
            if (IsOn(flags, i))
                path.m_onCurveIndices.push_back(static_cast<uint16_t>(i));
    } catch (...) {
        path.Clear();
        throw;
    }
    return store;
}

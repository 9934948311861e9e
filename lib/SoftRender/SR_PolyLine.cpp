#include "SR_PolyLine.h"

#include "SR_BitMapCanvas.h"
#include "SR_MaskLine.h"
#include "SR_Sampling.h"
#include "SR_Shader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

SR_Point Offset(const SR_Point& p, const SR_Vector& v, float sign = 1.0f)
{
    return {p.m_x + sign * v.m_x, p.m_y + sign * v.m_y};
}

void AddPoint(SR_Polygon& polygon, const SR_Point& p)
{
    polygon.Add(p.m_x, p.m_y);
}

float Dot(const SR_Vector& a, const SR_Vector& b)
{
    return a.m_x * b.m_x + a.m_y * b.m_y;
}

// Whether the line through p and q meets a side of [x0, x1] x [y0, y1].
bool LineCrossesRectangle(const SR_Point& p, const SR_Point& q, float x0, float x1, float y0, float y1)
{
    const double dx = double(q.m_x) - p.m_x, dy = double(q.m_y) - p.m_y;
    for (const float x : {x0, x1}) {
        const double y = p.m_y + (x - p.m_x) * dy / dx;
        if (y >= y0 && y <= y1)
            return true;
    }
    for (const float y : {y0, y1}) {
        const double x = p.m_x + (y - p.m_y) * dx / dy;
        if (x >= x0 && x <= x1)
            return true;
    }
    return false;
}

} // namespace

SR_HemicycleGenerator::SR_HemicycleGenerator(float w)
    : m_w(w)
    , m_n(SR_Truncate(w, 0, kMaxSteps))
{
    if (m_n > 0) {
        const float angle = 3.1415925f / float(m_n + 1);
        m_cos = std::cos(angle);
        m_sin = std::sin(angle);
    } else {
        m_n = 1;
        m_cos = 0.0f;
        m_sin = 1.0f;
    }
}

void SR_HemicycleGenerator::FillCircleSection(
    SR_Polygon& polygon, const SR_Point& centre, const SR_Vector& from, const SR_Vector& to) const
{
    const auto rotate = [this](const SR_Vector& v) {
        return SR_Vector {v.m_x * m_cos - v.m_y * m_sin, v.m_x * m_sin + v.m_y * m_cos};
    };
    SR_Vector v = rotate(from);
    const float limit = Dot(from, to);
    for (int i = 1; i <= m_n && limit < Dot(v, from); ++i) {
        AddPoint(polygon, Offset(centre, v));
        v = rotate(v);
    }
}

SR_PolyLine::SR_PolyLine(float w, SR_Shader* shader)
    : SR_ShadedObject(shader)
    , m_w(std::isfinite(w) && w > 0.0f ? std::min(w, kSR_CoordinateLimit) : 0.0f)
{ }

SR_PolyLine::~SR_PolyLine() = default;

void SR_PolyLine::Add(const SR_Point& point)
{
    if (!std::isfinite(point.m_x) || !std::isfinite(point.m_y))
        return;
    const SR_Point p {std::clamp(point.m_x, -kSR_CoordinateLimit, kSR_CoordinateLimit),
        std::clamp(point.m_y, -kSR_CoordinateLimit, kSR_CoordinateLimit)};
    if (!m_points.empty() && m_points.back().m_x == p.m_x && m_points.back().m_y == p.m_y)
        return;
    m_points.push_back(p);
    SetVerticalLimits(p.m_y - m_w, p.m_y + m_w);
}

bool SR_PolyLine::Prepare(int height, int width, const SR_Options& options)
{
    m_polygons = std::make_unique<PolygonContainer>();
    m_rows.clear();
    if (m_lowest >= height || m_highest < 0)
        return false;
    // One polygon a segment at most: room for them at once.
    if (m_points.size() > 1) {
        m_polygons->reserve(m_points.size() - 1);
        m_rows.reserve(m_points.size() - 1);
    }
    const SR_HemicycleGenerator hemicycle(m_w);
    const float w = m_w;
    const float rx0 = -w, rx1 = float(width) + w, ry0 = -w, ry1 = float(height) + w;
    const auto outside = [&](const SR_Point& p) { return p.m_x < rx0 || p.m_x > rx1 || p.m_y < ry0 || p.m_y > ry1; };
    for (std::size_t k = 0; k + 1 < m_points.size(); ++k) {
        const SR_Point& p = m_points[k];
        const SR_Point& q = m_points[k + 1];
        if (outside(p) && outside(q)) {
            if ((p.m_x < rx0 && q.m_x < rx0) || (p.m_x > rx1 && q.m_x > rx1) || (p.m_y < ry0 && q.m_y < ry0)
                || (p.m_y > ry1 && q.m_y > ry1))
                continue;
            if (p.m_x != q.m_x && p.m_y != q.m_y && !LineCrossesRectangle(p, q, rx0, rx1, ry0, ry1))
                continue;
        }
        SR_Vector d {q.m_x - p.m_x, q.m_y - p.m_y};
        d.Normalize();
        const SR_Vector off {-d.m_y * w, d.m_x * w};
        const SR_Vector minusOff {-off.m_x, -off.m_y};
        auto polygon = std::make_unique<SR_Polygon>(false, nullptr);
        if (k == 0)
            hemicycle.FillCircleSection(*polygon, p, off, minusOff);
        AddPoint(*polygon, Offset(p, off, -1.0f));
        AddPoint(*polygon, Offset(q, off, -1.0f));
        if (k + 2 < m_points.size()) {
            const SR_Point& r = m_points[k + 2];
            const SR_Vector qr {r.m_x - q.m_x, r.m_y - q.m_y};
            const bool right = d.m_x * qr.m_y - d.m_y * qr.m_x < 0.0f;
            SR_Vector e = qr;
            e.Normalize();
            const SR_Vector off2 {-e.m_y * w, e.m_x * w};
            if (right) {
                AddPoint(*polygon, Offset(q, off2));
                hemicycle.FillCircleSection(*polygon, q, off2, off);
            } else {
                hemicycle.FillCircleSection(*polygon, q, minusOff, {-off2.m_x, -off2.m_y});
                AddPoint(*polygon, Offset(q, off2, -1.0f));
            }
        } else {
            hemicycle.FillCircleSection(*polygon, q, minusOff, off);
        }
        AddPoint(*polygon, Offset(q, off));
        AddPoint(*polygon, Offset(p, off));
        if (polygon->Prepare(height, width, options)) {
            m_rows.push_back({polygon->Lowest(), polygon->Highest()});
            m_polygons->push_back(std::move(polygon));
        }
    }
    return !m_polygons->empty();
}

void SR_PolyLine::UnPrepare()
{
    m_polygons.reset();
    m_rows.clear();
}

void SR_PolyLine::CalcCoverage(SR_MaskLine& line, SR_Sampling* sampling)
{
    if (!m_polygons || !sampling)
        return;
    const int row = line.Row();
    const Rows* const rows = m_rows.data();
    const std::unique_ptr<SR_Polygon>* const polygons = m_polygons->data();
    for (std::size_t s = 0, count = m_rows.size(); s < count; ++s)
        if (row >= rows[s].lowest && row <= rows[s].highest)
            polygons[s]->ShadeUnited(line, *sampling);
}

void SR_PolyLine::CalcCoverage(SR_MaskLine& line, SR_Sampling& sampling, std::vector<Run>& runs, uint64_t* written)
{
    if (!m_polygons)
        return;
    const int row = line.Row();
    const Rows* const rows = m_rows.data();
    const std::unique_ptr<SR_Polygon>* const polygons = m_polygons->data();
    // The segments on the row, 64 at a time, found without a branch each:
    // whether a segment holds the row is as good as random from one to the
    // next.
    for (std::size_t base = 0, count = m_rows.size(); base < count; base += 64) {
        const std::size_t n = std::min<std::size_t>(64, count - base);
        uint64_t on = 0;
        for (std::size_t s = 0; s < n; ++s) {
            const Rows& r = rows[base + s];
            on |= uint64_t((row >= r.lowest) & (row <= r.highest)) << s;
        }
        for (; on; on &= on - 1) {
            const std::size_t s = base + std::size_t(__builtin_ctzll(on));
            // The line's range from this segment alone, then the union again.
            const int first = line.First(), last = line.Last();
            line.ForgetRange();
            polygons[s]->ShadeUnited(line, sampling, written);
            const int segmentFirst = line.First(), segmentLast = line.Last();
            if (segmentFirst <= segmentLast)
                runs.push_back({segmentFirst, segmentLast});
            // Touching a forgotten range takes both ends: no branch on
            // which range reaches further.
            line.ForgetRange();
            line.Touch(std::min(first, segmentFirst), std::max(last, segmentLast));
        }
    }
}

void SR_PolyLineContainer::Prepare(int height, int width, const SR_Options& options)
{
    for (const std::unique_ptr<SR_PolyLine>& polyLine : m_polyLines) {
        polyLine->Prepare(height, width, options);
        m_lowest = std::min(m_lowest, polyLine->Lowest());
        m_highest = std::max(m_highest, polyLine->Highest());
    }
}

void SR_PolyLineContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    Prepare(int(canvas->Height()), int(canvas->Width()), options);
}

void SR_PolyLineContainer::ShadeRow(SR_Sampling& sampling)
{
    const int row = sampling.Row();
    SR_MaskLine& line = sampling.PolyLineLine();
    line.Reset(row);
    m_runs.clear();
    // Wholly covered pixels as interior bits where the line goes to
    // AddNoAlphaLine below, which takes them as full masks and clears them.
    uint64_t* written = nullptr;
    if (m_colour.m_alpha >= 1.0f && sampling.TakesInteriorBits()) {
        m_written.resize((std::size_t(line.Width()) + 63) / 64);
        written = m_written.data();
    }
    for (const std::unique_ptr<SR_PolyLine>& polyLine : m_polyLines)
        if (polyLine->Contains(row))
            polyLine->CalcCoverage(line, sampling, m_runs, written);
    // A pixel one segment covers wholly may hold another's mask as well.
    if (written)
        line.EmptyInteriorMasks(written);
    // The line is written only by SR_MaskLine::Add: it holds coverage
    // exactly when Add united some, and no partial mask without bits.
    if (!line.HasRange() || !line.AddedCoverage())
        return;
    if (sampling.HasClipMasks())
        for (int p = line.First(); p <= line.Last(); ++p)
            sampling.ClipWithClippingPlane(p, line[p]);
    if (!sampling.IsAntiAliased())
        line.Threshold(0.5f);
    if (m_colour.m_alpha >= 1.0f) {
        // Run by run: the masks between the runs are empty. Runs that
        // overlap or lie a few pixels apart are coloured as one.
        constexpr int kGap = 8;
        bool emptied = true;
        if (written && !m_runs.empty()) {
            // In the segments' order, without sorting: a segment mostly
            // meets the one before. Runs that do not are coloured apart; a
            // pixel two of them hold is coloured by the first (which empties
            // its mask and clears its interior bit), the second finds nothing.
            int first = m_runs[0].first, last = m_runs[0].last;
            for (std::size_t r = 1; r < m_runs.size(); ++r) {
                const SR_PolyLine::Run& run = m_runs[r];
                if (run.first <= last + kGap && run.last + kGap >= first) {
                    first = std::min(first, run.first);
                    last = std::max(last, run.last);
                    continue;
                }
                emptied = sampling.AddNoAlphaLine(line, first, last, m_colour) && emptied;
                first = run.first;
                last = run.last;
            }
            if (sampling.AddNoAlphaLine(line, first, last, m_colour) && emptied)
                line.ForgetRange();
            return;
        }
        const auto before = [](const SR_PolyLine::Run& a, const SR_PolyLine::Run& b) { return a.first < b.first; };
        if (!std::is_sorted(m_runs.begin(), m_runs.end(), before))
            std::sort(m_runs.begin(), m_runs.end(), before);
        for (std::size_t r = 0; r < m_runs.size();) {
            const int first = m_runs[r].first;
            int last = m_runs[r].last;
            for (++r; r < m_runs.size() && m_runs[r].first <= last + kGap; ++r)
                last = std::max(last, m_runs[r].last);
            emptied = sampling.AddNoAlphaLine(line, first, last, m_colour) && emptied;
        }
        // Emptied on the way where it can be: the next reset has nothing
        // left to clear.
        if (emptied)
            line.ForgetRange();
        return;
    }
    for (int p = line.First(); p <= line.Last(); ++p)
        sampling.AddWithAlpha(p, line[p], m_colour);
}

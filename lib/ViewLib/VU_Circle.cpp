/*
 * Emits circles, rings and discs as vertices into a canvas object builder, each primitive opened
 * by a Begin call and closed by EndObject. The plain outline strides through one table kept
 * between calls, while the other shapes compute a rim for their own power each time. Both sources
 * feed the same rim formula, and each shape ends on its starting rim point so that no gap is left.
 */
#include "VU_Circle.h"

#include "VS_CanvasObjBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTableSize = 1024;
// More rim points than any screen shows; a larger power would only cost.
constexpr int kMostPower = 16;

struct FullTable
{
    FullTable()
    {
        for (int i = 0; i < kTableSize; ++i) {
            const double a = i * 2.0 * M_PI / kTableSize;
            m_cos[i] = float(std::cos(a));
            m_sin[i] = float(std::sin(a));
        }
    }
    float m_cos[kTableSize];
    float m_sin[kTableSize];
};

// The axis is not normalised here, so its length scales the radius. For axis (0, 0, 1), radius 2
// and a quarter turn, the result is the centre plus (0, 2, 0).
VS_Vector RimPoint(const VS_Vector& c, const VS_Vector& a, float r, float cosT, float sinT)
{
    const float rc = r * cosT, rs = r * sinT;
    return VS_Vector(c.m_x + rc * a.m_z + rs * a.m_y, c.m_y + rc * a.m_x + rs * a.m_z, c.m_z + rc * a.m_y + rs * a.m_x);
}

// The cosines and sines of the 4 x 2^power rim angles, from a quarter table
// turned a quarter at a time.
struct Rim
{
    explicit Rim(int power)
    {
        // The clamp keeps the shift valid and bounds the memory: power 3 gives n = 8 and 32 rim
        // points, a negative power gives 4.
        const int n = 1 << std::clamp(power, 0, kMostPower);
        std::vector<float> c(n), s(n);
        for (int i = 0; i < n; ++i) {
            const double a = i * M_PI / (2.0 * n);
            c[i] = float(std::cos(a));
            s[i] = float(std::sin(a));
        }
        m_cos.reserve(4 * n);
        m_sin.reserve(4 * n);
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i < n; ++i) {
                // Adding a quarter turn maps (cos, sin) to (-sin, cos); entry q applies that q
                // times, so the angles keep rising across quarters.
                const float qc[4] = {c[i], -s[i], -c[i], s[i]};
                const float qs[4] = {s[i], c[i], -s[i], -c[i]};
                m_cos.push_back(qc[q]);
                m_sin.push_back(qs[q]);
            }
    }
    size_t size() const { return m_cos.size(); }
    std::vector<float> m_cos, m_sin;
};

void AddRim(VS_CanvasObjBuilder* b, const Rim& rim, const VS_Vector& c, const VS_Vector& a, float r)
{
    for (size_t i = 0; i < rim.size(); ++i)
        b->AddVertice(RimPoint(c, a, r, rim.m_cos[i], rim.m_sin[i]));
    b->AddVertice(RimPoint(c, a, r, rim.m_cos[0], rim.m_sin[0]));
}

} // namespace

void VU_Circle::Build(VS_CanvasObjBuilder* b, const VS_Vector& centre, const VS_Vector& axis, double radius, int power)
{
    // Filled on the first call, then only read.
    static const FullTable s_table;
    // Halving the stride doubles the points: power 5 gives g = 3, a stride of 8 and 128 points.
    const int g = power > 8 ? 0 : power < 2 ? 6 : 8 - power;
    const int step = 1 << g;
    const float r = float(radius);
    b->BeginPolyline();
    for (int i = 0; i < kTableSize; i += step)
        b->AddVertice(RimPoint(centre, axis, r, s_table.m_cos[i], s_table.m_sin[i]));
    b->AddVertice(RimPoint(centre, axis, r, s_table.m_cos[0], s_table.m_sin[0]));
    b->EndObject();
}

void VU_Circle::BuildThick(
    VS_CanvasObjBuilder* b, const VS_Vector& centre, const VS_Vector& axis, double radius, int power, float width)
{
    const Rim rim(power);
    const float outer = float(radius + width / 2.0);
    const float inner = float(radius - width / 2.0);
    b->BeginTriangleStrip();
    // One pass beyond the last point wraps k to 0, repeating the first pair to close the ring.
    for (size_t i = 0; i <= rim.size(); ++i) {
        const size_t k = i % rim.size();
        b->AddVertice(RimPoint(centre, axis, outer, rim.m_cos[k], rim.m_sin[k]));
        b->AddVertice(RimPoint(centre, axis, inner, rim.m_cos[k], rim.m_sin[k]));
    }
    b->EndObject();
}

void VU_Circle::BuildFilled(
    VS_CanvasObjBuilder* b, const VS_Vector& centre, const VS_Vector& axis, double radius, int power)
{
    const Rim rim(power);
    b->BeginTriangleFan();
    b->AddVertice(centre);
    AddRim(b, rim, centre, axis, float(radius));
    b->EndObject();
}

void VU_Circle::BuildFilledOutline(VS_CanvasObjBuilder* b, const VS_Vector& centre, const VS_Vector& axis,
    double radius, int power, const VS_RGBA& fill, const VS_RGBA& outline)
{
    const Rim rim(power);
    // The fill goes first, so the outline is added after it on the same rim points.
    b->AddColor(fill);
    b->BeginTriangleFan();
    b->AddVertice(centre);
    AddRim(b, rim, centre, axis, float(radius));
    b->EndObject();
    b->AddColor(outline);
    b->BeginPolyline();
    AddRim(b, rim, centre, axis, float(radius));
    b->EndObject();
}

#include "VS_CanvasCG.h"

#include "VS_CanvasObjManager.h"
#include "VS_FrameworkCG.h"
#include "VS_PaintedPixels.h"

#include <QGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>
#include <QWidget>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

// The most path elements the stroke outlines keep (sources and outlines
// together, about 24 bytes each).
constexpr std::size_t kOutlineBudget = std::size_t(1) << 18;

// Polygons of fewer corners are filled at once; a picture larger than this
// on a side is not kept; the pictures held together stay under a budget
// of pixels (4 bytes each).
constexpr std::size_t kSpriteMinCorners = 16;
constexpr int kSpriteMaxSide = 128;
// Kept wide-stroke outlines seen again (the camera's frame) may be larger.
constexpr int kOutlinePictureMaxSide = 1024;
constexpr std::size_t kSpriteBudget = std::size_t(1) << 20;
// Thin closed outlines of at most this many points (the first again at the
// end) are repainted from what their painting did before.
constexpr unsigned kRepaintMaxPoints = 5;
// The shapes seen once remembered at a time, by key (8 bytes each).
constexpr int kSightingBits = 12;
// The slots counting the kept pictures' keys (4 bytes each).
constexpr int kHeldBits = 12;

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t Bits(double v)
{
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Mixes every point's bits into `key` and finds their bounds, in one pass
// (`points` not empty). Each coordinate's bits, salted by its place, are
// multiplied out on their own and summed, so that no point waits for the
// one before; the bounds are kept for even and odd points apart, for the
// same reason.
uint64_t MixPoints(
    uint64_t key, const std::vector<QPointF>& points, double& left, double& top, double& right, double& bottom)
{
    const QPointF* p = points.data();
    const std::size_t n = points.size();
    uint64_t hx = 0;
    uint64_t hy = 0;
    uint64_t salt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        salt += 0x9e3779b97f4a7c15ull;
        const uint64_t a = (Bits(p[i].x()) ^ salt) * 0xbf58476d1ce4e5b9ull;
        const uint64_t b = (Bits(p[i].y()) + salt) * 0x94d049bb133111ebull;
        hx += a ^ (a >> 31);
        hy += b ^ (b >> 29);
    }
#if defined(__SSE2__)
    static_assert(sizeof(QPointF) == 2 * sizeof(double));
    const double* xy = reinterpret_cast<const double*>(p);
    __m128d low0 = _mm_loadu_pd(xy);
    __m128d high0 = low0;
    __m128d low1 = low0;
    __m128d high1 = low0;
    std::size_t i = 1;
    for (; i + 1 < n; i += 2) {
        const __m128d a = _mm_loadu_pd(xy + 2 * i);
        const __m128d b = _mm_loadu_pd(xy + 2 * i + 2);
        low0 = _mm_min_pd(low0, a);
        high0 = _mm_max_pd(high0, a);
        low1 = _mm_min_pd(low1, b);
        high1 = _mm_max_pd(high1, b);
    }
    if (i < n) {
        const __m128d a = _mm_loadu_pd(xy + 2 * i);
        low0 = _mm_min_pd(low0, a);
        high0 = _mm_max_pd(high0, a);
    }
    double low[2], high[2];
    _mm_storeu_pd(low, _mm_min_pd(low0, low1));
    _mm_storeu_pd(high, _mm_max_pd(high0, high1));
    left = low[0];
    top = low[1];
    right = high[0];
    bottom = high[1];
#else
    left = right = p[0].x();
    top = bottom = p[0].y();
    for (std::size_t i = 1; i < n; ++i) {
        left = std::min(left, p[i].x());
        top = std::min(top, p[i].y());
        right = std::max(right, p[i].x());
        bottom = std::max(bottom, p[i].y());
    }
#endif
    return Mix(Mix(key, hx), hy);
}

// Whether the matrix leaves w at 1 for every finite vertex.
bool IsAffine(const VS_Matrix& m)
{
    return m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f;
}

// The vertex's device point through the final matrix: VS_Matrix::
// TransformVector's arithmetic, in its order, without the depth this back
// end does not use. For an affine matrix w is exactly 1 for finite vertices
// (and x is not finite for the others), so it is left out. False when the
// point is not finite.
inline bool ToDevice(const VS_Matrix& m, bool affine, const VS_Vector& v, QPointF& out)
{
    float x = v.m_x * m.m[0][0] + v.m_y * m.m[1][0] + v.m_z * m.m[2][0] + m.m[3][0];
    float y = v.m_x * m.m[0][1] + v.m_y * m.m[1][1] + v.m_z * m.m[2][1] + m.m[3][1];
    if (!affine) {
        const float w = v.m_x * m.m[0][3] + v.m_y * m.m[1][3] + v.m_z * m.m[2][3] + m.m[3][3];
        if (w != 1.0f) {
            x = x / w;
            y = y / w;
        }
    }
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    out = QPointF(x, y);
    return true;
}

// ToDevice of an affine matrix for n vertices, the k-th, k + step-th and so
// on of the listing (through `indices` where given), into `out`: x and y
// worked out side by side in one register's lanes, each lane rounding as
// the single operation does, in the same order. False at the first point
// that is not finite.
inline bool ToDeviceAffine(const VS_Matrix& m, const VS_Vector* vertices, const uint32_t* indices, unsigned k,
    int step, unsigned n, QPointF* out)
{
#if defined(__SSE2__)
    const __m128 r0 = _mm_loadu_ps(m.m[0]);
    const __m128 r1 = _mm_loadu_ps(m.m[1]);
    const __m128 r2 = _mm_loadu_ps(m.m[2]);
    const __m128 r3 = _mm_loadu_ps(m.m[3]);
    for (unsigned i = 0; i < n; ++i, k += unsigned(step)) {
        const VS_Vector& v = vertices[indices ? indices[k] : k];
        const __m128 p = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(v.m_x), r0),
                                                   _mm_mul_ps(_mm_set1_ps(v.m_y), r1)),
                                        _mm_mul_ps(_mm_set1_ps(v.m_z), r2)),
            r3);
        // p - p is 0 where p is finite, NaN where it is not.
        const __m128 d = _mm_sub_ps(p, p);
        if ((_mm_movemask_ps(_mm_cmpord_ps(d, d)) & 3) != 3)
            return false;
        _mm_storeu_pd(reinterpret_cast<double*>(out + i), _mm_cvtps_pd(p));
    }
    return true;
#else
    for (unsigned i = 0; i < n; ++i, k += unsigned(step))
        if (!ToDevice(m, true, vertices[indices ? indices[k] : k], out[i]))
            return false;
    return true;
#endif
}

// Whether the six points are two triangles making up a rectangle from its
// top left corner on, right, down and left, the way a fan of those four
// corners splits it: the first triangle's first and last corner begin the
// second, which ends at the bottom left.
bool RectanglePair(const QPointF* p)
{
    const auto same = [](const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); };
    return same(p[3], p[0]) && same(p[4], p[2]) && p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[5].y()
        && p[5].x() == p[0].x() && p[1].x() > p[0].x() && p[2].y() > p[1].y();
}

} // namespace

QPainter* VS_CanvasCG::s_context = nullptr;
int SetCurrentCGContext::s_success = 0;
const QWidget* SetCurrentCGContext::s_widget = nullptr;

SetCurrentCGContext::SetCurrentCGContext(const QWidget* widget)
{
    // The back end actually drawing decides, not the renderer the
    // preferences ask for: a platform without OpenGL widgets draws with
    // QPainter whatever they say.
    if (VS_Framework::m_pInst != VS_FrameworkCG::GetInstance()) {
        ++s_success;
        m_counted = true;
        return;
    }
    if (!VS_CanvasCG::s_context) {
        if (!widget)
            return;
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(const_cast<QWidget*>(widget)))
            return;
        VS_CanvasCG::s_context = painter.release();
    }
    ++s_success;
    m_counted = true;
    s_widget = widget;
}

SetCurrentCGContext::~SetCurrentCGContext()
{
    // A guard that opened nothing closes nothing either.
    if (!m_counted || s_success <= 0)
        return;
    if (--s_success == 0 && VS_CanvasCG::s_context) {
        VS_CanvasCG::s_context->end();
        delete VS_CanvasCG::s_context;
        VS_CanvasCG::s_context = nullptr;
        s_widget = nullptr;
    }
}

VS_CanvasCG::VS_CanvasCG()
    : m_zProjected(DBL_MAX)
{ }

VS_CanvasCG::VS_CanvasCG(unsigned width, unsigned height, bool antialiasing)
    : m_antialiasing(antialiasing)
    , m_zProjected(DBL_MAX)
{
    Create(width, height, 0);
}

VS_CanvasCG::~VS_CanvasCG()
{
    if (m_imagePainter)
        m_imagePainter->end();
}

bool VS_CanvasCG::Create(const PL_Window& window)
{
    VS_Canvas::Create(window);
    m_widget = window.GetQWidget();
    return true;
}

bool VS_CanvasCG::Create(unsigned width, unsigned height, unsigned)
{
    if (m_imagePainter) {
        m_imagePainter->end();
        m_imagePainter.reset();
    }
    m_context = nullptr;
    m_drawing = false;
    m_image = QImage();
    m_width = m_height = 0;
    m_x = m_y = 0;
    m_viewport = VS_Matrix::CreateIdentity();
    m_finalValid = false;
    // Sizes the toolkit cannot hold leave the canvas without a buffer.
    if (width > 0 && height > 0 && width <= 32767 && height <= 32767)
        m_image = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return true;
    m_image.fill(Qt::transparent);
    m_width = width;
    m_height = height;
    m_viewport.Scale(float(width) / 2.0f, -float(height) / 2.0f, 1.0f);
    m_viewport.Translate(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    m_imagePainter = std::make_unique<QPainter>(&m_image);
    m_imagePainter->setRenderHint(QPainter::Antialiasing, m_antialiasing);
    m_context = m_imagePainter.get();
    return true;
}

void VS_CanvasCG::SetWindowPos(int x, int y, unsigned width, unsigned height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_viewport = VS_Matrix::CreateIdentity();
    m_viewport.Scale(float(width) / 2.0f, -float(height) / 2.0f, 1.0f);
    m_viewport.Translate(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    m_viewport.Translate(float(x), float(y), 0.0f);
    m_finalValid = false;
}

void VS_CanvasCG::GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

bool VS_CanvasCG::BeginDraw(bool, bool clear, bool)
{
    if (!m_context && m_image.isNull() && s_context) {
        m_context = s_context;
        m_context->setClipRect(QRect(m_x, m_y, int(m_width), int(m_height)));
    }
    if (m_drawing || !m_context)
        return false;
    ++m_drawCounter;
    m_cleared = clear;
    m_context->setRenderHint(QPainter::Antialiasing, m_antialiasing);
    if (clear) {
        const QRect r(m_x, m_y, int(m_width), int(m_height));
        const QColor colour(m_background.m_red, m_background.m_green, m_background.m_blue, m_background.m_alpha);
        if (PicturesApply() && r == m_image.rect()) {
            // The whole image, straight: every pixel takes the one value the
            // painter's filling would write.
            m_image.fill(ClearPixel(colour));
        } else {
            m_context->save();
            m_context->setCompositionMode(QPainter::CompositionMode_Source);
            m_context->fillRect(r, colour);
            m_context->restore();
        }
    }
    m_drawing = true;
    return true;
}

QRgb VS_CanvasCG::ClearPixel(const QColor& colour)
{
    if (m_clearPixel && m_clearPixel->first == colour)
        return m_clearPixel->second;
    // The painter's own conversion of the colour, read back from one pixel
    // filled as a clear fills.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(0);
    {
        QPainter painter(&probe);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 1, 1), colour);
    }
    const QRgb pixel = reinterpret_cast<const QRgb*>(probe.constScanLine(0))[0];
    m_clearPixel.emplace(colour, pixel);
    return pixel;
}

void VS_CanvasCG::EndDraw(bool)
{
    if (m_context && m_context == s_context)
        m_context = nullptr;
    m_drawing = false;
}

VS_RGBA VS_CanvasCG::GetPixel(unsigned x, unsigned y)
{
    if (m_image.isNull() || x >= m_width || y >= m_height)
        return VS_RGBA(0, 0, 0, 255);
    const QRgb p = reinterpret_cast<const QRgb*>(m_image.constScanLine(int(y)))[x];
    return VS_RGBA(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(qAlpha(p)));
}

void VS_CanvasCG::SetArrays(const VS_Vector* vertices, const VS_RGBA* colours)
{
    // Without colours per vertex here, such primitives are drawn in the
    // colour of their first vertex.
    m_vertices = vertices;
    if (colours) {
        m_colour = colours[0];
        m_fill = m_stroke = m_colour;
    }
}

void VS_CanvasCG::SetArray(const VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    m_vertices = vertices;
    m_colour = m_fill = m_stroke = colour;
}

void VS_CanvasCG::SetColor(VS_RGBA colour)
{
    m_colour = m_fill = m_stroke = colour;
}

void VS_CanvasCG::SetProjectionMatrixImpl(const VS_Matrix& matrix)
{
    m_projection = matrix;
    m_finalValid = false;
    m_zProjected = DBL_MAX;
    InvalidateWorld2NormalizedDevice();
}

void VS_CanvasCG::SetModelMatrixImpl(const VS_Matrix& matrix)
{
    m_model = matrix;
    m_finalValid = false;
    m_zProjected = DBL_MAX;
    InvalidateWorld2NormalizedDevice();
}

const VS_Matrix& VS_CanvasCG::Final()
{
    if (!m_finalValid) {
        m_final = GetWorld2NormalizedDeviceMatrix() * m_viewport;
        m_finalValid = true;
    }
    return m_final;
}

float VS_CanvasCG::GetZProjected()
{
    if (m_zProjected == DBL_MAX) {
        VS_Matrix m;
        m.MatrixMult(m_model, m_projection);
        m_zProjected = m.TransformVector(VS_Vector()).m_z;
    }
    return float(m_zProjected);
}

bool VS_CanvasCG::Device(const VS_Vector& v, QPointF& out)
{
    const VS_Matrix& m = Final();
    return ToDevice(m, IsAffine(m), v, out);
}

QColor VS_CanvasCG::Colour(const VS_RGBA& c) const
{
    return QColor(c.m_red, c.m_green, c.m_blue, m_transparency ? c.m_alpha : 255);
}

void VS_CanvasCG::RenderVertices(
    unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*, const VS_CanvasTextureObj*)
{
    DrawPrimitive(kind, count, first, nullptr);
}

void VS_CanvasCG::RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices)
{
    if (indices)
        DrawPrimitive(kind, count, 0, indices);
}

template <typename DrawOutline>
void VS_CanvasCG::OutlineRepaints::Paint(QImage& target, const std::vector<QPointF>& points, QRgb colour,
    double width, bool antialiasing, uint32_t frame, DrawOutline&& paint)
{
    uint64_t key = Mix(Mix(Mix(uint64_t(colour), uint64_t(antialiasing)), uint64_t(points.size())), Bits(width));
    double left, top, right, bottom;
    key = MixPoints(key, points, left, top, right, bottom);
    // The area the painting may touch: the points, and well beyond the
    // half pixel of line and the pixel of smoothing; all of it inside the
    // image, so that nothing is cut at its edge.
    constexpr double kReach = 3.0;
    if (!(left - kReach >= 0.0 && top - kReach >= 0.0 && right + kReach <= double(target.width())
            && bottom + kReach <= double(target.height()) && right - left < kSpriteMaxSide
            && bottom - top < kSpriteMaxSide)) {
        paint();
        return;
    }
    const int x0 = int(std::floor(left - kReach));
    const int y0 = int(std::floor(top - kReach));
    const QRect area(x0, y0, int(std::ceil(right + kReach)) - x0, int(std::ceil(bottom + kReach)) - y0);
    const std::size_t columns = std::size_t(area.width());
    const std::size_t pixels = columns * std::size_t(area.height());
    const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(target.constScanLine(y)) + area.x(); };
    Entry* entry = nullptr;
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        Entry& kept = found->second;
        if (kept.m_colour == colour && kept.m_width == width && kept.m_antialiasing == antialiasing
            && kept.m_area == area && kept.m_points.size() == points.size()
            && std::memcmp(kept.m_points.data(), points.data(), points.size() * sizeof(QPointF)) == 0) {
            entry = &kept;
            bool same = true;
            for (int y = 0; same && y < area.height(); ++y)
                same = std::memcmp(row(area.y() + y), kept.m_before.data() + std::size_t(y) * columns,
                           columns * sizeof(uint32_t))
                    == 0;
            if (same) {
                uchar* bits = target.bits();
                const qsizetype stride = target.bytesPerLine();
                for (int y = 0; y < area.height(); ++y)
                    std::memcpy(reinterpret_cast<uint32_t*>(bits + qsizetype(area.y() + y) * stride) + area.x(),
                        kept.m_after.data() + std::size_t(y) * columns, columns * sizeof(uint32_t));
                kept.m_frame = frame;
                return;
            }
        } else {
            m_pixels -= kept.m_before.size() + kept.m_after.size();
            m_entries.erase(found);
        }
    }
    // An outline seen once is painted as it comes and noted.
    if (!entry && !m_seen.SeenBefore(key, frame)) {
        paint();
        return;
    }
    if (!entry) {
        if (m_pixels + 2 * pixels > kSpriteBudget) {
            // Those not painted in this frame go first; when this frame's
            // alone fill the budget, the rest are painted as they come.
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->second.m_frame != frame) {
                    m_pixels -= it->second.m_before.size() + it->second.m_after.size();
                    it = m_entries.erase(it);
                } else {
                    ++it;
                }
            }
            if (m_pixels + 2 * pixels > kSpriteBudget) {
                paint();
                return;
            }
        }
        entry = &m_entries[key];
        entry->m_points = points;
        entry->m_colour = colour;
        entry->m_width = width;
        entry->m_antialiasing = antialiasing;
        entry->m_area = area;
        entry->m_before.resize(pixels);
        entry->m_after.resize(pixels);
        m_pixels += 2 * pixels;
    }
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(entry->m_before.data() + std::size_t(y) * columns, row(area.y() + y), columns * sizeof(uint32_t));
    paint();
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(entry->m_after.data() + std::size_t(y) * columns, row(area.y() + y), columns * sizeof(uint32_t));
    entry->m_frame = frame;
}

void VS_CanvasCG::DrawPrimitive(unsigned kind, unsigned count, unsigned first, const uint32_t* indices)
{
    if (!m_vertices || !m_context)
        return;
    const VS_Matrix& matrix = Final();
    const bool affine = IsAffine(matrix);
    const VS_Vector* const vertices = indices ? m_vertices : m_vertices + first;
    // The k-th vertex of the listing.
    const auto vertex = [&](unsigned k) -> const VS_Vector& { return vertices[indices ? indices[k] : k]; };
    // Into the point buffer from `slot` on: n vertices, the i-th at k + i *
    // step in the listing; false when one of them is not a point.
    const auto mapRun = [&](unsigned slot, unsigned k, int step, unsigned n) {
        QPointF* points = m_points.data() + slot;
        if (affine)
            return ToDeviceAffine(matrix, vertices, indices, k, step, n, points);
        for (unsigned i = 0; i < n; ++i, k += unsigned(step))
            if (!ToDevice(matrix, affine, vertices[indices ? indices[k] : k], points[i]))
                return false;
        return true;
    };
    // The n vertices from the k-th on, as listed, into the point buffer.
    const auto devicePoints = [&](unsigned k, unsigned n) {
        m_points.resize(n);
        return mapRun(0, k, 1, n);
    };
    // An open sub-path through the point buffer.
    const auto addPoints = [&](QPainterPath& path) {
        path.moveTo(m_points[0]);
        for (std::size_t i = 1; i < m_points.size(); ++i)
            path.lineTo(m_points[i]);
    };
    const QColor colour = Colour(m_colour);
    switch (kind) {
    case kTriangleList:
    case kIndexedTriangleSet:
    case kTriangleFan:
    case kIndexedTriangleFan:
    case kTriangleStrip:
    case kIndexedTriangleStrip: {
        const bool list = kind == kTriangleList || kind == kIndexedTriangleSet;
        const bool fan = kind == kTriangleFan || kind == kIndexedTriangleFan;
        if (count < 3)
            break;
        // Each polygon as its vertices in the point buffer: whole triangles
        // of a list, all vertices of a fan, a strip's outline down the odd
        // side and up the even side.
        const unsigned even = count & ~1u;
        const auto stripOutline = [&] {
            m_points.resize(count);
            return mapRun(0, even - 1, -2, even / 2) && mapRun(even / 2, 0, 2, even / 2)
                && (even == count || mapRun(even, count - 1, 1, 1));
        };
        const unsigned polygons = list ? count / 3 : 1;
        const bool painting = m_stencils.empty() && !m_flattening;
        // Triangles p and p + 1 of a list as a rectangle (a handle's square
        // split in two): filled as the fan of its corners fills it, without
        // the seam two triangles smoothed one after the other would leave.
        // The point buffer then holds its corners in the fan's order.
        const auto sameVertex = [&](unsigned a, unsigned b) {
            const VS_Vector &u = vertex(a), &v = vertex(b);
            return u.m_x == v.m_x && u.m_y == v.m_y && u.m_z == v.m_z;
        };
        const auto rectangle = [&](unsigned p) {
            // Triangles that share no corners as a fan's do are not mapped
            // for nothing; of those that do, the shared corners are mapped
            // once.
            if (kind != kTriangleList || p + 1 >= polygons || !sameVertex(3 * p + 3, 3 * p)
                || !sameVertex(3 * p + 4, 3 * p + 2))
                return false;
            m_points.resize(6);
            if (!mapRun(0, 3 * p, 1, 3) || !mapRun(5, 3 * p + 5, 1, 1))
                return false;
            m_points[3] = m_points[0];
            m_points[4] = m_points[2];
            if (!RectanglePair(m_points.data()))
                return false;
            m_points[3] = m_points[5];
            m_points.resize(4);
            return true;
        };
        // Smoothed, a primitive's triangles (but a list's rectangles) are
        // filled as one shape, each a sub-path turning the same way: their
        // shared edges cancel in the painter's coverage, leaving no seam,
        // and where they overlap a half-transparent colour is blended once.
        // Aliased ones keep their polygons, which tile exactly.
        // The path is filled with the winding rule; it is set before each
        // use, so that a primitive filled by its outline makes no path.
        QPainterPath path;
        const auto paintTriangles = [&] {
            if (!path.isEmpty()) {
                path.setFillRule(Qt::WindingFill);
                m_context->drawPath(path);
            }
            m_triangleGroups.Fill(
                path, [&](const QPainterPath& group) { m_context->drawPath(group); },
                [&](const QPointF* c) { m_context->drawPolygon(c, 3, Qt::WindingFill); });
            path.clear();
        };
        // Adds a strip's or fan's triangles from the point buffer, holding
        // its vertices as listed, to the path; one of no area is left out
        // (painted on its own where `paint`). Whether all were added.
        const auto addTriangles = [&](bool paint) {
            path.setFillRule(Qt::WindingFill);
            bool all = true;
            for (unsigned t = 0; t + 2 < count; ++t) {
                const QPointF c[3] = {m_points[fan ? 0 : t], m_points[t + 1], m_points[t + 2]};
                if (VS_PaintedPixels::AddTriangle(path, c))
                    continue;
                all = false;
                if (paint)
                    m_context->drawPolygon(c, 3, Qt::WindingFill);
            }
            return all;
        };
        if (painting) {
            // Painted at once, leaving a shared painter's pen and brush as
            // they were (the image's own painter keeps ours for the next
            // primitive).
            const bool shared = m_context != m_imagePainter.get();
            std::optional<QPen> pen;
            std::optional<QBrush> brush;
            if (shared) {
                pen = m_context->pen();
                brush = m_context->brush();
            }
            m_context->setPen(m_noPen);
            m_context->setBrush(Brush(colour));
            // A many-sided polygon painted straight into the image is copied
            // from its kept picture, in a frame that began with a clear: one
            // drawn over the last frame adds new shapes (a smoothed shape
            // painted again over itself would build up its own edges), whose
            // lookup would never be repaid.
            const bool sprite = !list && count >= kSpriteMinCorners && m_cleared && PicturesApply();
            // A list's rectangles in a row go to the painter together, as
            // it would find them in their fans one by one.
            m_rectangles.clear();
            const auto paintRectangles = [&] {
                if (!m_rectangles.empty())
                    m_context->drawRects(m_rectangles.data(), int(m_rectangles.size()));
                m_rectangles.clear();
            };
            if (m_antialiasing && !list) {
                // The outline the triangles leave, where their shared edges
                // all cancel, is filled instead: fewer edges, the same
                // coverage.
                const bool ok = devicePoints(0, count);
                if (ok && VS_PaintedPixels::UnionOutline(m_points.data(), count, fan, m_outline)) {
                    m_points.swap(m_outline);
                    if (!(sprite && m_sprites.Paint(m_image, m_points, colour, true, m_drawCounter)))
                        m_context->drawPolygon(m_points.data(), int(m_points.size()), Qt::WindingFill);
                } else if (ok
                    && !(addTriangles(true) && sprite
                        && m_sprites.Paint(
                            m_image, m_points, colour, true, m_drawCounter, 0.0, QRect(), &path, fan ? 2 : 1))) {
                    paintTriangles();
                }
            } else {
                for (unsigned p = 0; p < polygons; ++p) {
                    if (list && rectangle(p)) {
                        paintTriangles();
                        m_rectangles.emplace_back(m_points[0], m_points[2]);
                        ++p;
                        continue;
                    }
                    paintRectangles();
                    bool ok = false;
                    if (list)
                        ok = devicePoints(3 * p, 3);
                    else if (fan)
                        ok = devicePoints(0, count);
                    else
                        ok = stripOutline();
                    if (ok && m_antialiasing) {
                        if (!m_triangleGroups.Add(m_points.data()))
                            m_context->drawPolygon(m_points.data(), 3, Qt::WindingFill);
                    } else if (ok
                        && !(sprite && m_sprites.Paint(m_image, m_points, colour, m_antialiasing, m_drawCounter))) {
                        m_context->drawPolygon(m_points.data(), int(m_points.size()), Qt::WindingFill);
                    }
                }
                paintTriangles();
                paintRectangles();
            }
            if (shared) {
                m_context->setPen(*pen);
                m_context->setBrush(*brush);
            }
            break;
        }
        for (unsigned p = 0; p < polygons; ++p) {
            bool ok = false;
            if (list && rectangle(p)) {
                ok = true;
                ++p;
            } else if (list) {
                ok = devicePoints(3 * p, 3);
                if (ok && m_antialiasing && VS_PaintedPixels::AddTriangle(path, m_points.data()))
                    continue;
            } else if (m_antialiasing) {
                if (!devicePoints(0, count))
                    continue;
                if (!VS_PaintedPixels::UnionOutline(m_points.data(), count, fan, m_outline)) {
                    addTriangles(false);
                    continue;
                }
                m_points.swap(m_outline);
                ok = true;
            } else if (fan) {
                ok = devicePoints(0, count);
            } else {
                ok = stripOutline();
            }
            if (ok) {
                addPoints(path);
                path.closeSubpath();
            }
        }
        if (!path.isEmpty()) {
            path.setFillRule(Qt::WindingFill);
            Fill(path, colour);
        }
        break;
    }
    case kLineList:
    case kIndexedLineSet: {
        // A thin opaque line over pixels all of its own colour already (a
        // brush's centre line over the capsule just filled) would leave
        // them as they are: such segments are not painted.
        const QRgb pixel = colour.rgba();
        const bool lookUnder = qAlpha(pixel) == 255 && m_lineWidth >= 0.0f && m_lineWidth <= 1.0f && Painting()
            && PicturesApply();
        m_linePath.clear();
        for (unsigned i = 0; i + 1 < count; i += 2) {
            QPointF ends[2];
            if (ToDevice(matrix, affine, vertex(i), ends[0]) && ToDevice(matrix, affine, vertex(i + 1), ends[1])
                && !(lookUnder && VS_PaintedPixels::ThinLineOver(m_image, ends[0], ends[1], pixel))) {
                m_linePath.moveTo(ends[0]);
                m_linePath.lineTo(ends[1]);
            }
        }
        Stroke(m_linePath, colour);
        break;
    }
    case kPolyline:
    case kIndexedPolylineSet: {
        if (count < 2)
            break;
        // A closed outline's last vertex, the first again, is mapped once.
        const VS_Vector &front = vertices[indices ? indices[0] : 0],
                        &back = vertices[indices ? indices[count - 1] : count - 1];
        const bool closed = count > 2 && front.m_x == back.m_x && front.m_y == back.m_y && front.m_z == back.m_z;
        if (closed) {
            m_points.resize(count);
            if (!mapRun(0, 0, 1, count - 1))
                break;
            m_points[count - 1] = m_points[0];
        } else if (!devicePoints(0, count)) {
            break;
        }
        const double width = double(m_lineWidth);
        if (!(width > 1.0) && Painting() && m_context->worldTransform().type() == QTransform::TxNone) {
            // A single segment (a tick) is copied from its kept picture:
            // cheaper than the painter's line drawing, above all when the
            // colour changes from one to the next (as in a picking pass).
            if (count == 2 && width > 0.0 && PicturesApply()
                && m_sprites.Paint(m_image, m_points, colour, m_antialiasing, m_drawCounter, width,
                    QRect(0, 0, m_image.width(), m_image.height())))
                break;
            // A small closed outline (a handle's square) painted into the
            // image over the pixels it was painted over before leaves what
            // it left then.
            if (closed && count <= kRepaintMaxPoints && width > 0.0 && PicturesApply()) {
                m_repaints.Paint(m_image, m_points, colour.rgba(), width, m_antialiasing, m_drawCounter, [&] {
                    m_context->setPen(Pen(colour, width));
                    m_context->drawPolyline(m_points.data(), int(m_points.size()));
                });
                break;
            }
            // Else a thin line straight from the points, leaving a shared
            // painter's pen as it was.
            if (m_context != m_imagePainter.get()) {
                const QPen pen = m_context->pen();
                m_context->setPen(Pen(colour, width));
                m_context->drawPolyline(m_points.data(), int(m_points.size()));
                m_context->setPen(pen);
                break;
            }
            m_context->setPen(Pen(colour, width));
            m_context->drawPolyline(m_points.data(), int(m_points.size()));
            break;
        }
        m_linePath.clear();
        addPoints(m_linePath);
        Stroke(m_linePath, colour);
        break;
    }
    case kPath:
    case kSubPath: {
        if (kind == kPath || !m_path) {
            m_path = std::make_unique<QPainterPath>();
            m_path->setFillRule(Qt::WindingFill);
        }
        if (count < 2)
            break;
        if (devicePoints(0, count))
            addPoints(*m_path);
        break;
    }
    default:
        break;
    }
}

const QBrush& VS_CanvasCG::Brush(const QColor& colour)
{
    // One brush while the colour stays: the painter then keeps its fill
    // set up from one shape to the next.
    if (m_brush.color() != colour || m_brush.style() != Qt::SolidPattern)
        m_brush = QBrush(colour);
    return m_brush;
}

const QPen& VS_CanvasCG::Pen(const QColor& colour, double width)
{
    // Compared by the colour and width it was made with: asking the pen
    // costs more than the comparison, once for every line.
    if (!(m_penWidth == width) || m_penColour != colour) {
        m_pen = QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_penColour = colour;
        m_penWidth = width;
    }
    return m_pen;
}

void VS_CanvasCG::Fill(const QPainterPath& path, const QColor& colour)
{
    if (!m_stencils.empty()) {
        m_stencils.back().m_path.addPath(path);
        // A mask-only level is built without painting.
        if (m_stencils.back().m_maskOnly)
            return;
    }
    if (m_flattening) {
        m_flattenPath.addPath(path);
        return;
    }
    if (m_context)
        m_context->fillPath(path, Brush(colour));
}

void VS_CanvasCG::Stroke(const QPainterPath& path, const QColor& colour)
{
    if (!m_context || path.isEmpty() || !Painting())
        return;
    const double width = double(m_lineWidth);
    // Pens of a pixel or less take the painter's own line drawing, and an
    // outline is only valid in the device space it was made in.
    if (width > 1.0 && std::isfinite(width) && m_context->worldTransform().type() == QTransform::TxNone) {
        Picture* picture = nullptr;
        const QPainterPath* outline = m_outlines.Outline(path, width, m_drawCounter, &picture);
        if (!outline)
            m_context->strokePath(path, Pen(colour, width));
        else if (!picture || !PicturesApply()
            || !m_outlines.PaintPicture(m_image, *picture, *outline, colour, m_antialiasing))
            m_context->fillPath(*outline, Brush(colour));
        return;
    }
    m_context->strokePath(path, Pen(colour, width));
}

bool VS_CanvasCG::StrokeOutlines::SameSource(const Entry& entry, const QPainterPath& path, double width) const
{
    return entry.m_width == width && VS_PaintedPixels::SameElements(entry.m_source, path);
}

bool VS_CanvasCG::Sightings::SeenBefore(uint64_t key, uint32_t frame)
{
    if (m_slots.empty())
        m_slots.resize(std::size_t(1) << kSightingBits);
    // The key's bits spread over the slot index: a point's low bits are
    // mostly zero.
    Slot& slot = m_slots[std::size_t((key * 0x9e3779b97f4a7c15ull) >> (64 - kSightingBits))];
    if (slot.m_used && slot.m_key == key)
        return true;
    if (!slot.m_used || slot.m_frame != frame)
        slot = {key, frame, true};
    return false;
}

std::size_t VS_CanvasCG::StrokeOutlines::Pictures() const
{
    return std::size_t(std::count_if(
        m_entries.begin(), m_entries.end(), [](const auto& e) { return e.second.m_picture.m_width > 0; }));
}

void VS_CanvasCG::StrokeOutlines::Forget(const Entry& entry)
{
    m_elements -= entry.m_source.size() + std::size_t(entry.m_outline.elementCount());
    m_pixels -= entry.m_picture.Pixels();
}

const QPainterPath* VS_CanvasCG::StrokeOutlines::Outline(
    const QPainterPath& path, double width, uint32_t frame, Picture** picture)
{
    *picture = nullptr;
    const int n = path.elementCount();
    uint64_t key = Mix(Bits(width), uint64_t(n));
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        key = Mix(Mix(Mix(key, Bits(e.x)), Bits(e.y)), uint64_t(e.type));
    }
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        if (SameSource(found->second, path, width)) {
            found->second.m_frame = frame;
            *picture = &found->second.m_picture;
            return &found->second.m_outline;
        }
        Forget(found->second);
        m_entries.erase(found);
    }
    if (!m_seen.SeenBefore(key, frame))
        return nullptr;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(path);
    const std::size_t size = std::size_t(n) + std::size_t(outline.elementCount());
    if (m_elements + size > kOutlineBudget) {
        // Outlines not painted in this frame go first; when this frame's
        // alone fill the budget, the rest of it is stroked as it comes.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.m_frame != frame) {
                Forget(it->second);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        if (m_elements + size > kOutlineBudget)
            return nullptr;
    }
    Entry& entry = m_entries[key];
    VS_PaintedPixels::KeepElements(entry.m_source, path);
    entry.m_width = width;
    entry.m_outline = std::move(outline);
    entry.m_frame = frame;
    entry.m_picture = Picture();
    m_elements += size;
    *picture = &entry.m_picture;
    return &entry.m_outline;
}

bool VS_CanvasCG::Picture::Fits(const QRectF& bounds, int maxSide)
{
    return bounds.width() < maxSide && bounds.height() < maxSide && std::abs(bounds.left()) < 1e6
        && std::abs(bounds.top()) < 1e6;
}

template <typename FillShape>
bool VS_CanvasCG::Picture::Make(const QRectF& bounds, QRgb colour, bool antialiasing, int maxSide, FillShape&& fill)
{
    if (!Fits(bounds, maxSide))
        return false;
    // A pixel of margin all round, on whole device pixels: moved by whole
    // pixels, the shape keeps its place within each pixel.
    const QPoint origin(int(std::floor(bounds.left())) - 1, int(std::floor(bounds.top())) - 1);
    const int width = int(std::ceil(bounds.right())) - origin.x() + 2;
    const int height = int(std::ceil(bounds.bottom())) - origin.y() + 2;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiasing);
        fill(painter, QPointF(-origin.x(), -origin.y()));
    }
    m_runs.clear();
    m_pixels.clear();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < width;) {
            while (x < width && row[x] == 0)
                ++x;
            const int first = x;
            while (x < width && row[x] != 0)
                ++x;
            if (x > first) {
                m_runs.push_back({y, first, x});
                m_pixels.insert(m_pixels.end(), row + first, row + x);
            }
        }
    }
    m_runs.shrink_to_fit();
    m_pixels.shrink_to_fit();
    m_width = width;
    m_height = height;
    m_origin = origin;
    m_colour = colour;
    m_antialiasing = antialiasing;
    return true;
}

void VS_CanvasCG::Picture::PaintOver(QImage& target) const
{
    // The toolkit's blending of a premultiplied image over another, each
    // channel c over d as c + (d * (255 - alpha) rounded by its own
    // division by 255).
    const int width = target.width();
    const int height = target.height();
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const uint32_t* pixels = m_pixels.data();
    for (const Run& run : m_runs) {
        // The run's pixels, from the target's x = `base` on.
        const uint32_t* from = pixels;
        const int base = m_origin.x() + run.m_first;
        pixels += run.m_end - run.m_first;
        const int y = m_origin.y() + run.m_y;
        if (y < 0 || y >= height)
            continue;
        const int first = std::max(m_origin.x() + run.m_first, 0);
        const int end = std::min(m_origin.x() + run.m_end, width);
        auto* to = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride);
        int x = first;
#if defined(__SSE2__)
        // Four pixels at a time, each channel in a 16-bit lane: Over's
        // arithmetic lane by lane (an opaque pixel, multiplying by 0, is
        // copied), its final addition in 32-bit lanes as it adds.
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(0x80);
        const auto scale = [&](__m128i d, __m128i c) {
            const __m128i a = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff));
            const __m128i t = _mm_mullo_epi16(d, a);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
        };
        for (; x + 4 <= end; x += 4) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (x - base)));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
            const __m128i low = scale(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(c, zero));
            const __m128i high = scale(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(c, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_add_epi32(c, _mm_packus_epi16(low, high)));
        }
#endif
        for (; x < end; ++x) {
            const uint32_t c = from[x - base];
            if (c >= 0xff000000u)
                to[x] = c;
            else
                to[x] = VS_PaintedPixels::Over(c, to[x]);
        }
    }
}

bool VS_CanvasCG::PicturesApply() const
{
    return m_context && m_context == m_imagePainter.get() && !m_context->hasClipping()
        && m_context->worldTransform().type() == QTransform::TxNone
        && m_context->compositionMode() == QPainter::CompositionMode_SourceOver && m_context->opacity() == 1.0;
}

bool VS_CanvasCG::PolygonSprites::Paint(QImage& target, const std::vector<QPointF>& points, const QColor& colour,
    bool antialiasing, uint32_t frame, double lineWidth, const QRect& device, const QPainterPath* triangles, int form)
{
    const QRgb rgba = colour.rgba();
    // The key and the bounds in one pass over the points.
    uint64_t key = Mix(Mix(Mix(Mix(uint64_t(rgba), uint64_t(antialiasing)), uint64_t(points.size())), Bits(lineWidth)),
        uint64_t(form));
    double left, top, right, bottom;
    key = MixPoints(key, points, left, top, right, bottom);
    auto found = m_held.empty() || m_held[HeldSlot(key)] == 0 ? m_entries.end() : m_entries.find(key);
    if (found != m_entries.end()) {
        Entry& entry = found->second;
        if (entry.m_picture.Matches(rgba, antialiasing) && entry.m_lineWidth == lineWidth && entry.m_form == form
            && entry.m_points.size() == points.size()
            && std::memcmp(entry.m_points.data(), points.data(), points.size() * sizeof(QPointF)) == 0) {
            entry.m_frame = frame;
            entry.m_picture.PaintOver(target);
            return true;
        }
        m_pixels -= entry.m_picture.Pixels();
        m_entries.erase(found);
        Release(key);
    }
    QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    if (lineWidth > 0.0) {
        // The line's caps and smoothing reach beyond its points; the whole
        // of it inside the device, so the line is not cut there.
        const double reach = lineWidth / 2.0 + 1.5;
        bounds.adjust(-reach, -reach, reach, reach);
        const QRectF area(device);
        if (!(bounds.left() >= area.left() && bounds.top() >= area.top() && bounds.right() <= area.right()
                && bounds.bottom() <= area.bottom()))
            return false;
    }
    // Noted only when it could be kept: a shape drawn as it comes every
    // time leaves the table to the others.
    if (!Picture::Fits(bounds, kSpriteMaxSide) || !m_seen.SeenBefore(key, frame))
        return false;
    Picture picture;
    const bool made
        = picture.Make(bounds, rgba, antialiasing, kSpriteMaxSide, [&](QPainter& shape, const QPointF& shift) {
              if (triangles) {
                  shape.fillPath(triangles->translated(shift), QBrush(colour));
                  return;
              }
              std::vector<QPointF> local(points.size());
              for (std::size_t i = 0; i < points.size(); ++i)
                  local[i] = points[i] + shift;
              if (lineWidth > 0.0) {
                  shape.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                  shape.drawPolyline(local.data(), int(local.size()));
                  return;
              }
              shape.setPen(Qt::NoPen);
              shape.setBrush(colour);
              shape.drawPolygon(local.data(), int(local.size()), Qt::WindingFill);
          });
    if (!made)
        return false;
    if (m_pixels + picture.Pixels() > kSpriteBudget) {
        // Pictures not painted in this frame go first; when this frame's
        // alone fill the budget, the rest of it is filled as it comes.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.m_frame != frame) {
                m_pixels -= it->second.m_picture.Pixels();
                Release(it->first);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        if (m_pixels + picture.Pixels() > kSpriteBudget)
            return false;
    }
    Hold(key);
    Entry& entry = m_entries[key];
    entry.m_points = points;
    entry.m_lineWidth = lineWidth;
    entry.m_form = form;
    entry.m_picture = std::move(picture);
    entry.m_frame = frame;
    m_pixels += entry.m_picture.Pixels();
    entry.m_picture.PaintOver(target);
    return true;
}

std::size_t VS_CanvasCG::PolygonSprites::HeldSlot(uint64_t key) const
{
    return std::size_t((key * 0xbf58476d1ce4e5b9ull) >> (64 - kHeldBits));
}

void VS_CanvasCG::PolygonSprites::Hold(uint64_t key)
{
    if (m_held.empty())
        m_held.resize(std::size_t(1) << kHeldBits);
    ++m_held[HeldSlot(key)];
}

void VS_CanvasCG::PolygonSprites::Release(uint64_t key)
{
    --m_held[HeldSlot(key)];
}

bool VS_CanvasCG::StrokeOutlines::PaintPicture(
    QImage& target, Picture& picture, const QPainterPath& outline, const QColor& colour, bool antialiasing)
{
    const QRgb rgba = colour.rgba();
    if (!picture.Matches(rgba, antialiasing)) {
        m_pixels -= picture.Pixels();
        picture = Picture();
        Picture made;
        if (!made.Make(outline.controlPointRect(), rgba, antialiasing, kOutlinePictureMaxSide,
                [&](QPainter& fill, const QPointF& shift) { fill.fillPath(outline.translated(shift), QBrush(colour)); })
            || m_pixels + made.Pixels() > kSpriteBudget)
            return false;
        picture = std::move(made);
        m_pixels += picture.Pixels();
    }
    picture.PaintOver(target);
    return true;
}

void VS_CanvasCG::AddEllipseImpl(const VS_Vector& min, const VS_Vector& max)
{
    if (!m_path) {
        m_path = std::make_unique<QPainterPath>();
        m_path->setFillRule(Qt::WindingFill);
    }
    const VS_Vector c(min.m_x + (max.m_x - min.m_x) / 2.0f, min.m_y + (max.m_y - min.m_y) / 2.0f, min.m_z);
    QPointF centre, xEnd, yEnd;
    if (!Device(c, centre) || !Device(VS_Vector(max.m_x, c.m_y, c.m_z), xEnd)
        || !Device(VS_Vector(c.m_x, min.m_y, c.m_z), yEnd))
        return;
    const QPointF a = xEnd - centre;
    const QPointF b = yEnd - centre;
    const QTransform unit(a.x(), a.y(), b.x(), b.y(), centre.x(), centre.y());
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 1.0, 1.0);
    circle.closeSubpath();
    m_path->addPath(unit.map(circle));
}

void VS_CanvasCG::FillPathImpl()
{
    if (m_refId != 0 || !m_path)
        return;
    Fill(*m_path, Colour(m_fill));
    m_path.reset();
}

void VS_CanvasCG::StrokePathImpl()
{
    if (!m_path)
        return;
    Stroke(*m_path, Colour(m_stroke));
    m_path.reset();
}

void VS_CanvasCG::FillAndStrokePathImpl()
{
    if (!m_path)
        return;
    Fill(*m_path, Colour(m_fill));
    Stroke(*m_path, Colour(m_stroke));
    m_path.reset();
}

void VS_CanvasCG::SetClippingPathImpl()
{
    if (!m_context)
        return;
    m_context->save();
    if (m_path) {
        m_context->setClipPath(*m_path, Qt::IntersectClip);
        m_path.reset();
    }
}

void VS_CanvasCG::ClearClippingPathImpl()
{
    if (m_context)
        m_context->restore();
}

void VS_CanvasCG::BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&)
{
    Stencil s;
    s.m_path.setFillRule(Qt::WindingFill);
    s.m_maskOnly = maskOnly;
    m_stencils.push_back(std::move(s));
}

void VS_CanvasCG::EndStencil()
{
    if (m_stencils.empty())
        return;
    const QPainterPath mask = std::move(m_stencils.back().m_path);
    m_stencils.pop_back();
    if (!m_context)
        return;
    m_context->save();
    m_context->setClipPath(mask, Qt::IntersectClip);
}

void VS_CanvasCG::ClearStencil()
{
    if (m_context)
        m_context->restore();
}

void VS_CanvasCG::BeginFlatten(CGraphicOps&, bool active)
{
    if (!active || !m_context)
        return;
    m_context->save();
    m_flattening = true;
    m_flattenPath = QPainterPath();
    m_flattenPath.setFillRule(Qt::WindingFill);
}

void VS_CanvasCG::EndFlatten(CGraphicOps&, bool active, const VS_RGBA& colour)
{
    if (!active || !m_context || !m_flattening)
        return;
    m_flattening = false;
    m_context->fillPath(m_flattenPath, QColor(colour.m_red, colour.m_green, colour.m_blue, colour.m_alpha));
    m_flattenPath = QPainterPath();
    m_context->restore();
}

void VS_CanvasCG::BeginColorRefImpl(VS_ColorTransform*, unsigned passMask, const VS_CanvasObjId& id,
    const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max, const VS_Matrix& matrix)
{
    if (id != 0 && (passMask & 16)) {
        m_refId = id;
        m_refMin = min;
        m_refMax = max;
        m_refMatrix = matrix;
        m_colour = m_fill = m_stroke = VS_RGBA(0, 0, 0, 255);
        if (m_context)
            m_context->save();
    } else if (colour) {
        m_refId = 0;
        m_colour = m_fill = m_stroke = *colour;
    }
}

void VS_CanvasCG::EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops)
{
    if (m_refId == 0)
        return;
    const VS_CanvasObjId id = m_refId;
    m_refId = 0;
    if (m_context) {
        m_context->setClipPath(m_path ? *m_path : QPainterPath(), Qt::IntersectClip);
    }
    m_path.reset();
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(id, 0.0f, 2.0f);
    if (shader.Get()) {
        PushMatrix();
        AddModelMatrix(m_refMatrix);
        shader->Draw(ops, transform, true, m_refMin, m_refMax, (unsigned char)passMask);
        PopMatrix();
    }
    if (m_context)
        m_context->restore();
}

bool VS_CanvasCG::UnitTransform(QTransform& out)
{
    QPointF o, x, y;
    if (!Device(VS_Vector(0, 0, 0), o) || !Device(VS_Vector(1, 0, 0), x) || !Device(VS_Vector(0, 1, 0), y))
        return false;
    const QPointF ax = x - o, ay = y - o;
    out = QTransform(ax.x(), ax.y(), ay.x(), ay.y(), o.x(), o.y());
    return out.isInvertible();
}

void VS_CanvasCG::DrawGradient(const QGradient& gradient)
{
    QTransform t;
    if (!m_context || !UnitTransform(t))
        return;
    QBrush brush(gradient);
    brush.setTransform(t);
    m_context->save();
    m_context->resetTransform();
    const QRect all = m_image.isNull() ? QRect(m_x, m_y, int(m_width), int(m_height)) : m_image.rect();
    m_context->fillRect(all, brush);
    m_context->restore();
}

void VS_CanvasCG::DrawTextureImage(const QImage& image)
{
    QTransform t;
    if (!m_context || image.isNull() || !UnitTransform(t))
        return;
    m_context->save();
    // The unit square with its first row at y = 1: the image upright.
    m_context->setTransform(QTransform(1, 0, 0, -1, 0, 1) * t);
    m_context->drawImage(QRectF(0, 0, 1, 1), image);
    m_context->restore();
}

#include "CUI_DrawHelperQt.h"

#include "CM_Color.h"
#include "CM_StylizedColor.h"
#include "CM_Texture.h"
#include "PL_Bitmap.h"
#include "UT_ColorConversion.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLightGrey = 0xD2D2D2;

bool IsGreySquare(int x, int y)
{
    return ((x / 4 + y / 4) & 1) != 0;
}

QRgb Opaque(const CM_Rgba& colour)
{
    return qRgb(colour.m_red, colour.m_green, colour.m_blue);
}

QRgb OverChecker(const CM_Rgba& colour, bool grey)
{
    uint32_t blended = 0;
    BlendColor(grey ? kLightGrey : kWhite, colour, blended);
    return qRgb(blended & 0xFF, (blended >> 8) & 0xFF, (blended >> 16) & 0xFF);
}

// Opaque pixels of the rectangle's size; null when it is empty or too large
// to allocate, and then nothing is drawn.
QImage MakeCanvas(const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return QImage();
    return QImage(rect.width(), rect.height(), QImage::Format_RGB32);
}

void CopyRow(QImage& image, int y, const std::vector<QRgb>& row)
{
    std::memcpy(image.scanLine(y), row.data(), row.size() * sizeof(QRgb));
}

// Rows `first` and below show column x as overWhite[x] or overGrey[x] by its
// checker square. The checker repeats every eight rows in two phases, so each
// row is one of two prepared lines.
void FillCheckerRows(QImage& image, int first, const std::vector<QRgb>& overWhite, const std::vector<QRgb>& overGrey)
{
    const int width = image.width();
    std::vector<QRgb> phases[2] = {std::vector<QRgb>(width), std::vector<QRgb>(width)};
    for (int x = 0; x < width; ++x) {
        phases[0][x] = IsGreySquare(x, 0) ? overGrey[x] : overWhite[x];
        phases[1][x] = IsGreySquare(x, 4) ? overGrey[x] : overWhite[x];
    }
    for (int y = first; y < image.height(); ++y)
        CopyRow(image, y, phases[(y / 4) & 1]);
}

void FillSolid(QImage& image, const CM_Rgba& colour)
{
    const int width = image.width();
    const int opaqueRows = image.height() / 2 + 1;
    const std::vector<QRgb> opaque(width, Opaque(colour));
    for (int y = 0; y < opaqueRows && y < image.height(); ++y)
        CopyRow(image, y, opaque);
    FillCheckerRows(image, opaqueRows, std::vector<QRgb>(width, OverChecker(colour, false)),
        std::vector<QRgb>(width, OverChecker(colour, true)));
}

// Colours blended over white and over the checker's grey, as the toolkit's
// opaque pixels (red moves from the low byte to 0xAARRGGBB).
void OverBoth(const CM_Rgba* samples, size_t n, QRgb* overWhite, QRgb* overGrey)
{
    QRgb* const over[2] = {overWhite, overGrey};
    for (int grey = 0; grey < 2; ++grey) {
        QRgb* blended = over[grey];
        BlendColors(grey ? kLightGrey : kWhite, samples, n, blended);
        for (size_t i = 0; i < n; ++i)
            blended[i] = (__builtin_bswap32(blended[i]) >> 8) | 0xFF000000u;
    }
}

// A column's colour depends on x alone: sample each column once.
void FillLinear(QImage& image, const CM_Color& colour, const CM_StyleId& style)
{
    const int width = image.width();
    std::vector<double> t(width);
    for (int x = 0; x < width; ++x) {
        // A swatch one pixel wide shows the start of the gradient.
        t[x] = width > 1 ? double(x) / double(width - 1) : 0.0;
    }
    std::vector<CM_Rgba> samples(width);
    colour.GetColors(style, t.data(), t.size(), samples.data());
    std::vector<QRgb> overWhite(width), overGrey(width);
    OverBoth(samples.data(), samples.size(), overWhite.data(), overGrey.data());
    FillCheckerRows(image, 0, overWhite, overGrey);
}

#if defined(__x86_64__)
// Four quotients of Distances at a time; returns how many were written.
[[gnu::target("avx")]] size_t DistancesAvx(double dy2, double radius, double* t, size_t n)
{
    const __m256d r = _mm256_set1_pd(radius);
    const __m256d y2 = _mm256_set1_pd(dy2);
    size_t dx = 0;
    for (; dx + 4 <= n; dx += 4) {
        const __m256d x = _mm256_set_pd(double(dx + 3), double(dx + 2), double(dx + 1), double(dx));
        _mm256_storeu_pd(t + dx, _mm256_div_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), y2)), r));
    }
    return dx;
}

const bool s_hasAvx = __builtin_cpu_supports("avx") != 0;
#endif

// Row dy of the distances to the centre over the radius, t[dx] for every dx;
// four or two at a time where the processor has AVX or SSE2 (the same
// operations in the same order, so the same quotients).
void Distances(int dy, double radius, std::vector<double>& t)
{
    const size_t n = t.size();
    // A single pixel is its own centre.
    if (radius <= 0.0) {
        std::fill(t.begin(), t.end(), 0.0);
        return;
    }
    const double dy2 = double(dy) * dy;
    size_t dx = 0;
#if defined(__x86_64__)
    if (s_hasAvx)
        dx = DistancesAvx(dy2, radius, t.data(), n);
    const __m128d r = _mm_set1_pd(radius);
    const __m128d y2 = _mm_set1_pd(dy2);
    for (; dx + 2 <= n; dx += 2) {
        const __m128d x = _mm_set_pd(double(dx + 1), double(dx));
        _mm_storeu_pd(t.data() + dx, _mm_div_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(x, x), y2)), r));
    }
#endif
    for (; dx < n; ++dx)
        t[dx] = std::sqrt(double(dx) * double(dx) + dy2) / radius;
}

// A row of the radial swatch: column x shows over[grey][|x - cx|], where
// grey is whether (x / 4 + phase) is odd. Whole checker squares (four columns
// aligned on 4) lie on one side of the centre but for one, so they are
// copied four pixels at a time: forwards right of the centre, reversed left
// of it.
void FillRadialRow(QRgb* line, int width, int cx, int phase, const QRgb* const over[2])
{
    int x = 0;
#if defined(__x86_64__)
    for (; x + 4 <= width; x += 4) {
        const QRgb* from = over[((x >> 2) + phase) & 1];
        if (x >= cx) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (x - cx))));
        } else if (x + 3 <= cx) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (cx - x - 3)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_shuffle_epi32(v, 0x1B));
        } else {
            for (int k = x; k < x + 4; ++k)
                line[k] = from[std::abs(k - cx)];
        }
    }
#endif
    for (; x < width; ++x)
        line[x] = over[((x >> 2) + phase) & 1][std::abs(x - cx)];
}

// The sample depends only on the distance to the centre, which is the same
// for (cx +- dx, cy +- dy): each distance is sampled once for the up to four
// pixels that share it, a row of distances (one dy) at a time.
void FillRadial(QImage& image, const CM_Color& colour, const CM_StyleId& style)
{
    const int width = image.width();
    const int height = image.height();
    const int cx = static_cast<int>(width * 0.5);
    const int cy = static_cast<int>(height * 0.5);
    const double radius = std::sqrt(double(cx) * cx + double(cy) * cy);
    const int reachX = std::max(cx, width - 1 - cx);
    const int reachY = std::max(cy, height - 1 - cy);
    const auto n = static_cast<size_t>(reachX + 1);
    std::vector<double> t(n);
    std::vector<CM_Rgba> samples(n);
    std::vector<QRgb> over[2] = {std::vector<QRgb>(n), std::vector<QRgb>(n)}; // white, grey
    const QRgb* const lines[2] = {over[0].data(), over[1].data()};
    for (int dy = 0; dy <= reachY; ++dy) {
        Distances(dy, radius, t);
        colour.GetColors(style, t.data(), n, samples.data());
        OverBoth(samples.data(), n, over[0].data(), over[1].data());
        for (const int y : {cy - dy, cy + dy}) {
            if (y < 0 || y >= height || (dy == 0 && y != cy - dy))
                continue;
            FillRadialRow(reinterpret_cast<QRgb*>(image.scanLine(y)), width, cx, (y / 4) & 1, lines);
        }
    }
}

void DrawTexture(const QRect& rect, QPainter& painter, const CM_Texture& texture, const CM_StyleId& style)
{
    const PL_Bitmap display = texture.GetDisplayBmp16x16(style);
    if (const QPixmap* pixmap = display.GetQPixmap(); pixmap && !pixmap->isNull())
        painter.drawPixmap(rect, *pixmap);
}

} // namespace

void CUI_DrawHelperQt::DrawSolidColorRect(const QRect& rect, QPainter& painter, CM_Rgba colour)
{
    QImage image = MakeCanvas(rect);
    if (image.isNull())
        return;
    FillSolid(image, colour);
    painter.drawImage(rect.topLeft(), image);
}

void CUI_DrawHelperQt::DrawColorRect(
    const QRect& rect, QPainter& painter, const CM_StylizedColor& colour, bool linearOnly)
{
    if (!colour.m_color)
        return;
    if (colour.m_color->GetKindOfColor() != 0) {
        if (const auto* texture = dynamic_cast<const CM_Texture*>(colour.m_color))
            DrawTexture(rect, painter, *texture, colour.m_style);
        return;
    }
    const auto* solidOrGradient = dynamic_cast<const CM_Color*>(colour.m_color);
    if (!solidOrGradient)
        return;
    const CM_Color::enColorType type = solidOrGradient->GetColorType();
    if (type == CM_Color::kSolid) {
        DrawSolidColorRect(rect, painter, solidOrGradient->GetColor(colour.m_style));
        return;
    }
    QImage image = MakeCanvas(rect);
    if (image.isNull())
        return;
    if (type == CM_Color::kRadialGradient && !linearOnly)
        FillRadial(image, *solidOrGradient, colour.m_style);
    else
        FillLinear(image, *solidOrGradient, colour.m_style);
    painter.drawImage(rect.topLeft(), image);
}

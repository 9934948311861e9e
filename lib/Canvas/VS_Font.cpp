/*
 * Turns glyph tables into builder geometry and measures text from the same tables. Construction
 * walks the table once, keeping a pointer to each glyph's record and collecting advances, ascent
 * and descent in font units. Drawing then replays the commands of each glyph, and each advance
 * command moves the model matrix on for the next one. The scale is state kept in the font: sizing
 * for a fixed pixel height sets it, and both measuring and drawing use it until it is set again.
 */
#include "VS_Font.h"

#include "VS_CanvasObjBuilder.h"
#include "VS_GraphicOpsLink.h"
#include "VS_Matrix.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kEndOfTable = 256;

float Radians(float degrees)
{
    // The remainder is taken in double precision before rounding to float, so large angles stay
    // accurate; 450 degrees becomes 90, and -450 becomes -90.
    return float(std::fmod(double(degrees), 360.0) * std::numbers::pi / 180.0);
}

} // namespace

VS_Font::VS_Font(FontType type)
    : m_type(type)
{
    switch (type) {
    case kStrokeFont:
        ReadTable(strokeFont);
        break;
    case kFilledFont:
        ReadTable(filledFont);
        break;
    default:
        ReadTable(outlineFont);
        break;
    }
}

VS_Font::VS_Font(FontType type, const GlyphRecord* table)
    : m_type(type)
{
    ReadTable(table);
}

VS_Font::~VS_Font() = default;

VS_Font* VS_Font::GetFont(FontType type)
{
    // All three fonts are built at the first call, whichever type is asked for. Callers share
    // them, so a scale set through one pointer shows through every other pointer to that font.
    static VS_Font stroke(kStrokeFont);
    static VS_Font outline(kOutlineFont);
    static VS_Font filled(kFilledFont);
    if (type == kFilledFont)
        return &filled;
    if (type == kStrokeFont)
        return &stroke;
    return &outline;
}

void VS_Font::ReadTable(const GlyphRecord* table)
{
    if (!table)
        return;
    // Depends on m_type, which the constructors set before they call this. A stroke coordinate of
    // 9 becomes 9 x 14.25 = 128.25 font units.
    const float f = Factor();
    for (const GlyphRecord* record = table; (*record)[0] != kEndOfTable; ++record) {
        const int32_t code = (*record)[0];
        // A code outside a byte could never be drawn.
        if (code < 0 || code > 255)
            continue;
        // Points into the table without copying, so the table must outlive the font. If a code
        // occurs twice, the later record is the one drawn.
        m_glyphs[code] = *record;
        const int32_t* command = *record + 1;
        for (int i = 0; i < kGlyphCommands; ++i, command += 3) {
            const int32_t op = command[0];
            if (op == kGlyphEnd)
                break;
            if (op == kGlyphAdvance) {
                m_advances[code] = float(command[1]) * f;
                if (m_advances[code] > m_widestAdvance)
                    m_widestAdvance = m_advances[code];
                break;
            }
            // Only figure points count towards ascent and descent. Both start at 0, so the ascent
            // is never negative and the descent never positive.
            if (op < kGlyphStart || op > kGlyphLast)
                continue;
            const float y = float(command[2]) * f;
            if (y > m_ascent)
                m_ascent = y;
            if (y < m_descent)
                m_descent = y;
        }
    }
}

void VS_Font::GetStringWidth(const char* text, VS_Vector& size) const
{
    size = VS_Vector();
    if (!text || !*text)
        return;
    float width = 0.0f;
    for (const char* c = text; *c; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code < 128)
            width += m_advances[code];
    }
    size = VS_Vector(width * m_scale, m_ascent * m_scale, 0.0f);
}

void VS_Font::DrawText(VS_CanvasObjBuilder* builder, const VS_Vector& position, const char* text, float angle)
{
    if (!builder || !text)
        return;
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.RotateZ(-Radians(angle));
    m.Scale(m_scale, m_scale, 1.0f);
    m.Translate(position);
    // Drawing letters keeps adding advances to the model matrix, so the push and pop must enclose
    // the whole string; otherwise the caller's later drawing would be shifted.
    builder->PushMatrix();
    builder->AddModelMatrix(m);
    for (const char* c = text; *c; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code < 128 && m_glyphs[code])
            DrawLetter(builder, m_glyphs[code]);
    }
    builder->PopMatrix();
}

void VS_Font::DrawLetter(VS_CanvasObjBuilder* builder, const int32_t* glyph) const
{
    const float g = Factor();
    // The same rule as in Factor: any type but stroke and filled is handled as outline.
    const bool outline = m_type != kStrokeFont && m_type != kFilledFont;
    bool open = false;
    VS_Vector start;
    const int32_t* command = glyph + 1;
    for (int i = 0; i < kGlyphCommands; ++i, command += 3) {
        const int32_t op = command[0];
        const VS_Vector point(float(command[1]) * g, float(command[2]) * g, 0.0f);
        if (op == kGlyphStart) {
            // A figure left open by a damaged table ends where the next begins.
            if (open)
                builder->EndObject();
            if (m_type == kFilledFont)
                builder->BeginTriangleStrip();
            else
                builder->BeginPolyline();
            start = point;
            open = true;
            builder->AddVertice(point);
        } else if (op == kGlyphPoint || op == kGlyphLast) {
            // A point with no figure started has no primitive to belong to and is dropped.
            if (!open)
                continue;
            builder->AddVertice(point);
            if (op == kGlyphLast) {
                // Contours are stored without their closing point. A contour A, B, C is sent as
                // the polyline A, B, C, A; strokes stay open.
                if (outline)
                    builder->AddVertice(start);
                builder->EndObject();
                open = false;
            }
        } else if (op == kGlyphAdvance || op == kGlyphEnd) {
            if (open)
                builder->EndObject();
            if (op == kGlyphAdvance) {
                // The advance is in font units, since the scale is already in the matrix that
                // DrawText added. A glyph without this command leaves the next one at the same
                // origin.
                VS_Matrix advance;
                advance.TranslateMatrix(point);
                builder->AddModelMatrix(advance);
            }
            return;
        }
    }
    // Reached when all 256 commands are used up without an end or advance; the last figure still
    // has to be closed.
    if (open)
        builder->EndObject();
}

void VS_Font::ScaleForFixedSizeText(CGraphicOps& ops, VS_Vector& position, float size, float angle)
{
    const float a = Radians(angle);
    // In single precision, where the sine of a right angle is exactly 1:
    // truncating must not lose a pixel there.
    const float dx = size * std::sin(a);
    const float dy = size * std::cos(a);
    // Beyond an int a size is no pixel count; the text is not drawn.
    constexpr float kLimit = 2147483520.0f;
    const float height = m_ascent - m_descent;
    // Written as a negated test so that NaN is caught too. A font without glyph points has height
    // 0, which must not reach the division below.
    if (!(std::fabs(dx) < kLimit && std::fabs(dy) < kLimit) || height <= 0.0f) {
        m_scale = 0.0f;
        return;
    }
    const int pixelsX = int(dx);
    const int pixelsY = int(dy);
    // No pixels cover no world length, whatever the conversions round to.
    if (pixelsX == 0 && pixelsY == 0) {
        m_scale = 0.0f;
        return;
    }
    VS_Vector world;
    VS_GraphicOpsLink::ScreenSizeToWorld(ops, position, pixelsX, pixelsY, world);
    // World length of the pixel vector over the height in font units: a length of 50 for a height
    // of 250 gives a scale of 0.2.
    m_scale = std::fabs(std::sqrt(world.m_x * world.m_x + world.m_y * world.m_y) / height);
}

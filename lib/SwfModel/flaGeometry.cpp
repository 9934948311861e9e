/*
 * Turns SWF shape bodies into strokes with fill and line styles, and writes such shapes back as
 * DefineShape3 tags. A shape keeps a private copy of its tag body until BuildBloated parses it:
 * the style arrays go into a sub-geometry, edge records grow a pending stroke, and each finished
 * stroke moves into the current sub-geometry and widens the shape's box. A record with new styles
 * opens a further sub-geometry. Strokes refer to colours by pointer while the sub-geometry's lists
 * own them, so the lists may not be emptied without resetting the strokes. Points are held as
 * scaled floats and become twips again on output, through the stage width times 20.
 */
#include "flaGeometry.h"

#include "flaDump.h"
#include "flaPalette.h"
#include "flaRead.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// Twips stay well inside the 31 bits a move or the bounds can hold.
constexpr double kGeometryMaxTwips = 1073741823.0;
// An edge delta is a 17-bit signed field.
constexpr int kGeometryMaxDelta = 65535;

// Clamps before the cast, because converting a double outside the range of int is undefined. The
// limit is 2^30 - 1, so the difference of two clamped values still fits an int.
int flaGeometryClampTwips(double v)
{
    return int(std::clamp(v, -kGeometryMaxTwips, kGeometryMaxTwips));
}

// A point coordinate in twips, rounded half away from zero in single precision.
int flaGeometryTwips(float v, float k)
{
    // The later cast cuts toward zero, so the half takes the sign of the value: -2.75 becomes
    // -3.25 and then -3.
    float p = v * k;
    p += v < 0.0f ? -0.5f : 0.5f;
    return flaGeometryClampTwips(double(p));
}

// The extra bit is the sign, as these fields are read back as signed numbers.
int flaGeometrySignedBits(int magnitude)
{
    return flaDump::GetBitNumber(magnitude) + 1;
}

// At least one delta must be nonzero. With both zero the header would announce a vertical edge
// while no delta followed, and the rest of the bit stream would be misread.
void flaGeometryWriteStraight(flaDump& dump, int dx, int dy)
{
    const int n = WriteGeneralEdgeHeader(dump, dx, dy);
    if (dx != 0)
        dump.Bits(uint32_t(dx), n);
    if (dy != 0)
        dump.Bits(uint32_t(dy), n);
}

// A straight edge longer than a delta field can hold is written as equal
// pieces, so that the far end is reached exactly.
void flaGeometryStraightTo(flaDump& dump, int& penX, int& penY, int x, int y)
{
    // The products below can pass 32 bits: a distance near 2^31 is split into some 32,000 pieces
    // and multiplied by the piece number.
    const long long dx = (long long)x - penX;
    const long long dy = (long long)y - penY;
    if (dx == 0 && dy == 0)
        return;
    const long long largest = std::max(std::llabs(dx), std::llabs(dy));
    // Rounds the division up: 65535 gives one piece, 65536 gives two and 150000 gives three.
    const long long pieces = (largest + kGeometryMaxDelta - 1) / kGeometryMaxDelta;
    long long doneX = 0;
    long long doneY = 0;
    for (long long i = 1; i <= pieces; ++i) {
        // Each target is worked out from the full distance, not by adding a rounded step, so no
        // error builds up. For 65537 in two pieces the targets are 32768 and 65537, hence steps of
        // 32768 and 32769.
        const long long toX = dx * i / pieces;
        const long long toY = dy * i / pieces;
        if (toX != doneX || toY != doneY)
            flaGeometryWriteStraight(dump, int(toX - doneX), int(toY - doneY));
        doneX = toX;
        doneY = toY;
    }
    penX = x;
    penY = y;
}

// A curve whose deltas do not fit is halved until they do.
void flaGeometryCurveTo(flaDump& dump, int& penX, int& penY, double cx, double cy, double ax, double ay, int depth)
{
    const int icx = flaGeometryClampTwips(std::floor(cx + 0.5));
    const int icy = flaGeometryClampTwips(std::floor(cy + 0.5));
    const int iax = flaGeometryClampTwips(std::floor(ax + 0.5));
    const int iay = flaGeometryClampTwips(std::floor(ay + 0.5));
    // The format stores the control point relative to the pen and the anchor relative to the
    // control point.
    const long long d[4] = {(long long)icx - penX, (long long)icy - penY, (long long)iax - icx, (long long)iay - icy};
    long long largest = 0;
    for (long long v : d)
        largest = std::max(largest, std::llabs(v));
    // Halving cuts the deltas about in half each time, so clamped coordinates need around 16
    // levels; the depth limit just guarantees an end.
    if (largest > kGeometryMaxDelta && depth < 40) {
        const double px = penX;
        const double py = penY;
        // The point of the quadratic curve at its middle. For start 0, control 100000 and anchor
        // 200000 it is 100000, and the first half gets control 50000, so both of its deltas are
        // 50000 and fit.
        const double mx = (px + 2.0 * cx + ax) / 4.0;
        const double my = (py + 2.0 * cy + ay) / 4.0;
        flaGeometryCurveTo(dump, penX, penY, (px + cx) / 2.0, (py + cy) / 2.0, mx, my, depth + 1);
        // The first call has moved the pen to the rounded midpoint. This half measures its deltas
        // from there, so the rounding leaves no gap.
        flaGeometryCurveTo(dump, penX, penY, (cx + ax) / 2.0, (cy + ay) / 2.0, ax, ay, depth + 1);
        return;
    }
    // One width serves all four deltas, so the largest decides it. It is stored less 2 in four
    // bits, which makes 17 the widest field.
    const int n = std::min(flaGeometrySignedBits(int(std::min<long long>(largest, kGeometryMaxDelta))), 17);
    dump.Bit(true);
    dump.Bit(false);
    dump.Bits(uint32_t(n - 2), 4);
    for (long long v : d)
        dump.Bits(uint32_t(int(v)), n);
    penX = iax;
    penY = iay;
}

} // namespace

// ---------------------------------------------------------------------------

void flaStroke::Transform(const flaMatrix& m)
{
    // Both coordinates are saved first, because the new y still needs the old x.
    for (flaPoint& p : *this) {
        const float x = p.x;
        const float y = p.y;
        p.x = m.a * x + m.c * y + m.tx;
        p.y = m.b * x + m.d * y + m.ty;
    }
}

bool operator==(const flaGradientSteps& l, const flaGradientSteps& r)
{
    if (l.count != r.count)
        return false;
    // Steps beyond the count are not compared, so leftovers there cannot make equal gradients
    // differ. The clamp keeps a bad count inside the arrays.
    const int n = std::clamp(int(l.count), 0, flaGradientSteps::kMaxSteps);
    for (int i = 0; i < n; ++i)
        if (l.colours[i] != r.colours[i] || l.ratios[i] != r.ratios[i])
            return false;
    return true;
}

// ---------------------------------------------------------------------------

flaColor::flaColor(int characterId, int styleIndex, long long colourId, ColorType type, bool repeat, int bitmapId,
    const flaMatrix& matrix)
    : m_styleKey(flaPalette::CreateFlashKey(characterId, styleIndex, false))
    , m_colourId(colourId)
    , m_type(type)
    , m_matrix(matrix)
    , m_bitmapId(bitmapId)
    , m_repeat(repeat)
{ }

flaColor::flaColor(int characterId, int styleIndex, long long colourId, ColorType type, const flaRGBA& colour)
    : m_styleKey(flaPalette::CreateFlashKey(characterId, styleIndex, false))
    , m_colourId(colourId)
    , m_type(type)
    , m_colour(colour)
{ }

// Line styles pass true to the key and fills pass false, as both kinds are numbered from zero in
// their own lists.
flaColor::flaColor(
    int characterId, int styleIndex, long long colourId, ColorType type, const flaRGBA& colour, float width)
    : m_styleKey(flaPalette::CreateFlashKey(characterId, styleIndex, true))
    , m_colourId(colourId)
    , m_type(type)
    , m_colour(colour)
    , m_lineWidth(width)
{ }

flaColor::flaColor(int characterId, int styleIndex, long long colourId, ColorType type, const flaGradientSteps& steps,
    const flaMatrix& matrix)
    : m_styleKey(flaPalette::CreateFlashKey(characterId, styleIndex, false))
    , m_colourId(colourId)
    , m_type(type)
    , m_matrix(matrix)
{
    // The count is clamped before the copy, so the stored count never exceeds the steps held.
    m_steps.count = std::clamp(int(steps.count), 0, flaGradientSteps::kMaxSteps);
    for (int i = 0; i < m_steps.count; ++i) {
        m_steps.colours[i] = steps.colours[i];
        m_steps.ratios[i] = steps.ratios[i];
    }
}

// Gradients and bitmaps carry a matrix into shape space, so the new one is applied after it. A
// line has a single width, which is scaled by the root of the area change: a = 2 and d = 8 give a
// determinant of 16 and a width four times as large. The absolute value covers mirroring. Solid
// fills stay as they are.
void flaColor::Transform(const flaMatrix& m)
{
    if (m_type == linearGradient || m_type == radialGradient || m_type == bitmapFill) {
        flaMatrix product;
        product.Multiply(m_matrix, m);
        m_matrix = product;
    } else if (m_type == lineStyle) {
        m_lineWidth *= std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    }
}

// Matrix, bitmap repeat and line width are left out of the comparison, so compatible colours may
// still differ in these.
bool flaColor::IsCompatible(const flaColor& other) const
{
    if (m_type != other.m_type || m_colourId != other.m_colourId)
        return false;
    switch (m_type) {
    case linearGradient:
    case radialGradient:
        return m_steps == other.m_steps;
    case bitmapFill:
        return m_bitmapId == other.m_bitmapId;
    default:
        return m_colour == other.m_colour;
    }
}

// An ordering for sorted containers. A nonzero colour id decides alone, so two colours sharing one
// are equivalent whatever they contain; with id 0 the content is compared. A line and a solid fill
// of the same colour are equivalent, and matrices are ignored.
bool flaColor::LessIgnoreMatrix::operator()(const flaColor* l, const flaColor* r) const
{
    if (l->m_colourId != r->m_colourId)
        return l->m_colourId < r->m_colourId;
    if (l->m_colourId != 0)
        return false;
    const auto kind = [](ColorType t) { return t == lineStyle ? solidFill : t; };
    if (kind(l->m_type) != kind(r->m_type))
        return kind(l->m_type) < kind(r->m_type);
    const auto rgba = [](const flaRGBA& c) { return std::make_tuple(c.red, c.green, c.blue, c.alpha); };
    switch (kind(l->m_type)) {
    case linearGradient:
    case radialGradient: {
        if (l->m_steps.count != r->m_steps.count)
            return l->m_steps.count < r->m_steps.count;
        const int n = std::clamp(int(l->m_steps.count), 0, flaGradientSteps::kMaxSteps);
        for (int i = 0; i < n; ++i) {
            // Ratio comes before colour, and the first step that differs decides.
            const auto a = std::make_tuple(l->m_steps.ratios[i], rgba(l->m_steps.colours[i]));
            const auto b = std::make_tuple(r->m_steps.ratios[i], rgba(r->m_steps.colours[i]));
            if (a != b)
                return a < b;
        }
        return false;
    }
    case bitmapFill:
        return l->m_bitmapId < r->m_bitmapId;
    default:
        return rgba(l->m_colour) < rgba(r->m_colour);
    }
}

// Writes one style record in DefineShape3 form, where colours carry alpha. A fill begins with its
// type byte; a line has none and begins with its width.
void flaColor::DumpColorInFile(flaDump& dump) const
{
    const auto rgba = [&dump](const flaRGBA& c) {
        dump.DataU8(c.red);
        dump.DataU8(c.green);
        dump.DataU8(c.blue);
        dump.DataU8(c.alpha);
    };
    switch (m_type) {
    case solidFill:
        dump.DataU8(0x00);
        rgba(m_colour);
        break;
    case lineStyle: {
        // A hairline is written as one twip, matching the parser, which reads widths up to 1 as
        // zero. Other widths are scaled and cut to a whole number: 0.125 at a stage width of 400
        // gives 1000. The clamp fits the 16-bit field.
        int width = 1;
        if (!IsHairLine())
            width = int(std::clamp(double(m_lineWidth) * 20.0 * dump.GetStageWidth(), 0.0, 65535.0));
        dump.DataU16(uint16_t(width));
        rgba(m_colour);
        break;
    }
    case linearGradient:
    case radialGradient: {
        dump.DataU8(m_type == linearGradient ? 0x10 : 0x12);
        m_matrix.DumpInFile(dump);
        // The written count and the loop share one clamped value, since a reader relies on the
        // count to find the next field.
        const int n = std::clamp(int(m_steps.count), 0, flaGradientSteps::kMaxSteps);
        dump.DataU8(uint8_t(n));
        for (int i = 0; i < n; ++i) {
            dump.DataU8(m_steps.ratios[i]);
            rgba(m_steps.colours[i]);
        }
        break;
    }
    case bitmapFill:
        dump.DataU8(m_repeat ? 0x40 : 0x41);
        dump.DataU16(uint16_t(m_bitmapId));
        m_matrix.DumpInFile(dump);
        break;
    }
}

// The list owns its colours. Strokes still pointing at them are left dangling, so the caller must
// give those strokes new colours or drop them.
void flaColorList::DeleteAllElements()
{
    for (flaColor* colour : *this)
        delete colour;
    clear();
}

// ---------------------------------------------------------------------------

int GetColourIndex(const flaColor* colour, const flaColorList& list)
{
    // Indices start at 1 because 0 means no style in a shape record: the third entry gives 3. The
    // search is by pointer, so an equal colour from another list also gives 0.
    if (!colour)
        return 0;
    const auto it = std::find(list.begin(), list.end(), colour);
    return it == list.end() ? 0 : int(it - list.begin()) + 1;
}

void DumpColorList(const flaColorList& list, flaDump& dump)
{
    // The count field holds 16 bits at most; styles beyond are not written.
    const auto count = std::min<std::size_t>(list.size(), 0xFFFF);
    // The byte 0xFF announces a 16-bit count, so 254 is the largest count that fits in one byte. A
    // count of 300 is written as 0xFF followed by 300.
    if (count < 255) {
        dump.DataU8(uint8_t(count));
    } else {
        dump.DataU8(0xFF);
        dump.DataU16(uint16_t(count));
    }
    for (std::size_t i = 0; i < count; ++i)
        list[i]->DumpColorInFile(dump);
}

// Returns the field width, which the caller must use for the deltas that follow.
int WriteGeneralEdgeHeader(flaDump& dump, int dx, int dy)
{
    dump.Bit(true);
    dump.Bit(true);
    const int n = std::min(std::max(flaGeometrySignedBits(std::abs(dx)), flaGeometrySignedBits(std::abs(dy))), 17);
    dump.Bits(uint32_t(n - 2), 4);
    // The bits 0, 1 mean a vertical edge with just dy, 0, 0 a horizontal one with just dx, and a
    // single 1 means that both follow.
    if (dx == 0) {
        dump.Bit(false);
        dump.Bit(true);
    } else if (dy == 0) {
        dump.Bit(false);
        dump.Bit(false);
    } else {
        dump.Bit(true);
    }
    return n;
}

// ---------------------------------------------------------------------------

flaSubGeometry::StrokeStyle::StrokeStyle(const StrokeStyle& other)
    : stroke(other.stroke ? new flaStroke(*other.stroke) : nullptr)
    , style(other.style ? new flaStyle(*other.style) : nullptr)
    , fill0Index(other.fill0Index)
    , fill1Index(other.fill1Index)
    , lineIndex(other.lineIndex)
{ }

// The source is left with null pointers, so its destructor deletes nothing. Without that, moving
// an entry into the stroke vector would free its stroke.
flaSubGeometry::StrokeStyle::StrokeStyle(StrokeStyle&& other) noexcept
    : stroke(std::exchange(other.stroke, nullptr))
    , style(std::exchange(other.style, nullptr))
    , fill0Index(other.fill0Index)
    , fill1Index(other.fill1Index)
    , lineIndex(other.lineIndex)
{ }

// Copies first and then moves, so a failed allocation leaves this entry unchanged. The copied
// style still points at the same colours as the source.
flaSubGeometry::StrokeStyle& flaSubGeometry::StrokeStyle::operator=(const StrokeStyle& other)
{
    if (this != &other) {
        StrokeStyle copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Assigning to itself has to be caught, because the old stroke and style are deleted before the
// new ones are taken.
flaSubGeometry::StrokeStyle& flaSubGeometry::StrokeStyle::operator=(StrokeStyle&& other) noexcept
{
    if (this != &other) {
        delete stroke;
        delete style;
        stroke = std::exchange(other.stroke, nullptr);
        style = std::exchange(other.style, nullptr);
        fill0Index = other.fill0Index;
        fill1Index = other.fill1Index;
        lineIndex = other.lineIndex;
    }
    return *this;
}

flaSubGeometry::StrokeStyle::~StrokeStyle()
{
    // Stroke and style belong to the entry, but the colours the style points at belong to the
    // sub-geometry's lists.
    delete stroke;
    delete style;
}

flaSubGeometry::flaSubGeometry(flaGeometry& shape, const flaSubGeometry* previous)
    : m_shape(&shape)
{
    // Style numbers run on through the shape: a previous base of 3 with 2 fills gives 5 here. The
    // sizes are read once, so the previous sub-geometry needs its full style lists before this one
    // is made.
    if (previous) {
        m_fillBase = previous->m_fillBase + int(previous->m_fills.size());
        m_lineBase = previous->m_lineBase + int(previous->m_lines.size());
    }
}

// Reuses an equal fill, so callers can ask for a colour per stroke without growing the list. The
// returned pointer stays owned by the list. The index given to a new colour is its position plus
// the base.
flaColor* flaSubGeometry::CreateSolidColour(const flaRGBA& colour, long long colourId)
{
    for (flaColor* c : m_fills)
        if (c->m_type == flaColor::solidFill && c->m_colour == colour && c->m_colourId == colourId)
            return c;
    m_fills.push_back(
        new flaColor(m_shape->GetId(), int(m_fills.size()) + m_fillBase, colourId, flaColor::solidFill, colour));
    return m_fills.back();
}

// Width is part of the match and is compared exactly, so two slightly different widths become two
// line styles.
flaColor* flaSubGeometry::CreateLineColour(float width, const flaRGBA& colour, long long colourId)
{
    for (flaColor* c : m_lines)
        if (c->m_colour == colour && c->m_lineWidth == width && c->m_colourId == colourId)
            return c;
    m_lines.push_back(
        new flaColor(m_shape->GetId(), int(m_lines.size()) + m_lineBase, colourId, flaColor::lineStyle, colour, width));
    return m_lines.back();
}

flaColor* flaSubGeometry::CreateBitmapColour(bool repeat, int bitmapId, const flaMatrix& matrix, long long colourId)
{
    for (flaColor* c : m_fills)
        if (c->m_type == flaColor::bitmapFill && c->m_colourId == colourId && c->m_bitmapId == bitmapId
            && c->m_matrix == matrix)
            return c;
    m_fills.push_back(new flaColor(
        m_shape->GetId(), int(m_fills.size()) + m_fillBase, colourId, flaColor::bitmapFill, repeat, bitmapId, matrix));
    return m_fills.back();
}

flaColor* flaSubGeometry::CreateGradientColour(
    flaColor::ColorType type, const flaMatrix& matrix, const flaGradientSteps& steps, long long colourId)
{
    for (flaColor* c : m_fills)
        if (c->m_type == type && c->m_colourId == colourId && c->m_steps == steps && c->m_matrix == matrix)
            return c;
    m_fills.push_back(new flaColor(m_shape->GetId(), int(m_fills.size()) + m_fillBase, colourId, type, steps, matrix));
    return m_fills.back();
}

// Takes ownership of both arguments. The style's colours must already be in this sub-geometry's
// lists, because the written indices are looked up here and a colour not found becomes 0, no
// style. Later changes to the lists do not update them.
void flaSubGeometry::AddStroke(flaStroke* stroke, flaStyle* style)
{
    StrokeStyle entry(stroke, style);
    entry.fill0Index = GetColourIndex(style->fill0, m_fills);
    entry.fill1Index = GetColourIndex(style->fill1, m_fills);
    entry.lineIndex = GetColourIndex(style->line, m_lines);
    m_shape->UpdateBBox(stroke);
    m_strokes.push_back(std::move(entry));
}

// Replaces all styles by one solid fill, opaque black when no colour is given. The old colours are
// deleted first, so the loop must reach every stroke, or some would keep dangling pointers. The
// new fill is the sole list entry, hence index 1.
void flaSubGeometry::resetColor(const flaRGBA* colour)
{
    m_fills.DeleteAllElements();
    m_lines.DeleteAllElements();
    const flaRGBA black {0, 0, 0, 255};
    flaColor* fill = CreateSolidColour(colour ? *colour : black, 0);
    for (StrokeStyle& entry : m_strokes) {
        entry.style->fill0 = nullptr;
        entry.style->fill1 = fill;
        entry.style->line = nullptr;
        entry.fill0Index = 0;
        entry.fill1Index = 1;
        entry.lineIndex = 0;
    }
}

// Copies the strokes deeply, but their styles still point at the colours of the other
// sub-geometry, and the lists here stay unchanged. Calling resetColor afterwards gives them
// colours of their own. The shape's box is not widened here.
void flaSubGeometry::copyStrokeData(const flaSubGeometry& other)
{
    if (&other == this)
        return;
    m_strokes = other.m_strokes;
}

// Widens the shape's box by the moved points but does not shrink it, so flaGeometry::Transform
// empties the box first.
void flaSubGeometry::Transform(const flaMatrix& m)
{
    for (StrokeStyle& entry : m_strokes) {
        entry.stroke->Transform(m);
        m_shape->UpdateBBox(entry.stroke);
    }
    for (flaColor* c : m_fills)
        c->Transform(m);
    for (flaColor* c : m_lines)
        c->Transform(m);
}

// The running maximum is passed in and returned, which lets the shape chain the call over its
// sub-geometries.
float flaSubGeometry::GetMaxLineWidth(float start) const
{
    for (const flaColor* c : m_lines)
        start = std::max(start, c->m_lineWidth);
    return start;
}

// Reports the widths through the references, since the stroke records after this must write their
// style indices with exactly these sizes. Both widths are stored in four bits, hence the cap of
// 15.
void flaSubGeometry::DumpStyleBits(flaDump& dump, int& fillBits, int& lineBits) const
{
    fillBits = std::min(flaDump::GetBitNumber(int(std::min<std::size_t>(m_fills.size(), 0xFFFF))), 15);
    lineBits = std::min(flaDump::GetBitNumber(int(std::min<std::size_t>(m_lines.size(), 0xFFFF))), 15);
    dump.Bits(uint32_t(fillBits), 4);
    dump.Bits(uint32_t(lineBits), 4);
}

void flaSubGeometry::DumpFillStyleArray(flaDump& dump, int& fillBits, int& lineBits) const
{
    DumpColorList(m_fills, dump);
    DumpColorList(m_lines, dump);
    DumpStyleBits(dump, fillBits, lineBits);
}

void flaSubGeometry::DumpStrokeList(flaDump& dump, int fillBits, int lineBits) const
{
    // Selected styles and pen position start afresh for each sub-geometry. Dump brings the reader
    // of the file to the same state before it calls this.
    Current current;
    Pen pen;
    for (const StrokeStyle& entry : m_strokes) {
        const flaStyle& style = *entry.style;
        if (style.fill0 == style.fill1 && !style.line)
            continue; // it would draw nothing
        // DumpStyleChange reads the first point, so an empty stroke may not get that far.
        if (entry.stroke->empty())
            continue;
        DumpStyleChange(dump, entry, current, pen, fillBits, lineBits);
        DumpStroke(dump, entry, pen);
    }
}

// Writes a record just for what differs from the last stroke, and none at all when a stroke
// continues from the pen with the same styles. The flags go out as line, fill 1, fill 0 and move,
// while their values follow in the reverse order, as the format demands.
void flaSubGeometry::DumpStyleChange(
    flaDump& dump, const StrokeStyle& entry, Current& current, Pen& pen, int fillBits, int lineBits) const
{
    const float k = float(dump.GetStageWidth()) * 20.0f;
    const flaPoint& first = entry.stroke->front();
    const int x = flaGeometryTwips(first.x, k);
    const int y = flaGeometryTwips(first.y, k);
    const flaStyle& style = *entry.style;
    const bool fill0Changed = style.fill0 != current.fill0;
    const bool fill1Changed = style.fill1 != current.fill1;
    const bool lineChanged = style.line != current.line;
    const bool move = x != pen.x || y != pen.y;
    if (!fill0Changed && !fill1Changed && !lineChanged && !move)
        return;
    dump.Bit(false);
    dump.Bit(false);
    dump.Bit(lineChanged);
    dump.Bit(fill1Changed);
    dump.Bit(fill0Changed);
    dump.Bit(move);
    if (move) {
        // The width field has five bits. Coordinates are clamped to 30 bits, so with the sign they
        // need 31 at most, which just fits.
        const int n = std::max(flaGeometrySignedBits(std::abs(x)), flaGeometrySignedBits(std::abs(y)));
        dump.Bits(uint32_t(n), 5);
        dump.Bits(uint32_t(x), n);
        dump.Bits(uint32_t(y), n);
        pen.x = x;
        pen.y = y;
    }
    if (fill0Changed)
        dump.Bits(uint32_t(entry.fill0Index), fillBits);
    if (fill1Changed)
        dump.Bits(uint32_t(entry.fill1Index), fillBits);
    if (lineChanged)
        dump.Bits(uint32_t(entry.lineIndex), lineBits);
    current.fill0 = style.fill0;
    current.fill1 = style.fill1;
    current.line = style.line;
}

void flaSubGeometry::DumpStroke(flaDump& dump, const StrokeStyle& entry, Pen& pen) const
{
    if (entry.style->edgeKind == flaStyle::straight)
        DumpLineEdge(dump, *entry.stroke, pen);
    else
        DumpCurveEdge(dump, *entry.stroke, pen);
}

void flaSubGeometry::DumpLineEdge(flaDump& dump, const flaStroke& stroke, Pen& pen) const
{
    const float k = float(dump.GetStageWidth()) * 20.0f;
    // Starts at 1, because DumpStyleChange has already brought the pen to the first point.
    for (std::size_t i = 1; i < stroke.size(); ++i)
        flaGeometryStraightTo(dump, pen.x, pen.y, flaGeometryTwips(stroke[i].x, k), flaGeometryTwips(stroke[i].y, k));
}

void flaSubGeometry::DumpCurveEdge(flaDump& dump, const flaStroke& stroke, Pen& pen) const
{
    const float k = float(dump.GetStageWidth()) * 20.0f;
    // Points come in threes: start, control, anchor. The start repeats the previous anchor and is
    // not written, as the pen is already there. An incomplete group at the end is dropped.
    for (std::size_t i = 0; i + 2 < stroke.size(); i += 3) {
        const flaPoint& start = stroke[i];
        const flaPoint& control = stroke[i + 1];
        const flaPoint& anchor = stroke[i + 2];
        const int ax = flaGeometryTwips(anchor.x, k);
        const int ay = flaGeometryTwips(anchor.y, k);
        // A control point lying on the start makes the curve a straight line, so it is written as
        // one.
        if (control.x == start.x && control.y == start.y) {
            flaGeometryStraightTo(dump, pen.x, pen.y, ax, ay);
            continue;
        }
        flaGeometryCurveTo(
            dump, pen.x, pen.y, flaGeometryTwips(control.x, k), flaGeometryTwips(control.y, k), ax, ay, 0);
    }
}

void flaSubGeometry::Dump(flaDump& dump, int& fillBits, int& lineBits) const
{
    // A style change record with all five flags set. It moves to 0, 0 with two-bit fields and
    // selects no styles, so that the file's state matches the fresh one DumpStrokeList begins
    // with.
    dump.Bit(false);
    for (int i = 0; i < 5; ++i)
        dump.Bit(true);
    dump.Bits(2, 5);
    dump.Bits(0, 2);
    dump.Bits(0, 2);
    // These zeros still use the previous widths, because the new ones take effect after the style
    // arrays. DumpFillStyleArray then overwrites both variables.
    dump.Bits(0, fillBits);
    dump.Bits(0, fillBits);
    dump.Bits(0, lineBits);
    DumpFillStyleArray(dump, fillBits, lineBits);
    DumpStrokeList(dump, fillBits, lineBits);
}

// Reads the fill array and then the line array. On a false return the styles read so far stay in
// the lists, and the reader's position is no longer useful to the caller.
bool flaSubGeometry::ParseShapeStyle(bool alpha, flaRead& reader, int characterId)
{
    const auto colourOf = [&reader, alpha]() {
        const uint32_t c = reader.GetColor(alpha);
        return flaRGBA {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
    };
    const auto countOf = [&reader]() -> uint32_t {
        uint32_t n = reader.GetByte();
        if (n == 0xFF)
            n = reader.GetWord();
        return n;
    };
    // Every style takes at least three bytes, so a count beyond a third of
    // what is left cannot be the tag's.
    uint32_t fillCount = countOf();
    if (fillCount > reader.GetRestOfTagLength() / 3)
        return false;
    // Styles are appended even when they equal an earlier one, unlike in the Create methods,
    // because the shape's records name them by position.
    for (uint32_t i = 0; i < fillCount; ++i) {
        const int index = int(m_fills.size()) + m_fillBase;
        const uint8_t type = reader.GetByte();
        if (type == 0x10 || type == 0x12) {
            flaMatrix matrix;
            matrix.ReadFromFile(reader);
            flaGradientSteps steps;
            const int n = reader.GetByte();
            // Reads all the steps the tag declares but keeps those that fit, so the reader still
            // stands at the next style afterwards.
            for (int s = 0; s < n; ++s) {
                const uint8_t ratio = reader.GetByte();
                const flaRGBA colour = colourOf();
                if (s < flaGradientSteps::kMaxSteps) {
                    steps.ratios[s] = ratio;
                    steps.colours[s] = colour;
                }
            }
            steps.count = std::min(n, flaGradientSteps::kMaxSteps);
            m_fills.push_back(new flaColor(characterId, index, 0,
                type == 0x10 ? flaColor::linearGradient : flaColor::radialGradient, steps, matrix));
        } else if ((type & 0x40) || (type & 0x01)) {
            const int bitmapId = reader.GetWord();
            flaMatrix matrix;
            matrix.ReadFromFile(reader);
            m_fills.push_back(
                new flaColor(characterId, index, 0, flaColor::bitmapFill, (type & 0x40) != 0, bitmapId, matrix));
        } else {
            m_fills.push_back(new flaColor(characterId, index, 0, flaColor::solidFill, colourOf()));
        }
    }
    const uint32_t lineCount = countOf();
    // A line style takes at least five bytes, two of width and three of colour: with 20 bytes
    // left, a count above 4 is refused.
    if (lineCount > reader.GetRestOfTagLength() / 5)
        return false;
    for (uint32_t i = 0; i < lineCount; ++i) {
        const int index = int(m_lines.size()) + m_lineBase;
        const int twips = reader.GetWord();
        const flaRGBA colour = colourOf();
        // Widths up to one twip become 0, which is written back as a hairline. Others get the same
        // scale as the points, so both can be transformed together.
        const float width = twips <= 1 ? 0.0f : float(twips) * reader.GetCoordinateScale();
        m_lines.push_back(new flaColor(characterId, index, 0, flaColor::lineStyle, colour, width));
    }
    return true;
}

// ---------------------------------------------------------------------------

flaGeometryCurrentParserVariable::flaGeometryCurrentParserVariable(
    flaGeometry& shape_, flaSubGeometry* sub_, float scale_)
    : shape(&shape_)
    , sub(sub_)
    , scale(scale_)
{ }

flaGeometryCurrentParserVariable::~flaGeometryCurrentParserVariable()
{
    // A stroke not yet handed to a sub-geometry still belongs to the parser state, for instance
    // when parsing stops early.
    delete stroke;
}

void flaGeometryCurrentParserVariable::StartStroke(int x, int y)
{
    // An emptied stroke object is reused. If the stroke already has points, this one is added to
    // them, so callers check for that first.
    if (!stroke)
        stroke = new flaStroke;
    stroke->AddPoint(float(x) * scale, float(y) * scale);
}

void flaGeometryCurrentParserVariable::AddStrokeToGeometry()
{
    if (!stroke)
        return;
    // A single point draws nothing. It is what remains after a move followed by another move, so
    // the stroke is emptied and kept for the next start.
    if (stroke->size() < 2) {
        stroke->clear();
        return;
    }
    // Record indices count from 1. Zero and numbers beyond the list both give null, no style, so a
    // bad index cannot read outside the list.
    const auto pick = [](const flaColorList& list, int index) -> flaColor* {
        return index >= 1 && std::size_t(index) <= list.size() ? list[std::size_t(index) - 1] : nullptr;
    };
    auto* style = new flaStyle;
    style->edgeKind = edgeKind;
    style->fill0 = pick(sub->GetFillStyles(), fill0);
    style->fill1 = pick(sub->GetFillStyles(), fill1);
    style->line = pick(sub->GetLineStyles(), line);
    sub->AddStroke(stroke, style);
    // The sub-geometry owns the stroke now; clearing the pointer keeps the destructor from
    // deleting it again.
    stroke = nullptr;
}

// ---------------------------------------------------------------------------

flaGeometry::flaGeometry(int id)
    : flaCharacterBase(id)
{ }

flaGeometry::flaGeometry(int id, flaRead& reader, bool alpha)
    : flaCharacterBase(id)
    , m_alpha(alpha)
{
    // The body is copied as it is: it is not a file, so it is never inflated.
    const uint32_t n = reader.GetRestOfTagLength();
    // The copy starts at the reader's current position, so the caller must have read the character
    // id already. Parsing can then wait until after the source reader is gone.
    m_reader = std::make_unique<flaRead>(int(n), nullptr);
    if (n)
        std::memcpy(m_reader->GetData(), reader.GetData() + reader.GetPosition(), n);
    // The style parser checks its counts against the rest of the tag, so the private reader needs
    // its own tag end.
    m_reader->SetTagEnd(n);
    m_reader->SetCoordinateScale(reader.GetCoordinateScale());
}

flaGeometry::~flaGeometry() = default;

// Takes effect at the end of BuildBloated. On a shape already built it shows after DestroyBloated
// and a new build.
void flaGeometry::SetTransformation(const flaMatrix& matrix)
{
    m_transformation = matrix;
    m_hasTransformation = true;
}

flaSubGeometry* flaGeometry::AddChildGeometry()
{
    // The previous sub-geometry supplies the style bases. Elements are held by pointer, so earlier
    // sub-geometries keep their addresses when the vector grows.
    const flaSubGeometry* previous = m_subs.empty() ? nullptr : m_subs.back().get();
    m_subs.push_back(std::make_unique<flaSubGeometry>(*this, previous));
    return m_subs.back().get();
}

// Control points count as well. A curve stays within its control polygon, so the box may be larger
// than the drawn shape but not smaller.
void flaGeometry::UpdateBBox(const flaStroke* stroke)
{
    for (const flaPoint& p : *stroke) {
        m_box.xmin = std::min(m_box.xmin, double(p.x));
        m_box.xmax = std::max(m_box.xmax, double(p.x));
        m_box.ymin = std::min(m_box.ymin, double(p.y));
        m_box.ymax = std::max(m_box.ymax, double(p.y));
    }
}

float flaGeometry::GetMaxLineWidth() const
{
    float width = 0.0f;
    for (const auto& sub : m_subs)
        width = sub->GetMaxLineWidth(width);
    return width;
}

void flaGeometry::Transform(const flaMatrix& m)
{
    // Emptied first, or the extent before the transformation would remain in the box. The
    // sub-geometries fill it again from their moved points.
    m_box = flaBoundingBox();
    for (const auto& sub : m_subs)
        sub->Transform(m);
}

void flaGeometry::DumpCharacterInFile(flaDump& dump) const
{
    // This is 32 << 6 | 63: DefineShape3 with the long header, whose 32-bit length follows. The
    // length is unknown until the body is written, so a zero holds its place.
    dump.DataU16(0x083F);
    const int lengthAt = dump.GetCurrentPosition();
    dump.DataU32(0);
    const int bodyAt = dump.GetCurrentPosition();
    dump.DataU16(uint16_t(GetId()));

    int32_t bounds[4] = {0, 0, 0, 0};
    if (!m_box.IsEmpty()) {
        const double k = double(dump.GetStageWidth()) * 20.0;
        // Lines reach half their width beyond the points. At a stage width of 100, an xmin of -0.5
        // with a width of 0.125 gives -1000 - 125 = -1125 twips.
        const double half = double(GetMaxLineWidth()) * 0.5 * k;
        const auto round = [](double box, double v) { return flaGeometryClampTwips(v + (box < 0 ? -0.5 : 0.5)); };
        bounds[0] = round(m_box.xmin, m_box.xmin * k - half);
        bounds[1] = round(m_box.xmax, m_box.xmax * k + half);
        bounds[2] = round(m_box.ymin, m_box.ymin * k - half);
        bounds[3] = round(m_box.ymax, m_box.ymax * k + half);
    }
    int n = 0;
    for (int32_t v : bounds)
        n = std::max(n, flaDump::GetBitNumber(std::abs(v)));
    // One more bit for the sign; all four bounds share this width.
    ++n;
    dump.Bits(uint32_t(n), 5);
    for (int32_t v : bounds)
        dump.Bits(uint32_t(v), n);
    dump.PadLastByte();

    int fillBits = 1;
    int lineBits = 1;
    if (!m_subs.empty()) {
        // The first style arrays stand directly in the tag, while later sub-geometries introduce
        // theirs with a style change record through Dump.
        m_subs.front()->DumpFillStyleArray(dump, fillBits, lineBits);
        m_subs.front()->DumpStrokeList(dump, fillBits, lineBits);
        for (std::size_t i = 1; i < m_subs.size(); ++i)
            m_subs[i]->Dump(dump, fillBits, lineBits);
    } else {
        // A shape without content still needs both empty style arrays and two index widths to be
        // readable.
        dump.DataU8(0);
        dump.DataU8(0);
        dump.Bits(1, 4);
        dump.Bits(1, 4);
    }
    // Six zero bits are the end record: a non-edge record without flags.
    dump.Bits(0, 6);
    dump.PadLastByte();
    dump.FixU32(lengthAt, uint32_t(dump.GetCurrentPosition() - bodyAt));
}

// The copied tag body is kept, so BuildBloated can parse the shape again. A shape without one is
// not rebuilt.
void flaGeometry::DestroyBloated()
{
    m_subs.clear();
    m_box = flaBoundingBox();
    m_built = false;
}

void flaGeometry::BuildBloated()
{
    if (m_built || !m_reader)
        return;
    DestroyBloated();
    // Set after DestroyBloated, which clears it, and before parsing, so a body that fails to parse
    // is not tried again on each call.
    m_built = true;
    flaRead& reader = *m_reader;
    reader.SetPosition(0);
    SRECT bounds;
    // Read to step past the bounds. The box is computed from the points instead, so it holds no
    // line width.
    reader.GetRect(&bounds);
    flaSubGeometry* first = AddChildGeometry();
    if (!first->ParseShapeStyle(m_alpha, reader, GetId()))
        return;
    const uint8_t bits = reader.GetByte();
    flaGeometryCurrentParserVariable state(*this, first, reader.GetCoordinateScale());
    // The high half of the byte is the fill width and the low half the line width: 0x21 gives 2
    // and 1.
    state.fillBits = bits >> 4;
    state.lineBits = bits & 0x0F;
    int x = 0;
    int y = 0;
    while (reader.GetPosition() < reader.GetDataLength()) {
        if (ParseShapeRecord(x, y, m_alpha, reader, state))
            break;
    }
    // Data may run out without an end record, and then the last stroke is still pending. After an
    // end record this does nothing.
    state.AddStrokeToGeometry();
    if (m_hasTransformation)
        Transform(m_transformation);
}

// Reads one record and returns true when parsing has to stop. The position in x and y is in twips
// and carries over from record to record; scaling happens as points are stored.
bool flaGeometry::ParseShapeRecord(int& x, int& y, bool alpha, flaRead& reader, flaGeometryCurrentParserVariable& state)
{
    const auto clampAdd = [](int v, int d) { return flaGeometryClampTwips(double(v) + double(d)); };
    if (!reader.GetBits(1)) {
        // The pending stroke was drawn with the old styles, so it is handed over before any of
        // them changes.
        state.AddStrokeToGeometry();
        const uint32_t flags = reader.GetBits(5);
        if (flags == 0)
            return true;
        if (flags & 0x01) {
            const int n = int(reader.GetBits(5));
            // A move gives an absolute position, whereas edges give distances from the current
            // one.
            x = reader.GetSBits(n);
            y = reader.GetSBits(n);
        }
        if (!state.stroke || state.stroke->empty())
            state.StartStroke(x, y);
        if (flags & 0x02)
            state.fill0 = int(reader.GetBits(state.fillBits));
        if (flags & 0x04)
            state.fill1 = int(reader.GetBits(state.fillBits));
        if (flags & 0x08)
            state.line = int(reader.GetBits(state.lineBits));
        // The indices above were read with the old widths but will be looked up in the new lists,
        // as the sub-geometry changes before the next stroke is added. The new widths follow the
        // arrays and apply from the next record on.
        if (flags & 0x10) {
            flaSubGeometry* sub = state.shape->AddChildGeometry();
            state.sub = sub;
            if (!sub->ParseShapeStyle(alpha, reader, state.shape->GetId()))
                return true;
            state.fillBits = int(reader.GetBits(4));
            state.lineBits = int(reader.GetBits(4));
        }
        return false;
    }
    const bool straight = reader.GetBits(1) != 0;
    const int n = int(reader.GetBits(4)) + 2;
    const int wanted = straight ? flaStyle::straight : flaStyle::curved;
    // A stroke holds edges of one kind, since straight edges add one point each and curves are
    // stored in threes. A change of kind ends the stroke and starts another at the current
    // position.
    if (state.edgeKind != wanted || !state.stroke || state.stroke->empty()) {
        state.AddStrokeToGeometry();
        state.StartStroke(x, y);
        state.edgeKind = wanted;
    }
    if (straight) {
        int dx = 0;
        int dy = 0;
        // The first bit set means both deltas follow. Otherwise a second bit picks dy when set and
        // dx when clear.
        if (reader.GetBits(1)) {
            dx = reader.GetSBits(n);
            dy = reader.GetSBits(n);
        } else if (reader.GetBits(1)) {
            dy = reader.GetSBits(n);
        } else {
            dx = reader.GetSBits(n);
        }
        x = clampAdd(x, dx);
        y = clampAdd(y, dy);
        state.stroke->AddPoint(float(x) * state.scale, float(y) * state.scale);
        return false;
    }
    const int cdx = reader.GetSBits(n);
    const int cdy = reader.GetSBits(n);
    const int adx = reader.GetSBits(n);
    const int ady = reader.GetSBits(n);
    const int cx = clampAdd(x, cdx);
    const int cy = clampAdd(y, cdy);
    const int ax = clampAdd(cx, adx);
    const int ay = clampAdd(cy, ady);
    // The point from StartStroke serves as the start of the first curve; later curves repeat the
    // previous anchor. Two curves thus give six points, the grouping DumpCurveEdge relies on.
    if (state.stroke->size() != 1)
        state.stroke->AddPoint(float(x) * state.scale, float(y) * state.scale);
    state.stroke->AddPoint(float(cx) * state.scale, float(cy) * state.scale);
    state.stroke->AddPoint(float(ax) * state.scale, float(ay) * state.scale);
    x = ax;
    y = ay;
    return false;
}

// ---------------------------------------------------------------------------

flaGeometryBackground::flaGeometryBackground(int id)
    : flaGeometry(id)
{
    // Built by hand with a fully transparent fill, giving a box from -1 to 1 on both axes. There
    // is no tag body, so BuildBloated leaves this outline alone.
    flaSubGeometry* sub = AddChildGeometry();
    flaColor* fill = sub->CreateSolidColour(flaRGBA {0, 0, 0, 0}, 0);
    auto* stroke = new flaStroke;
    stroke->AddPoint(-1.0f, 1.0f);
    stroke->AddPoint(-1.0f, -1.0f);
    stroke->AddPoint(1.0f, -1.0f);
    stroke->AddPoint(1.0f, 1.0f);
    auto* style = new flaStyle;
    style->edgeKind = flaStyle::straight;
    style->fill0 = fill;
    sub->AddStroke(stroke, style);
}

flaGeometryBackground::~flaGeometryBackground() = default;

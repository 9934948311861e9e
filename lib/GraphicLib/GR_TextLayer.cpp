/*
 * Keeps a text block's paragraph settings and placement, and passes cursor moves and edits to
 * m_selection, which works on m_stream. The insert, delete and format calls run SetDirty first,
 * whatever the edit then returns, and the paragraph setters run it once a value is stored.
 * SetDirty deletes the whole glyph drawing but only flags the per-line glyphs as stale. Switching
 * the fixed width or the alignment can also shift the transform's origin, so the widest line is
 * measured before the new setting is stored.
 */
#include "GR_TextLayer.h"

#include "CPersistentStore.h"
#include "GR_TextGlyphLines.h"
#include "GR_VectorDrawingObj.h"
#include "VS_Shader.h"

#include <algorithm>
#include <climits>
#include <cmath>

GR_TextLayer::GR_TextLayer()
    : m_selection(m_stream)
{ }

// Delegating first binds the selection to this layer's own stream; a memberwise copy would leave
// its cursor walking the other layer's bytes.
GR_TextLayer::GR_TextLayer(const GR_TextLayer& other)
    : GR_TextLayer()
{
    *this = other;
}

GR_TextLayer& GR_TextLayer::operator=(const GR_TextLayer& other)
{
    if (this == &other)
        return *this;
    // The selection copies the other stream and stands at the same offset.
    m_selection = other.m_selection;
    m_fixedWidth = other.m_fixedWidth;
    m_textWidth = other.m_textWidth;
    m_alignment = other.m_alignment;
    m_leftMargin = other.m_leftMargin;
    m_rightMargin = other.m_rightMargin;
    m_indent = other.m_indent;
    m_lineSpacing = other.m_lineSpacing;
    m_transform = other.m_transform;
    SetDirty();
    return *this;
}

GR_TextLayer::~GR_TextLayer()
{
    // m_glyphDrawing is a raw owning pointer, so it has to be deleted here.
    SetDirty();
}

void GR_TextLayer::SetDirty()
{
    delete m_glyphDrawing;
    m_glyphDrawing = nullptr;
    m_glyphLinesStale = true;
}

size_t GR_TextLayer::DisplayListCount() const
{
    // Stale lines still hold their old lists, but those do not count for the changed text.
    if (m_glyphLinesStale)
        return 0;
    // A scale shared by several lines counts once: one line with 1 and 2 and another with 2 give
    // 2.
    std::set<float> scales;
    for (const auto& line : m_glyphLines)
        for (const auto& entry : line->displayLists)
            scales.insert(entry.first);
    return scales.size();
}

void GR_TextLayer::Store(CPersistentStore& store) const
{
    m_selection.Store(store);
    store << m_fixedWidth << m_textWidth << static_cast<int32_t>(m_alignment) << m_leftMargin << m_rightMargin
          << m_indent << m_lineSpacing;
    store << m_transform.m_xAxis.m_x << m_transform.m_xAxis.m_y << m_transform.m_yAxis.m_x << m_transform.m_yAxis.m_y
          << m_transform.m_origin.m_x << m_transform.m_origin.m_y;
}

void GR_TextLayer::Load(CPersistentStore& store)
{
    // Read into a fresh layer so that a record that fails halfway leaves
    // this one as it was.
    GR_TextLayer read;
    read.m_selection.Load(store);
    int32_t alignment = 0;
    store >> read.m_fixedWidth >> read.m_textWidth >> alignment >> read.m_leftMargin >> read.m_rightMargin
        >> read.m_indent >> read.m_lineSpacing;
    read.m_alignment = static_cast<BlockFormatStyle_>(alignment);
    GR_Matrix2x3& t = read.m_transform;
    store >> t.m_xAxis.m_x >> t.m_xAxis.m_y >> t.m_yAxis.m_x >> t.m_yAxis.m_y >> t.m_origin.m_x >> t.m_origin.m_y;
    // The transform places the block among the strokes: it must be finite
    // like their coordinates.
    for (const double v :
        {t.m_xAxis.m_x, t.m_xAxis.m_y, t.m_yAxis.m_x, t.m_yAxis.m_y, t.m_origin.m_x, t.m_origin.m_y, read.m_textWidth})
        if (!std::isfinite(v))
            store.ThrowUnexpectedData();
    *this = read;
}

int GR_TextLayer::layoutWidth() const
{
    if (!m_fixedWidth)
        return -1;
    // Widths beyond what an int holds cannot come from the text tool.
    return static_cast<int>(std::clamp(m_textWidth, double(INT32_MIN), double(INT32_MAX)));
}

void GR_TextLayer::setLineSpacing(int spacing)
{
    m_lineSpacing = spacing;
    SetDirty();
}

void GR_TextLayer::setIndent(int indent)
{
    m_indent = indent;
    SetDirty();
}

void GR_TextLayer::setLeftMargin(int margin)
{
    m_leftMargin = margin;
    SetDirty();
}

void GR_TextLayer::setRightMargin(int margin)
{
    m_rightMargin = margin;
    SetDirty();
}

void GR_TextLayer::setTextWidth(double width)
{
    // Subtracting the two images cancels the translation and leaves the length of one layer unit
    // in the drawing. With a scale of 2, a width of 300 is stored as 150.
    const GR_Vector2d axis = m_transform.Transform(GR_Point2d(1.0, 0.0)) - m_transform.Transform(GR_Point2d(0.0, 0.0));
    const float length = static_cast<float>(axis.GetLength());
    // The negated test also turns away a NaN length; a collapsed axis keeps the old width instead
    // of dividing by nearly zero.
    if (!(length > 0.001f))
        return;
    m_textWidth = width / length;
    SetDirty();
}

void GR_TextLayer::setFixedWidth(bool on)
{
    if (on == m_fixedWidth)
        return;
    // The width is measured while the old flag still holds. With a widest line of 80, turning the
    // fixed width on moves the origin by -40 when centred and by -80 when right-aligned, along the
    // transformed x axis; turning it off moves it the other way.
    const GR_Vector2d d = m_transform.Transform(GR_Vector2d(widestLineWidth(), 0.0));
    if (m_alignment == eCenter)
        m_transform.m_origin += on ? d / -2.0 : d / 2.0;
    else if (m_alignment == eRight)
        m_transform.m_origin += on ? -d : d;
    m_fixedWidth = on;
    SetDirty();
}

void GR_TextLayer::setAlignment(BlockFormatStyle_ alignment)
{
    if (!m_fixedWidth) {
        // Left and justified lines start at 0, centred ones straddle it and
        // right-aligned ones end there: the origin moves by the difference.
        const auto column = [](BlockFormatStyle_ a) { return a == eCenter ? 1 : (a == eRight ? 2 : 0); };
        // For a widest line of 80, left to right gives 80 * (2 - 0) / 2 = 80 and centre to left
        // gives -40. The old alignment is needed here, so it is replaced afterwards.
        const GR_Vector2d d = m_transform.Transform(GR_Vector2d(widestLineWidth(), 0.0));
        m_transform.m_origin += d * ((column(alignment) - column(m_alignment)) / 2.0);
    }
    m_alignment = alignment;
    SetDirty();
}

bool GR_TextLayer::goToFirstChar()
{
    m_selection.m_count = 0;
    return m_selection.goToFirstChar();
}

bool GR_TextLayer::goToLastChar()
{
    m_selection.m_count = 0;
    return m_selection.goToLastChar();
}

bool GR_TextLayer::goToNextChar()
{
    return m_selection.goToNextChar();
}

bool GR_TextLayer::goToPrevChar()
{
    return m_selection.goToPrevChar();
}

void GR_TextLayer::selectAll()
{
    m_selection.validate();
    m_selection.m_anchor = 0;
    m_selection.m_count = m_selection.getCharCnt();
}

void GR_TextLayer::selectToFirstChar()
{
    m_selection.validate();
    m_selection.m_anchor = m_selection.getIndex();
    // With the cursor at 5, the anchor is 5 and the count -5, which selects characters 0 to 4.
    m_selection.m_count = -m_selection.getIndex();
}

void GR_TextLayer::selectToLastChar()
{
    m_selection.selectToLastChar();
}

void GR_TextLayer::incrementSelection()
{
    m_selection.incrementSelection();
}

void GR_TextLayer::decrementSelection()
{
    m_selection.validate();
    m_selection.m_anchor = m_selection.getIndex();
    // Stops growing backwards at the start of the text: anchor 5 with count -4 goes to -5 and then
    // stays. The sum is taken in 64 bits so that it cannot overflow.
    if (int64_t(m_selection.m_anchor) + m_selection.m_count > 0)
        --m_selection.m_count;
}

GR_TextLayer::TextCursor GR_TextLayer::getTraversalCursor() const
{
    // Copied from the selection, the cursor walks this layer's own stream, so it must not outlive
    // the layer.
    TextCursor cursor(m_selection);
    cursor.assessCharCnt();
    // Placing without repair keeps this const walk from cutting a damaged stream; if it fails, the
    // cursor is reset.
    if (!cursor.place(0, false))
        cursor.reset(false);
    return cursor;
}

bool GR_TextLayer::insertCharacter(unsigned short ch)
{
    SetDirty();
    return m_selection.insertCharacter(ch);
}

bool GR_TextLayer::insertString(const UT_String& text)
{
    SetDirty();
    return m_selection.insertString(text);
}

bool GR_TextLayer::deleteChar()
{
    SetDirty();
    return m_selection.deleteChar();
}

bool GR_TextLayer::backSpace()
{
    SetDirty();
    return m_selection.backSpace();
}

bool GR_TextLayer::setBold(bool on)
{
    SetDirty();
    return m_selection.setBold(on);
}

bool GR_TextLayer::setItalic(bool on)
{
    SetDirty();
    return m_selection.setItalic(on);
}

bool GR_TextLayer::setSubscript(bool on)
{
    SetDirty();
    return m_selection.setSubscript(on);
}

bool GR_TextLayer::setSuperscript(bool on)
{
    SetDirty();
    return m_selection.setSuperscript(on);
}

bool GR_TextLayer::setKerning(bool on)
{
    SetDirty();
    return m_selection.setKerning(on);
}

bool GR_TextLayer::setKerning(int amount)
{
    SetDirty();
    return m_selection.setKerning(amount);
}

bool GR_TextLayer::setFont(unsigned font)
{
    SetDirty();
    return m_selection.setFont(font);
}

bool GR_TextLayer::setSize(unsigned size)
{
    SetDirty();
    return m_selection.setSize(size);
}

bool GR_TextLayer::setFillColor(long long colour)
{
    SetDirty();
    return m_selection.setFillColor(colour);
}

bool GR_TextLayer::cleanUp()
{
    return m_selection.cleanUp();
}

UT_String GR_TextLayer::getSelectedText() const
{
    return m_selection.getSelectedText();
}

void GR_TextLayer::getUsedFonts(std::set<unsigned>& fonts) const
{
    m_selection.getUsedFonts(fonts);
}

void GR_TextLayer::swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing)
{
    m_selection.swapFonts(conversion, missing);
}

/*
 * Turns the timeline's drawing calls into QPainter calls and looks up its colours in the skin.
 * Colours travel as packed integers and become QColor just before painting, while coordinates pass
 * through Clip or QSafeRect. The primitives set the pen they need and leave it on the painter, so
 * code that paints directly through GetPainter must set its own. The colour getters all go through
 * SkinColor, which decides between skin, black and fallback.
 */
#include "TL_GraphicToolbox.h"

#include "QSafeRect.h"
#include "TL_Bitmap.h"
#include "TL_BitmapQT.h"
#include "VYX_Style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace {

// Channels must be 0 to 255, or they spill into the next one. Rgb(255, 128, 0) gives 0x0080FF.
constexpr uint32_t Rgb(int red, int green, int blue)
{
    return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

constexpr uint32_t kBlack = Rgb(0, 0, 0);
constexpr uint32_t kWhite = Rgb(255, 255, 255);

int Clip(int value)
{
    return QSafeRect::ClipCoordinate(value);
}

QPen SolidPen(uint32_t colour)
{
    QPen pen(TL_GraphicToolbox::ToQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// A pixel size of 0 or less keeps the base font's size. Weight and italic are set either way, so a
// bold or italic base font does not show through in plain text.
QFont TextFont(const QFont& base, int pixelSize, int style)
{
    QFont font(base);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight((style & TL_GraphicToolbox::kBold) ? QFont::Bold : QFont::Normal);
    font.setItalic((style & TL_GraphicToolbox::kItalic) != 0);
    return font;
}

// The slanted last letter of italic text needs the room of one more space.
QRect MeasureText(const QFont& font, const QString& text, int style)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect((style & TL_GraphicToolbox::kItalic) ? text + QLatin1Char(' ') : text);
}

} // namespace

// m_style is null without a widget or when the widget's style is not a VYX_Style; the colour
// getters then return their fallbacks. Neither painter nor widget is owned, and both must outlive
// the toolbox.
TL_GraphicToolbox::TL_GraphicToolbox(QPainter* painter, QWidget* widget)
    : m_painter(painter)
    , m_widget(widget)
    , m_style(widget ? qobject_cast<VYX_Style*>(widget->style()) : nullptr)
{ }

// The two ends are clamped separately: horizontal and vertical lines keep their direction, but a
// slanted one reaching out of range changes its slope.
void TL_GraphicToolbox::DrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int)
{
    m_painter->setPen(SolidPen(colour));
    m_painter->drawLine(Clip(x1), Clip(y1), Clip(x2), Clip(y2));
}

void TL_GraphicToolbox::DrawSolidRectangle(int x, int y, int width, int height, uint32_t colour)
{
    m_painter->fillRect(QSafeRect(x, y, width, height), ToQColor(colour));
}

// The pattern brush paints only its dots, so what lies beneath shows through the gaps.
void TL_GraphicToolbox::DrawInvertTracker(int x, int y, int width, int height)
{
    m_painter->fillRect(QSafeRect(x, y, width, height), QBrush(Qt::black, Qt::Dense4Pattern));
}

void TL_GraphicToolbox::DrawBox(int x, int y, int width, int height, uint32_t colourA, uint32_t fillColour,
    uint32_t colourB, bool left, bool right, bool top, bool bottom, int step)
{
    const QSafeRect box(x, y, width, height);
    // Tests the box as QSafeRect built it, not the raw width and height.
    if (box.width() <= 2 || box.height() <= 2)
        return;
    m_painter->fillRect(box, ToQColor(fillColour));

    QPen penA = SolidPen(colourA);
    QPen penB = SolidPen(colourB);
    // The sides come before the top and bottom because both pens are still solid here; the later
    // setStyle calls must not dash them.
    if (left) {
        m_painter->setPen(penA);
        m_painter->drawLine(box.left(), box.top(), box.left(), box.bottom());
    }
    if (right) {
        m_painter->setPen(penB);
        m_painter->drawLine(box.right(), box.top(), box.right(), box.bottom());
    }
    if (!top)
        penA.setStyle(Qt::DashLine);
    // The top edge is drawn in any case; the flag only decides between solid and dashed. The
    // bottom edge works the same way.
    m_painter->setPen(penA);
    m_painter->drawLine(box.left(), box.top(), box.right(), box.top());
    if (!bottom)
        penB.setStyle(Qt::DashLine);
    m_painter->setPen(penB);
    m_painter->drawLine(box.left(), box.bottom(), box.right(), box.bottom());

    // Step 0 asks for no ticks and must leave before the division.
    if (step == 0)
        return;
    // A box 50 wide with step 10 has 5 steps. With a left edge the ticks stand at 10, 20, 30 and
    // 40 from the left; without one there is also a tick at 0, marking the cell boundary there.
    const int ticks = width / step;
    for (int i = left ? 1 : 0; i < ticks; ++i) {
        const int64_t tickX = int64_t(box.left()) + int64_t(i) * step;
        // Ticks past the clamped right edge would all pile up on it.
        if (tickX > box.right() || tickX < -32768)
            break;
        // A tick at or left of column 0 is passed over without ending the loop, since later ones
        // may be in view. Ticks are 3 pixels tall and use the bottom edge's pen.
        if (tickX > 0)
            m_painter->drawLine(int(tickX), box.bottom(), int(tickX), box.bottom() - 2);
    }
}

void TL_GraphicToolbox::DrawSolidPolygon(const int* points, int count, uint32_t colour)
{
    if (!points || count <= 0)
        return;
    // Qt closes an open path by itself for the fill; the pen strokes only the sides listed.
    QPainterPath path;
    path.moveTo(Clip(points[0]), Clip(points[1]));
    for (int i = 1; i < count; ++i)
        path.lineTo(Clip(points[2 * i]), Clip(points[2 * i + 1]));
    m_painter->setPen(SolidPen(colour));
    m_painter->setBrush(ToQColor(colour));
    m_painter->drawPath(path);
    // Left set, the brush would fill shapes that later code means only to outline.
    m_painter->setBrush(Qt::NoBrush);
}

void TL_GraphicToolbox::DrawText(int x, int y, int pixelSize, const QString& text, uint32_t colour, int style)
{
    const QFont font = TextFont(m_painter->font(), pixelSize, style);
    const QRect measured = MeasureText(font, text, style);
    // Kept for restoring, because the next text derives its font from the painter's current one: a
    // size left behind would carry over to a call with pixelSize 0.
    const QFont previous = m_painter->font();
    m_painter->setFont(font);
    m_painter->setPen(SolidPen(colour));
    // The measure is of the ink, which starts after the first letter's
    // bearing: clipped to it, the last letter would lose its right edge.
    m_painter->drawText(QRect(Clip(x), Clip(y), measured.width(), measured.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    m_painter->setFont(previous);
}

// Uses the same font and measure as DrawText, so equal arguments give the size of the rectangle
// DrawText lays out. The painter's font is not changed.
void TL_GraphicToolbox::ComputeTextDimensions(int pixelSize, const QString& text, int& width, int& height, int style)
{
    const QRect measured = MeasureText(TextFont(m_painter->font(), pixelSize, style), text, style);
    width = measured.width();
    height = measured.height();
}

// Takes a size in points, unlike the pixel sizes of the other text methods, and keeps the weight
// and slant of the painter's font. A size of 0 or less keeps the current one.
int TL_GraphicToolbox::GetStringWidth(int pointSize, const QString& text)
{
    QFont font(m_painter->font());
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return QFontMetrics(font).boundingRect(text).width();
}

void TL_GraphicToolbox::DrawBitmap(int x, int y, const TL_Bitmap& bitmap)
{
    // Only a bitmap backed by TL_BitmapQT has a pixmap to draw; for another implementation nothing
    // happens.
    const auto* image = dynamic_cast<const TL_BitmapQT*>(bitmap.GetImplementation());
    if (image)
        m_painter->drawPixmap(Clip(x), Clip(y), image->GetPixmap());
}

void TL_GraphicToolbox::DrawCheckBox(int x, int y, int width, int height, bool enabled, bool on)
{
    QStyleOptionButton option;
    option.rect = QRect(QPoint(Clip(x), Clip(y)), QPoint(Clip(int64_t(x) + width - 1), Clip(int64_t(y) + height - 1)));
    option.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | (on ? QStyle::State_On : QStyle::State_Off);
    // The look comes from the widget's style, so without a widget no check box is drawn.
    QStyle* style = m_widget ? m_widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_CheckBox, &option, m_painter, nullptr);
}

// 0x204080 has red 128, green 64 and blue 32, and becomes 0x000040: red drops to 64 while green
// and blue stop at 0.
uint32_t TL_GraphicToolbox::CreateDarkerColor(uint32_t colour)
{
    const QColor c = ToQColor(colour);
    return Rgb(std::max(c.red() - 64, 0), std::max(c.green() - 64, 0), std::max(c.blue() - 64, 0));
}

// The same 0x204080 becomes 0x6080C0.
uint32_t TL_GraphicToolbox::CreateLighterColor(uint32_t colour)
{
    const QColor c = ToQColor(colour);
    return Rgb(std::min(c.red() + 64, 255), std::min(c.green() + 64, 255), std::min(c.blue() + 64, 255));
}

// The top byte is ignored, so the result is opaque whatever it holds.
QColor TL_GraphicToolbox::ToQColor(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

uint32_t TL_GraphicToolbox::FromQColor(const QColor& colour)
{
    return Rgb(colour.red(), colour.green(), colour.blue());
}

// Nothing is cached: each call looks the attribute up and parses it again, so a loop does well to
// keep the result.
uint32_t TL_GraphicToolbox::SkinColor(const char* attribute, uint32_t fallback) const
{
    if (!m_style)
        return fallback;
    // A value that QColor cannot parse gives black, even where the fallback is another colour.
    const QColor colour(m_style->attribute(QString::fromLatin1(attribute), QString()));
    return colour.isValid() ? FromQColor(colour) : kBlack;
}

uint32_t TL_GraphicToolbox::GetTextColor() const
{
    return SkinColor("text_color", kBlack);
}

// Reads the same attribute as GetTextColor, so the two differ only without a skin: white here,
// black there.
uint32_t TL_GraphicToolbox::GetSelectedTextColor() const
{
    return SkinColor("text_color", kWhite);
}

uint32_t TL_GraphicToolbox::GetBackgroundColor() const
{
    return SkinColor("fill_color", kWhite);
}

uint32_t TL_GraphicToolbox::GetAltBackgroundColor() const
{
    return SkinColor("fill_color_alt", Rgb(128, 128, 128));
}

// Element rows fill their exposure boxes with this colour when selected and with the alternative
// one otherwise.
uint32_t TL_GraphicToolbox::GetExposureColor() const
{
    return SkinColor("exposure_color", Rgb(0, 128, 0));
}

uint32_t TL_GraphicToolbox::GetAltExposureColor() const
{
    return SkinColor("exposure_color_alt", Rgb(128, 128, 0));
}

uint32_t TL_GraphicToolbox::GetKeyFrameColor() const
{
    return SkinColor("keyframe_color", kBlack);
}

uint32_t TL_GraphicToolbox::GetFrameMarkerColor() const
{
    return SkinColor("marker_color", Rgb(255, 0, 0));
}

// Frames image buttons and draws the right and bottom edges of exposure boxes.
uint32_t TL_GraphicToolbox::GetLineColor() const
{
    return SkinColor("line_color", kBlack);
}

uint32_t TL_GraphicToolbox::GetSelectedCellColor() const
{
    return SkinColor("selected_color", Rgb(100, 100, 100));
}

uint32_t TL_GraphicToolbox::GetAltSelectedCellColor() const
{
    return SkinColor("selected_color_alt", kWhite);
}

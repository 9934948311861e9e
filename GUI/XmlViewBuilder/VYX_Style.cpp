/*
 * Paints frames, push buttons, tabs, sliders and scroll bars from image pieces and colours,
 * leaving the rest to Qt's Windows style or QCommonStyle. The pieces are loaded at construction,
 * while named attributes such as "offset" and "handle" are added afterwards. Frames are drawn by
 * drawFrame, and margins and minimum sizes are computed from the same pieces. Scroll bar drawing
 * and subControlRect both take their geometry from scrollBarRect, so the painted parts and the
 * reported ones agree.
 */
#include "VYX_Style.h"

#include "VYX_ReadXmlFile.h"

#include <QAbstractSlider>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {
// A file that gives no image yields a null pixmap of width and height 0, so the size sums below
// can add pieces without checking them.
QPixmap LoadPiece(const QString& path)
{
    return VYX_LoadPixmap(path);
}

// A null or unknown name gives an invalid colour, which the style treats as not set.
QColor NamedColor(const QString& name)
{
    return name.isNull() ? QColor() : QColor::fromString(name);
}

int Trunc(double value)
{
    return static_cast<int>(value);
}

// Stretches the image to the target. A frame smaller than its corner pieces leaves its edges a
// zero or negative length, and these are skipped along with null images.
void DrawScaled(QPainter* painter, const QRect& target, const QPixmap& image)
{
    if (!image.isNull() && target.width() > 0 && target.height() > 0)
        painter->drawPixmap(target, image);
}

// The option decides first, then the widget. When neither is a slider, `known` becomes false and
// the horizontal result is only a default.
Qt::Orientation SliderOrientation(const QStyleOption* option, const QWidget* widget, bool* known)
{
    *known = true;
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option))
        return slider->orientation;
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget))
        return slider->orientation();
    *known = false;
    return Qt::Horizontal;
}
} // namespace

VYX_Style::VYX_Style(const QString& topLeft, const QString& top, const QString& topRight, const QString& left,
    const QString& right, const QString& bottomLeft, const QString& bottom, const QString& bottomRight,
    const QString& up, const QString& down, const QString& mask, const QString& fillColor, const QString& fillColorAlt,
    const QString& textColor, const QString& textColorAlt)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
    , m_images {LoadPiece(topLeft), LoadPiece(top), LoadPiece(topRight), LoadPiece(left), LoadPiece(right),
          LoadPiece(bottomLeft), LoadPiece(bottom), LoadPiece(bottomRight), LoadPiece(up), LoadPiece(down),
          LoadPiece(mask)}
    , m_fillColor(NamedColor(fillColor))
    , m_fillColorAlt(NamedColor(fillColorAlt))
    , m_textColor(NamedColor(textColor))
    , m_textColorAlt(NamedColor(textColorAlt))
{ }

// Copies the pieces, colours and attributes of `other`, which must not be null. QProxyStyle owns
// its base style, so the copy creates a Windows style of its own.
VYX_Style::VYX_Style(VYX_Style* other)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
    , m_images(other->m_images)
    , m_fillColor(other->m_fillColor)
    , m_fillColorAlt(other->m_fillColorAlt)
    , m_textColor(other->m_textColor)
    , m_textColorAlt(other->m_textColorAlt)
    , m_attributes(other->m_attributes)
{
    // The map owns its pixmaps, so each one is cloned; sharing the pointers would delete them
    // twice.
    for (const auto& [name, image] : other->m_imageAttributes)
        m_imageAttributes.emplace(name, std::make_unique<QPixmap>(*image));
}

VYX_Style::~VYX_Style() = default;

QString VYX_Style::attribute(const QString& name, const QString& defaultValue) const
{
    const auto found = m_attributes.find(name);
    return found == m_attributes.end() ? defaultValue : found->second;
}

QPixmap* VYX_Style::imageAttribute(const QString& name) const
{
    const auto found = m_imageAttributes.find(name);
    return found == m_imageAttributes.end() ? nullptr : found->second.get();
}

// The last value wins, and a null value removes the attribute, so that attribute() answers with
// the caller's default again.
void VYX_Style::addAttribute(const QString& name, const QString& value)
{
    m_attributes.erase(name);
    if (!value.isNull())
        m_attributes.emplace(name, value);
}

// Takes ownership of `image` in every case. The first image under a name wins: try_emplace leaves
// `owned` untouched when the name exists, and the duplicate is deleted on return. Pointers already
// handed out by imageAttribute() therefore stay valid.
void VYX_Style::addImageAttribute(const QString& name, QPixmap* image)
{
    std::unique_ptr<QPixmap> owned(image);
    if (owned)
        m_imageAttributes.try_emplace(name, std::move(owned));
}

// Falls back to the normal fill when no alternate is set. The result may still be invalid, which
// drawFrame takes as no fill.
QColor VYX_Style::fillColor(bool alternate) const
{
    return alternate && m_fillColorAlt.isValid() ? m_fillColorAlt : m_fillColor;
}

// Unlike the fill colour, this is never invalid: alternate, then normal, then black.
QColor VYX_Style::textColor(bool alternate) const
{
    if (alternate && m_textColorAlt.isValid())
        return m_textColorAlt;
    return m_textColor.isValid() ? m_textColor : QColor(Qt::black);
}

// One pixel less than the left piece, so contents overlap its innermost column: a 6 pixel piece
// gives 5. The lower bound turns the -1 of a null piece into 0.
int VYX_Style::leftMargin() const
{
    return std::max(0, piece(Left).width() - 1);
}

int VYX_Style::topMargin() const
{
    return std::max(0, piece(Top).height() - 1);
}

int VYX_Style::margin() const
{
    return std::max(leftMargin(), topMargin());
}

// The wider of the top and bottom rows at their natural size. With corners of 8 and a middle of 1,
// a row needs 8 + 1 + 8 = 17. `withSides` also makes room for the left and right pieces next to
// each other.
int VYX_Style::minWidth(bool withSides) const
{
    int width = std::max(piece(TopLeft).width() + piece(Top).width() + piece(TopRight).width(),
        piece(BottomLeft).width() + piece(Bottom).width() + piece(BottomRight).width());
    if (withSides)
        width = std::max(width, piece(Left).width() + piece(Right).width());
    return std::max(0, width);
}

// The taller of the right and left columns, corners included; `withEnds` also makes room for the
// top piece above the bottom one.
int VYX_Style::minHeight(bool withEnds) const
{
    int height = std::max(piece(TopRight).height() + piece(Right).height() + piece(BottomRight).height(),
        piece(TopLeft).height() + piece(Left).height() + piece(BottomLeft).height());
    if (withEnds)
        height = std::max(height, piece(Top).height() + piece(Bottom).height());
    return std::max(0, height);
}

// The whole text must be a decimal number: "12" gives 12, while an absent attribute or "12px"
// gives 0.
int VYX_Style::offset() const
{
    bool ok = false;
    const int value = attribute(QStringLiteral("offset"), QString()).toInt(&ok, 10);
    return ok ? value : 0;
}

// Draws the eight border pieces around `rect`: corners at their natural size, edges stretched
// between them. The fill goes first, so the pieces lie over it.
void VYX_Style::drawFrame(QPainter* painter, const QRect& rect, const QColor& fill) const
{
    if (!painter)
        return;
    const QPixmap& tl = piece(TopLeft);
    const QPixmap& t = piece(Top);
    const QPixmap& tr = piece(TopRight);
    const QPixmap& l = piece(Left);
    const QPixmap& r = piece(Right);
    const QPixmap& bl = piece(BottomLeft);
    const QPixmap& b = piece(Bottom);
    const QPixmap& br = piece(BottomRight);
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();

    if (fill.isValid()) {
        // The fill covers only the area inside the edge pieces. With side pieces of 4 in a rect
        // 100 wide, it starts at 4 and is 100 - 4 - 4 = 92 wide.
        const QRect inner(left + l.width(), top + t.height(), rect.width() - l.width() - r.width(),
            rect.height() - t.height() - b.height());
        if (inner.width() > 0 && inner.height() > 0)
            painter->fillRect(inner, fill);
    }
    DrawScaled(painter, QRect(left, top, tl.width(), tl.height()), tl);
    // QRect::right() is left + width - 1, hence the + 1 here: in a rect from 0 with width 100, a
    // corner 10 wide starts at 99 - 10 + 1 = 90.
    DrawScaled(painter, QRect(right - tr.width() + 1, top, tr.width(), tr.height()), tr);
    DrawScaled(painter, QRect(left, bottom - bl.height() + 1, bl.width(), bl.height()), bl);
    DrawScaled(painter, QRect(right - br.width() + 1, bottom - br.height() + 1, br.width(), br.height()), br);
    // Runs from the pixel after the left corner to the one before the right corner. With both
    // corners 10 wide in the same rect, that is 10 to 89, or 80 pixels.
    DrawScaled(painter, QRect(QPoint(left + tl.width(), top), QPoint(right - tr.width(), top + t.height() - 1)), t);
    DrawScaled(painter, QRect(QPoint(left, top + tl.height()), QPoint(left + l.width() - 1, bottom - bl.height())), l);
    DrawScaled(
        painter, QRect(QPoint(right - r.width() + 1, top + tr.height()), QPoint(right, bottom - br.height())), r);
    DrawScaled(
        painter, QRect(QPoint(left + bl.width(), bottom - b.height() + 1), QPoint(right - br.width(), bottom)), b);
}

void VYX_Style::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_Frame:
    case PE_FrameFocusRect:
    case PE_FrameGroupBox:
        drawFrame(painter, option->rect, fillColor(false));
        return;
    case PE_PanelButtonCommand:
    case PE_PanelButtonTool:
        // No panel is painted here; a push button gets its frame from the CE_PushButton case of
        // drawControl.
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void VYX_Style::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case CE_PushButton: {
        QRect rect = option->rect;
        // A button that is held down or checked counts as pressed: frame, text and icon all move
        // by the shift metrics, one pixel each way.
        const bool pressed = option->state & (State_Sunken | State_On);
        if (pressed)
            rect.translate(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                pixelMetric(PM_ButtonShiftVertical, option, widget));
        // The mask image itself is not drawn here. Having one means the background colour is
        // painted first, so it shows through transparent parts of the frame pieces.
        if (!piece(Mask).isNull()) {
            const QPalette& palette = widget ? widget->palette() : option->palette;
            painter->fillRect(rect, palette.color(widget ? widget->backgroundRole() : QPalette::Window));
        }
        drawFrame(painter, rect, fillColor(false));
        const bool enabled = option->state & State_Enabled;
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QPixmap icon = button->icon.pixmap(
                button->iconSize, enabled ? QIcon::Normal : QIcon::Disabled, pressed ? QIcon::On : QIcon::Off);
            if (!icon.isNull())
                painter->drawPixmap(rect.topLeft(), icon);
            // The text is centred in the entire button, independent of the icon, which sits in the
            // top left corner.
            drawItemText(painter, rect, Qt::AlignCenter, option->palette, enabled, button->text, QPalette::NoRole);
        }
        return;
    }
    // Labels call QCommonStyle directly, bypassing the Windows style that the QProxyStyle call
    // below would forward to.
    case CE_PushButtonLabel:
    case CE_ToolButtonLabel:
    case CE_TabBarTabLabel:
        QCommonStyle::drawControl(element, option, painter, widget);
        return;
    case CE_TabBarTabShape:
        // The selected tab gets the alternate fill, or the normal one when no alternate is set.
        drawFrame(painter, option->rect, fillColor(option->state & State_Selected));
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

QRect VYX_Style::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // Takes the contents area from QCommonStyle, as the push button label above does, and not from
    // the Windows base style.
    if (element == SE_PushButtonContents)
        return QCommonStyle::subElementRect(element, option, widget);
    return QProxyStyle::subElementRect(element, option, widget);
}

void VYX_Style::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    switch (control) {
    case CC_Slider:
        drawSlider(option, painter);
        return;
    case CC_ScrollBar:
        drawScrollBar(option, painter, widget);
        return;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}

// Draws the mask image, if there is one, stretched over the slider's rect, then the "handle" image
// at the current position. Without a handle image nothing is drawn at all.
void VYX_Style::drawSlider(const QStyleOptionComplex* option, QPainter* painter) const
{
    const QPixmap* handle = imageAttribute(QStringLiteral("handle"));
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!handle || !slider)
        return;
    const int w = handle->width();
    const int h = handle->height();
    const QRect& rect = option->rect;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    // Start and end are positions of the handle's centre, so half a handle is kept free at each
    // side. For a width of 200 and a handle of 20, start is 10 and end is 10 + 180 - 1 = 189.
    const int start = horizontal ? rect.left() + Trunc(w * 0.5) : rect.top() + Trunc(h * 0.5);
    const int end = horizontal ? start + (rect.width() - w) - 1 : start + (rect.height() - h) - 1;
    // An empty range has no position to show: the handle rests at the start.
    const double range = static_cast<double>(slider->maximum) - slider->minimum;
    const bool empty = range == 0.0;
    // The empty test also prevents a division by zero. Working in double keeps the difference of
    // extreme int limits from overflowing.
    const double fraction = empty ? 0.0 : (static_cast<double>(slider->sliderPosition) - slider->minimum) / range;

    if (!piece(Mask).isNull())
        painter->drawPixmap(rect, piece(Mask));
    if (horizontal) {
        // Continuing with 200 and 20, a fraction of 0.5 gives 10 + 180 * 0.5 = 100, and the handle
        // is drawn from 90. At 1.0 it is drawn from 180 and ends flush with the right side.
        const int p = empty ? start : Trunc(start + (end - start + 1) * fraction);
        painter->drawPixmap(Trunc(p - w * 0.5), Trunc(rect.height() * 0.5 - h / 2), *handle);
    } else {
        // Vertical sliders grow upwards, so the fraction is reversed and the maximum lies at the
        // top. An empty range skips this and uses the start, which is the top.
        const int p = empty ? start : Trunc(start + (end - start + 1) * (1.0 - fraction));
        painter->drawPixmap(Trunc(rect.width() * 0.5 - w / 2), Trunc(p - h * 0.5), *handle);
    }
}

// Composes the bar in an image and paints it in one step. It consists of the background, the frame
// as groove and the two arrows; no slider handle is drawn.
void VYX_Style::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const QSize size = widget ? widget->size() : option->rect.size();
    if (size.isEmpty())
        return;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (widget) {
        const QColor background = widget->palette().color(widget->backgroundRole());
        if (background.isValid())
            image.fill(background);
    }
    {
        // The enclosing block ends this painter before the image is drawn to the screen below.
        QPainter offscreen(&image);
        drawFrame(&offscreen, scrollBarRect(option, SC_ScrollBarGroove, widget), fillColor(false));
        const bool sunken = option->state & State_Sunken;
        const auto drawArrow = [&](SubControl control, const QPixmap& arrow) {
            if (arrow.isNull())
                return;
            QRect target = scrollBarRect(option, control, widget);
            // Only the arrow being pressed moves, by two pixels, not the whole bar.
            if (sunken && (option->activeSubControls & control))
                target.translate(2, 2);
            DrawScaled(&offscreen, target, arrow);
        };
        drawArrow(SC_ScrollBarSubLine, piece(Up));
        drawArrow(SC_ScrollBarAddLine, piece(Down));
    }
    painter->drawImage(QRect(QPoint(0, 0), size), image);
}

QRect VYX_Style::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    // Scroll bars must use the rectangles they are drawn with, or clicks would miss the arrows.
    if (control == CC_ScrollBar)
        return scrollBarRect(option, subControl, widget);
    return QCommonStyle::subControlRect(control, option, subControl, widget);
}

// Places the groove and arrows in widget coordinates. The frame keeps its natural length and is
// centred along the bar, and the arrows lie inside it, `shift` pixels from its ends. Other
// sub-controls get an empty rectangle.
QRect VYX_Style::scrollBarRect(const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    bool known = false;
    const bool horizontal = SliderOrientation(option, widget, &known) == Qt::Horizontal;
    const int extent = pixelMetric(PM_ScrollBarExtent, option, widget);
    const QSize size = widget ? widget->size() : option->rect.size();
    const int length = horizontal ? size.width() : size.height();
    const int along = horizontal ? minWidth(true) : minHeight(true);
    // For a horizontal bar 300 wide with pieces needing 100, d is 100 and e is 100. With a shift
    // of 5 and a down arrow 10 wide, the up arrow starts at 105 and the down arrow at 100 + 100 -
    // 5 - 10 = 185. A bar only 80 wide limits d to 80, and e becomes 0.
    const int d = std::min(along, length);
    const int e = (length - d) / 2;
    const int shift = offset();
    const QPixmap& up = piece(Up);
    const QPixmap& down = piece(Down);
    switch (subControl) {
    case SC_ScrollBarGroove:
        return horizontal ? QRect(e, 0, d, extent) : QRect(0, e, extent, d);
    case SC_ScrollBarSubLine:
        return horizontal ? QRect(QPoint(e + shift, (extent - up.height()) / 2), up.size())
                          : QRect(QPoint((extent - up.width()) / 2, e + shift), up.size());
    case SC_ScrollBarAddLine:
        return horizontal ? QRect(QPoint(e + d - shift - down.width(), (extent - down.height()) / 2), down.size())
                          : QRect(QPoint((extent - down.width()) / 2, e + d - shift - down.height()), down.size());
    default:
        return QRect();
    }
}

int VYX_Style::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ButtonDefaultIndicator:
    case PM_DefaultFrameWidth:
        return 0;
    // The distance by which drawControl moves a pressed button.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 1;
    case PM_ScrollBarExtent: {
        bool known = false;
        const Qt::Orientation orientation = SliderOrientation(option, widget, &known);
        // Asked for another widget (a scroll area sizing its bars) or for
        // none, the Windows style answers.
        if (!known || (widget && !qobject_cast<const QAbstractSlider*>(widget)))
            break;
        // The extent is measured across the bar, so a horizontal bar is as thick as the pieces are
        // high, and a vertical one as they are wide.
        return orientation == Qt::Horizontal ? minHeight(true) : minWidth(true);
    }
    case PM_SliderLength:
        if (const QPixmap* handle = imageAttribute(QStringLiteral("handle")))
            return handle->width();
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize VYX_Style::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const
{
    // A tab is its contents plus the edge pieces, but never smaller than its corners and edges
    // need. Contents 50 wide with side pieces of 6 give 62; if the pieces need 70, the tab is 70
    // wide.
    if (type == CT_TabBarTab) {
        return QSize(std::max(minWidth(false), contentsSize.width() + piece(Left).width() + piece(Right).width()),
            std::max(minHeight(false), contentsSize.height() + piece(Top).height() + piece(Bottom).height()));
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int VYX_Style::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

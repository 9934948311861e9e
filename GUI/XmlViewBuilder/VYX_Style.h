#pragma once

#include <QColor>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

#include <array>
#include <map>
#include <memory>

class QPainter;

// A named skin style of "styles.xml": draws frames, push buttons, tab shapes,
// scroll bars and sliders from its images and colours over the Windows
// style, and carries free attributes (texts and images by name) that other
// widgets read to draw themselves in the skin's colours.
class VYX_Style : public QProxyStyle
{
    Q_OBJECT
public:
    // The eleven images (resolved file paths, null when absent) and the four
    // colour names (null when absent), in this order.
    VYX_Style(const QString& topLeft, const QString& top, const QString& topRight, const QString& left,
        const QString& right, const QString& bottomLeft, const QString& bottom, const QString& bottomRight,
        const QString& up, const QString& down, const QString& mask, const QString& fillColor,
        const QString& fillColorAlt, const QString& textColor, const QString& textColorAlt);
    // An independent copy, image attributes included.
    explicit VYX_Style(VYX_Style* other);
    ~VYX_Style() override;

    QString attribute(const QString& name, const QString& defaultValue) const;
    QPixmap* imageAttribute(const QString& name) const;
    void addAttribute(const QString& name, const QString& value);
    // Takes ownership; an image already stored under the name is kept and
    // the new one deleted.
    void addImageAttribute(const QString& name, QPixmap* image);

    QColor fillColor(bool alternate) const;
    QColor textColor(bool alternate) const;
    int leftMargin() const;
    int topMargin() const;
    int margin() const;
    int minWidth(bool withSides) const;
    int minHeight(bool withEnds) const;
    int offset() const;

    // The eight frame pieces around `rect`, the centre filled with `fill`
    // when it is valid.
    void drawFrame(QPainter* painter, const QRect& rect, const QColor& fill) const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
        const QWidget* widget) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;

private:
    enum Piece
    {
        TopLeft,
        Top,
        TopRight,
        Left,
        Right,
        BottomLeft,
        Bottom,
        BottomRight,
        Up,
        Down,
        Mask,
        PieceCount
    };

    const QPixmap& piece(Piece which) const { return m_images[which]; }
    void drawSlider(const QStyleOptionComplex* option, QPainter* painter) const;
    void drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    QRect scrollBarRect(const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const;

    std::array<QPixmap, PieceCount> m_images;
    QColor m_fillColor;
    QColor m_fillColorAlt;
    QColor m_textColor;
    QColor m_textColorAlt;
    std::map<QString, QString> m_attributes;
    std::map<QString, std::unique_ptr<QPixmap>> m_imageAttributes;
};

/*
 * Keeps the swatch's colour in the widget's own palette, which SetColor writes and both GetColor
 * and the painting read. A click hands that colour to the shared picker with this label as
 * listener, and picks come back through OnColorPickerChange.
 */
#include "UI_ColorLabel.h"

#include "CM_GradientData.h"
#include "CM_SingleVersionColor.h"
#include "CUI_ColorPickerCtrl.h"

#include <QPainter>

UI_ColorLabel::UI_ColorLabel(QWidget* parent, const char* name)
    : QToolButton(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    connect(this, &QToolButton::clicked, this, &UI_ColorLabel::ChangeColor);
}

UI_ColorLabel::~UI_ColorLabel()
{
    // The picker is shared and can outlive the label, so it must not keep it as its listener.
    if (m_pickerOpened) {
        CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance();
        picker->SetListener(nullptr, false);
        picker->Hide();
    }
}

void UI_ColorLabel::SetColor(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(backgroundRole(), colour);
    setPalette(palette);
    update();
}

QColor UI_ColorLabel::GetColor() const
{
    return palette().color(backgroundRole());
}

void UI_ColorLabel::ChangeColor()
{
    const QColor colour = GetColor();
    // The picker edits a colour object, so the plain colour is wrapped as a solid one with a
    // single, fully opaque marker.
    CM_SingleVersionColor edited(UT_String(), CM_Color::kSolid, -1, false);
    edited.GetColor().AddColorMarker(edited.GetStyle(),
        CM_GradientData(0.0,
            CM_Rgba(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                static_cast<uint8_t>(colour.blue()), 255)));
    CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::GetInstance();
    picker->SetListener(this, edited, false);
    picker->Show();
    m_pickerOpened = true;
}

void UI_ColorLabel::OnColorPickerChange(const CM_SingleVersionColor& colour)
{
    const CM_Rgba value = colour.GetColor().GetColor(colour.GetStyle());
    const QColor picked(value.m_red, value.m_green, value.m_blue, 255);
    // Set before the signal, so a slot that calls GetColor reads the new colour.
    SetColor(picked);
    Q_EMIT ColorChanged(picked);
}

void UI_ColorLabel::OnColorTypeChange(bool) { }

void UI_ColorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBrush(QBrush(GetColor(), Qt::SolidPattern));
    // The outline reaches one pixel past the rectangle's width and height, so a label 20 wide
    // draws a rectangle of 19 to keep its right edge visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

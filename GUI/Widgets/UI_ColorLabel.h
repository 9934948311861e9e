#pragma once

#include "CUI_ColorPickerListener.h"

#include <QColor>
#include <QToolButton>

// A colour swatch: clicked, it opens the shared colour picker on its colour
// and reports every colour picked there with ColorChanged.
class UI_ColorLabel : public QToolButton, public CUI_ColorPickerListener
{
    Q_OBJECT

public:
    UI_ColorLabel(QWidget* parent, const char* name);
    ~UI_ColorLabel() override;

    void SetColor(const QColor& colour);
    QColor GetColor() const;

    void OnColorPickerChange(const CM_SingleVersionColor& colour) override;
    void OnColorTypeChange(bool gradient) override;

Q_SIGNALS:
    void ColorChanged(QColor colour);

public Q_SLOTS:
    void ChangeColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pickerOpened = false;
};

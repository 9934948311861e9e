#pragma once

#include "CM_FavoriteColorBase.h"
#include "CUI_ColorPreviewBase.h"

#include <QAbstractButton>

// A colour pot: a swatch the user clicks to draw with its colour and
// double-clicks to edit it. The undoable pot command reads and writes its
// colour through CM_FavoriteColorBase.
class CUI_FavoriteColor : public QAbstractButton, public CUI_ColorPreviewBase, public CM_FavoriteColorBase
{
    Q_OBJECT

public:
    CUI_FavoriteColor(QWidget* parent, const char* name);

    // The colour's red, green and blue; its alpha is ignored.
    void InitColor(const CM_Rgba& colour) override;
    // Always opaque.
    CM_Rgba GetColor() const override;
    // Clicks the pot.
    void Activated() override;
    // Sizes the pot to its background image and repaints it.
    void Update() override;
    QSize Size() const override;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void SetSelectedBackgroundImage(const QPixmap& image);

Q_SIGNALS:
    void doubleclicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    bool m_pressed = false;
    bool m_hovered = false;
    QPixmap m_selectedBackgroundImage;
};

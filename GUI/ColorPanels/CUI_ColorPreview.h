#pragma once

#include "CUI_ColorPreviewBase.h"

#include <QTransform>
#include <QWidget>

// A plain colour swatch: the masked colour with its background image drawn
// over it.
class CUI_ColorPreview : public QWidget, public CUI_ColorPreviewBase
{
    Q_OBJECT

public:
    CUI_ColorPreview(QWidget* parent, const char* name);

    // Sizes the swatch to its background image and repaints it.
    void Update() override;
    QSize Size() const override;
    QSize sizeHint() const override;

    // Shared by every swatch so that the flying preview's animation shows in
    // all of them; at rest the identity and fully opaque.
    static QTransform paintTrans;
    static double opacity;

protected:
    void paintEvent(QPaintEvent* event) override;
};

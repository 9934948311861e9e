#pragma once

#include "VYX_Button.h"

class QSvgRenderer;

// A skinned button that paints an animated SVG picture over its whole area
// instead of the push button's look, redrawn continuously while visible.
class VYX_SVGButton : public VYX_Button
{
    Q_OBJECT
public:
    VYX_SVGButton(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});

    // Loads the picture; an unreadable file paints nothing.
    bool loadPicture(const QString& path);
    QSvgRenderer* renderer() const { return m_renderer; }

public Q_SLOTS:
    void toggled(bool checked) override;
    void poluteImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* m_renderer;
};

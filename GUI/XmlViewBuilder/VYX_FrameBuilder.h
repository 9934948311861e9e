#pragma once

#include "VYX_WidgetBuilder.h"

class QGridLayout;

// Builds "frame": a frame laid out by the grid of its "layout" content.
class VYX_FrameBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

// Lays out a frame's or button group's content ("layout" child, or an empty
// grid) and applies the element's "margin".
QGridLayout* VYX_BuildContentGrid(const QDomNode& node, QWidget* owner, QWidget* widget, const VYX_Style* style);

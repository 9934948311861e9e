#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "button": a skinned push button (or SVG button) showing an image, a
// text or its action.
class VYX_ButtonBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "image": a label showing an image.
class VYX_ImageBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

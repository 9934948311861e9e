#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "text": a label showing a localized text.
class VYX_TextBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

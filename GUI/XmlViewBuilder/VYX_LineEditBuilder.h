#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "lineedit": a line edit with its alignment and maximum length.
class VYX_LineEditBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

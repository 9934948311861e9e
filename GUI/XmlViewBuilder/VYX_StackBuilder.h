#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "stack": a stacked widget with one page per child element.
class VYX_StackBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

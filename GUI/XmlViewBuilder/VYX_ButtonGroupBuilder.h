#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "buttongroup": a group box whose buttons form one button group, laid out
// by the grid of its "layout" content.
class VYX_ButtonGroupBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

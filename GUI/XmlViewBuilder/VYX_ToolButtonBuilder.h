#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "toolbutton": a skinned tool button with normal, active and
// mouse-over images, usually bound to an action.
class VYX_ToolButtonBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "tabbar": a tab bar with one tab per "tab" child.
class VYX_TabbarBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

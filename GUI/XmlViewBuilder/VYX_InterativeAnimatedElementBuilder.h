#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "animatedElement": a button animated by a movie per interaction state.
class VYX_InterativeAnimatedElementBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "slider": a slider with its range, position and steps.
class VYX_SliderBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

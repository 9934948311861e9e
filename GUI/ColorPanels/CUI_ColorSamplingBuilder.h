#pragma once

#include "VYX_WidgetBuilder.h"

// Makes the colour picture of a "colorSampling" element: "image" is
// required, "colorIndicator" optional.
class CUI_ColorSamplingBuilder : public VYX_WidgetBuilder
{
public:
    static void registerBuilder();

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

#pragma once

#include "VYX_WidgetBuilder.h"

// Makes a swatch of a "colorPreview" element: "image" and "colorMask" are
// required.
class CUI_ColorPreviewBuilder : public VYX_WidgetBuilder
{
public:
    static void registerBuilder();

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

#pragma once

#include "VYX_WidgetBuilder.h"

// Makes a colour pot of a "favoriteColor" element: "image", "imageSelected"
// and "colorMask" are required, "r", "g", "b" give its starting colour.
class CUI_FavoriteColorBuilder : public VYX_WidgetBuilder
{
public:
    static void registerBuilder();

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

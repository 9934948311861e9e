#pragma once

#include "VYX_WidgetBuilder.h"

class QAction;

// Builds "button": a skinned push button (or SVG button) showing an image, a
// text or its action.
class VYX_ButtonBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};

// What a "button" or "toolbutton" element shows: its action (null for an
// unknown id), localized text and resolved image. An element with none of
// them describes no button.
struct VYX_ButtonContent
{
    QString actionId;
    QAction* action = nullptr;
    QString text;
    QString image;

    explicit VYX_ButtonContent(const QDomElement& element);
    bool isEmpty() const { return text.isNull() && image.isNull() && !action; }
};

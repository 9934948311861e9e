/*
 * Creates a label and applies the shared attributes, style and font before giving it the localized
 * "value".
 */
#include "VYX_TextBuilder.h"

#include "VYX_Localizer.h"

#include <QLabel>

QWidget* VYX_TextBuilder::_build(const QDomNode&, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags flags, VYX_Style* style) const
{
    auto* label = new QLabel(parent, flags);
    label->setObjectName(name);
    setCommonAttributes(label, element);
    setStyleAttributes(label, style);
    // A family or size the element leaves out is taken from the label's font as it stands here.
    setFontAttributes(label, element);
    label->setText(VYX_Localizer::Instance()->GetString(attribute(element, QStringLiteral("value"))));
    return label;
}

/*
 * Turns an image element into a QLabel whose pixmap is loaded from the localized path in its src
 * attribute.
 */
#include "VYX_ImageBuilder.h"

#include "VYX_Localizer.h"
#include "VYX_ReadXmlFile.h"

#include <QLabel>
#include <QPixmap>

QWidget* VYX_ImageBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags flags, VYX_Style* style) const
{
    const QString source = VYX_Localizer::Instance()->GetResourcePath(attribute(element, QStringLiteral("src")));
    // A null path ends the build before a label exists, so nothing is left under the parent.
    if (source.isNull())
        return nullptr;
    auto* label = new QLabel(parent, flags);
    label->setObjectName(name);
    setCommonAttributes(label, element);
    setStyleAttributes(label, style);
    label->setPixmap(VYX_LoadPixmap(viewFilePath(node, source)));
    return label;
}

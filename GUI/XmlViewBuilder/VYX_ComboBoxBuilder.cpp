/*
 * Creates the combo box, applies the element's common attributes and then the style, and adds no
 * items.
 */
#include "VYX_ComboBoxBuilder.h"

#include "VYX_ComboBox.h"

QWidget* VYX_ComboBoxBuilder::_build(const QDomNode&, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    auto* combo = new VYX_ComboBox(parent, name);
    setCommonAttributes(combo, element);
    setStyleAttributes(combo, style);
    return combo;
}

/*
 * Builds a list widget under the given parent, then applies the element's common and scroll view
 * attributes and, last, the style.
 */
#include "VYX_ListBoxBuilder.h"

#include "VYX_QListBox.h"

QWidget* VYX_ListBoxBuilder::_build(const QDomNode&, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags flags, VYX_Style* style) const
{
    auto* list = new VYX_QListBox(parent, name, flags);
    setCommonAttributes(list, element);
    setScrollViewAttributes(list, element);
    setStyleAttributes(list, style);
    return list;
}

/*
 * Builds a tree list under the given parent, then applies the element's common and scroll view
 * attributes and, last, the style.
 */
#include "VYX_ListViewBuilder.h"

#include "VYX_QListView.h"

QWidget* VYX_ListViewBuilder::_build(const QDomNode&, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags flags, VYX_Style* style) const
{
    auto* list = new VYX_QListView(parent, name, flags);
    setCommonAttributes(list, element);
    setScrollViewAttributes(list, element);
    setStyleAttributes(list, style);
    return list;
}

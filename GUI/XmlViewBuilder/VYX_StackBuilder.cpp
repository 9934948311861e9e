/*
 * Builds a stacked widget and passes its child nodes, in document order, to the builder factory,
 * whose widgets become the pages.
 */
#include "VYX_StackBuilder.h"

#include "VYX_BuilderFactory.h"

#include <QStackedWidget>

QWidget* VYX_StackBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
    const QString& name, Qt::WindowFlags flags, VYX_Style*) const
{
    auto* stack = new QStackedWidget(parent);
    stack->setObjectName(name);
    if (flags)
        stack->setWindowFlags(flags);
    setCommonAttributes(stack, element);
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isComment())
            continue;
        // The stack is already the parent while a page is built. A node that yields no widget
        // takes no index, so the page after it moves up into its place.
        if (QWidget* page = VYX_BuilderFactory::getWidget(child, owner, stack))
            stack->addWidget(page);
    }
    return stack;
}

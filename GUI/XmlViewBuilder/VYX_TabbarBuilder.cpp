/*
 * Creates a tab bar, applies the shared attributes and style to it, and fills it with the
 * localized texts of its "tab" children in document order.
 */
#include "VYX_TabbarBuilder.h"

#include "VYX_Localizer.h"

#include <QTabBar>

QWidget* VYX_TabbarBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
    const QString&, Qt::WindowFlags, VYX_Style* style) const
{
    auto* tabs = new QTabBar(parent);
    setCommonAttributes(tabs, element);
    setStyleAttributes(tabs, style);
    // The index of the tab the user selects.
    connectSlot(tabs, SIGNAL(currentChanged(int)), owner, attribute(element, QStringLiteral("slot")));
    // The slot is already connected when the tabs are added, so the first tab, on becoming
    // current, reports index 0 to the owner.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement tab = child.toElement();
        if (tab.isNull() || tab.tagName() != QLatin1String("tab"))
            continue;
        tabs->addTab(VYX_Localizer::Instance()->GetString(attribute(tab, QStringLiteral("text"))));
    }
    return tabs;
}

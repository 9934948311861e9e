/*
 * Builds a button group box, fills it through the frame builder's content grid and then collects
 * its buttons.
 */
#include "VYX_ButtonGroupBuilder.h"

#include "VYX_FrameBuilder.h"
#include "VYX_QButtonGroup.h"

QWidget* VYX_ButtonGroupBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner,
    QWidget* parent, const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    auto* group = new VYX_QButtonGroup(parent, name);
    setCommonAttributes(group, element);
    setStyleAttributes(group, style);
    // Exclusive unless the attribute says "false".
    group->setExclusive(attribute(element, QStringLiteral("exclusive")) != QLatin1String("false"));
    VYX_BuildContentGrid(node, owner, group, style);
    // Runs after the grid is built, since the buttons do not exist before.
    group->addChildButtons();
    return group;
}

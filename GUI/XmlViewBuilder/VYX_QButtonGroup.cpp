/*
 * Pairs a group box with a QButtonGroup that it owns as a child object, and enrols its direct
 * child buttons on request.
 */
#include "VYX_QButtonGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>

VYX_QButtonGroup::VYX_QButtonGroup(QWidget* parent, const QString& name)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(name);
}

void VYX_QButtonGroup::setExclusive(bool exclusive)
{
    m_group->setExclusive(exclusive);
}

bool VYX_QButtonGroup::isExclusive() const
{
    return m_group->exclusive();
}

void VYX_QButtonGroup::addChildButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        // An id of -1 means the button is not in the group, so repeated calls add only new ones.
        // The group's size is the next id: after 0 and 1 comes 2.
        if (m_group->id(button) == -1)
            m_group->addButton(button, static_cast<int>(m_group->buttons().size()));
    }
}

#pragma once

#include <QGroupBox>

class QButtonGroup;

// The group box of a "buttongroup" element: the buttons laid out in it form
// one button group, exclusive unless the view says otherwise, numbered from 0
// in the order they joined.
class VYX_QButtonGroup : public QGroupBox
{
    Q_OBJECT
public:
    VYX_QButtonGroup(QWidget* parent, const QString& name);

    void setExclusive(bool exclusive);
    bool isExclusive() const;
    // Adds every button that is a direct child and not yet in the group.
    void addChildButtons();
    QButtonGroup* buttons() const { return m_group; }

private:
    QButtonGroup* m_group;
};

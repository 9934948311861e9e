#pragma once

#include <QString>

class QWidget;

// Builds one XML view file into a container widget: the widgets of its grid
// become the container's children, and their "slot" attributes connect to
// slots of the owner. Owns nothing; lives for one parse.
class VYX_View
{
public:
    VYX_View(QWidget* owner, QWidget* container);
    virtual ~VYX_View() = default;

    // True when the whole layout was built. A false result keeps whatever
    // was built before the failure. Paths written in the view resolve
    // against the view file's folder.
    virtual bool parse(const QString& path);

private:
    QWidget* m_owner;
    QWidget* m_container;
};

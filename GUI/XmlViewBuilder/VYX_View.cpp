/*
 * Reads a view file, records its folder in the document and hands the first child of the root
 * element to a layout, which fills the container.
 */
#include "VYX_View.h"

#include "VYX_Layout.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_WidgetBuilder.h"

#include <QDomDocument>
#include <QFileInfo>

VYX_View::VYX_View(QWidget* owner, QWidget* container)
    : m_owner(owner)
    , m_container(container)
{ }

bool VYX_View::parse(const QString& path)
{
    if (!m_owner || !m_container || path.isEmpty())
        return false;
    QDomDocument document;
    if (!VYX_ReadXmlFile(path, document))
        return false;
    const QDomNode first = document.documentElement().firstChild();
    if (first.isNull())
        return false;
    // Must come before the layout runs, because builders find the folder through the document of
    // the node they are building.
    VYX_WidgetBuilder::setViewFolder(document, QFileInfo(path).absolutePath());
    VYX_Layout layout(m_owner, m_container);
    return layout.parse(first);
}

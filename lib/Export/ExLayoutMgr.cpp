/*
 * Reads an XML file of page layouts into plain structures and looks a layout up by its number.
 * Load walks the root's children with a stream reader, and ReadLayout and ReadPage descend one
 * level each. Each of them returns with its own element fully consumed, which lets the caller's
 * loop go on with the next sibling. A lookup runs Load first, so references into the list from
 * Layouts do not outlast it.
 */
#include "ExLayoutMgr.h"

#include "RM_CoreResource.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// A missing, non-numeric or out-of-range attribute reads as 0; a number
// beyond the bound is clipped, so no rectangle asks for a huge image.
int BoundedInt(const QXmlStreamAttributes& attributes, const char* name, int low, int high)
{
    bool ok = false;
    const qlonglong value = attributes.value(QLatin1String(name)).toLongLong(&ok);
    if (!ok)
        return 0;
    // A width of 50000 becomes 20000. A value of -5 becomes 0 through Coordinate but stays -5
    // through Number.
    return static_cast<int>(std::clamp<qlonglong>(value, low, high));
}

int Coordinate(const QXmlStreamAttributes& attributes, const char* name)
{
    return BoundedInt(attributes, name, 0, ExLayoutMgr::kMaxCoordinate);
}

int Number(const QXmlStreamAttributes& attributes, const char* name)
{
    return BoundedInt(attributes, name, -ExLayoutMgr::kMaxCoordinate, ExLayoutMgr::kMaxCoordinate);
}

ExLayoutMgr::PageDef ReadPage(QXmlStreamReader& xml)
{
    ExLayoutMgr::PageDef page;
    page.rank = Number(xml.attributes(), "rank");
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("image")) {
            page.image = RM_CoreResource::RM_GetResourcePath(
                UT_String(xml.attributes().value(QLatin1String("path")).toString()));
        } else if (xml.name() == QLatin1String("frame") && page.frames.size() < ExLayoutMgr::kMaxFrames) {
            const QXmlStreamAttributes a = xml.attributes();
            page.frames.push_back({Number(a, "rank"), Coordinate(a, "x"), Coordinate(a, "y"), Coordinate(a, "width"),
                Coordinate(a, "height")});
        }
        // Moves past the end tag of the child. Otherwise the next readNextStartElement would meet
        // that end tag, return false and end the page early.
        xml.skipCurrentElement();
    }
    return page;
}

ExLayoutMgr::ExLayoutDef ReadLayout(QXmlStreamReader& xml)
{
    ExLayoutMgr::ExLayoutDef layout;
    const QXmlStreamAttributes a = xml.attributes();
    layout.name = UT_String(a.value(QLatin1String("name")).toString());
    layout.id = Number(a, "ID");
    // Only the exact text "true" counts, so a missing attribute gives false although the
    // structure's default is true.
    layout.landscape = a.value(QLatin1String("landscape")) == QLatin1String("true");
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("page") && layout.pages.size() < ExLayoutMgr::kMaxPages)
            layout.pages.push_back(ReadPage(xml));
        else
            xml.skipCurrentElement();
    }
    return layout;
}

} // namespace

ExLayoutMgr::ExLayoutMgr(const UT_String& path)
    : m_path(path)
{ }

void ExLayoutMgr::Load()
{
    // Cleared before the file is opened, so a failed open leaves no layouts from an earlier read.
    m_layouts.clear();
    QFile file(m_path.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    std::vector<ExLayoutDef> layouts;
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("layout") && layouts.size() < kMaxLayouts)
                layouts.push_back(ReadLayout(xml));
            else
                xml.skipCurrentElement();
        }
    }
    // Reads whatever follows the root element, so that an error there is noticed too. The loop
    // also stops on an error, as atEnd is then true.
    while (!xml.atEnd())
        xml.readNext();
    // A document that does not parse to its end is no layout file.
    if (!xml.hasError())
        m_layouts = std::move(layouts);
}

ExLayoutMgr::ExLayoutDef ExLayoutMgr::layout(unsigned int id)
{
    Load();
    // Negative numbers are passed over because the cast would wrap them: -1 would match
    // 4294967295.
    for (const ExLayoutDef& def : m_layouts)
        if (def.id >= 0 && static_cast<unsigned int>(def.id) == id)
            return def;
    return ExLayoutDef();
}

/*
 * Turns the "style" elements of an XML file into prototype styles, kept in a static map under
 * their lower-cased names, and hands out copies of them. The first lookup with a non-null name
 * loads "styles.xml" from where the localizer places it. That attempt counts even when it fails,
 * so the file is not tried again by lookups until Reset. The prototypes stay with the map, while
 * each lookup that succeeds creates a new object for the caller to own.
 */
#include "VYX_StyleFactory.h"

#include "VYX_Localizer.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_Style.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QFileInfo>
#include <QImageReader>

#include <array>

std::map<QString, std::unique_ptr<VYX_Style>> VYX_StyleFactory::_styles;
bool VYX_StyleFactory::_init = false;

namespace {
// A resource name of "styles.xml" as a file path: relative paths resolve
// against the folder of the file, never the process's current directory.
QString ResolvedPath(const QDir& folder, const QString& value)
{
    const QString resolved = VYX_Localizer::Instance()->GetResourcePath(value);
    // An empty path must stay empty: joined to the folder it would name the folder itself.
    if (resolved.isEmpty())
        return resolved;
    return folder.filePath(resolved);
}

// A missing attribute gives a null text, which is how VYX_Style expects an absent image or colour
// to be passed.
QString Attribute(const QDomElement& element, const char* name)
{
    const QString key = QString::fromLatin1(name);
    return element.hasAttribute(key) ? element.attribute(key) : QString();
}

// The image a value names, when it names a regular file whose content an
// image reader recognises; null otherwise.
QPixmap* ImageNamedBy(const QDir& folder, const QString& value)
{
    const QString path = ResolvedPath(folder, value);
    // The format is read from the file's content, so a value that is a plain text, such as a
    // colour name, fails here and is stored as a text attribute instead.
    if (!VYX_IsRegularFile(path) || QImageReader::imageFormat(path).isEmpty())
        return nullptr;
    return new QPixmap(path);
}

VYX_Style* StyleFromElement(const QDir& folder, const QDomElement& element)
{
    // The names stand in the order of VYX_Style's constructor parameters and of its Piece
    // enumeration. The paths are passed on by position, so a change of order must be made in all
    // three places.
    static constexpr std::array<const char*, 11> kPieces {
        "top_left", "top", "top_right", "left", "right", "bottom_left", "bottom", "bottom_right", "up", "down", "mask"};
    std::array<QString, 11> pieces;
    for (size_t i = 0; i < kPieces.size(); ++i) {
        const QString value = Attribute(element, kPieces[i]);
        if (!value.isNull())
            pieces[i] = ResolvedPath(folder, value);
    }
    auto* style = new VYX_Style(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], pieces[5], pieces[6], pieces[7],
        pieces[8], pieces[9], pieces[10], Attribute(element, "fill_color"), Attribute(element, "fill_color_alt"),
        Attribute(element, "text_color"), Attribute(element, "text_color_alt"));

    // The "name", the pieces and the colours already read are stored here as well, so widgets can
    // also look them up by name.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // Names and values are kept as 8-bit Latin-1 texts.
        const QString name = QString::fromLatin1(attribute.name().toLatin1());
        const QString value = QString::fromLatin1(attribute.value().toLatin1());
        if (QPixmap* image = ImageNamedBy(folder, value))
            style->addImageAttribute(name, image);
        else
            style->addAttribute(name, value);
    }
    return style;
}
} // namespace

VYX_Style* VYX_StyleFactory::getStyle(const QString& name)
{
    // An element without a "style" attribute arrives here with a null name and causes no load.
    if (name.isNull())
        return nullptr;
    if (!_init)
        loadStyles(VYX_Localizer::Instance()->GetResourcePath(QStringLiteral("styles.xml")));
    const auto found = _styles.find(name.toLower());
    if (found == _styles.end())
        return nullptr;
    // The caller's copy usually ends up owned and deleted by a widget, so the stored prototype
    // itself must not leave the map.
    return new VYX_Style(found->second.get());
}

bool VYX_StyleFactory::loadStyles(const QString& path)
{
    // Set before anything can fail, so that a missing or damaged file is read once and not at
    // every lookup.
    _init = true;
    if (path.isEmpty())
        return false;
    QDomDocument document;
    if (!VYX_ReadXmlFile(path, document))
        return false;
    const QDir folder = QFileInfo(path).absoluteDir();
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("style"))
            continue;
        if (!element.hasAttribute(QStringLiteral("name")))
            continue;
        const QString key = element.attribute(QStringLiteral("name")).toLower();
        // The first style under a name wins, and "Dark" and "dark" are the same name. Testing
        // before StyleFromElement saves loading the images of a duplicate.
        if (_styles.count(key))
            continue;
        _styles.emplace(key, std::unique_ptr<VYX_Style>(StyleFromElement(folder, element)));
    }
    return true;
}

void VYX_StyleFactory::Reset()
{
    _init = false;
    _styles.clear();
}

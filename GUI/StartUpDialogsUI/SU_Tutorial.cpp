/*
 * Turns a catalogue's XML element into a tutorial with caption, target, icon and tooltip. The data
 * sits in a private object that copies duplicate whole, id included, so a copy still answers to
 * the id of its source. Paths may hold variables, which ResolveVariables expands before a file is
 * looked up. The constructor reads the target early because the fallback icon and tooltip depend
 * on it.
 */
#include "SU_Tutorial.h"

#include "RM_CoreResource.h"
#include "UI_FileIconProvider.h"
#include "UT_Config.h"

#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

namespace {

// Ids of the run, handed out in the order tutorials are made.
int& NextId()
{
    static int s_next = 0;
    return s_next;
}

// Searches at any depth and takes the first match in document order. With no match the element is
// null and its text() is empty, so callers need no test of their own.
QDomElement FirstDescendant(const QDomElement& element, const QString& name)
{
    return element.elementsByTagName(name).item(0).toElement();
}

QPixmap LoadIcon(const UT_String& path)
{
    QImage image(path.ToQString());
    if (image.isNull())
        return QPixmap();
    // Fits the icon into 16 by 16 without distorting it: 64 by 32 becomes 16 by 8. Smaller images
    // are enlarged.
    if (image.size() != QSize(16, 16))
        image = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

// The child nodes of `element` as XML text, without added white space.
QString ChildrenAsXml(const QDomElement& element)
{
    QString text;
    QTextStream stream(&text);
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        child.save(stream, -1);
    stream.flush();
    return text.trimmed();
}

} // namespace

SU_Tutorial::SU_Tutorial()
    : d(std::make_unique<SU_Tutorial_Private>())
{
    // The element constructor delegates here and so takes a new id too; the copy constructor does
    // not.
    d->m_id = NextId()++;
}

SU_Tutorial::SU_Tutorial(const QDomElement& element)
    : SU_Tutorial()
{
    d->m_caption = UT_String(FirstDescendant(element, QStringLiteral("caption")).text());
    d->m_target = ResolveVariables(UT_String(FirstDescendant(element, QStringLiteral("target")).text()));
    d->m_application = UT_String(FirstDescendant(element, QStringLiteral("application")).text());

    const QDomElement icon = FirstDescendant(element, QStringLiteral("icon"));
    if (!icon.isNull()) {
        d->m_icon = LoadIcon(ResolveVariables(UT_String(icon.text())));
    } else {
        UI_FileIconProvider provider;
        const QPixmap* pixmap
            = isTargetURL() ? provider.webPagePixmap() : provider.pixmap(QFileInfo(d->m_target.ToQString()));
        // The pixmap is copied into the tutorial while the provider still exists.
        if (pixmap && !pixmap->isNull())
            d->m_icon = *pixmap;
    }

    const QDomElement tooltip = FirstDescendant(element, QStringLiteral("tooltip"));
    // XML text keeps markup such as bold tags, which text() would lose. A missing element falls
    // back to the target, whereas one that is present but empty gives an empty tooltip.
    d->m_tooltip = tooltip.isNull() ? d->m_target : UT_String(ChildrenAsXml(tooltip));
}

// A QObject cannot be copied, so the base starts afresh, without parent or connections; the data
// alone is duplicated.
SU_Tutorial::SU_Tutorial(const SU_Tutorial& other)
    : QObject()
    , d(std::make_unique<SU_Tutorial_Private>(*other.d))
{ }

SU_Tutorial& SU_Tutorial::operator=(const SU_Tutorial& other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

SU_Tutorial::~SU_Tutorial() = default;

bool SU_Tutorial::isTargetURL() const
{
    const QString target = d->m_target.ToQString();
    return target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"));
}

bool SU_Tutorial::isTargetAppFile() const
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->IsProjectFile(d->m_target);
}

bool SU_Tutorial::isValid() const
{
    if (d->m_caption.empty())
        return false;
    // A file must exist on disk; a web address is accepted by its prefix and not contacted.
    return isTargetURL() || (!d->m_target.empty() && QFileInfo::exists(d->m_target.ToQString()));
}

UT_String SU_Tutorial::ResolveVariables(const UT_String& text)
{
    // The variables are handled in the order $TUTO, $RES, $HELP, each working on the result of the
    // one before.
    QString resolved = text.ToQString();
    if (resolved.contains(QLatin1String("$TUTO"))) {
        resolved.replace(QLatin1String("$TUTO"), RM_CoreResource::RM_TutorialPath().ToQString());
        // The folder ends in "/", as the name after the variable starts.
        resolved = QDir::cleanPath(resolved);
    }
    if (resolved.contains(QLatin1String("$RES"))) {
        // The slash goes with the variable, leaving a relative name: "$RES/icons/a.png" is looked
        // up as "icons/a.png".
        resolved.remove(resolved.contains(QLatin1String("$RES/")) ? QStringLiteral("$RES/") : QStringLiteral("$RES"));
        resolved = RM_CoreResource::RM_GetResourcePath(UT_String(resolved)).ToQString();
    }
    // Replaces the whole text, not just the variable; anything written around $HELP is dropped.
    if (resolved.contains(QLatin1String("$HELP")))
        resolved = RM_CoreResource::RM_GetResourcePath(UT_String(u"English.lproj/help/full/wwhelp.htm")).ToQString();
    return UT_String(resolved);
}

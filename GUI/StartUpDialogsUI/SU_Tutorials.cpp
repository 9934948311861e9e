/*
 * Loads one catalogue while the object is constructed: the language is fixed first, the bytes are
 * read and parsed as XML, and Parse then filters the root's children by that language. A failure
 * on the way returns early and leaves the language set, with name and list empty. The accessors
 * only read what the constructor stored.
 */
#include "SU_Tutorials.h"

#include <QDomDocument>
#include <QFile>
#include <QLocale>

SU_Tutorials::SU_Tutorials(const UT_String& path)
    : d(std::make_unique<SU_Tutorials_Private>())
{
    d->m_language = CurrentLanguage();
    QFile file(path.ToQString());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return;
    QDomDocument document;
    // The bounded read keeps to the limit even if the file grows after the size test.
    if (!document.setContent(file.read(kMaxFileSize)))
        return;
    Parse(document.documentElement());
}

SU_Tutorials::~SU_Tutorials() = default;

UT_String SU_Tutorials::CurrentLanguage()
{
    return UT_String(QLocale().language() == QLocale::French ? u"fr" : u"en");
}

void SU_Tutorials::Parse(const QDomElement& root)
{
    const QString language = d->m_language.ToQString();
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString lang = child.attribute(QStringLiteral("lang"));
        if (!lang.isEmpty() && lang != language)
            continue;
        if (child.tagName() == QLatin1String("tutorial")) {
            SU_Tutorial tutorial(child);
            if (tutorial.isValid())
                d->m_tutorials.push_back(std::move(tutorial));
        } else if (child.tagName() == QLatin1String("name")) {
            // The last accepted name wins, so a general name has to stand before one with a
            // language.
            d->m_name = UT_String(child.text());
        }
    }
}

int SU_Tutorials::count() const
{
    return static_cast<int>(d->m_tutorials.size());
}

const SU_Tutorial* SU_Tutorials::tutorial(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // Points into the vector, which stays unchanged after construction, so it holds while the
    // catalogue lives.
    return &d->m_tutorials[static_cast<size_t>(index)];
}

UT_String SU_Tutorials::name() const
{
    return d->m_name;
}

UT_String SU_Tutorials::language() const
{
    return d->m_language;
}

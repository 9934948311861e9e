/*
 * Reads the skin folders on disk into a sorted list and turns resource names into file paths by
 * trying candidate folders in order of preference. GetInstance does the scan and makes the first
 * skin current; SetCurrentLocale changes language and skin afterwards. GetResource builds its
 * candidates anew on each call, so such a change applies from the next lookup. The image and
 * pixmap loaders and GetImageDirectory all rely on it.
 */
#include "UT_SkinsManager.h"

#include "RM_CoreResource.h"
#include "UT_ReadXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// Skin descriptions are a few lines with one level of entries.
constexpr qint64 kMaxSkinInfoBytes = 1024 * 1024;
constexpr int kMaxSkinInfoDepth = 16;

QString StylesFolder()
{
    return RM_CoreResource::RM_GetResourceFolderPath().ToQString() + QDir::separator() + QStringLiteral("Styles");
}

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// The last child element of that name wins, and the result is empty when there is none.
QString ValueOf(const QDomElement& local, const QString& name)
{
    QString value;
    for (QDomElement e = local.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        value = e.attribute(QStringLiteral("value"));
    return value;
}

} // namespace

UT_SkinsManager* UT_SkinsManager::GetInstance()
{
    // The static initialiser runs once and the object is not deleted. With no skins found,
    // m_currentSkin stays default-constructed, with an empty folder name.
    static UT_SkinsManager* s_instance = [] {
        auto* manager = new UT_SkinsManager;
        manager->GetLocalizedSkins();
        if (!manager->m_skins.empty())
            manager->m_currentSkin = manager->m_skins.front();
        return manager;
    }();
    return s_instance;
}

void UT_SkinsManager::InstallAsSkinResolver()
{
    // The resolver fetches the instance on each lookup, so it holds no pointer and the scan can
    // wait until the first use.
    RM_CoreResource::SetSkinResolver([](const UT_String& name) { return GetInstance()->GetResource(name); });
}

void UT_SkinsManager::GetLocalizedSkins()
{
    const QDir styles(StylesFolder());
    QStringList folders = styles.entryList({QStringLiteral("*.skin")}, QDir::Dirs | QDir::NoDotAndDotDot);
    // Names equal but for case are ordered by exact comparison, so the order is the same on each
    // run. Both the ids and the initial skin depend on it.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    m_skins.clear();
    for (const QString& folder : folders) {
        LocaleSkinsInfo info;
        if (!LoadSkinInfo(UT_String(styles.filePath(folder) + QStringLiteral("/info.xml")), info))
            continue;
        info.m_folderName = UT_String(folder);
        // Taken from the list's size, not the folder's position, so a skipped folder leaves no
        // gap: if the second of three cannot be read, the others get ids 1 and 2.
        info.m_id = static_cast<unsigned long>(m_skins.size() + 1);
        m_skins.push_back(std::move(info));
    }
}

// Appends to info, so callers pass a fresh one, and leaves it untouched when it returns false. The
// folder name and id are for the caller to fill in.
bool UT_SkinsManager::LoadSkinInfo(const UT_String& path, LocaleSkinsInfo& info)
{
    QFile file(path.ToQString());
    // A skin description is a few lines; a pipe or device could feed bytes
    // for ever.
    if (file.isSequential() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxSkinInfoBytes)
        return false;
    QDomDocument document(QStringLiteral("info"));
    if (!UT_ReadXmlBytes(file.readAll(), document, kMaxSkinInfoDepth))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("def-skin"))
        return false;
    for (QDomElement local = root.firstChildElement(QStringLiteral("local")); !local.isNull();
         local = local.nextSiblingElement(QStringLiteral("local"))) {
        const UT_String lang(ValueOf(local, QStringLiteral("lang")));
        info.m_folders.push_back({lang, UT_String(ValueOf(local, QStringLiteral("folder")))});
        info.m_names.push_back({UT_String(ValueOf(local, QStringLiteral("localized"))), lang});
    }
    return true;
}

void UT_SkinsManager::SetCurrentLocale(UT_String skinName, UT_String localisation)
{
    // The language is replaced even if the skin name is unknown, in which case the current skin
    // stays. It becomes empty when no skin lists the localisation.
    m_lang = GetLang(localisation);
    LocaleSkinsInfo skin;
    if (GetSkin(skinName, skin))
        m_currentSkin = std::move(skin);
}

// Searches all skins, not just the current one. The first skin with a match decides, and within it
// the last matching entry: "English" matches a folder "English.lproj" and yields that entry's
// language code.
UT_String UT_SkinsManager::GetLang(UT_String localisation) const
{
    for (const LocaleSkinsInfo& skin : m_skins) {
        const LanguageFolders* match = nullptr;
        for (const LanguageFolders& entry : skin.m_folders) {
            // The program's localisations are named as the bundle names
            // them ("English"), whose folders end in ".lproj".
            if (entry.m_lang == localisation || entry.m_folder == localisation
                || entry.m_folder == localisation + u".lproj")
                match = &entry;
        }
        if (match)
            return match->m_lang;
    }
    return {};
}

// Skin names are matched without regard to case; info is left as it was when nothing matches.
bool UT_SkinsManager::GetSkin(UT_String skinName, LocaleSkinsInfo& info) const
{
    for (const LocaleSkinsInfo& skin : m_skins) {
        if (skin.m_folderName.compare_nocase(skinName) == 0) {
            info = skin;
            return true;
        }
    }
    return false;
}

UT_String UT_SkinsManager::GetCurrentLangFolder(const UT_String& lang) const
{
    for (const LanguageFolders& entry : m_currentSkin.m_folders) {
        if (entry.m_lang.compare_nocase(lang) == 0)
            return entry.m_folder;
    }
    // With an empty folder, GetResource's language path falls back to the skin's own root, with a
    // doubled separator.
    return {};
}

// Id 0 gives an empty name, since ids start at 1.
UT_String UT_SkinsManager::GetSkinName(unsigned long id) const
{
    for (const LocaleSkinsInfo& skin : m_skins) {
        if (skin.m_id == id)
            return skin.m_folderName;
    }
    return {};
}

UT_String UT_SkinsManager::GetResource(const UT_String& name) const
{
    const QString styles = StylesFolder();
    // The "Styles" folder itself is the answer for an empty name and when no candidate exists, so
    // a caller that needs a file has to check.
    QString result = styles;
    if (!name.empty()) {
        const QString sep = QDir::separator();
        const QString skin = styles + sep + m_currentSkin.m_folderName.ToQString() + sep;
        const QString classic = styles + sep + QStringLiteral("Classic.skin") + sep;
        const QString lang = GetCurrentLangFolder(m_lang).ToQString();
        const QString file = name.ToQString();
        // For skin Dark.skin, language folder English.lproj and file a.png, the tries begin with
        // Dark.skin/English.lproj/a.png and Dark.skin/a.png, and end with
        // Classic.skin/English.lproj/a.png and Classic.skin/a.png. The Classic paths use the
        // language folder name of the current skin.
        std::vector<QString> candidates {skin + lang + sep + file, skin + file};
        for (const LanguageFolders& entry : m_currentSkin.m_folders)
            candidates.push_back(skin + GetCurrentLangFolder(entry.m_lang).ToQString() + sep + file);
        candidates.push_back(classic + lang + sep + file);
        candidates.push_back(classic + file);
        const auto found = std::find_if(candidates.begin(), candidates.end(), Exists);
        if (found != candidates.end())
            result = *found;
    }
    result.replace(u'\\', u'/');
    return UT_String(result);
}

UT_String UT_SkinsManager::GetImageDirectory(const UT_String& name) const
{
    const UT_String resolved = GetResource(name);
    const QString path = resolved.ToQString();
    // A lookup that found no file yields a directory, which is returned whole.
    if (!QFileInfo(path).isFile())
        return resolved;
    // Cuts at the first occurrence, so "/x/Resources/Styles/a.png" becomes
    // "Resources/Styles/a.png".
    const qsizetype at = path.indexOf(QStringLiteral("Resources"));
    return at < 0 ? resolved : UT_String(path.mid(at));
}

QPixmap UT_SkinsManager::LoadPixmap(const UT_String& name) const
{
    // An unresolved name leads to a directory path, from which Qt makes a null pixmap; LoadImage
    // gives a null image in the same way.
    return QPixmap(GetResource(name).ToQString());
}

QImage UT_SkinsManager::LoadImage(const UT_String& name) const
{
    return QImage(GetResource(name).ToQString());
}

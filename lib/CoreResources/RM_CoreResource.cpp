/*
 * Finds resource files and folders below the resources folder and returns them as absolute paths.
 * Lookups by name go through RM_GetResourcePath, which checks the name and tries the language
 * folder before the shared one; the list functions resolve their folder that way and then scan it.
 * The skin resolver is the one piece of shared state here, and once installed it decides where the
 * background pictures are.
 */
#include "RM_CoreResource.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include "UT_LoadString.h"

namespace {

// Allocated on first use and not deleted, so it stays valid even for calls made while other static
// objects are being destroyed.
RM_CoreResource::SkinResolver& Resolver()
{
    static RM_CoreResource::SkinResolver* resolver = new RM_CoreResource::SkinResolver;
    return *resolver;
}

QString Root()
{
    // cleanPath drops a trailing slash, so callers can append "/..." without doubling it.
    return QDir::cleanPath(QString::fromStdString(UT_ResourcesFolder()));
}

// The language folder searched first, as the string tables do.
QString LanguageFolder()
{
    const QString code = QLocale::languageToCode(QLocale::system().language());
    // The C locale names no real language, so it falls back to "en".
    return code.isEmpty() || code == QLatin1String("C") ? QStringLiteral("en") : code;
}

// Resource names come from the program and its definition files; none may
// climb out of the resources.
bool IsContained(const QString& name)
{
    // Compares whole path parts: "a/../b" is refused, while "a..b" is an ordinary name.
    const QStringList parts = name.split(u'/');
    return !name.startsWith(u'/') && !parts.contains(QStringLiteral(".."));
}

std::vector<UT_String> Matching(const QString& folder, const QString& pattern)
{
    std::vector<UT_String> found;
    // An empty path would make QDir list the current directory.
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList({pattern}))
        found.push_back(UT_String(dir.absoluteFilePath(entry)));
    return found;
}

} // namespace

UT_String RM_CoreResource::RM_GetResourcePath(UT_String name)
{
    const QString text = name.ToQString();
    if (text.isEmpty() || !IsContained(text))
        return {};
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString subFolder = slash < 0 ? QString() : text.left(slash);
    const QString resource = slash < 0 ? text : text.mid(slash + 1);
    const QString root = Root();
    const QString relative = subFolder.isEmpty() ? resource : subFolder + QLatin1Char('/') + resource;
    // The first hit wins, name by name: "icons/a.png" is tried as <root>/en/icons/a.png and then
    // as <root>/icons/a.png.
    for (const QString& base : {QString(root + QLatin1Char('/') + LanguageFolder()), root}) {
        const QFileInfo info(base + QLatin1Char('/') + relative);
        // Folders count as well, which the lookups of "add-ons" and "Templates" rely on.
        if (info.exists())
            return UT_String(QDir::cleanPath(info.absoluteFilePath()));
    }
    return {};
}

UT_String RM_CoreResource::RM_GetResourceFolderPath()
{
    return UT_String(Root());
}

UT_String RM_CoreResource::RM_StyleSheetPath()
{
    return RM_GetResourceFolderPath() + u"/Styles/";
}

UT_String RM_CoreResource::RM_TutorialPath()
{
    // Cleaning folds "share/Resources/.." into "share".
    return UT_String(QDir::cleanPath(Root() + QStringLiteral("/.."))) + u"/Tutorials/";
}

UT_String RM_CoreResource::RM_AppBGPixFolderPath()
{
    const UT_String name(u"backgrounds/");
    // An empty std::function tests false, which selects the default skin below.
    if (Resolver())
        return Resolver()(name);
    const UT_String folder = RM_GetResourcePath(UT_String(u"Styles/Classic.skin/backgrounds"));
    // An empty result stays empty; adding the slash would turn it into the file system's root.
    return folder.empty() ? folder : folder + u"/";
}

UT_String RM_CoreResource::RM_DazazurArPath()
{
    return RM_GetResourcePath(UT_String(u"DazazurAr"));
}

std::vector<UT_String> RM_CoreResource::RM_GoodiesFilesList()
{
    std::vector<UT_String> files;
    for (UT_String& path : Matching(RM_GetResourcePath(UT_String(u"add-ons")).ToQString(), QStringLiteral("*.xml"))) {
        const QFileInfo info(path.ToQString());
        // The name pattern also matches folders, so they are dropped here.
        if (info.isFile() && info.isReadable())
            files.push_back(std::move(path));
    }
    return files;
}

std::vector<UT_String> RM_CoreResource::RM_TemplateCatalogFilesList()
{
    struct Catalog
    {
        // Holds the sub-folder's name without its parent, so "Templates/S" and
        // "LocalizedTemplates/S" compare equal.
        UT_String folderName;
        UT_String path;
    };
    std::vector<Catalog> work;
    for (const char16_t* top : {u"Templates", u"LocalizedTemplates"}) {
        // A language variant of the top folder replaces the shared one completely; the two are not
        // merged.
        const UT_String topPath = RM_GetResourcePath(UT_String(top));
        if (topPath.empty())
            continue;
        const QDir topDir(topPath.ToQString());
        for (const QString& sub : topDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (UT_String& path : Matching(topDir.absoluteFilePath(sub), QStringLiteral("*.kvc")))
                work.push_back(Catalog {UT_String(sub), std::move(path)});
    }
    // Code-unit order of the folder names; equal names keep their scan order.
    std::stable_sort(
        work.begin(), work.end(), [](const Catalog& a, const Catalog& b) { return a.folderName < b.folderName; });
    std::vector<UT_String> files;
    files.reserve(work.size());
    for (Catalog& c : work)
        files.push_back(std::move(c.path));
    return files;
}

void RM_CoreResource::SetSkinResolver(SkinResolver resolver)
{
    // Passing nullptr empties the function and brings back the default skin folder.
    Resolver() = std::move(resolver);
}

/*
 * Keeps a project's added files as a table from identifier to a path relative to "AddedFiles/".
 * The table is read from the list file on construction, changed in memory by AddFile, and written
 * back when Save stores the list and then packs the folder. Folders are asked from the unpack
 * manager by project path each time, so asking for a path can itself unpack the project. The
 * builder functions at the end find project files in a folder and filter them by wildcard
 * patterns.
 */
#include "KUI_PrjFile.h"
#include "KUI_ProjectFileBuilder.h"

#include "RM_CoreResource.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UnzipMgr.h"
#include "UT_ZipUnzipUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace {

// A list larger than this is not a list this program wrote.
constexpr qint64 kMaxAddedFilesInfoSize = 1 << 20;

bool IsExistingFile(const UT_String& path)
{
    const PL_FileSpec file(path);
    return file.IsValid() && file.IsFile() && file.TestAccess(false) == 0;
}

// `path` lies inside `folder` (both existing), links resolved.
bool LiesInside(const QString& path, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    // The added "/" keeps out neighbours sharing the prefix: "/p/AddedFilesOld/a.png" does not lie
    // inside "/p/AddedFiles". An empty canonical path means that the file or folder does not
    // exist.
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty()
        && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

const UT_String KUI_PreviewPrjFile::_ktemplateId(u"templateFile");
const UT_String KUI_PreviewPrjFile::_kthumbnailId(u"thumbnailFile");

KUI_PrjFile::KUI_PrjFile(const UT_String& path, bool reserveWorkingFolder)
    : m_path(path)
{
    if (IsExistingFile(m_path)) {
        UT_UnzipMgr::GetInstance()->GetUnzipDir(m_path);
        LoadAddedFilesInfo();
    } else if (!m_path.empty() && reserveWorkingFolder) {
        UT_UnzipMgr::GetInstance()->ReserveCacheEntry(m_path);
    }
}

KUI_PrjFile::~KUI_PrjFile() = default;

void KUI_PrjFile::ReserveFreshWorkingFolder(const UT_String& path)
{
    UT_UnzipMgr::GetInstance()->ReserveCacheEntry(path);
}

bool KUI_PrjFile::operator==(const KUI_PrjFile& other) const
{
    // Only the paths count; two objects with different added-file tables are equal when they name
    // the same file.
    return AsFileSpec() == other.AsFileSpec();
}

PL_FileSpec KUI_PrjFile::AsFileSpec() const
{
    return PL_FileSpec(m_path);
}

UT_String KUI_PrjFile::workingFolder() const
{
    if (m_path.empty())
        return UT_String();
    return UT_UnzipMgr::GetInstance()->GetUnzipDir(m_path);
}

UT_String KUI_PrjFile::addedFilesFolder() const
{
    const UT_String working = workingFolder();
    if (working.empty())
        return UT_String();
    // The working folder already ends with "/", so "/c/p1/" gives "/c/p1/AddedFiles/".
    const QString folder = working.ToQString() + QStringLiteral("AddedFiles");
    if (!QDir().mkpath(folder))
        return UT_String();
    return UT_String(folder + QLatin1Char('/'));
}

bool KUI_PrjFile::GetFile(const UT_String& identifier, UT_String& path) const
{
    // The table alone decides: an unknown identifier leaves `path` untouched, and the disk is not
    // asked whether the file is still there.
    const auto found = m_addedFiles.find(identifier);
    if (found == m_addedFiles.end())
        return false;
    path = addedFilesFolder() + found->second;
    return true;
}

bool KUI_PrjFile::AddFile(const UT_String& identifier, const UT_String& filePath)
{
    QFileInfo info(filePath.ToQString());
    if (!info.isFile() || !info.isReadable())
        return false;
    if (info.isWritable()) {
        // completeSuffix takes everything after the first dot, so "shot.min.png" added as
        // "thumbnailFile" becomes "thumbnailFile.min.png".
        const QString target = info.absolutePath() + QLatin1Char('/') + identifier.ToQString() + QLatin1Char('.')
            + info.completeSuffix();
        // A file that already has the right name must skip this step, or the remove below would
        // delete the file being added.
        if (target != info.absoluteFilePath()) {
            // QFile::rename does not overwrite, so an earlier file of that name has to go first.
            // If the rename fails, `info` still names the file under its old name.
            QFile::remove(target);
            if (QFile::rename(info.absoluteFilePath(), target))
                info = QFileInfo(target);
        }
    }
    const UT_String added = addedFilesFolder();
    if (added.empty())
        return false;
    const QDir addedDir(added.ToQString());
    // Walk up from the file's folder until the added-files folder is met.
    QDir folder = info.absoluteDir();
    bool inside = false;
    for (int depth = 0; depth < 256; ++depth) {
        // Canonical paths are compared so that links do not hide a match. For
        // "AddedFiles/pots/a.png" the first step sees "pots", the second meets the folder, and
        // "pots/a.png" is stored. The walk ends at the root, where cdUp fails, or after 256
        // levels.
        if (QFileInfo(folder.absolutePath()).canonicalFilePath()
            == QFileInfo(addedDir.absolutePath()).canonicalFilePath()) {
            inside = true;
            break;
        }
        if (!folder.cdUp())
            break;
    }
    if (!inside)
        return false;
    const QString relative = addedDir.relativeFilePath(info.absoluteFilePath());
    if (relative.isEmpty())
        return false;
    // Replaces an earlier entry of the same identifier. The list on disk stays as it was until
    // SaveAddedFilesInfo runs.
    m_addedFiles[identifier] = UT_String(relative);
    return true;
}

void KUI_PrjFile::LoadAddedFilesInfo()
{
    // Cleared first, so that each early return below leaves an empty table and no old entries.
    m_addedFiles.clear();
    const UT_String added = addedFilesFolder();
    if (added.empty())
        return;
    const QString folder = added.ToQString();
    QFile file(folder + QLatin1String(kAddedFilesInfo));
    // A missing file has size 0, passes the size test and is then caught by the failing open.
    if (file.size() > kMaxAddedFilesInfoSize || !file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("addedFile"))
            continue;
        const QString identifier = element.attribute(QStringLiteral("identificator"));
        const QString relative = element.attribute(QStringLiteral("relativePath"));
        if (identifier.isEmpty() || relative.isEmpty() || QDir::isAbsolutePath(relative))
            continue;
        // A list from an archive names only files of the added-files folder.
        const QString path = QDir::cleanPath(folder + relative);
        // cleanPath has resolved any ".." by now, so "../../x.png" points above the folder and
        // LiesInside turns it down. Links leading out are caught there too, through the canonical
        // paths.
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable() || !LiesInside(path, folder))
            continue;
        // When an identifier occurs twice, the later entry wins.
        m_addedFiles[UT_String(identifier)] = UT_String(relative);
    }
}

bool KUI_PrjFile::SaveAddedFilesInfo() const
{
    const UT_String added = addedFilesFolder();
    if (added.empty())
        return false;
    const QString path = added.ToQString() + QLatin1String(kAddedFilesInfo);
    // The old list goes first, so an empty table leaves no list behind; LoadAddedFilesInfo reads
    // that as no added files.
    QFile::remove(path);
    if (m_addedFiles.empty())
        return true;
    QDomDocument document(QStringLiteral("addedFilesInfo"));
    QDomElement root = document.createElement(QStringLiteral("addedFiles"));
    document.appendChild(root);
    for (const auto& [identifier, relative] : m_addedFiles) {
        QDomElement element = document.createElement(QStringLiteral("addedFile"));
        element.setAttribute(QStringLiteral("identificator"), identifier.ToQString());
        element.setAttribute(QStringLiteral("relativePath"), relative.ToQString());
        root.appendChild(element);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    {
        // The block destroys the stream, which flushes its buffered text into the file, before
        // commit puts the finished file in place.
        QTextStream stream(&file);
        document.save(stream, 4);
    }
    return file.commit();
}

bool KUI_PrjFile::Save()
{
    UT_String why;
    const UT_String folder = workingFolder();
    // The order matters: the list must be on disk before the folder is packed, or the archive
    // would carry the old one. A failure before Zip leaves `why` empty, so the user gets the
    // message box but nothing is logged.
    const bool packed = !folder.empty() && SaveAddedFilesInfo() && UT_ZipUnzipUtils::Zip(folder, m_path, &why);
    if (packed) {
        // Folder and file now hold the same content, and the unpack manager is told so.
        UT_UnzipMgr::GetInstance()->SetUpToDate(m_path);
        return true;
    }
    if (!why.empty())
        qWarning("ERROR: Cannot pack %s: %s", m_path.utf8().c_str(), why.utf8().c_str());
    UT_MessageBox(UT_MessageHandler::kError, UT_LoadString(UT_String(u"IDS_GENERAL_ERROR_WHILE_SAVING_TITLE")),
        UT_LoadString(UT_String(u"IDS_GENERAL_ERROR_WHILE_SAVING_MSG")), UT_String(), UT_String(), UT_String());
    return false;
}

bool KUI_PrjFile::IsValid() const
{
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration no path counts as a project. The test of the disk comes last, after
    // the cheaper ones.
    return !m_path.empty() && config && config->IsProjectFile(m_path) && IsExistingFile(m_path);
}

UT_String KUI_PreviewPrjFile::templateFilePath() const
{
    UT_String path;
    return GetFile(_ktemplateId, path) ? path : UT_String();
}

UT_String KUI_PreviewPrjFile::thumbnailFilePath() const
{
    UT_String path;
    if (GetFile(_kthumbnailId, path))
        return path;
    return RM_CoreResource::RM_GetResourcePath(UT_String(u"icons/TemplateBrowserLib/large_error.png"));
}

bool KUI_PreviewPrjFile::IsValid() const
{
    // The thumbnail path is never empty (the error image stands in), and a
    // registered template always has a path: asking for the paths themselves
    // would unpack the project just to answer.
    return KUI_PrjFile::IsValid() && m_addedFiles.count(_ktemplateId) != 0;
}

std::vector<KUI_PreviewPrjFile> KUI_ProjectFileBuilder::FromPath(
    const UT_String& folder, const std::vector<UT_String>& patterns)
{
    std::vector<KUI_PreviewPrjFile> files;
    // Constructing each object reads its added-file table, unpacking the project when needed;
    // PathsIn gives the names alone without that cost.
    for (const UT_String& path : PathsIn(folder, patterns))
        files.emplace_back(path, false);
    return files;
}

std::vector<UT_String> KUI_ProjectFileBuilder::PathsIn(const UT_String& folder, const std::vector<UT_String>& patterns)
{
    std::vector<UT_String> files;
    const QDir dir(folder.ToQString());
    if (!dir.exists() || !QFileInfo(dir.absolutePath()).isReadable())
        return files;
    QStringList filters;
    for (const UT_String& pattern : patterns)
        filters << pattern.ToQString();
    // Folders and hidden entries are listed too if their names match, sorted without regard to
    // case. An empty pattern list filters nothing out here.
    const QFileInfoList entries = dir.entryInfoList(
        filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        files.emplace_back(entry.absoluteFilePath());
    return files;
}

void KUI_ProjectFileBuilder::ApplyFilter(std::vector<KUI_PreviewPrjFile>& files, const std::vector<UT_String>& patterns)
{
    // A file stays if at least one pattern matches, so an empty pattern list removes them all,
    // unlike in PathsIn. The pattern must cover the whole path: "*.x" matches "/a/b.x", but "b.x"
    // does not.
    std::erase_if(files, [&](const KUI_PreviewPrjFile& file) {
        return std::none_of(patterns.begin(), patterns.end(),
            [&](const UT_String& pattern) { return WildcardMatch(pattern, file.filePath()); });
    });
}

bool KUI_ProjectFileBuilder::WildcardMatch(const UT_String& pattern, const UT_String& text)
{
    // Greedy matching with one backtrack point for the last "*": linear in
    // practice, never exponential.
    size_t p = 0;
    size_t t = 0;
    size_t star = UT_String::npos;
    size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star first stands for nothing; `resume` remembers where its text would begin to
            // grow.
            star = p++;
            resume = t;
        } else if (star != UT_String::npos) {
            // Lets the last star swallow one more character and retries behind it. With "*ab" on
            // "aab", the first try fails at the second "a", the star takes the first "a", and "ab"
            // then matches.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "ab**" accepts "ab"; any other remaining
    // character means no match.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

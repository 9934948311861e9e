/*
 * Manages a complete catalogue on disk: its template folder, lock file, side file and the item
 * files that are no longer needed. SetTemplateFolder has to come first, because locking, save
 * paths and storing all build on that folder. During editing, deleted nodes leave their file names
 * in the delete list. Store writes the tree, then compares the old and new save paths to hand
 * unused files to the save journal. SaveWasSuccessfull empties the delete list afterwards.
 */
#include "TB_CatalogRootNode.h"

#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cctype>

namespace {

constexpr char16_t kTbRootSideFileName[] = u"addinf.cti";
// A side file is a few lines; anything much larger is not one of ours.
constexpr qint64 kTbRootMaxSideFileBytes = 64 * 1024;

bool tbRootIsHexId(const QString& text)
{
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return std::isxdigit(c.unicode()) && c.unicode() < 128;
    });
}

// Yields an empty spec when the folder is not valid or the name is refused, so callers have to
// test IsValid before using the result. Paths inside the template folder are built here to keep
// that check in one place.
PL_FileSpec tbRootChildPath(const PL_FileSpec& folder, const UT_String& name)
{
    if (!folder.IsValid() || !TB_Node::IsSafeFileName(name))
        return PL_FileSpec();
    return PL_FileSpec(folder.GetFilePath() + UT_String(u"/") + name);
}

} // namespace

// Removing the old file first means that a cleared id leaves no side file behind, and that case
// counts as success.
bool TB_CatalogRootNode::TB_CatalogSuppInfo::store(const UT_String& path) const
{
    const QString file = path.ToQString();
    QFile::remove(file);
    if (m_templateId.empty())
        return true;
    QDomDocument document(QStringLiteral("catalogExtraInfo"));
    QDomElement infos = document.createElement(QStringLiteral("infos"));
    document.appendChild(infos);
    QDomElement thumbnail = document.createElement(QStringLiteral("thumbnail"));
    thumbnail.setAttribute(QStringLiteral("templateid"), m_templateId.ToQString());
    infos.appendChild(thumbnail);
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QTextStream stream(&output);
    document.save(stream, 4);
    return true;
}

void TB_CatalogRootNode::TB_CatalogSuppInfo::load(const UT_String& path)
{
    QFile input(path.ToQString());
    if (!input.open(QIODevice::ReadOnly) || input.size() > kTbRootMaxSideFileBytes)
        return;
    QDomDocument document;
    if (!document.setContent(input.read(kTbRootMaxSideFileBytes)))
        return;
    const QDomElement infos = document.documentElement();
    // Each acceptable element overwrites the one before, so the last one wins. A "thumbnail"
    // without a templateid attribute reads as empty and clears the id, while a malformed id is
    // passed over.
    for (QDomElement e = infos.firstChildElement(QStringLiteral("thumbnail")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("thumbnail"))) {
        const QString id = e.attribute(QStringLiteral("templateid"));
        if (id.isEmpty() || tbRootIsHexId(id))
            m_templateId = UT_String(id);
    }
}

TB_CatalogRootNode::TB_CatalogRootNode()
    : TB_CatalogNode()
{ }

TB_CatalogRootNode::TB_CatalogRootNode(const UT_String& name)
    : TB_CatalogNode(nullptr, name, false)
{ }

TB_CatalogRootNode::~TB_CatalogRootNode() = default;

TB_Node* TB_CatalogRootNode::DuplicateNode() const
{
    return new TB_CatalogRootNode(GetName());
}

// The delete list is emptied only here, after a successful save, so a failed save still knows
// which files to remove next time.
void TB_CatalogRootNode::SaveWasSuccessfull()
{
    TB_CatalogNode::SaveWasSuccessfull();
    m_deleteList.clear();
    m_loadedVersion = kCurrentVersion;
}

bool TB_CatalogRootNode::GetTemplateFolder(PL_FileSpec& folder) const
{
    folder = m_templateFolder;
    return folder.IsValid();
}

// When the new folder has no readable side file, the thumbnail id held before stays in place.
void TB_CatalogRootNode::SetTemplateFolder(const PL_FileSpec& folder)
{
    m_templateFolder = folder;
    const PL_FileSpec side = tbRootChildPath(folder, UT_String(kTbRootSideFileName));
    if (side.IsValid())
        m_suppInfo.load(side.GetFilePath());
}

// This check can change the disk: a folder that is missing or fails the access test leads to an
// attempt to create it. Both calls report success as 0.
bool TB_CatalogRootNode::IsTemplateFolderUsable() const
{
    if (!m_templateFolder.IsValid())
        return false;
    return (m_templateFolder.IsFolder() && m_templateFolder.TestAccess(false) == 0)
        || m_templateFolder.CreateFolder() == 0;
}

// A new catalogue is neither locked nor holding the lock file, so Lock(false) does not return
// early but goes on to take the file. Once it is held, a second Lock(false) returns at once.
bool TB_CatalogRootNode::Lock(bool lock)
{
    // An editable catalogue without its lock file is what lets two instances
    // save over each other: asking for editable takes it.
    if (lock == m_locked && (lock || m_holdsLock))
        return true;
    // When the folder is not usable, only the m_locked flag changes and the call succeeds, so a
    // true result does not prove that the lock file is held. HoldsLockFile tells that.
    if (IsTemplateFolderUsable()) {
        if (lock) {
            m_lockFile.Unlock();
            m_holdsLock = false;
        } else {
            PL_FileSpec lockPath = tbRootChildPath(m_templateFolder, GetName());
            if (lockPath.IsValid())
                lockPath.AddExtension(UT_String(u"lock"));
            if (!lockPath.IsValid() || !m_lockFile.Lock(lockPath)) {
                // The catalogue falls back to locked, even if it counted as editable before the
                // call.
                m_locked = true;
                return false;
            }
            m_holdsLock = true;
        }
    }
    m_locked = lock;
    return true;
}

// If "Walk.kvt" is taken, "Walk1.kvt" is tried, then "Walk11.kvt"; a name without a dot gets the
// digit at its end. The name is not reserved: until a node carries the path, a second call gives
// the same answer.
PL_FileSpec TB_CatalogRootNode::GetSavePath(const UT_String& name) const
{
    if (!IsSafeFileName(name))
        return PL_FileSpec();
    const UT_String lockName = GetName() + UT_String(u".lock");
    const auto taken = [&](const UT_String& candidate) {
        // The catalogue's own files are never an item's.
        return !IsUniqueSavePath(candidate) || UT_CompareNoCase(candidate, TB_Node::GetSavePath()) == 0
            || UT_CompareNoCase(candidate, UT_String(kTbRootSideFileName)) == 0
            || UT_CompareNoCase(candidate, lockName) == 0;
    };
    UT_String fileName = name;
    while (taken(fileName)) {
        const auto dot = fileName.rfind(u'.');
        fileName.insert(dot == UT_String::npos ? fileName.size() : dot, 1, u'1');
    }
    return tbRootChildPath(m_templateFolder, fileName);
}

// With previous paths A.kvt and B.kvt, C.kvt on the delete list, and A.kvt and C.kvt in use now,
// only B.kvt is journalled. Checking against current use protects a file whose name was given to a
// new item after the old one was deleted.
void TB_CatalogRootNode::DeleteObsoleteFiles(const std::set<UT_String>& previousSavePaths) const
{
    std::set<UT_String> candidates = previousSavePaths;
    candidates.insert(m_deleteList.begin(), m_deleteList.end());
    std::set<UT_String> current;
    GetAllSavePath(current);
    for (const UT_String& name : candidates) {
        if (current.count(name))
            continue;
        const PL_FileSpec file = tbRootChildPath(m_templateFolder, name);
        if (file.IsValid() && file.IsFile())
            CDatabaseManager::AddDeleteFileEntry(file);
    }
}

void TB_CatalogRootNode::SetThumbnailSource(const TB_Node* node)
{
    m_suppInfo.SetTemplateId(node ? node->GetGuid().AsString() : UT_String());
}

// Only direct children are searched, so an id that belongs to an item in a nested folder gives
// null, as does the id of a deleted item.
TB_Node* TB_CatalogRootNode::GetThumbnailSource() const
{
    const UT_String& id = m_suppInfo.GetTemplateId();
    if (id.empty())
        return nullptr;
    const auto found
        = std::find_if(Begin(), End(), [&id](const TB_Node* child) { return child->GetGuid().AsString() == id; });
    return found == End() ? nullptr : *found;
}

// Version 58 passes without a question, while 57 and below depend on `ask`. Only a message box
// result of 1 counts as consent.
bool TB_CatalogRootNode::UpgradeWantedOrNotNeeded(bool ask) const
{
    if (m_loadedVersion > 57)
        return true;
    if (!ask)
        return false;
    const UT_String text = UT_FormatMessage(
        UT_LoadString(UT_String(u"IDS_DB_WILL_UPGRADE_CATALOG"), "DB_Strings"), GetFullDisplayName());
    return UT_MessageBox(
               UT_MessageHandler::kInformation, UT_String(), text, UT_String(u"Yes"), UT_String(u"No"), UT_String())
        == 1;
}

void TB_CatalogRootNode::Store(CPersistentStore& store) const
{
    const bool catalogueFile = !store.IsStream1File();
    std::set<UT_String> previous;
    if (catalogueFile) {
        // A folder that cannot be used is reported in the error log, and there is no early return
        // here. The hint about changing the library location is added only when the path itself is
        // not valid.
        if (!m_templateFolder.IsValid() || (!m_templateFolder.IsFolder() && m_templateFolder.CreateFolder() != 0)) {
            UT_String text
                = UT_FormatMessage(UT_LoadString(UT_String(u"IDS_TB_INVALID_GLOBAL_LIRBARY_PATH"), "TB_Strings"),
                    m_templateFolder.GetFilePath());
            if (!m_templateFolder.IsValid())
                text += UT_String(u"\n")
                    + UT_LoadString(UT_String(u"IDS_TB_CHANGE_LIBRARY_LOCATION_INFO"), "TB_Strings");
            CDatabaseManager::GetErrorLog()->AddErrorMessage(text);
        }
        // The paths must be gathered before the tree is stored, since storing writes the items'
        // files and may give them new paths. Taken afterwards, the old names would be lost and
        // their files left behind.
        GetAllSavePath(previous);
    }
    TB_CatalogNode::Store(store);
    if (!catalogueFile)
        return;
    DeleteObsoleteFiles(previous);
    const PL_FileSpec side = tbRootChildPath(m_templateFolder, UT_String(kTbRootSideFileName));
    if (side.IsValid())
        m_suppInfo.store(side.GetFilePath());
}

// A file of version 40 is not read at all, and the catalogue keeps its present contents and loaded
// version.
void TB_CatalogRootNode::Load(CPersistentStore& store)
{
    if (store.GetFileVersion() == 40)
        return;
    TB_CatalogNode::Load(store);
    // The root has no parent, but the call also renews the parent links of all nodes below it. The
    // modified mark is cleared after that, and the version is taken over last, so a load that
    // throws leaves the old version in place.
    SetParentNode(nullptr);
    SetModif(false);
    m_loadedVersion = store.GetFileVersion();
}

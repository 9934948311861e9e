/*
 * Opens, saves, reloads and recovers the template catalogues of the art library. The single
 * manager owns the open roots in m_roots and registers their nodes with the media manager, so a
 * root enters through InsertNode and leaves through DeleteRootNode, which keep the two in step.
 * Whether a catalogue can be edited depends on its place in the library folder and on its lock
 * file. Saving has two steps: SaveTemplates writes through a journal and notes the committed roots
 * in m_saved, then SaveWasSuccessfull clears their modified marks.
 */
#include "TB_TemplateMgr.h"

#include "AS_MediaManager.h"
#include "CAnimationSetObj.h"
#include "CDatabaseManager.h"
#include "DB_Exception.h"
#include "PR_Preferences.h"
#include "RM_CoreResource.h"
#include "TB_CatalogRootNode.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>

int TB_TemplateMgr::s_catalogCounter = 0;

namespace {

// Without a configuration the library folder counts as in use.
bool tbMgrUsesLibraryFolder()
{
    const UT_Config* config = UT_Config::Instance();
    return !config || config->GetConfig(UT_ConfigKey::kGlobalTemplateFolder);
}

// Entries of `folder` that pass `keep`, by name ignoring case.
template <class Keep> std::vector<PL_FileSpec> tbMgrSortedEntries(const PL_FileSpec& folder, Keep keep)
{
    std::vector<PL_FileSpec> entries;
    for (auto it = folder.begin(); it != folder.end(); ++it) {
        if (keep(*it))
            entries.push_back(*it);
    }
    // Names that differ in letter case alone compare as equal, and the stable sort leaves those in
    // the order the folder listed them.
    std::stable_sort(entries.begin(), entries.end(), [](const PL_FileSpec& a, const PL_FileSpec& b) {
        return UT_CompareNoCase(a.GetName(true), b.GetName(true)) < 0;
    });
    return entries;
}

} // namespace

TB_TemplateMgr::TB_TemplateMgr() = default;

TB_TemplateMgr::~TB_TemplateMgr()
{
    Clear_priv();
}

TB_TemplateMgr* TB_TemplateMgr::GetInstance()
{
    static TB_TemplateMgr instance;
    return &instance;
}

void TB_TemplateMgr::Clear()
{
    GetInstance()->Clear_priv();
}

void TB_TemplateMgr::SaveTemplates(bool onlyGlobal, bool askUpgrade)
{
    GetInstance()->SaveTemplates_priv(onlyGlobal, askUpgrade);
}

UT_String TB_TemplateMgr::GetNextCatalogName()
{
    // The first name is "Catalog 1". The counter is static and Clear does not reset it, so the
    // numbers go on through the whole run.
    return UT_FormatMessage("Catalog %d", ++s_catalogCounter);
}

bool TB_TemplateMgr::GetTemplateFolder(PL_FileSpec& folder, bool local)
{
    // The local folder is "Templates" below the open animation's root directory; without an open
    // animation there is none. `folder` is overwritten even when the answer is false.
    if (local) {
        const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
        folder = set ? set->GetRootDirectory() : PL_FileSpec();
        if (!folder.IsFolder())
            return false;
        return folder.Add(UT_String(u"Templates")) == 0;
    }
    folder = PR_Preferences::GetInstance().m_globalTemplatePath;
    if (!folder.IsFolder())
        return false;
    const UT_Config* config = UT_Config::Instance();
    const UT_String name = config ? config->GetConfig(UT_ConfigKey::kGlobalLibraryFolder) : UT_String();
    // True means that the path could be built; whether the folder exists is left to the caller to
    // test.
    return folder.Add(name) == 0;
}

void TB_TemplateMgr::LoadGlobals()
{
    for (const UT_String& path : BuildCatalogList()) {
        // A second copy of an open catalogue could only open read-only.
        if (IsRootNodeLoaded(path))
            continue;
        // A catalogue that fails to open costs one warning and the loop goes on; the globals count
        // as loaded afterwards all the same.
        if (!OpenGlobalRootNode(PL_FileSpec(path), true)) {
            UT_MessageBox(UT_MessageHandler::kWarning, UT_LoadString(UT_String(u"IDS_TB_ERROR_LABEL"), "TB_Strings"),
                UT_LoadString(UT_String(u"IDS_TB_CANT_OPEN_CATALOG_GENERAL"), "TB_Strings"), UT_String(), UT_String(),
                UT_String());
        }
    }
    m_globalsLoaded = true;
}

std::vector<UT_String> TB_TemplateMgr::BuildCatalogList() const
{
    // The catalogues from the resources come first and are the whole list when the library folder
    // is not in use or cannot be read.
    std::vector<UT_String> list = RM_CoreResource::RM_TemplateCatalogFilesList();
    PL_FileSpec library;
    if (!tbMgrUsesLibraryFolder() || !GetTemplateFolder(library, false) || !library.IsFolder()
        || library.TestAccess(false) != 0)
        return list;
    const auto isFolder = [](const PL_FileSpec& entry) { return entry.IsFolder(); };
    const auto isCatalogue = [](const PL_FileSpec& entry) {
        return entry.IsFile() && UT_CompareNoCase(entry.GetExtension(), UT_String(u"kvc")) == 0;
    };
    // Looks exactly one level down: "Library/Cat/Cat.kvc" is found, "Library/Cat.kvc" and
    // "Library/a/b/Cat.kvc" are not.
    for (const PL_FileSpec& folder : tbMgrSortedEntries(library, isFolder)) {
        for (const PL_FileSpec& file : tbMgrSortedEntries(folder, isCatalogue))
            list.push_back(file.GetFilePath());
    }
    return list;
}

TB_CatalogRootNode* TB_TemplateMgr::OpenGlobalRootNode(const PL_FileSpec& file, bool insert)
{
    PL_FileSpec library;
    // Two steps up from "Library/Cat/Cat.kvc" reach "Library", so the file counts as inside.
    // GetTemplateFolder must run before the comparison because it fills `library`.
    const bool inLibraryFolder = [&] {
        PL_FileSpec holder(file);
        return tbMgrUsesLibraryFolder() && GetTemplateFolder(library, false) && holder.Up() == 0 && holder.Up() == 0
            && holder == library;
    }();
    if (!file.IsValid() || file.TestAccess(false) != 0)
        return nullptr;
    std::unique_ptr<TB_CatalogRootNode> root;
    try {
        root.reset(CDatabaseManager::LoadTemplateRoot(file));
    } catch (...) {
        // The storage layer has put the error into the shared error log.
        return nullptr;
    }
    if (!root)
        return nullptr;
    // With `insert` the manager's list takes ownership of the root; otherwise it passes to the
    // caller, who must insert or delete it.
    TB_CatalogRootNode* opened = root.release();
    if (insert) {
        InsertRootNode(opened, file);
    } else {
        // InsertRootNode sets the template folder on the other path, so the root has its folder
        // before Lock is called in both cases.
        PL_FileSpec folder(file);
        folder.Up();
        opened->SetTemplateFolder(folder);
    }
    // Editable only while this instance holds the catalogue's lock file: a
    // live instance holding it keeps this one read-only.
    if (!inLibraryFolder || !opened->Lock(false))
        opened->Lock(true);
    return opened;
}

TB_CatalogRootNode* TB_TemplateMgr::NewGlobalRootNode(const PL_FileSpec& file, const UT_String& name)
{
    // The list owns the new root. No file is written here; that happens in a later SaveTemplates.
    auto* root = new TB_CatalogRootNode(name);
    InsertRootNode(root, file);
    return root;
}

TB_CatalogRootNode* TB_TemplateMgr::ReloadRootNode(TB_CatalogRootNode* root)
{
    PL_FileSpec file;
    if (!root || !root->GetTemplateFolder(file) || !file.IsFolder() || file.Add(root->GetSavePath()) != 0)
        return nullptr;
    // The old catalogue lets go of its lock file first, so that the new one
    // can take it.
    const bool wasLocked = root->IsLocked();
    root->Lock(true);
    // Opened without inserting, so the old catalogue stays in the list until the new one has
    // loaded and a failure loses nothing.
    TB_CatalogRootNode* fresh = OpenGlobalRootNode(file, false);
    if (!fresh) {
        // The reload failed: a catalogue that was editable tries to take its lock file back, and
        // becomes read-only if that fails.
        if (!wasLocked && !root->Lock(false))
            root->Lock(true);
        return nullptr;
    }
    // The old root goes first because the media manager drops nodes by id and reloaded nodes carry
    // the ids from the file: the other order could drop the fresh entries. A caller must not use
    // `root` after a successful reload.
    DeleteRootNode(root);
    InsertRootNode(fresh, file);
    return fresh;
}

void TB_TemplateMgr::InsertRootNode(TB_CatalogRootNode* root, const PL_FileSpec& file)
{
    if (!root)
        return;
    // The path is split in two: "Library/Cat/Cat.kvc" gives the save path "Cat.kvc" and the
    // template folder "Library/Cat". Saving and reloading join them again.
    InsertNode(root, file.GetName(true));
    PL_FileSpec folder(file);
    folder.Up();
    root->SetTemplateFolder(folder);
}

void TB_TemplateMgr::InsertNode(TB_CatalogRootNode* root, const UT_String& fileName)
{
    if (!root)
        return;
    // A root already in the list must not be added again, since two unique_ptrs would delete it
    // twice. Its nodes are registered and its save path is set in either case.
    const bool present = std::any_of(m_roots.begin(), m_roots.end(),
        [root](const std::unique_ptr<TB_CatalogRootNode>& r) { return r.get() == root; });
    if (!present)
        m_roots.emplace_back(root);
    InsertNodeToMap(root);
    root->SetSavePath(fileName);
}

bool TB_TemplateMgr::DeleteRootNode(TB_CatalogRootNode* root)
{
    const auto at = std::find_if(m_roots.begin(), m_roots.end(),
        [root](const std::unique_ptr<TB_CatalogRootNode>& r) { return r.get() == root; });
    if (at == m_roots.end())
        return false;
    // The media manager is told while the nodes still exist, and m_saved holds plain pointers, so
    // both steps must come before the erase that destroys the root.
    RemoveNodeFromMap(root);
    m_saved.erase(std::remove(m_saved.begin(), m_saved.end(), root), m_saved.end());
    m_roots.erase(at);
    return true;
}

bool TB_TemplateMgr::IsTemplateLoaded(const PL_FileSpec& file) const
{
    // Compares folders, not files: a different file in the folder of an open catalogue also counts
    // as loaded.
    PL_FileSpec folder(file);
    folder.Up();
    return std::any_of(m_roots.begin(), m_roots.end(), [&folder](const std::unique_ptr<TB_CatalogRootNode>& r) {
        PL_FileSpec own;
        return r->GetTemplateFolder(own) && own == folder;
    });
}

bool TB_TemplateMgr::IsRootNodeLoaded(const UT_String& path) const
{
    // An exact comparison of path texts, letter case included.
    return std::any_of(m_roots.begin(), m_roots.end(),
        [&path](const std::unique_ptr<TB_CatalogRootNode>& r) { return r->GetFileName().GetFilePath() == path; });
}

void TB_TemplateMgr::Clear_priv()
{
    // The media manager belongs to the project that is going away: it is
    // not told.
    m_saved.clear();
    m_roots.clear();
    m_globalsLoaded = false;
}

void TB_TemplateMgr::SaveTemplates_priv(bool onlyGlobal, bool askUpgrade)
{
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    // The error log gets its heading before the first message can be added.
    errors->SetHeaderIfNone(UT_LoadString(UT_String(u"IDS_TB_UNABLE_TO_SAVE_FILE"), "TB_Strings"));
    PL_FileSpec library;
    // An invalid spec stands for "no library folder" in the tests below.
    if (!tbMgrUsesLibraryFolder() || !GetTemplateFolder(library, false))
        library = PL_FileSpec();
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    int32_t n = 0;
    std::vector<TB_CatalogRootNode*> written;
    for (const auto& owned : m_roots) {
        TB_CatalogRootNode* root = owned.get();
        // Skips what this save does not cover: non-global roots when `onlyGlobal` is set, and
        // catalogues whose upgrade is needed but not wanted.
        if ((onlyGlobal && !root->IsGlobal()) || !root->UpgradeWantedOrNotNeeded(askUpgrade))
            continue;
        PL_FileSpec folder;
        const bool ownFolder = root->GetTemplateFolder(folder);
        // A catalogue that has no folder yet is given the library folder, and keeps it for later
        // saves.
        if (!ownFolder && library.IsValid()) {
            folder = library;
            root->SetTemplateFolder(library);
        }
        // Remembers the path under "GlobalTemplatePath1", "GlobalTemplatePath2" and so on. This
        // comes before the lock test, so read-only catalogues are remembered too; one in a
        // subfolder of the library also counts, as its folder differs from the library folder
        // itself.
        if (folder.IsValid() && folder != library) {
            PL_FileSpec file(folder.GetFilePath() + UT_String(u"/") + root->GetSavePath());
            preferences.StoreUserPathPref(
                UT_String(u"Template"), UT_FormatMessage("%s%i", "GlobalTemplatePath", ++n), file);
        }
        if (root->IsLocked())
            continue;
        // A missing folder is created on the way. If that fails, this catalogue is skipped with a
        // message, but the journal is not aborted and the others can still be saved.
        if (!folder.IsValid() || (!folder.IsFolder() && folder.CreateFolder() != 0)) {
            UT_String text = UT_FormatMessage(
                UT_LoadString(UT_String(u"IDS_TB_INVALID_GLOBAL_LIRBARY_PATH"), "TB_Strings"), folder.GetFilePath());
            // The hint about the library location fits when the catalogue had no folder of its
            // own.
            if (!ownFolder)
                text += UT_String(u"\n")
                    + UT_LoadString(UT_String(u"IDS_TB_CHANGE_LIBRARY_LOCATION_INFO"), "TB_Strings");
            errors->AddErrorMessage(text);
            continue;
        }
        // A refused name becomes an invalid spec, so that the throw below sends it through the
        // same abort as a failed write.
        const PL_FileSpec file = TB_CatalogRootNode::IsSafeFileName(root->GetSavePath())
            ? PL_FileSpec(folder.GetFilePath() + UT_String(u"/") + root->GetSavePath())
            : PL_FileSpec();
        try {
            if (!file.IsValid())
                throw DB_Exception(
                    UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), root->GetSavePath()));
            CDatabaseManager::StoreTemplateRoot(journal->AddNewFileEntry(file), root);
            written.push_back(root);
        } catch (const DB_Exception& e) {
            // The storage layer logged its own errors; a refused name is ours.
            journal->SetAborted(true);
            if (!file.IsValid())
                errors->AddErrorMessage(e);
        }
    }
    // The count tells how many of the numbered path entries above belong to this save.
    preferences.StoreUserPref(UT_String(u"Template"), UT_String(u"GlobalTemplateCount"), n);
    // Only what the journal commits is saved: a rolled-back catalogue keeps
    // its marks and its items' bytes for the next save.
    const bool failed = journal->IsAborted();
    const bool committed = CDatabaseManager::ReleaseSaveLog(journal) && !failed;
    m_saved = committed ? written : std::vector<TB_CatalogRootNode*>();
}

void TB_TemplateMgr::SaveWasSuccessfull(bool onlyGlobal)
{
    // After a failed save the list is empty and the catalogues keep their modified marks. Clearing
    // it afterwards stops a second call from marking the same roots again.
    for (TB_CatalogRootNode* root : m_saved) {
        if (!root->IsLocked() && (!onlyGlobal || root->IsGlobal()))
            root->SaveWasSuccessfull();
    }
    m_saved.clear();
    if (CAnimationSetObj* set = CAnimationSetObj::s_pAS) {
        if (UT_UndoRedoManager* undo = set->GetUndoRedoManager())
            undo->SetGlobalTemplatesUnmodifiedMarker();
    }
}

// Brings a file that is on disk but not in an open catalogue back as an item, creating the
// catalogue folders its path names. Local paths are not recovered. The result belongs to the
// catalogue; null means that no item was made.
TB_Node* TB_TemplateMgr::TryRecover(const UT_String& path, bool local) const
{
    PL_FileSpec folder;
    if (local || !GetTemplateFolder(folder, false))
        return nullptr;
    const PL_FileSpec library = folder;
    if (folder.Up() != 0)
        return nullptr;
    // "Global/a/b/file": repeated separators count as one.
    std::vector<UT_String> parts;
    for (std::size_t start = 0; start <= path.size();) {
        // The minimum turns "not found" into the end of the text. "Global//a" gives "Global" (0 to
        // 6), nothing at 7, then "a" (8 to 9), and start 10 ends the loop.
        const std::size_t end = std::min(path.find(u'/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // Every component becomes a folder or file name below the library.
    if (parts.size() < 2
        || !std::all_of(parts.begin() + 1, parts.end(), [](const UT_String& p) { return TB_Node::IsSafeFileName(p); }))
        return nullptr;
    // Adds the folder parts, without the first and the last; the last one is the file, added
    // below.
    for (std::size_t i = 1; i + 1 < parts.size() && folder.IsFolder(); ++i)
        folder.Add(parts[i]);
    PL_FileSpec file(folder);
    if (folder.TestAccess(false) != 0 || file.Add(parts.back()) != 0 || !file.IsFile() || file.TestAccess(false) != 0)
        return nullptr;
    // Never the read-only built-in catalogues: the first editable one of
    // the user's library.
    TB_CatalogRootNode* root = nullptr;
    for (const auto& r : m_roots) {
        PL_FileSpec holder;
        // Up() makes `holder` the parent of the catalogue's own folder, so the catalogue must lie
        // directly in a subfolder of the library.
        if (r->IsGlobal() && !r->IsLocked() && r->GetTemplateFolder(holder) && holder.Up() == 0 && holder == library) {
            root = r.get();
            break;
        }
    }
    if (!root)
        return nullptr;
    TB_CatalogNode* current = root;
    UT_String searchPath = parts.front();
    std::size_t i = 1;
    for (; i + 1 < parts.size(); ++i) {
        // The search text grows by one part per round: "Global/a", then "Global/a/b". The loop
        // stops at the first folder that is missing and leaves `i` pointing to it.
        searchPath += UT_String(u"/") + parts[i];
        auto* next = dynamic_cast<TB_CatalogNode*>(current->Find(searchPath));
        if (!next)
            break;
        current = next;
    }
    // Goes on from the same `i`. For "Global/a/b/file" with "a" present and "b" missing, `i` is 2
    // and just "b" is created.
    for (; i + 1 < parts.size(); ++i) {
        auto* created = new TB_CatalogNode(current, parts[i], true);
        current->AddChild(created);
        current = created;
    }
    // BuildNode gives null for an extension it does not know, so the result is tested before it is
    // added.
    TB_Node* item = TB_Node::BuildNode(file, current);
    if (item)
        current->AddChild(item);
    return item;
}

namespace {

void tbMgrInsertChildren(AS_MediaManager& manager, const TB_CatalogNode& folder)
{
    for (auto it = folder.Begin(); it != folder.End(); ++it) {
        // Folders are registered as nodes themselves and then searched, so the whole tree below
        // the root is covered.
        manager.InsertTemplateNode(*it);
        if (const auto* sub = dynamic_cast<const TB_CatalogNode*>(*it))
            tbMgrInsertChildren(manager, *sub);
    }
}

void tbMgrRemoveChildren(AS_MediaManager& manager, const TB_CatalogNode& folder)
{
    for (auto it = folder.Begin(); it != folder.End(); ++it) {
        // Goes down before removing the folder's own entry. The entries are dropped by id; the
        // nodes themselves are not deleted here.
        if (const auto* sub = dynamic_cast<const TB_CatalogNode*>(*it))
            tbMgrRemoveChildren(manager, *sub);
        manager.RemoveTemplateNode((*it)->GetGuid());
    }
}

} // namespace

void TB_TemplateMgr::InsertNodeToMap(TB_CatalogNode* root) const
{
    // Without a media manager there is nothing to register with, and the catalogue list works on
    // its own.
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    if (!root || !manager)
        return;
    tbMgrInsertChildren(*manager, *root);
    manager->InsertTemplateNode(root);
}

void TB_TemplateMgr::RemoveNodeFromMap(TB_CatalogNode* root) const
{
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    if (!root || !manager)
        return;
    // Needs the tree intact, because the ids to remove are read from its nodes.
    tbMgrRemoveChildren(*manager, *root);
    manager->RemoveTemplateNode(root->GetGuid());
}

/*
 * Runs whole-file saves and loads over one journal that counted handles share. The first taker
 * creates the journal, calls made during a running save join it, and the release of the last
 * owning handle commits it. Projects and vector drawings are written under a name the journal
 * hands out, and an error marks the journal aborted. The project folder is shared state too: it is
 * set while a project is stored or loaded, and a save cut short in it is settled before reading.
 * The catalogue root goes past the journal and replaces its file by a direct move.
 */
#include "CDatabaseManager.h"

#include "CPersistentObjBase.h"
#include "CTypeInfoRepository.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_FileIO.h"
#include "DB_SaveJournalFile.h"
#include "DB_SaveLogFileOps.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"

#include <QtGlobal>

#include <cstring>
#include <typeinfo>
#include <utility>

namespace {

// The facade's weak handles: they keep nothing alive.
SmPtr<DB_SaveLog>& CurrentSaveLog()
{
    static SmPtr<DB_SaveLog> s_log;
    return s_log;
}

SmPtr<DB_ErrorLog>& CurrentErrorLog()
{
    static SmPtr<DB_ErrorLog> s_log;
    return s_log;
}

// Joins the object the weak handle still points to, or creates one and leaves a non-owning handle
// behind. The flag of Assign tells owning (true) from weak (false). With true in the second call
// the static handle would count as an owner, and ReleaseSaveLog would not see a count of 1 when
// the last user lets go.
template <class T> SmPtr<T> Share(SmPtr<T>& weak)
{
    SmPtr<T> handle;
    if (weak.Get()) {
        handle.Assign(weak, true);
    } else {
        handle = SmPtr<T>(new T);
        weak.Assign(handle, false);
    }
    return handle;
}

void LogError(const DB_Exception& e)
{
    CDatabaseManager::GetErrorLog()->AddErrorMessage(e);
}

// Releases an operation's own journal; a failed commit reaches the log.
void ReleaseAndLog(SmPtr<DB_SaveLog>& journal)
{
    UT_String why;
    // While an outer save holds the journal, this only drops the handle and answers true; the
    // entry then waits for that save's commit.
    if (!CDatabaseManager::ReleaseSaveLog(journal, &why))
        CDatabaseManager::GetErrorLog()->AddErrorMessage(why);
}

// With the key set, set name "Demo" and extension "abc" give "Demo.abc"; with the key off or an
// empty set name the result is "project.abc". An empty extension adds no dot.
UT_String ProjectFileName(const UT_String& setName)
{
    const UT_Config* config = UT_Config::Instance();
    UT_String name = config && config->GetConfig(UT_ConfigKey::kProjectFileNamedAfterSet) && !setName.empty()
        ? setName
        : UT_String(u"project");
    const UT_String extension = config ? config->GetConfig(UT_ConfigKey::kProjectExtension) : UT_String();
    if (!extension.empty())
        name += u'.' + extension;
    return name;
}

// The project folders bitmap records may read from (see GetProjectRoot).
struct ProjectRoots
{
    PL_FileSpec active;
    PL_FileSpec last;
    CDatabaseManager::ProjectRootProvider provider = nullptr;
};

ProjectRoots& Roots()
{
    static ProjectRoots s_roots;
    return s_roots;
}

// Names the folder being stored or loaded for the duration of the call.
class ActiveProjectRoot
{
public:
    // The previous folder is kept before the new one replaces it, so nested stores and loads each
    // put back what they found. An invalid folder also becomes the active one, and GetProjectRoot
    // then falls through to its other sources, but it does not overwrite the last known folder.
    explicit ActiveProjectRoot(const PL_FileSpec& folder)
        : m_previous(Roots().active)
    {
        Roots().active = folder;
        if (folder.IsValid())
            Roots().last = folder;
    }
    ~ActiveProjectRoot() { Roots().active = m_previous; }
    ActiveProjectRoot(const ActiveProjectRoot&) = delete;
    ActiveProjectRoot& operator=(const ActiveProjectRoot&) = delete;

private:
    PL_FileSpec m_previous;
};

} // namespace

PL_FileSpec CDatabaseManager::GetProjectRoot()
{
    const ProjectRoots& roots = Roots();
    if (roots.active.IsValid())
        return roots.active;
    // The provider's answer is final, even when it is an empty folder; the last folder counts only
    // while no provider is installed.
    if (roots.provider)
        return roots.provider();
    return roots.last;
}

PL_FileSpec CDatabaseManager::GetProjectRootBeingStoredOrLoaded()
{
    return Roots().active;
}

CDatabaseManager::ProjectRootProvider CDatabaseManager::SetProjectRootProvider(ProjectRootProvider provider)
{
    return std::exchange(Roots().provider, provider);
}

bool CDatabaseManager::RunBitmapOperationObject(
    const PL_FileSpec& file, const char* failureId, BitmapOperation operation, void* context)
{
    bool succeeded = false;
    // A storage error passes through with its own text. A false answer or another standard
    // exception ends in the general text of `failureId` below.
    try {
        succeeded = operation(context);
    } catch (const DB_Exception&) {
        throw;
    } catch (const std::exception&) {
        // The image layer's own errors (an unreadable file): the callers
        // of the facade hear storage errors only.
        succeeded = false;
    }
    if (succeeded)
        return true;
    const DB_Exception e(UT_FormatMessage(DB_LoadText(failureId).c_str(), file.GetName(true)));
    LogError(e);
    throw e;
}

SmPtr<DB_SaveLog> CDatabaseManager::GetSaveLog()
{
    // Must be read before Share, which leaves the static handle pointing to a journal in either
    // case.
    const bool alive = CurrentSaveLog().Get() != nullptr;
    SmPtr<DB_SaveLog> journal = Share(CurrentSaveLog());
    // A new journal keeps its copy in the open project's folder; a project
    // save names its own folder.
    if (!alive)
        journal->SetJournalFolder(GetProjectRoot());
    return journal;
}

SmPtr<DB_ErrorLog> CDatabaseManager::GetErrorLog()
{
    return Share(CurrentErrorLog());
}

bool CDatabaseManager::ReleaseSaveLog(SmPtr<DB_SaveLog>& log, UT_String* errorText)
{
    // An empty or weak handle has no part in the commit, so there is nothing to run and nothing
    // that can fail.
    if (!log.Get() || !log.IsOwning()) {
        log.Dec();
        return true;
    }
    bool committed = true;
    // The last holder commits explicitly, so the outcome is heard; the
    // journal is empty afterwards and its destructor does nothing more.
    if (log.GetOwningCount() == 1) {
        // Runs while the handle still owns the journal, and the error text is fetched before Dec,
        // because the journal goes away with its last owner. With two holders the first release
        // finds a count of 2 and only lets go; the second finds 1 and commits.
        committed = log->Execute();
        if (!committed && errorText)
            *errorText = log->GetErrorText();
    }
    log.Dec();
    return committed;
}

bool CDatabaseManager::RecoverProjectFolder(const PL_FileSpec& folder, UT_String* errorText)
{
    return DB_SaveJournalFile::Recover(folder, errorText);
}

void CDatabaseManager::RecoverBeforeReading(const PL_FileSpec& file)
{
    const PL_FileSpec root = GetProjectRoot();
    UT_String prefix = root.GetFilePath();
    // Without a known project folder there is nothing to recover, and the file is simply read.
    if (prefix.empty())
        return;
    // The closing slash keeps sibling folders apart: for root "/work/film" the prefix is
    // "/work/film/", which "/work/film/a" matches and "/work/film2/a" does not.
    if (prefix.back() != u'/')
        prefix += u'/';
    if (file.GetFilePath().compare(0, prefix.size(), prefix) != 0)
        return;
    UT_String why;
    if (!RecoverProjectFolder(root, &why)) {
        const DB_Exception e(why);
        LogError(e);
        throw e;
    }
}

bool CDatabaseManager::FileExists(const PL_FileSpec& file)
{
    return file.IsValid() && file.TestAccess(false) == 0;
}

void CDatabaseManager::AddDeleteDirectoryEntry(const PL_FileSpec& folder)
{
    // Taking a handle here joins a running save's journal or starts one that lives only until the
    // release below. The other Add methods work the same way.
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    journal->AddDeleteDirectoryEntry(folder);
    ReleaseAndLog(journal);
}

void CDatabaseManager::AddDeleteFileEntry(const PL_FileSpec& file)
{
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    journal->AddDeleteFileEntry(file);
    ReleaseAndLog(journal);
}

void CDatabaseManager::AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    journal->AddDeleteCachedFileEntry(from, to);
    ReleaseAndLog(journal);
}

void CDatabaseManager::AddMoveCachedFileEntry(
    const PL_FileSpec& from, const PL_FileSpec& to, UT_CacheablePtrInterface* object)
{
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    journal->AddMoveCachedFileEntry(from, to, object);
    ReleaseAndLog(journal);
}

void CDatabaseManager::AddRenameEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    journal->AddRenameFileEntry(from, to);
    ReleaseAndLog(journal);
}

bool CDatabaseManager::StoreAnimationSetObject(
    const PL_FileSpec& folder, CPersistentObjBase* set, const UT_String& name, RootSetter setRoot, void* context)
{
    // Held for the whole store, so messages logged by nested calls through GetErrorLog land in
    // this same object and the check for an empty log at the end sees them.
    SmPtr<DB_ErrorLog> errors = GetErrorLog();
    errors->SetHeaderIfNone(DB_LoadText("IDS_DB_ERROR_SAVE_AS"));
    if (!folder.IsFolder())
        folder.CreateFolder();
    // The folder is tested again instead of relying on CreateFolder: it must now exist and be
    // accessible, however it came about.
    if (!folder.IsFolder() || folder.TestAccess(false) != 0) {
        errors->AddErrorMessage(DB_LoadText("IDS_DB_CANT_CREATE_PROJECT_DIR"));
        return false;
    }
    // A save cut short there before is finished or undone first.
    UT_String unrecovered;
    if (!RecoverProjectFolder(folder, &unrecovered)) {
        errors->AddErrorMessage(unrecovered);
        return false;
    }
    // The set learns its new root only once the folder is usable and recovered; the early returns
    // above leave the set untouched.
    setRoot(context, folder);
    const ActiveProjectRoot root(folder);
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    // Needed when an outer save already holds the journal, since GetSaveLog names a folder for a
    // new journal only.
    journal->SetJournalFolder(folder);
    bool stored = false;
    try {
        PL_FileSpec file(folder);
        const UT_String fileName = ProjectFileName(name);
        if (file.Add(fileName) != 0)
            throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), fileName));
        const PL_FileSpec& temporary = journal->AddNewFileEntry(file);
        DB_FileIO().StoreFile(temporary, set, DB_FileIO::kAnimationSet, nullptr);
        stored = true;
    } catch (const DB_Exception& e) {
        // The error is not thrown on: the caller gets false and finds the text in the error log.
        journal->SetAborted(true);
        errors->AddErrorMessage(e);
    } catch (...) {
        // Whatever went wrong, a half-written project must never be committed.
        journal->SetAborted(true);
        throw;
    }
    // A message logged by a nested call makes the answer false even though the set itself was
    // written. The journal is not aborted for it, so the release below still goes ahead with the
    // commit.
    bool result = stored && errors->IsEmpty();
    UT_String why;
    if (!ReleaseSaveLog(journal, &why)) {
        errors->AddErrorMessage(why);
        result = false;
    }
    return result;
}

bool CDatabaseManager::LoadAnimationSet(const PL_FileSpec& file, CPersistentObjBase* set)
{
    PL_FileSpec folder(file);
    // When no parent folder can be formed, recovery and the clearing of leftovers are skipped, and
    // the file is still read.
    if (folder.Up() != 0)
        folder = PL_FileSpec();
    // Set before anything is read, because GetProjectRoot must name this folder while the file's
    // records are loaded.
    const ActiveProjectRoot root(folder);
    try {
        // Nothing is read from a folder a save was cut short in before the
        // save is finished or undone.
        UT_String why;
        if (folder.IsValid() && !RecoverProjectFolder(folder, &why))
            throw DB_Exception(why);
        // Files a power cut brought back after a save are no part of it.
        if (folder.IsValid())
            DB_SaveJournalFile::RemoveUnnamedLeftovers(folder);
        DB_FileIO().LoadFile(file, set, DB_FileIO::kAnimationSet, nullptr);
    } catch (const DB_Exception& e) {
        UT_MessageBox(UT_MessageHandler::kError, UT_String(), e.GetMessage(), UT_String(), UT_String(), UT_String());
        return false;
    }
    return true;
}

void CDatabaseManager::StoreVectorObj(
    const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    // The handle is kept until the file is complete: a journal of its own
    // (no save holding one) must not commit before the file is written.
    SmPtr<DB_SaveLog> journal = GetSaveLog();
    try {
        const PL_FileSpec& temporary = journal->AddNewFileEntry(file);
        DB_FileIO().StoreTaggedFile(temporary, drawing, DB_FileIO::kVectorDrawing, scene, palettes, 58);
    } catch (const DB_Exception& e) {
        // Marked before the release, which may commit at once. The journal is shared, so inside an
        // outer save the mark applies to that whole save and not just to this drawing.
        journal->SetAborted(true);
        LogError(e);
        // The outcome is ignored because the error already caught is the one the caller should
        // hear.
        ReleaseSaveLog(journal);
        throw;
    } catch (...) {
        journal->SetAborted(true);
        ReleaseSaveLog(journal);
        throw;
    }
    UT_String why;
    // Reports a failed commit only when this call held the last handle. Under an outer save the
    // answer is true here, and a failure shows up when that save releases the journal.
    if (!ReleaseSaveLog(journal, &why)) {
        const DB_Exception e(why);
        LogError(e);
        throw e;
    }
}

void CDatabaseManager::LoadVectorObj(const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes)
{
    // Stays outside the try block: it logs its own failure, which the handler below would log a
    // second time.
    RecoverBeforeReading(file);
    try {
        DB_FileIO().LoadTaggedFile(file, drawing, DB_FileIO::kVectorDrawing, palettes);
    } catch (const DB_Exception& e) {
        LogError(e);
        throw;
    }
}

void CDatabaseManager::StoreTemplateRoot(const PL_FileSpec& file, CPersistentObjBase* root)
{
    // No journal takes part, so the new catalogue is in place when this returns, even while a save
    // is still collecting entries.
    DB_SaveLogFileOps& ops = DB_SaveLogFileOps::Current();
    int error = 0;
    const PL_FileSpec temporary = DB_SaveLog::Entries::Entry::CreateUniqueFile(file, UT_String(u"new"), error);
    try {
        if (!temporary.IsValid()) {
            UT_String text = UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), file.GetName(true));
            // A positive error number adds the system's text in brackets after the message;
            // otherwise the message stands alone.
            if (error > 0)
                text += u" (" + UT_String(std::strerror(error)) + u")";
            throw DB_Exception(text);
        }
        DB_FileIO().StoreDynamicFile(temporary, root, DB_FileIO::kCatalogRoot);
        // Zero means the move succeeded; any other value is an error number for strerror. The move
        // comes after the complete write, so until then the old catalogue stays in place.
        if (const int moved = ops.MoveDurably(temporary, file)) {
            throw DB_Exception(
                UT_FormatMessage(DB_LoadText("IDS_DB_CANT_RENAME").c_str(), temporary.GetName(true), file.GetName(true))
                + u" (" + UT_String(std::strerror(moved)) + u")");
        }
    } catch (const DB_Exception& e) {
        ops.Delete(temporary);
        LogError(e);
        throw;
    } catch (...) {
        ops.Delete(temporary);
        throw;
    }
}

CPersistentObjBase* CDatabaseManager::LoadTemplateRootObject(const PL_FileSpec& file)
{
    try {
        // Owned here until the class is confirmed, so an object of another class is deleted on the
        // way out.
        std::unique_ptr<CPersistentObjBase> object(DB_FileIO().LoadDynamicFile(file, DB_FileIO::kCatalogRoot));
        uint16_t id = 0;
        // The null test must come first, as typeid needs an object to look at. The id is that of
        // the object's exact class, so a derived class registered under another id is refused.
        if (!object || !CTypeInfoRepository::FindClassId(typeid(*object), id) || id != DB_ClassId::TB_CatalogRootNode)
            return nullptr;
        return object.release();
    } catch (const DB_Exception& e) {
        LogError(e);
        throw;
    }
}

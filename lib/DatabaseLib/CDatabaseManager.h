#pragma once

#include "AS_DopeSheetId.h"
#include "DB_ErrorLog.h"
#include "DB_SaveLog.h"
#include "PL_FilePath.h"
#include "SmPtr.h"
#include "UT_String.h"

#include <memory>
#include <type_traits>

class CM_PaletteList;
class CPersistentObjBase;
class TB_CatalogRootNode;
class UT_CacheablePtrInterface;

// The storage facade: stores and loads the project file, vector drawings
// and the template catalogue root, and hands out counted references to the
// one shared save journal and the one shared error log. A save runs as:
// take the journal and the error log, write everything through the journal,
// release the error log (its messages are shown), then release the journal
// with ReleaseSaveLog and keep the document modified unless it answers true.
//
// The drawing and catalogue classes live in libraries above this one; the
// operations take them as persistent objects (or, where more than that is
// needed, as a template parameter), so callers pass their own types.
class CDatabaseManager
{
public:
    // An owning handle on the current object, or on a new one when none is
    // alive. Everyone holding a handle at the same time shares one object.
    static SmPtr<DB_SaveLog> GetSaveLog();
    static SmPtr<DB_ErrorLog> GetErrorLog();

    // Lets go of a journal handle. When it is the last one, the journal
    // commits here and the outcome is returned, with the journal's error
    // text in `errorText` on failure; otherwise the last holder commits
    // later (through this same call) and the answer is true. The handle is
    // empty afterwards.
    static bool ReleaseSaveLog(SmPtr<DB_SaveLog>& log, UT_String* errorText = nullptr);

    // The file is accessible for reading.
    static bool FileExists(const PL_FileSpec& file);

    // Finishes or undoes a save that a crash or a kill cut short in the
    // project folder (see DB_SaveJournalFile), before anything there is
    // read. True when the folder holds a whole project; false, with the
    // reason in `errorText`, when a step of the recovery failed. Loading and
    // storing a project and loading its drawings call it themselves.
    static bool RecoverProjectFolder(const PL_FileSpec& folder, UT_String* errorText = nullptr);

    // Record one operation in the current journal. When no save holds a
    // journal, the operation's own journal commits at once; a failure then
    // goes to the error log.
    static void AddDeleteDirectoryEntry(const PL_FileSpec& folder);
    static void AddDeleteFileEntry(const PL_FileSpec& file);
    static void AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);
    static void AddMoveCachedFileEntry(
        const PL_FileSpec& from, const PL_FileSpec& to, UT_CacheablePtrInterface* object);
    static void AddRenameEntry(const PL_FileSpec& from, const PL_FileSpec& to);

    // Writes the animation set to "<folder>/<name>.<project extension>"
    // through the journal (the name is the set's own when boolean key 25 of
    // the product configuration is set, else "project"). True only when
    // the store succeeded and the error log holds no message. The set type
    // offers Get_AnimationSet_Name() and SetRootDirectory(PL_FileSpec).
    template <class AnimationSet> static bool StoreAnimationSet(const PL_FileSpec& folder, AnimationSet* set)
    {
        return StoreAnimationSetObject(
            folder, set, set->Get_AnimationSet_Name(),
            [](void* s, const PL_FileSpec& root) { static_cast<AnimationSet*>(s)->SetRootDirectory(root); }, set);
    }
    using RootSetter = void (*)(void* set, const PL_FileSpec& root);
    static bool StoreAnimationSetObject(
        const PL_FileSpec& folder, CPersistentObjBase* set, const UT_String& name, RootSetter setRoot, void* context);
    // Errors are shown at once; false then.
    static bool LoadAnimationSet(const PL_FileSpec& file, CPersistentObjBase* set);

    // Errors are logged and thrown again (DB_Exception). A failed store also
    // marks the journal aborted, so no half-written drawing is committed.
    static void StoreVectorObj(
        const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    static void LoadVectorObj(const PL_FileSpec& file, CPersistentObjBase* drawing, CM_PaletteList* palettes);

    // Bitmap drawings. The drawing type offers GetBitmap(), its bitmap record
    // (a BM_QYRBitmap*, null for none), whose Save, Load and UpdatePath do
    // the work. A failure is logged and thrown as DB_Exception with
    // "IDS_DB_CANT_SAVE_IMAGE" or "IDS_DB_CANT_LOAD_IMAGE" naming the file;
    // so is an image the image layer refuses with an exception of its own.
    template <class Drawing> static bool StoreBitmapObj(const PL_FileSpec& file, Drawing* drawing)
    {
        return RunBitmapOperation(file, kCantSaveImage, [&] {
            auto* bitmap = drawing ? drawing->GetBitmap() : nullptr;
            return bitmap && bitmap->Save(file);
        });
    }
    template <class Drawing> static void LoadBitmapObj(const PL_FileSpec& file, Drawing* drawing)
    {
        RecoverBeforeReading(file);
        RunBitmapOperation(file, kCantLoadImage, [&] {
            auto* bitmap = drawing ? drawing->GetBitmap() : nullptr;
            return bitmap && bitmap->Load(file, true, false, UT_String());
        });
    }
    template <class Drawing> static bool UpdateBitmapPath(const PL_FileSpec& file, Drawing* drawing, bool flag)
    {
        return RunBitmapOperation(file, kCantSaveImage, [&] {
            auto* bitmap = drawing ? drawing->GetBitmap() : nullptr;
            return bitmap && bitmap->UpdatePath(file, flag);
        });
    }
    static constexpr const char* kCantSaveImage = "IDS_DB_CANT_SAVE_IMAGE";
    static constexpr const char* kCantLoadImage = "IDS_DB_CANT_LOAD_IMAGE";
    // Runs `operation`; true when it succeeded, otherwise the text of
    // `failureId` with the file's name is logged and thrown.
    template <class Operation>
    static bool RunBitmapOperation(const PL_FileSpec& file, const char* failureId, Operation&& operation)
    {
        return RunBitmapOperationObject(
            file, failureId, [](void* op) -> bool { return (*static_cast<std::remove_reference_t<Operation>*>(op))(); },
            &operation);
    }
    using BitmapOperation = bool (*)(void* context);
    // Recovers the open project's folder when `file` lies in it; a failure
    // is logged and thrown (DB_Exception).
    static void RecoverBeforeReading(const PL_FileSpec& file);
    static bool RunBitmapOperationObject(
        const PL_FileSpec& file, const char* failureId, BitmapOperation operation, void* context);

    // The folder of the open project. Bitmap records read from streams take
    // project files only below it. While StoreAnimationSet or
    // LoadAnimationSet runs it is the folder being written or read; at
    // other times the installed provider's answer (the current animation
    // set's root directory), or without a provider the folder of the last
    // project stored or loaded. Empty when none is known.
    static PL_FileSpec GetProjectRoot();
    // The folder being written or read by StoreAnimationSet or
    // LoadAnimationSet; empty at other times.
    static PL_FileSpec GetProjectRootBeingStoredOrLoaded();
    using ProjectRootProvider = PL_FileSpec (*)();
    // Returns the provider it replaces.
    static ProjectRootProvider SetProjectRootProvider(ProjectRootProvider provider);

    // Written to a temporary file beside `file` and renamed over it only when
    // complete: a failure leaves the previous catalogue as it was.
    static void StoreTemplateRoot(const PL_FileSpec& file, CPersistentObjBase* root);
    // The root read from the file (owned by the caller); null when nothing
    // was read or the file holds another class.
    template <class Root = TB_CatalogRootNode> static Root* LoadTemplateRoot(const PL_FileSpec& file)
    {
        std::unique_ptr<CPersistentObjBase> object(LoadTemplateRootObject(file));
        Root* root = dynamic_cast<Root*>(object.get());
        if (root)
            object.release();
        return root;
    }
    // The object read when its class is the catalogue root (class id 100).
    static CPersistentObjBase* LoadTemplateRootObject(const PL_FileSpec& file);
};

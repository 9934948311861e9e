#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetUpdateData.h"
#include "CPersistentObjBase.h"
#include "OB_Observable.h"
#include "PL_FileSpec.h"
#include "UT_String.h"

#include <map>
#include <memory>

class CDopeSheetObj;
class UT_UndoRedoManager;

using AS_DopeSheetNotifProxy = OB_Observable<AS_DopeSheetObserverInterface, AS_DopeSheetUpdateData,
    &AS_DopeSheetObserverInterface::OnUpdateDopeSheetObj>;

// The whole project in memory. This is the stand-in the lower layers are
// built and tested against: scenes by id, the current scene, the name, the
// undo manager and the scene notices.
class CAnimationSetObj : public CPersistentObjBase
{
public:
    // The current animation set (the open project); null while none is open.
    static CAnimationSetObj* s_pAS;

    CAnimationSetObj();
    ~CAnimationSetObj() override;
    CAnimationSetObj(const CAnimationSetObj&) = delete;
    CAnimationSetObj& operator=(const CAnimationSetObj&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    CDopeSheetObj* GetCurrentDopeSheet() const { return m_currentDopeSheet; }
    void SetCurrentDopeSheet(CDopeSheetObj* scene) { m_currentDopeSheet = scene; }
    CDopeSheetObj* GetDopeSheet(const AS_DopeSheetId& id) const;
    // Adds a scene with the given id (owned by the set) and returns it.
    CDopeSheetObj* AddDopeSheet(const AS_DopeSheetId& id);

    AS_DopeSheetNotifProxy& GetDopeSheetNotifProxy() { return m_notifProxy; }
    UT_UndoRedoManager* GetUndoRedoManager() { return m_undoRedoManager.get(); }
    UT_String Get_AnimationSet_Name() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    // The project's root (working) folder, where its drawings and media are
    // stored; the storage facade sets it before the set is written.
    PL_FileSpec GetRootDirectory() const { return m_rootDirectory; }
    void SetRootDirectory(const PL_FileSpec& folder) { m_rootDirectory = folder; }

private:
    std::map<int32_t, std::unique_ptr<CDopeSheetObj>> m_dopeSheets;
    CDopeSheetObj* m_currentDopeSheet = nullptr;
    AS_DopeSheetNotifProxy m_notifProxy;
    std::unique_ptr<UT_UndoRedoManager> m_undoRedoManager;
    UT_String m_name;
    PL_FileSpec m_rootDirectory;
};

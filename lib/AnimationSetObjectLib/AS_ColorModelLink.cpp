#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_AnimationSetLink.h"

namespace {

// The colour model's view of the current animation set.
class ColorModelLink final : public CM_AnimationSetLink
{
public:
    UT_UndoRedoManager* GetUndoRedoManager() override { return Set().GetUndoRedoManager(); }
    void AddSceneObserver(AS_DopeSheetObserverInterface* observer) override
    {
        Set().GetDopeSheetNotifProxy().AddObserver(observer);
    }
    void RemoveSceneObserver(AS_DopeSheetObserverInterface* observer) override
    {
        Set().GetDopeSheetNotifProxy().RemoveObserver(observer);
    }
    AS_DopeSheetId GetSceneId(const CDopeSheetObj* scene) const override
    {
        return scene ? scene->GetId() : AS_DopeSheetId();
    }
    void RestoreScene(const AS_DopeSheetId& scene) override
    {
        CAnimationSetObj& set = Set();
        const CDopeSheetObj* current = set.GetCurrentDopeSheet();
        if (current && current->GetId() == scene)
            return;
        CDopeSheetObj* target = set.GetDopeSheet(scene);
        if (!target)
            return;
        set.SetCurrentDopeSheet(target);
        AS_DopeSheetUpdateData notice;
        notice.m_dopeSheet = target;
        notice.m_kind = AS_DopeSheetUpdateData::kCurrentSceneChanged;
        set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, notice);
    }

    PL_FileSpec GetRootDirectory() const override { return Set().GetRootDirectory(); }

private:
    static CAnimationSetObj& Set() { return *CAnimationSetObj::s_pAS; }
};

ColorModelLink s_link;

CM_AnimationSetLink* CurrentSet()
{
    return CAnimationSetObj::s_pAS ? &s_link : nullptr;
}

// The colour model learns of the current animation set as soon as this
// library is loaded.
const bool s_linkInstalled = (CM_SetAnimationSetProvider(&CurrentSet), true);

} // namespace

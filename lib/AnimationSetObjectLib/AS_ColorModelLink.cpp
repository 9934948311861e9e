/*
 * Connects the colour model to whichever animation set is current. The installed provider hands
 * out one static link, or null while there is no set, and the link looks the set up again on each
 * call instead of storing it. Scene notices travel from the set's proxy through a translator, one
 * per set and observer, which turns them into the colour model's own notice carrying the scene id.
 * In the other direction, the link can make a scene current and announce it.
 */
#include "AS_DopeSheetNotifProxy.h"
#include "AS_SceneModelHooks.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_AnimationSetLink.h"
#include "CM_SceneNotice.h"

#include <map>
#include <memory>

namespace {

// Hands the colour model the scene notices it follows, as its own notice:
// scenes added and removed, and the current scene changed.
class SceneNoticeTranslator final : public AS_DopeSheetObserverInterface
{
public:
    explicit SceneNoticeTranslator(CM_SceneObserverInterface* observer)
        : m_observer(observer)
    { }

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // The scene pointer is needed below for its id, so a scene notice without one is dropped
        // as well.
        if (data.m_category != AS_DopeSheetUpdateData::kSceneCategory || !data.m_dopeSheet)
            return;
        CM_SceneNotice notice;
        switch (data.m_kind) {
        case AS_DopeSheetUpdateData::kSceneAdded:
            notice.m_kind = CM_SceneNotice::kSceneAdded;
            break;
        case AS_DopeSheetUpdateData::kSceneRemoved:
            notice.m_kind = CM_SceneNotice::kSceneRemoved;
            break;
        case AS_DopeSheetUpdateData::kCurrentSceneChanged:
            notice.m_kind = CM_SceneNotice::kCurrentSceneChanged;
            break;
        default:
            // Other scene changes end here, before the observer is called.
            return;
        }
        notice.m_scene = data.m_dopeSheet->GetId();
        m_observer->OnSceneNotice(notice);
    }

private:
    // Not owned; the observer has to outlive its registration.
    CM_SceneObserverInterface* m_observer;
};

// The colour model's view of the current animation set.
class ColorModelLink final : public CM_AnimationSetLink
{
public:
    UT_UndoRedoManager* GetUndoRedoManager() override { return Set().GetUndoRedoManager(); }
    void AddSceneObserver(CM_SceneObserverInterface* observer) override
    {
        auto& translator = m_translators[Key(observer)];
        // Adding the same observer again under the same set reuses its translator, so the proxy is
        // handed the same pointer.
        if (!translator)
            translator = std::make_unique<SceneNoticeTranslator>(observer);
        Set().GetDopeSheetNotifProxy().AddObserver(translator.get());
    }
    void RemoveSceneObserver(CM_SceneObserverInterface* observer) override
    {
        const auto it = m_translators.find(Key(observer));
        if (it == m_translators.end())
            return;
        // Unregister first: the proxy was given a raw pointer to the translator, which the erase
        // destroys.
        Set().GetDopeSheetNotifProxy().RemoveObserver(it->second.get());
        m_translators.erase(it);
    }
    void RestoreScene(const AS_DopeSheetId& scene) override
    {
        CAnimationSetObj& set = Set();
        const CDopeSheetObj* current = set.GetCurrentDopeSheet();
        // Returning here avoids sending a scene change notice when nothing changes.
        if (current && current->GetId() == scene)
            return;
        CDopeSheetObj* target = set.GetDopeSheet(scene);
        if (!target)
            return;
        // By id: a linked animation opened for editing is made current as one.
        set.SetCurrentDopeSheet(scene);
        set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kCurrentSceneChanged, target);
    }

    PL_FileSpec GetRootDirectory() const override { return Set().GetRootDirectory(); }

private:
    // Translators are per animation set, whose proxy they are registered
    // with, and per observer.
    using TranslatorKey = std::pair<const CAnimationSetObj*, CM_SceneObserverInterface*>;
    // The current set is part of the key, so a removal finds the translator just while the set it
    // was added under is current.
    static TranslatorKey Key(CM_SceneObserverInterface* observer) { return {CAnimationSetObj::s_pAS, observer}; }
    static CAnimationSetObj& Set() { return *CAnimationSetObj::s_pAS; }

    std::map<TranslatorKey, std::unique_ptr<SceneNoticeTranslator>> m_translators;
};

CM_AnimationSetLink* CurrentSet()
{
    static ColorModelLink link;
    // Set() dereferences the same pointer unchecked, so callers should ask the provider again
    // rather than keep the link after the set is gone.
    return CAnimationSetObj::s_pAS ? &link : nullptr;
}

} // namespace

void AS_InstallColorModelLink()
{
    CM_SetAnimationSetProvider(&CurrentSet);
}

/*
 * Turns each kind of change into an AS_DopeSheetUpdateData and hands it to UpdateAllObserver. That
 * call is virtual, so a derived class such as AS_DopeSheetNotifProxy can act on a notice before it
 * is delivered. Fields that a category does not use keep their defaults, and observers have to go
 * by the category before reading the rest.
 */
#include "AS_DopeSheetObservable.h"

namespace {

// Fills the three fields that scene-related notices share; callers add the level, key or iterator
// to the returned copy.
AS_DopeSheetUpdateData Notice(int32_t category, AS_DopeSheetUpdateData::enNotifKind kind, CDopeSheetObj* scene)
{
    AS_DopeSheetUpdateData data;
    data.m_category = category;
    data.m_kind = kind;
    data.m_dopeSheet = scene;
    return data;
}

} // namespace

void AS_DopeSheetObservable::NotifyDopeSheet(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene)
{
    // The second notice starts only after the first call has returned. Passing
    // kBeforeCurrentSceneChanged itself sends a single notice.
    if (kind == AS_DopeSheetUpdateData::kCurrentSceneChanged)
        UpdateAllObserver(sender,
            Notice(AS_DopeSheetUpdateData::kSceneCategory, AS_DopeSheetUpdateData::kBeforeCurrentSceneChanged, scene));
    UpdateAllObserver(sender, Notice(AS_DopeSheetUpdateData::kSceneCategory, kind, scene));
}

void AS_DopeSheetObservable::NotifyLevel(
    AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene, AS_DopeSheetLevelObj* level)
{
    AS_DopeSheetUpdateData data = Notice(AS_DopeSheetUpdateData::kLevelCategory, kind, scene);
    data.m_level = level;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyLevelList(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene,
    const std::vector<DopeSheetLevelId>& levelIds, const std::vector<AS_CommonLevelId>& commonLevelIds)
{
    // Shares its category with NotifyLevel, but m_level keeps its default here, so an observer has
    // to look at the id lists as well.
    AS_DopeSheetUpdateData data = Notice(AS_DopeSheetUpdateData::kLevelCategory, kind, scene);
    data.m_levelIds = levelIds;
    data.m_commonLevelIds = commonLevelIds;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyDrawingLevel(AS_DopeSheetObserverInterface* sender, Kind kind,
    const AS_DrawingKey& key, CDopeSheetObj* scene, AS_DopeSheetLevelObj* level, AS_DopeSheetDrawingObj* drawing)
{
    AS_DopeSheetUpdateData data = Notice(AS_DopeSheetUpdateData::kDrawingCategory, kind, scene);
    data.m_key = key;
    data.m_level = level;
    data.m_drawing = drawing;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyTiming(AS_DopeSheetObserverInterface* sender, Kind kind, AS_CellIterator iterator)
{
    // The scene comes from the iterator, so the two cannot disagree. Should it be null,
    // AS_DopeSheetNotifProxy falls back on the current scene.
    AS_DopeSheetUpdateData data = Notice(AS_DopeSheetUpdateData::kTimingCategory, kind, iterator.GetDopeSheet());
    data.m_iterator = iterator;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyCompositionOrder(
    AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene)
{
    UpdateAllObserver(sender, Notice(AS_DopeSheetUpdateData::kCompositionOrderCategory, kind, scene));
}

void AS_DopeSheetObservable::NotifyAnimSettings(AS_DopeSheetObserverInterface* sender)
{
    // Built without Notice because there is no kind or scene to give; both stay at their defaults.
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::kAnimSettingsCategory;
    UpdateAllObserver(sender, data);
}

void AS_DopeSheetObservable::NotifyPreferences(AS_DopeSheetObserverInterface* sender)
{
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::kPreferencesCategory;
    UpdateAllObserver(sender, data);
}

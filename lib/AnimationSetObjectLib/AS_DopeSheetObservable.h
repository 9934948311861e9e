#pragma once

#include "AS_DopeSheetUpdateData.h"
#include "OB_Observable.h"

class AS_DopeSheetObservable
    : public OB_Observable<AS_DopeSheetObserverInterface, AS_DopeSheetUpdateData,
          &AS_DopeSheetObserverInterface::OnUpdateDopeSheetObj>
{
public:
    using Kind = AS_DopeSheetUpdateData::enNotifKind;

    // Each builds one notice of its category and sends it to every observer
    // but the sender. A current-scene change (kind 5) is preceded by a
    // notice of kind 6 for the same scene.
    void NotifyDopeSheet(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene);
    void NotifyLevel(
        AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene, AS_DopeSheetLevelObj* level);
    void NotifyLevelList(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene,
        const std::vector<DopeSheetLevelId>& levelIds, const std::vector<AS_CommonLevelId>& commonLevelIds);
    void NotifyDrawingLevel(AS_DopeSheetObserverInterface* sender, Kind kind, const AS_DrawingKey& key,
        CDopeSheetObj* scene, AS_DopeSheetLevelObj* level, AS_DopeSheetDrawingObj* drawing);
    void NotifyTiming(AS_DopeSheetObserverInterface* sender, Kind kind, AS_CellIterator iterator);
    void NotifyCompositionOrder(AS_DopeSheetObserverInterface* sender, Kind kind, CDopeSheetObj* scene);
    void NotifyAnimSettings(AS_DopeSheetObserverInterface* sender);
    void NotifyPreferences(AS_DopeSheetObserverInterface* sender);
};

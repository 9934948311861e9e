#pragma once

#include "AS_CellIterator.h"
#include "AS_DopeSheetLevelType.h"
#include "AS_DrawingKey.h"
#include "DopeSheetLevelId.h"

#include <cstdint>
#include <vector>

class AS_DopeSheetDrawingObj;
class AS_DopeSheetLevelObj;
class CDopeSheetObj;

// A change notice: what changed in the scene model, sent by the code that
// changed it. Observers switch on the category and the kind; the numbers are
// the contract between senders and observers.
class AS_DopeSheetUpdateData
{
public:
    // Which part of the model changed.
    enum enCategory : int32_t
    {
        kSceneCategory = 0,
        kLevelCategory = 1,
        kDrawingCategory = 2,
        kTimingCategory = 3,
        kCompositionOrderCategory = 4,
        kScenePlanningCategory = 5,
        kAnimSettingsCategory = 6,
        kPreferencesCategory = 7,
        kEffectCategory = 8,
        kNoCategory = 9
    };

    // What happened; the category in which each kind is sent is noted.
    enum enNotifKind : int32_t
    {
        kFramesDeepCopied = 0, // timing
        kCurrentSceneChanged = 5, // scene; preceded by kBeforeCurrentSceneChanged
        kBeforeCurrentSceneChanged = 6, // scene
        kSceneRenamed = 8, // scene
        kLevelRemoved = 9, // level
        kLevelSceneVisibilityChanged = 10, // level
        kLevelRenamed = 11, // level
        kElementNoteChanged = 12, // level
        kLipSyncChanged = 13, // level
        kLevelsAdded = 14, // level
        kLevelCreated = 15, // level
        kLevelsRemoved = 16, // level, with the id lists
        kDrawingRenamed = 17, // drawing
        kDrawingAboutToBeDeleted = 18, // drawing, one per drawing, before
        kDrawingsDeleted = 19, // drawing, once after the batch
        kDrawingContentSet = 20, // drawing, one per drawing, after
        kDrawingsRestored = 21, // drawing, once after the batch
        kDrawingLockChanged = 22, // drawing
        kDrawingAboutToBeRemoved = 23, // drawing, before its kDrawingAboutToBeDeleted
        kCellsChanged = 24, // timing
        kCellsRemoved = 25, // timing
        kCellNoteChanged = 26, // timing
        kCompositionOrderChanged = 27, // level tree
        kElementTransformationChanged = 28, // scene planning
        kPegChanged = 29, // scene planning
        kCameraMoved = 30, // scene planning
        kCameraFieldOfViewChanged = 31, // scene planning
        kMotionPathPointsChanged = 32, // scene planning
        kPegPropertiesUpdated = 33, // scene planning
        kMotionPathPointDeleted = 34, // scene planning
        kCurrentCameraChanged = 35, // scene planning
        kColorTransformUpdated = 36, // effect
        kColorTransformPointChanged = 37, // effect
        kEffectParametersChanged = 38, // effect; in scene planning a drop shadow moved
        kOtherChange = 39, // the default: effect sliders, other scene planning,
                           // animation settings, preferences
        kSceneAdded = 40, // scene
        kSceneRemoved = 41 // scene
    };

    CDopeSheetObj* m_dopeSheet = nullptr;
    AS_DopeSheetLevelObj* m_level = nullptr;
    AS_DopeSheetDrawingObj* m_drawing = nullptr;
    AS_DrawingKey m_key;
    // Levels added or removed.
    std::vector<DopeSheetLevelId> m_levelIds;
    // Shared level data added or removed.
    std::vector<AS_CommonLevelId> m_commonLevelIds;
    // The cells concerned by a timing change: a copy, so that the sender may
    // move its own iterator on.
    AS_CellIterator m_iterator;
    enNotifKind m_kind = kOtherChange;
    int32_t m_category = kNoCategory;
};

class AS_DopeSheetObserverInterface
{
public:
    virtual ~AS_DopeSheetObserverInterface() = default;
    virtual void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) = 0;
};

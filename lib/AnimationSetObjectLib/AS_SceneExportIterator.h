#pragma once

#include "AS_SPCompositionOrder.h"

#include <cstdint>

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;

// Tells an exporter or a player which cells to render, one cell iterator at
// a time: once for the current scene (in scene-planning order, or in the
// exposure sheet's order following the user's selection, optionally limited
// to a range of frames), or once for every visible scene of the project.
class AS_SceneExportIterator
{
public:
    // Every visible scene, in the project's order, each in scene-planning
    // order.
    void InitIterator(CAnimationSetObj* set);
    // The current scene. `start`: -1 every frame; 0 the user's selection
    // (exposure-sheet order; in scene-planning order every frame too);
    // n >= 1 the frames n to `end`, counted from 1. Returns the scene.
    CDopeSheetObj* InitIterator(CAnimationSetObj* set, bool scenePlanning, int32_t start, int32_t end);

    bool InScenePlanning() const { return m_scenePlanning; }
    bool ExportFullAnimation() const { return m_scene == nullptr; }
    CAnimationSetObj* GetAnimationSet() const { return m_animationSet; }

    // Fills `it` with the next part; false when there is none left.
    bool GetNextIterator(AS_CellIterator& it);
    // The frames of all parts together.
    int64_t GetTotalNbOfFrames() const;

    // Binds `it` to a copy of the scene's tree in which every level counts
    // and shows exactly when it is visible in the scene, over every frame
    // shown, or over the range unless `all`.
    void InitIteratorForScenePlanning(AS_CellIterator& it, CDopeSheetObj* scene, bool all);
    // Cuts the selection back to the last frame its levels show.
    static void ClipToMaxVisible(AS_CellIterator& it);

private:
    void SelectRange(AS_CellIterator& it) const;

    CAnimationSetObj* m_animationSet = nullptr;
    CDopeSheetObj* m_scene = nullptr;
    AS_SPCompositionOrder m_tree;
    bool m_scenePlanning = true;
    int32_t m_start = 0;
    int32_t m_end = 0;
};

/*
 * Turns an export request into a series of cell iterators, one per call of GetNextIterator, and
 * moves its own counters on each time. With a scene set there is exactly one part; without one,
 * m_start counts through the visible scenes and turns negative at the end. In scene-planning order
 * the caller's iterator is bound to m_tree, a member rebuilt for each such part, so finish one
 * part before asking for the next.
 */
#include "AS_SceneExportIterator.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetCellIterator.h"
#include "AS_DopeSheetLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"

#include <algorithm>

void AS_SceneExportIterator::InitIterator(CAnimationSetObj* set)
{
    m_animationSet = set;
    m_scene = nullptr;
    m_scenePlanning = true;
}

CDopeSheetObj* AS_SceneExportIterator::InitIterator(
    CAnimationSetObj* set, bool scenePlanning, int32_t start, int32_t end)
{
    m_animationSet = set;
    m_scene = set ? set->GetCurrentDopeSheet() : nullptr;
    m_scenePlanning = scenePlanning;
    m_start = start;
    m_end = end;
    return m_scene;
}

bool AS_SceneExportIterator::GetNextIterator(AS_CellIterator& it)
{
    if (!m_animationSet)
        return false;
    if (!m_scene) {
        if (m_start < 0)
            return false;
        int32_t visible = 0;
        for (CDopeSheetObj* scene : m_animationSet->GetDopeSheetOrder()) {
            if (!scene->IsVisible())
                continue;
            // m_start holds how many visible scenes were already given. At 2, the first two
            // visible scenes are passed over and the third is taken; hidden ones are not counted.
            if (visible++ != m_start)
                continue;
            ++m_start;
            // The flag must be true here, since m_start counts scenes in this mode and is no frame
            // number.
            InitIteratorForScenePlanning(it, scene, true);
            ClipToMaxVisible(it);
            return true;
        }
        m_start = -1;
        return false;
    }
    if (m_scenePlanning) {
        InitIteratorForScenePlanning(it, m_scene, m_start <= 0);
    } else {
        it = AS_DopeSheetCellIterator(AS_GlobalCellIteratorObservable());
        // Rebinding only when the tree differs keeps the user's selection, which start 0 goes by
        // below.
        if (it.GetCompositionOrder() != m_scene->GetSPCompositionOrder())
            it.Initialize(m_scene, m_scene->GetSPCompositionOrder());
        if (m_start == -1) {
            it.BeginVisibleFullIteration(true);
        } else if (m_start >= 1) {
            it.BeginVisibleFullIteration(true);
            // Needs the full iteration begun first: SelectRange reuses its group and columns and
            // changes only the frames.
            SelectRange(it);
            it.FirstFrame();
        } else if (it.IsEmptySelection()) {
            it.BeginVisibleFullIteration(true);
        } else {
            it.TopLeft();
        }
    }
    ClipToMaxVisible(it);
    // One part only: without a scene and with a negative counter the next
    // call ends.
    m_scene = nullptr;
    m_start = -1;
    return true;
}

int64_t AS_SceneExportIterator::GetTotalNbOfFrames() const
{
    // Counts on a copy, so that asking for the total uses up no parts. Both ends belong to a part:
    // frames 0 to 23 add 24.
    AS_SceneExportIterator copy(*this);
    int64_t total = 0;
    AS_CellIterator it;
    while (copy.GetNextIterator(it))
        total += int64_t(it.GetBottomFrame()) - it.GetTopFrame() + 1;
    return total;
}

void AS_SceneExportIterator::InitIteratorForScenePlanning(AS_CellIterator& it, CDopeSheetObj* scene, bool all)
{
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    if (!order)
        return;
    order->InvalidateFrameRange();
    // The flags below are set on this copy, so the scene's own tree keeps the ones it has.
    m_tree = *order;
    m_tree.InvalidateFrameRange();
    // In pre-order each node's own flag comes after its ancestors' have
    // been spread over its subtree.
    for (int i = 0; i < m_tree.GetSize(); ++i) {
        m_tree.SetConsidered(i, true);
        m_tree.SetLevelVisible(i, m_tree.IsSceneVisible(i));
    }
    it.Initialize(scene, &m_tree);
    it.BeginVisibleFullIteration(true);
    if (!all) {
        SelectRange(it);
        it.TopLeft();
    }
}

void AS_SceneExportIterator::SelectRange(AS_CellIterator& it) const
{
    // The range counts frames from 1, the iterator from 0: 5 to 10 selects frames 4 to 9.
    it.SetSelection(
        it.GetSelectionGroup(), m_start - 1, it.GetLeftIdx().GetIndex(), m_end - 1, it.GetRightIdx().GetIndex());
}

// Takes the largest last drawable frame among the selected levels. With levels ending at 40 and
// 59, a selection of frames 0 to 99 is cut to 0 to 59, and one starting at 70 is set to all zeros.
// A selection that ends earlier keeps its frames.
void AS_SceneExportIterator::ClipToMaxVisible(AS_CellIterator& it)
{
    if (it.IsEmptySelection())
        return;
    const CSelection topLeft = it.GetTopLeft();
    const CSelection bottomRight = it.GetBottomRight();
    const AS_SPCompositionOrder* order = it.GetCompositionOrder();
    bool counted = false;
    int32_t last = 0;
    for (int32_t index : it.GetAbsoluteSelection().GetLevels()) {
        const AS_DopeSheetLevelObj* level = order ? order->GetLevelVisiblePtr(it.GetSelectionGroup(), index) : nullptr;
        if (!level)
            continue;
        // The first level sets the value without a comparison, so a negative last frame is not
        // lost against the initial 0.
        last = counted ? std::max(last, int32_t(level->LastDrawableFrame())) : level->LastDrawableFrame();
        counted = true;
    }
    if (!counted)
        last = -1;
    if (last < bottomRight.GetFrame()) {
        if (last < topLeft.GetFrame())
            it.SetSelection(it.GetSelectionGroup(), 0, 0, 0, 0);
        else
            it.SetSelection(
                it.GetSelectionGroup(), topLeft.GetFrame(), topLeft.GetIndex(), last, bottomRight.GetIndex());
    }
    it.TopLeft();
}

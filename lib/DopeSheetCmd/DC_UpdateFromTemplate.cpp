/*
 * Walks the drawing levels at the given positions and, for each template their drawings name,
 * fetches its drag lists and passes them in an adapter to a callback. CheckChangedDrawings and
 * Update share this walk: the first lets the adapter fill the list of changes, the second drops
 * the template onto the level with that list and gathers the inverses. A callback that returns
 * false ends the whole walk, which Update uses on a storage error.
 */
#include "DC_UpdateFromTemplate.h"

#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DD_DropMode.h"
#include "DD_TemplateUpdateDragAdapter.h"
#include "TB_ZarvexTemplate.h"
#include "UT_ComplexCommand.h"

#include <algorithm>
#include <memory>

DC_UpdateFromTemplate::DC_UpdateFromTemplate(
    CAnimationSetObj* set, const AS_CellIterator& iterator, const AS_COVisIdxCol& positions)
    : m_iterator(iterator)
    , m_animationSet(set)
    , m_positions(positions)
{ }

void DC_UpdateFromTemplate::GetTemplateIds(AS_DrawingLevelObj* level, std::vector<UT_Id>& ids)
{
    ids.clear();
    if (!level)
        return;
    for (auto it = level->BeginDrawing(); it != level->EndDrawing(); ++it)
        ids.push_back(it->second.GetTemplateId());
    // The unique step removes equal neighbours only, so the sort has to come first: ids 7, 9, 7
    // become 7, 7, 9 and then 7, 9.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

template <class Work> void DC_UpdateFromTemplate::ForEachTemplate(bool updateColors, Work work)
{
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    if (!order || !manager)
        return;
    for (const AS_COVisIdx& position : m_positions) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(position));
        if (!level)
            continue;
        // The ids are collected before any work is done, so the callback may change the level's
        // drawings without disturbing the loop.
        std::vector<UT_Id> ids;
        GetTemplateIds(level, ids);
        for (const UT_Id& id : ids) {
            auto* item = dynamic_cast<TB_ZarvexTemplate*>(manager->FindTemplateNode(id));
            if (!item)
                continue;
            // The mode is made anew for each template, since it carries that template's guid and
            // version.
            DD_DropMode mode;
            mode.SetTemplateSource(item->GetGuid(), item->GetVersionId());
            mode.m_updateColors = updateColors;
            DD_DragLevelList* levels = nullptr;
            DD_DragLevelDescriptorList* descriptors = nullptr;
            DD_DragBmpList* bitmaps = nullptr;
            try {
                item->GetDragLevelList(levels, descriptors, bitmaps, 0);
            } catch (...) {
                // A template whose content cannot be read is left out.
                continue;
            }
            if (!levels || !descriptors) {
                continue;
            }
            DD_TemplateUpdateDragAdapter adapter(levels, descriptors, bitmaps);
            if (!work(adapter, mode, *level))
                return;
        }
    }
}

void DC_UpdateFromTemplate::CheckChangedDrawings(DD_DrawingUpdateInfoCol& list)
{
    ForEachTemplate(
        false, [&list](DD_TemplateUpdateDragAdapter& adapter, const DD_DropMode& mode, AS_DrawingLevelObj& level) {
            adapter.QueryUpdateDrawings(mode, &level, list);
            return true;
        });
}

UT_ComplexCommand* DC_UpdateFromTemplate::Update(DD_DrawingUpdateInfoCol& list, bool updateColors)
{
    CDopeSheetObj* scene = m_iterator.GetDopeSheet();
    if (!scene)
        return nullptr;
    auto group = std::make_unique<UT_ComplexCommand>();
    bool failed = false;
    ForEachTemplate(
        updateColors, [&](DD_TemplateUpdateDragAdapter& adapter, const DD_DropMode& mode, AS_DrawingLevelObj& level) {
            std::unique_ptr<UT_Command> inverse
                = adapter.DropToLevel(m_animationSet, *scene, m_iterator, mode, &level, &list);
            // Checked before the inverse is used: the error stops the remaining templates and
            // levels too.
            if (adapter.HadStorageError()) {
                failed = true;
                return false;
            }
            if (inverse)
                group->AddCommand(inverse.release());
            return true;
        });
    if (failed) {
        // The updates made before the error are taken back.
        delete group->Execute();
        return nullptr;
    }
    // An empty group would give the caller an undo step without effect, so null stands for it.
    if (group->IsEmpty())
        return nullptr;
    return group.release();
}

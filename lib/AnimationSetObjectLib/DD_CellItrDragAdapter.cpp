#include "DD_CellItrDragAdapter.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DB_RegisterObjList.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"

#include <map>
#include <memory>

DD_CellItrDragAdapter::DD_CellItrDragAdapter(
    DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps)
    : DD_DragObject(levels, descriptors, bitmaps)
{ }

DD_CellItrDragAdapter::DD_CellItrDragAdapter(const AS_CellIterator& cursor, const DD_DragMode& mode)
{
    AS_CellIterator walk(cursor);
    const CDopeSheetObj* scene = walk.GetDopeSheet();
    const AS_SPCompositionOrder* order = walk.GetCompositionOrder();
    if (!scene || !order)
        return;
    std::vector<AS_DopeSheetLevelObj*> levels;
    if (walk.FirstLevel()) {
        do {
            if (AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr())
                levels.push_back(level);
        } while (walk.NextTopLevel());
    }
    BuildDragObject(*scene, *order, levels, cursor.GetTopFrame(), cursor.GetBottomFrame(), mode);
}

DD_DragLevelDescriptor* DD_CellItrDragAdapter::GetLevelDescriptor(const AS_DopeSheetLevelObj* level, int32_t depth)
{
    if (!level)
        return nullptr;
    switch (level->GetLevelType()) {
    case kVectorDrawingLevel:
        return new DD_DragVectorLevelDescriptor(depth);
    case kBitmapDrawingLevel:
        return new DD_DragBitmapLevelDescriptor(depth);
    case kMediaLinkLevel:
        return new DD_DragMediaLinkLevelDescriptor(depth);
    case kSoundLevel:
        return new DD_DragSoundLevelDescriptor(depth);
    case kCameraLevel:
        return new DD_DragCameraLevelDescriptor(depth);
    case kPegLevel:
        return new DD_DragPegLevelDescriptor(depth);
    case kEffectLevel:
        return new DD_DragEffectLevelDescriptor(depth);
    case kParamGroupLevel:
        return new DD_DragParamGroupLevelDescriptor(depth);
    }
    return nullptr;
}

std::string DD_CellItrDragAdapter::GetInfoForLevel(const AS_DopeSheetLevelObj* level)
{
    const std::unique_ptr<DD_DragLevelDescriptor> descriptor(GetLevelDescriptor(level, 0));
    return descriptor ? descriptor->GetDragCompareInfo() : std::string("UNK");
}

void DD_CellItrDragAdapter::BuildDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
    const std::vector<AS_DopeSheetLevelObj*>& levels, int32_t first, int32_t last, const DD_DragMode& mode)
{
    if (levels.empty())
        return;
    const int32_t count = last - first + 1;
    auto descriptors = std::make_unique<DD_DragLevelDescriptorList>();
    auto bitmaps = std::make_unique<DD_DragBmpList>();

    // The first level names the drag, unless element levels follow: the
    // last of them does.
    UT_String name = levels.front()->GetLevelName();
    for (size_t i = 1; i < levels.size(); ++i) {
        if (dynamic_cast<const AS_BaseLevelElement*>(levels[i]))
            name = levels[i]->GetLevelName();
    }
    auto list = std::make_unique<DD_DragLevelList>(name, scene.GetId());

    DB_RegisterObjList registered;
    std::map<int32_t, int32_t> depths;
    int32_t gap = 0;
    int32_t run = 0;
    for (AS_DopeSheetLevelObj* level : levels) {
        const DopeSheetLevelId id = level->GetLevelId();
        int32_t depth = 1;
        const int parent = order.GetParentIdx(id);
        if (parent >= 0) {
            const auto found = depths.find(int32_t(order.GetLevelId(parent)));
            if (found != depths.end())
                depth = found->second + 1;
        }
        depths[int32_t(id)] = depth;

        std::unique_ptr<DD_DragLevelDescriptor> descriptor(GetLevelDescriptor(level, depth));
        auto dragLevel = std::make_unique<DD_DragLevel>();
        dragLevel->SetProperties(level->CreateLevelProperties().release(), true);
        bool hasSequence = false;
        if (count > 0) {
            if (descriptor)
                descriptor->AddSequence(first, count);
            dragLevel->AddSequence(
                0, level->CreateSequence(first, count, registered, mode, scene.GetId(), bitmaps.get()).release(), true);
            hasSequence = true;
        }
        if (hasSequence) {
            ++run;
        } else if (run > 0) {
            descriptors->AddSequence(gap, run);
            run = 0;
            gap = 1;
        } else {
            ++gap;
        }
        if (descriptor)
            descriptors->AddObjectDescriptor(descriptor.release(), true);
        list->AddLevel(dragLevel.release(), true);
    }
    if (run > 0)
        descriptors->AddSequence(gap, run);
    SetParts(list.release(), descriptors.release(), bitmaps.release());
}

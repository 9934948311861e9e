/*
 * Packs dope sheet levels and a frame range into a drag object, and decides from strings of
 * three-letter kind codes whether dragged levels may land on target columns. Both selection
 * constructors gather level pointers and pass them to BuildDragObject, which fills a descriptor
 * list, a level list and a bitmap list and hands them over with SetParts. GetLevelDescriptor maps
 * a level type to its descriptor, and the codes are read from those same descriptors, so a drag
 * and its compare string agree on kinds. The CanDrop overloads work on the strings alone.
 */
#include "DD_CellItrDragAdapter.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DB_RegisterObjList.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragSequence.h"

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
    // Leaving early keeps the object without parts, because SetParts is called only at the end of
    // a successful build.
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

DD_CellItrDragAdapter::DD_CellItrDragAdapter(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
    const AS_COVisIdxCol& levels, int32_t first, int32_t last, const DD_DragMode& mode)
{
    std::vector<AS_DopeSheetLevelObj*> list;
    for (const AS_COVisIdx& index : levels) {
        // An index without a level is skipped here, so the built list can be shorter than the one
        // passed in.
        if (AS_DopeSheetLevelObj* level = order.GetLevelVisiblePtr(index))
            list.push_back(level);
    }
    BuildDragObject(scene, order, list, first, last, mode);
}

std::string DD_CellItrDragAdapter::CreateCompareInfo(const AS_SPCompositionOrder& order, const AS_COVisIdxCol& levels)
{
    std::string codes;
    for (const AS_COVisIdx& index : levels) {
        // A node outside the order yields UNK instead of being left out, so the n-th listed level
        // keeps its code at offset 3 * n.
        const int node = order.GetIdxFromVisIdx(index);
        codes += GetInfoForLevel(node >= 0 && node < order.GetSize() ? order.GetLevelPtr(node) : nullptr);
    }
    return codes;
}

std::string DD_CellItrDragAdapter::CreateCellItrCompareInfo(const AS_CellIterator& cursor)
{
    // Every visible level of the cursor's group, so that a visible index
    // of that group finds its code at three times the index.
    std::string codes;
    const AS_SPCompositionOrder* order = cursor.GetCompositionOrder();
    if (!cursor.GetDopeSheet() || !order)
        return codes;
    const AS_COVisIdx::eVisGroup group = cursor.GetSelectionGroup();
    for (int i = 0; i < order->GetVisibleSize(group); ++i)
        codes += GetInfoForLevel(order->GetLevelVisiblePtr(group, i));
    return codes;
}

DD_DropMode DD_CellItrDragAdapter::CanDrop(
    const DD_DropMode& mode, const std::string& dragged, const std::string& target, const AS_COVisIdx& at)
{
    // The index is tested before the cast below, where a negative value would wrap to a huge
    // offset.
    if (mode.m_link || target.size() < 3 || at.GetIndex() < 0)
        return DD_DropMode();
    const size_t offset = 3 * size_t(at.GetIndex());
    if (offset >= target.size())
        return DD_DropMode();
    if (dragged == "BMP" && (target == "VEC" || target.compare(offset, 3, "VEC") == 0))
        return mode;
    // The dragged codes must match an unbroken stretch of columns that fits before the target's
    // end. With dragged VECBMP and target BMPVECBMP, index 1 compares six characters from offset 3
    // and matches; index 2 leaves only three characters, so the drop is refused.
    if (!dragged.empty() && target.compare(offset, dragged.size(), dragged) == 0
        && target.size() - offset >= dragged.size())
        return mode;
    return DD_DropMode();
}

DD_DropMode DD_CellItrDragAdapter::CanDrop(
    const DD_DropMode& mode, const std::string& dragged, const std::string& target)
{
    return CanDrop(mode, dragged, target, AS_COVisIdx(AS_COVisIdx::kAllGroup, 0));
}

DD_DropMode DD_CellItrDragAdapter::CanDrop(
    const DD_DropMode& mode, const std::string& dragged, const std::string& target, const AS_COVisIdxCol& columns)
{
    if (mode.m_link || target.size() < 3)
        return DD_DropMode();
    std::string codes;
    for (const AS_COVisIdx& column : columns) {
        // One column outside the target refuses the whole drop, since leaving it out would pair
        // the later dragged levels with the wrong columns.
        if (column.GetIndex() < 0 || 3 * size_t(column.GetIndex()) + 3 > target.size())
            return DD_DropMode();
        // Codes follow the order of the list, not of the target: columns 2 and 0 of VECBMPBMP give
        // BMPVEC.
        codes += target.substr(3 * size_t(column.GetIndex()), 3);
    }
    if (codes.size() < dragged.size())
        return DD_DropMode();
    if (dragged == "BMP" && target == "VEC")
        return mode;
    // Only the leading columns are compared, so listing more columns than there are dragged levels
    // is allowed.
    if (!dragged.empty() && codes.compare(0, dragged.size(), dragged) == 0)
        return mode;
    return DD_DropMode();
}

// The caller owns the result. A null result is an ordinary answer: GetInfoForLevel turns it into
// UNK, and BuildDragObject still adds the level but without a descriptor.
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
    // A temporary descriptor supplies the code, which spares a second table of kinds that would
    // have to be kept in step with the switch above.
    const std::unique_ptr<DD_DragLevelDescriptor> descriptor(GetLevelDescriptor(level, 0));
    return descriptor ? descriptor->GetDragCompareInfo() : std::string("UNK");
}

// Each part stays in a local owner until the final SetParts call, so an exception while levels are
// being built frees the parts and leaves the object without them.
void DD_CellItrDragAdapter::BuildDragObject(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
    const std::vector<AS_DopeSheetLevelObj*>& levels, int32_t first, int32_t last, const DD_DragMode& mode)
{
    if (levels.empty())
        return;
    // Both ends are included: frames 5 to 9 give 5. When last lies before first, the count is zero
    // or less and the levels go in with their properties but no sequence.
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

    // One register serves every level's CreateSequence call, so it covers the whole drag and not a
    // single level.
    DB_RegisterObjList registered;
    std::map<int32_t, int32_t> depths;
    int32_t gap = 0;
    int32_t run = 0;
    for (AS_DopeSheetLevelObj* level : levels) {
        const DopeSheetLevelId id = level->GetLevelId();
        // Depth counts only through parents that were handled earlier in this loop, so a parent
        // must precede its children in the list. A peg dragged with its child and grandchild gives
        // 1, 2 and 3; a level whose direct parent is not dragged starts at 1 again.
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
        // Runs of levels with cells are recorded as the number of levels skipped before the run
        // and its length. The count is the same for all levels, so three levels give a single
        // AddSequence(0, 3) after the loop, or no call when the frame range is empty.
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
    // A run is closed inside the loop only by a level without cells, so one that reaches the last
    // level is still open here.
    if (run > 0)
        descriptors->AddSequence(gap, run);
    SetParts(list.release(), descriptors.release(), bitmaps.release());
}

DD_DrawingDragAdapter::DD_DrawingDragAdapter(
    CDopeSheetObj* scene, AS_DrawingLevelObj* level, AS_DopeSheetDrawingObj* drawing)
{
    if (!scene || !level || !drawing)
        return;
    auto descriptors = std::make_unique<DD_DragLevelDescriptorList>();
    auto list = std::make_unique<DD_DragLevelList>(level->GetLevelName(), scene->GetId());
    std::unique_ptr<DD_DragLevelDescriptor> descriptor(GetLevelDescriptor(level, 1));
    auto dragLevel = std::make_unique<DD_DragLevel>();
    dragLevel->SetProperties(level->CreateLevelProperties().release(), true);
    DB_RegisterObjList registered;
    uint32_t count = 0;
    std::unique_ptr<DD_DragSequence> sequence
        = level->CreateDrawingSequence(drawing, registered, count, scene->GetId(), nullptr);
    // The length is known only after CreateDrawingSequence has filled count, so the descriptor
    // gets its sequence after that call.
    if (descriptor)
        descriptor->AddSequence(0, long(count));
    dragLevel->AddSequence(0, sequence.release(), true);
    if (descriptor)
        descriptors->AddObjectDescriptor(descriptor.release(), true);
    // A gap of 0 and a run of 1 is the same pair BuildDragObject records for a single level with
    // cells.
    descriptors->AddSequence(0, 1);
    list->AddLevel(dragLevel.release(), true);
    SetParts(list.release(), descriptors.release(), nullptr);
}

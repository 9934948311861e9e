// The scene half of the drag utilities: snapshots of cells and the drop
// dispatch build exposure-sheet commands, so they live with them.
#include "DD_DragUtil.h"

#include "AS_CellIterator.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragBmpList.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragObjectDescriptorList.h"
#include "DD_DropMode.h"
#include "DD_FileDragAdapter.h"
#include "UT_Command.h"

#include <memory>

namespace {

// Borrows a drag object's cell parts for one drop; hands them back when it
// goes, the drag object keeping them.
class BorrowedCells
{
public:
    // Takes raw pointers that the drag object still owns. The bitmaps may be null, as the callers
    // check only the levels and descriptors before building one of these.
    BorrowedCells(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps)
        : m_adapter(levels, descriptors, bitmaps)
    { }
    // Letting go in the destructor covers the throwing path too: if the drop raises an exception,
    // unwinding still detaches the three parts before the adapter itself is destroyed.
    ~BorrowedCells()
    {
        m_adapter.ReleaseDragDataObject();
        m_adapter.ReleaseDragObjectDescriptor();
        m_adapter.ReleaseDragBmpList();
    }
    // A copy would be a second holder of the same borrowed pointers, so there is exactly one per
    // drop.
    BorrowedCells(const BorrowedCells&) = delete;
    BorrowedCells& operator=(const BorrowedCells&) = delete;
    const DD_CellItrDragAdapter& operator*() const { return m_adapter; }
    const DD_CellItrDragAdapter* operator->() const { return &m_adapter; }

private:
    DD_CellItrDragAdapter m_adapter;
};

// Reads the dragged rectangle from the descriptors alone, so the size is the same whatever command
// the drop produced.
void DropSize(const DD_DragLevelDescriptorList& descriptors, unsigned& width, unsigned& height)
{
    long left = 0, top = 0, right = 0, bottom = 0;
    descriptors.GetDragRectangle(left, top, right, bottom);
    // The clamp must come before the cast: with top 5 and bottom 3 the difference is -2, which
    // becomes 0 here but would wrap to a huge value as unsigned.
    width = unsigned(std::max(0L, right - left + 1));
    height = unsigned(std::max(0L, bottom - top));
}

// The kind codes of the scene's visible levels of one group.
std::string TargetCodes(CDopeSheetObj& scene, AS_SPCompositionOrder& order, AS_COVisIdx::eVisGroup group)
{
    AS_CellIterator target(&scene, &order);
    // An empty group has no column 0 to select, so the iterator is then passed on without a
    // selection.
    if (order.GetVisibleSize(group) > 0)
        target.SetSelection(group, 0, 0, 0, 0);
    return DD_CellItrDragAdapter::CreateCellItrCompareInfo(target);
}

// Shared tail of both StoreSelection overloads. The caller owns the returned file, which is never
// null; until the return the unique_ptr frees it if storing throws.
DB_MemFile* StoreAdapter(const DD_CellItrDragAdapter& adapter, const DD_DropMode& dropMode)
{
    auto memory = std::make_unique<DB_MemFile>();
    // Cells of no level leave the snapshot empty.
    if (!adapter.GetDragObjectDescriptor())
        return memory.release();
    {
        // The inner block ends the store's life before the file is reset below, so nothing the
        // store does on closing can come after the rewind.
        CPersistentStore store(memory.get(), true);
        DD_DropMode mode(dropMode);
        // Set on a private copy: a snapshot is stored with new drawings whichever drawing mode the
        // caller asked for, and the caller's mode stays as it was.
        mode.m_drawingMode = DD_DropMode::kNewDrawings;
        DD_DragUtil::StoreDragObjectToStore(store, adapter, mode);
    }
    memory->Reset();
    return memory.release();
}

// The parts of a drag object the drops use, decoded once.
struct DragParts
{
    // Everything decoded is a pointer into the drag object, so this must not outlive it. The
    // object descriptor and data lists are fetched only because GetDragInfo needs somewhere to put
    // them.
    explicit DragParts(const DD_DragObject& drag)
    {
        DD_DragObjectDescriptorList* descriptors = nullptr;
        DD_DragObjectDataList* dataList = nullptr;
        DD_DragUtil::GetDragInfo(
            drag, levelDescriptors, levels, externalFiles, fileDescriptor, file, descriptors, dataList, bitmaps);
    }
    // All start null, and the drops test them to learn which kinds of content the drag carries.
    DD_DragLevelDescriptorList* levelDescriptors = nullptr;
    DD_DragLevelList* levels = nullptr;
    DD_DragExternalFileDescriptor* externalFiles = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
};

// Library items and files from outside: accepted by their kind codes
// unless they go into new levels; the adapter borrows the drag's parts.
UT_Command* DropFiles(const DragParts& parts, UT_Progress* progress, UT_ImportOptionDlg* importOptions,
    const DD_DropMode& mode, CAnimationSetObj* set, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    const AS_COVisIdx& column, int frame, bool createLevels, bool asChildren, bool record,
    const std::string& targetCode, bool& canDrop)
{
    // A copy, because the acceptance check replaces it with the mode it settled on, and that one
    // drives the drop.
    DD_DropMode dropMode(mode);
    if (!createLevels) {
        // External files take precedence when both kinds are present. Without them the caller
        // guarantees a file and its descriptor, so the second branch needs no null check.
        const std::string dragCode = parts.externalFiles ? parts.externalFiles->GetDragCompareInfo()
                                                         : parts.fileDescriptor->GetDragCompareInfo();
        dropMode = DD_FileDragAdapter::CanDrop(mode, dragCode, targetCode, column);
        canDrop = dropMode.IsDrop();
        // Null with canDrop false means refused; null with canDrop true means the drop was allowed
        // but gave no command.
        if (!canDrop)
            return nullptr;
    }
    // For external files the data list is new and belongs to the adapter; for library items all
    // the parts are borrowed from the drag.
    std::unique_ptr<DD_FileDragAdapter> adapter;
    if (parts.externalFiles)
        adapter = std::make_unique<DD_FileDragAdapter>(
            new DD_DragObjectDataList, parts.externalFiles, importOptions, progress);
    else
        adapter = std::make_unique<DD_FileDragAdapter>(parts.file, parts.fileDescriptor, parts.bitmaps, nullptr);
    std::unique_ptr<UT_Command> command;
    // Any exception becomes a null command, so control always reaches the releases below; skipping
    // them would leave the adapter holding borrowed parts when it is destroyed.
    try {
        command = adapter->DropToDopsheetObject(
            scene, order, dropMode, createLevels, column, frame, asChildren, set, record);
    } catch (...) {
        command.reset();
    }
    // The drag object keeps its parts.
    adapter->ReleaseDragObjectDescriptor();
    adapter->ReleaseDragBmpList();
    // Not released for external files, since that data list was made here and must go with the
    // adapter.
    if (!parts.externalFiles)
        adapter->ReleaseDragDataObject();
    return command.release();
}

} // namespace

DB_MemFile* DD_DragUtil::StoreSelection(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
    const AS_COVisIdxCol& columns, int firstFrame, int lastFrame, const DD_DragMode& dragMode,
    const DD_DropMode& dropMode)
{
    // Built from the scene rather than from a drag, so this adapter borrows nothing and needs no
    // releasing. It lives until the snapshot is written.
    const DD_CellItrDragAdapter adapter(scene, order, columns, firstFrame, lastFrame, dragMode);
    return StoreAdapter(adapter, dropMode);
}

DB_MemFile* DD_DragUtil::StoreSelection(
    const AS_CellIterator& cells, const DD_DragMode& dragMode, const DD_DropMode& dropMode)
{
    const DD_CellItrDragAdapter adapter(cells, dragMode);
    return StoreAdapter(adapter, dropMode);
}

// Turns a stored snapshot back into a drag object and drops it at the iterator's position. Width
// and height stay untouched when it returns before dropping, so callers should initialise them.
UT_Command* DD_DragUtil::LoadSelection(bool atIterator, CAnimationSetObj* set, AS_CellIterator& cells,
    CPersistentStore& store, const DD_DropMode& mode, bool sequenceFlag, bool record, bool keepCallerMode,
    unsigned& width, unsigned& height)
{
    DD_DropMode copy(mode);
    // A mode that is no drop at all would be refused further on, so it is treated as a copy.
    if (!copy.IsDrop())
        copy.m_copy = true;
    // Owned here and destroyed on return, after the command has been built.
    const std::unique_ptr<DD_DragObject> drag(GetDragObjectFromStore(store, copy, keepCallerMode));
    if (!drag)
        return nullptr;
    bool canDrop = false;
    // Receives hasCommand from one overload and noCommand from the other, which are opposites; it
    // is discarded, as the returned pointer tells the same.
    bool flag = false;
    if (atIterator)
        return DropObjectToDopeSheet(*drag, copy, set, cells, sequenceFlag, record, width, height, canDrop, flag);
    CDopeSheetObj* scene = cells.GetDopeSheet();
    AS_SPCompositionOrder* order = cells.GetCompositionOrder();
    // Only this route needs the scene and order themselves; the iterator route above passes the
    // cells on whole.
    if (!scene || !order)
        return nullptr;
    return DropObjectToDopeSheet(*drag, nullptr, nullptr, copy, set, *scene, *order, cells.GetLeftIdx(),
        cells.GetTopFrame(), false, false, sequenceFlag, record, width, height, canDrop, flag);
}

// Tries the file route first, then the level route if that gave no command. The caller owns the
// result.
UT_Command* DD_DragUtil::DropObjectToDopeSheet(const DD_DragObject& drag, UT_Progress* progress,
    UT_ImportOptionDlg* importOptions, const DD_DropMode& mode, CAnimationSetObj* set, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, const AS_COVisIdx& column, int frame, bool createLevels, bool asChildren,
    bool sequenceFlag, bool record, unsigned& width, unsigned& height, bool& canDrop, bool& noCommand)
{
    width = 1;
    height = 1;
    // Stays true unless an acceptance check refuses, so a drag with no usable parts returns null
    // with canDrop true and a size of 1 by 1.
    canDrop = true;
    noCommand = true;
    const DragParts parts(drag);
    const std::string targetCode = TargetCodes(scene, order, column.GetGroup());

    UT_Command* command = nullptr;
    if ((parts.fileDescriptor && parts.file) || parts.externalFiles) {
        command = DropFiles(parts, progress, importOptions, mode, set, scene, order, column, frame, createLevels,
            asChildren, record, targetCode, canDrop);
        noCommand = !command;
    }
    // Also reached after a refused file drop; this check then overwrites canDrop with its own
    // answer. Linking never takes this route.
    if (!command && parts.levels && parts.levelDescriptors && !mode.m_link) {
        // New levels have no existing kind to match, so the code comparison is skipped for them.
        canDrop = createLevels
            || DD_CellItrDragAdapter::CanDrop(mode, parts.levelDescriptors->GetDragCompareInfo(), targetCode, column)
                   .IsDrop();
        if (canDrop) {
            const BorrowedCells adapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
            command = adapter->DropToDopsheetObject(
                scene, order, mode, createLevels, column, frame, asChildren, set, sequenceFlag, record);
            noCommand = !command;
            DropSize(*parts.levelDescriptors, width, height);
        }
    }
    // Depends only on levels being created and a set being given, not on whether a command came
    // out.
    if (createLevels && set)
        scene.UpdateCameraSettings(unsigned(set->GetSceneWidth()), unsigned(set->GetSceneHeight()));
    return command;
}

// Variant for a list of target columns. It has no file route, so a drag carrying only files yields
// null.
UT_Command* DD_DragUtil::DropObjectToDopeSheet(const DD_DragObject& drag, const DD_DropMode& mode,
    CAnimationSetObj* set, CDopeSheetObj& scene, AS_SPCompositionOrder& order, const AS_COVisIdxCol& columns, int frame,
    bool createLevels, bool, bool sequenceFlag, bool record, unsigned& width, unsigned& height, bool& canDrop,
    bool& noCommand)
{
    width = 1;
    height = 1;
    canDrop = true;
    noCommand = true;
    const DragParts parts(drag);
    UT_Command* command = nullptr;
    if (parts.levels && parts.levelDescriptors && !mode.m_link) {
        // The first column's group stands for the whole list; an empty list compares against all
        // groups.
        const std::string targetCode
            = TargetCodes(scene, order, columns.empty() ? AS_COVisIdx::kAllGroup : columns.front().GetGroup());
        canDrop = createLevels
            || DD_CellItrDragAdapter::CanDrop(mode, parts.levelDescriptors->GetDragCompareInfo(), targetCode, columns)
                   .IsDrop();
        if (canDrop) {
            const BorrowedCells adapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
            command = adapter->DropToDopsheetObject(set, scene, order, mode, columns, frame, sequenceFlag, record);
            noCommand = !command;
            DropSize(*parts.levelDescriptors, width, height);
        }
    }
    if (createLevels && set)
        scene.UpdateCameraSettings(unsigned(set->GetSceneWidth()), unsigned(set->GetSceneHeight()));
    return command;
}

// Variant for an iterator target. Here canDrop starts false and the last flag is true on success,
// the reverse of the other two overloads; width and height are written only once the drop is
// accepted.
UT_Command* DD_DragUtil::DropObjectToDopeSheet(const DD_DragObject& drag, const DD_DropMode& mode,
    CAnimationSetObj* set, const AS_CellIterator& cells, bool sequenceFlag, bool record, unsigned& width,
    unsigned& height, bool& canDrop, bool& hasCommand)
{
    canDrop = false;
    hasCommand = false;
    const DragParts parts(drag);
    if (!parts.levels || !parts.levelDescriptors)
        return nullptr;
    // Narrowed on a copy to the leftmost column for the comparison, while the drop below still
    // receives the caller's full selection.
    AS_CellIterator target(cells);
    target.SetSelection(cells.GetLeftIdx());
    const std::string targetCode = DD_CellItrDragAdapter::CreateCellItrCompareInfo(target);
    if (!DD_CellItrDragAdapter::CanDrop(
            mode, parts.levelDescriptors->GetDragCompareInfo(), targetCode, cells.GetLeftIdx())
             .IsDrop())
        return nullptr;
    canDrop = true;
    const BorrowedCells adapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
    UT_Command* command = adapter->DropToDopsheetObject(set, cells, mode, sequenceFlag, record);
    DropSize(*parts.levelDescriptors, width, height);
    hasCommand = command != nullptr;
    return command;
}

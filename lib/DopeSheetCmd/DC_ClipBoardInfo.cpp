/*
 * Moves cells between the system clipboard and a scene under one private format. Both paste routes
 * read the body into a memory file, turn it into a drag object, check that it reads completely,
 * and then drop it as a copy. One drops at an iterator's cells, the other at listed levels and a
 * frame. The command returned by the drop ends in File, which either hands it to the undo manager
 * or warns the user that the paste was refused.
 */
#include "DC_ClipBoardInfo.h"

#include "AS_CellIterator.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DC_DropCheck.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"
#include "PL_Clipboard.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <memory>

namespace {

void RefusePaste()
{
    UT_WarningMessage(UT_LoadString(UT_String("IDS_DC_PASTE_NOT_ALLOWED"), "DC_Strings"));
}

bool File(CAnimationSetObj* set, UT_Command* reverse)
{
    // A null command stands for a drop that did not happen, whatever the cause, so every such
    // paste ends in the same warning and adds no undo entry.
    if (!reverse) {
        RefusePaste();
        return false;
    }
    set->GetUndoRedoManager()->AddUndo(reverse, UT_LoadString(UT_String("IDS_DC_PASTE"), "DC_Strings"));
    return true;
}

} // namespace

UT_String DC_ClipBoardInfo::GetFormat()
{
    return UT_String("Zarvex Technologies Dope Object (Animation)");
}

bool DC_ClipBoardInfo::IsClipboardDataAvailable()
{
    return PL_Clipboard::IsDataAvailable(GetFormat());
}

bool DC_ClipBoardInfo::SetClipboardData(DB_MemFile& memory)
{
    // Rewinds the caller's file before it is handed over.
    memory.Reset();
    return PL_Clipboard::SetData(memory, GetFormat());
}

bool DC_ClipBoardInfo::GetClipboardData(DB_MemFile& memory)
{
    // An empty or unmarked body reads as nothing at all.
    const uint32_t before = memory.GetLength();
    if (!PL_Clipboard::GetData(memory, GetFormat()) || memory.GetLength() == before)
        return false;
    // Rewinds, so the caller can read the body from its start.
    memory.Reset();
    return true;
}

bool DC_ClipBoardInfo::PasteFromClipboard(CAnimationSetObj* set, AS_CellIterator& cells, const DD_DropMode& mode,
    bool flag, unsigned& countA, unsigned& countB)
{
    // Set first, so the counts are defined on each early return too.
    countA = 0;
    countB = 0;
    DB_MemFile memory;
    if (!set || !GetClipboardData(memory))
        return false;
    return PasteBody(set, cells, mode, flag, memory, countA, countB);
}

bool DC_ClipBoardInfo::PasteBody(CAnimationSetObj* set, AS_CellIterator& cells, const DD_DropMode& mode, bool flag,
    DB_MemFile& memory, unsigned& countA, unsigned& countB)
{
    // Repeated here because this method can also be called directly with a body already read.
    countA = 0;
    countB = 0;
    if (!set || memory.GetLength() == 0)
        return false;
    memory.Reset();
    DD_DropMode copy(mode);
    // Forces copying whatever the caller's mode says; the caller's own mode object is not altered.
    copy.m_copy = true;
    UT_Command* reverse = nullptr;
    try {
        CPersistentStore store(&memory, true);
        const std::unique_ptr<DD_DragObject> drag(DD_DragUtil::GetDragObjectFromStore(store, copy, flag));
        CDopeSheetObj* scene = cells.GetDopeSheet();
        AS_SPCompositionOrder* order = cells.GetCompositionOrder();
        // A body that does not read whole is refused before anything changes.
        if (drag && scene && order && DC_DropReadsWhole(*drag, *scene, copy)) {
            bool canDrop = false;
            bool noCommand = false;
            // The counts go in as countB, then countA, the reverse of this method's own parameter
            // order; swapping them would exchange height and width for the caller.
            reverse = DD_DragUtil::DropObjectToDopeSheet(*drag, nullptr, nullptr, copy, set, *scene, *order,
                cells.GetLeftIdx(), cells.GetTopFrame(), false, false, false, true, countB, countA, canDrop, noCommand);
        }
    } catch (const DB_Exception&) {
        // The drop took back what it had done.
        reverse = nullptr;
    }
    return File(set, reverse);
}

bool DC_ClipBoardInfo::PasteFromClipboard(CAnimationSetObj* set, CDopeSheetObj* scene, AS_SPCompositionOrder* order,
    const AS_COVisIdxCol& levels, int frame, const DD_DropMode& mode, bool keepModeFlags)
{
    DB_MemFile memory;
    if (!set || !scene || !order || !GetClipboardData(memory))
        return false;
    DD_DropMode copy(mode);
    copy.m_copy = true;
    UT_Command* reverse = nullptr;
    try {
        CPersistentStore store(&memory, true);
        const std::unique_ptr<DD_DragObject> drag(DD_DragUtil::GetDragObjectFromStore(store, copy, keepModeFlags));
        // This return is silent, while a body that fails the check below gives the warning.
        if (!drag)
            return false;
        if (!DC_DropReadsWhole(*drag, *scene, copy)) {
            // Warns directly, because returning here bypasses File.
            RefusePaste();
            return false;
        }
        DD_DragLevelDescriptorList* levelDescriptors = nullptr;
        DD_DragLevelList* levelList = nullptr;
        DD_DragExternalFileDescriptor* externalFiles = nullptr;
        DD_DragFileDescriptor* fileDescriptor = nullptr;
        DD_DragFile* file = nullptr;
        DD_DragObjectDescriptorList* descriptors = nullptr;
        DD_DragObjectDataList* dataList = nullptr;
        DD_DragBmpList* bitmaps = nullptr;
        DD_DragUtil::GetDragInfo(
            *drag, levelDescriptors, levelList, externalFiles, fileDescriptor, file, descriptors, dataList, bitmaps);
        // Both pointers start as null, so a drag object that supplies no level data skips the drop
        // and ends as a refused paste.
        if (levelDescriptors && levelList) {
            const std::string target = DD_CellItrDragAdapter::CreateCompareInfo(*order, levels);
            AS_COVisIdxCol positions;
            // Pairs each target level's group with its place in the list, not its column in the
            // scene: three levels get the indices 0, 1 and 2.
            for (size_t i = 0; i < levels.size(); ++i)
                positions.emplace_back(levels[i].GetGroup(), int32_t(i));
            if (DD_CellItrDragAdapter::CanDrop(copy, levelDescriptors->GetDragCompareInfo(), target, positions)
                    .IsDrop()) {
                DD_CellItrDragAdapter adapter(levelList, levelDescriptors, bitmaps);
                try {
                    reverse = adapter.DropToDopsheetObject(set, *scene, *order, copy, levels, frame, false, true);
                } catch (...) {
                    // The adapter was built on lists obtained from `drag`, so the same three
                    // releases are needed on this path as on the normal one, before the adapter
                    // goes out of scope. Rethrowing lets the outer handler turn a DB_Exception
                    // into a refused paste; other exceptions leave the method.
                    adapter.ReleaseDragDataObject();
                    adapter.ReleaseDragObjectDescriptor();
                    adapter.ReleaseDragBmpList();
                    throw;
                }
                adapter.ReleaseDragDataObject();
                adapter.ReleaseDragObjectDescriptor();
                adapter.ReleaseDragBmpList();
            }
        }
    } catch (const DB_Exception&) {
        reverse = nullptr;
    }
    return File(set, reverse);
}

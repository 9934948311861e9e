/*
 * Carries a dragged library item into a scene by two routes. The adapter route looks the item up
 * by its id, picks a path from the kind of descriptor, and returns a command that takes the drop
 * back, or null. The utility route answers with a bool and keeps no inverse; the adapter calls it
 * for its single-level steps. For images, sounds and links the order is: create the level, fill
 * it, then place it in the level tree, or delete it again if the drop failed. A template dropped
 * as levels goes to a DD_CellItrDragAdapter instead, and a movie to the Flash import.
 */
#include "DD_FileDragAdapter.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetObservable.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "BM_QYRBitmap.h"
#include "BM_StoredBitmap.h"
#include "BM_System.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_CellLevels.h"
#include "DC_CreateCellsCommand.h"
#include "DC_CreateLevel.h"
#include "DC_DrawingSelection.h"
#include "DC_DropCheck.h"
#include "DC_RemoveLevelCommand.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragBmpList.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObjectDataList.h"
#include "DD_SharedCellsBankList.h"
#include "FL_FlashImport.h"
#include "GR_BitmapDrawingObj.h"
#include "PL_FilePath.h"
#include "TB_SceneModelAccess.h"
#include "TB_ZarvexTemplate.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Column types travel as codes of three characters joined without a separator, so column n starts
// at character n * 3.
constexpr size_t kCodeLength = 3;

void CannotImport()
{
    UT_InfoMessage(UT_LoadString(UT_String("IDS_DD_CANNOT_IMPORT_QYR"), "DD_Strings"));
}

// With a set, the set's answer is final, even when it is null; the media manager is asked only
// when there is no set. Callers must be ready for null.
TB_TemplateNode* FindItem(const UT_Id& id, CAnimationSetObj* set)
{
    if (set)
        return set->FindTemplateNode(id);
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    return manager ? manager->FindTemplateNode(id) : nullptr;
}

// The level list can hold entries marked removed or without a level, so its plain size could
// overstate what the scene has. Callers use the count to tell whether an import or a drop left
// levels in the scene.
size_t LiveLevelCount(const CDopeSheetObj& scene)
{
    return size_t(std::count_if(scene.GetLevelList().begin(), scene.GetLevelList().end(),
        [](const auto& elem) { return !elem.m_removed && elem.m_level; }));
}

// The template's levels for one drop; they go when it does unless an
// adapter took them over.
struct TemplateContent
{
    // The three pointers are declared last but are already null here, since member initializers
    // run before the constructor body. What GetDragLevelList does not fill stays null, and
    // deleting it does nothing.
    explicit TemplateContent(const TB_ZarvexTemplate& item) { item.GetDragLevelList(levels, descriptors, bitmaps, 0); }
    ~TemplateContent()
    {
        delete levels;
        delete descriptors;
        delete bitmaps;
    }
    // A copy would delete the same three objects a second time.
    TemplateContent(const TemplateContent&) = delete;
    TemplateContent& operator=(const TemplateContent&) = delete;
    // Bitmaps are optional: a template without them still counts as levels.
    bool IsLevels() const { return levels && descriptors; }
    // Call this before TakeAdapter, which clears `bitmaps` and would leave nothing to extract
    // here.
    void ExtractBitmaps() const
    {
        if (bitmaps && !bitmaps->GetBasePath().empty())
            TB_ZarvexTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetBasePath()));
    }
    // An adapter over the content, which it takes over.
    std::unique_ptr<DD_CellItrDragAdapter> TakeAdapter()
    {
        // The adapter is made before the pointers are cleared, so if its allocation throws, the
        // destructor still frees the content. Clearing them afterwards keeps the destructor from
        // deleting what the adapter now holds.
        auto adapter = std::make_unique<DD_CellItrDragAdapter>(levels, descriptors, bitmaps);
        levels = nullptr;
        descriptors = nullptr;
        bitmaps = nullptr;
        return adapter;
    }
    DD_DragLevelList* levels = nullptr;
    DD_DragLevelDescriptorList* descriptors = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
};

// Fits the utility drop to the signature TB_InstallTemplateDrop expects. The descriptor is made
// for this one call and freed on return; its class decides whether the node is dropped as a movie,
// a template or a single level.
bool InstalledTemplateDrop(TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    CAnimationSetObj* set, const DD_DropMode& mode, const AS_COVisIdx& position, int frame, bool asChild, bool)
{
    const std::unique_ptr<DD_DragFileDescriptor> descriptor(node.CreateDragFileDescriptor());
    return DD_DropTemplateNodeUtil::DropTemplateToDopeSheet(
        &node, scene, order, set, descriptor.get(), mode, position, frame, asChild);
}

} // namespace

void DD_InstallTemplateDrop()
{
    TB_InstallTemplateDrop(&InstalledTemplateDrop);
}

DD_FileDragAdapter::DD_FileDragAdapter(
    DD_DragFile* file, DD_DragFileDescriptor* descriptor, DD_DragBmpList* bitmaps, UT_Progress* progress)
    : DD_DragObject(file, descriptor, bitmaps)
    , m_progress(progress)
{ }

DD_FileDragAdapter::DD_FileDragAdapter(DD_DragObjectDataList* data, DD_DragExternalFileDescriptor* descriptor,
    UT_ImportOptionDlg* importOptions, UT_Progress* progress)
    : DD_DragObject(data, descriptor, nullptr, 0)
    , m_progress(progress)
    , m_importOptions(importOptions)
{ }

// Works on the codes alone, without a look at the scene. A refusal is a default-constructed mode.
// An accepted drop returns the caller's mode unchanged, except on an MML column, where it becomes
// a link.
DD_DropMode DD_FileDragAdapter::CanDrop(
    const DD_DropMode& mode, const std::string& dragged, const std::string& target, AS_COVisIdx position)
{
    const int index = position.GetIndex();
    // The sign is checked before the cast, as a negative index would turn into a huge size_t. With
    // the target "BMPMML" (6 characters) index 1 gives 3 and passes, while index 2 gives 6 and is
    // refused. This also keeps `at` inside the string for the substr and compare calls below,
    // which throw when it lies past the end.
    if (target.size() < kCodeLength || index < 0 || size_t(index) * kCodeLength >= target.size())
        return DD_DropMode();
    const size_t at = size_t(index) * kCodeLength;
    const std::string column = target.substr(at, kCodeLength);
    // An MML column takes one dragged code of whatever kind and turns even a copy or a move into a
    // link. Several codes, such as "BMPBMP", fail the size test and go on to the checks below.
    if (column == "MML" && dragged.size() == kCodeLength) {
        DD_DropMode link(mode);
        link.m_copy = false;
        link.m_move = false;
        link.m_link = true;
        return link;
    }
    // A link is accepted on no other column. An empty string has to stop here too, because a
    // comparison over zero characters would match every column.
    if (mode.m_link || dragged.empty())
        return DD_DropMode();
    if (column == "BMP" && dragged == "EFL")
        return mode;
    // Several dragged levels must match as many neighbouring columns in the same order. Dragging
    // "BMPEFL" onto "EFLBMPEFL" fits at index 1, where that run starts, but not at index 2, where
    // just "EFL" is left.
    if (target.compare(at, dragged.size(), dragged) == 0 && target.size() - at >= dragged.size())
        return mode;
    return DD_DropMode();
}

// A null result does not by itself mean failure: it also comes back when the drop succeeded
// without `notify` or `set`, or wrote no cells into an existing level. Unsuitable arguments and an
// unknown item return silently, while an import or a single-level drop that fails calls
// CannotImport.
std::unique_ptr<UT_Command> DD_FileDragAdapter::DropToDopsheetObject(CDopeSheetObj& scene, AS_SPCompositionOrder& order,
    const DD_DropMode& mode, bool newLevel, AS_COVisIdx target, int frame, bool asChild, CAnimationSetObj* set,
    bool notify) const
{
    // Files from outside are not dropped by this adapter.
    if (dynamic_cast<DD_DragExternalFileDescriptor*>(GetDragObjectDescriptor()))
        return nullptr;
    auto* descriptor = dynamic_cast<DD_DragFileDescriptor*>(GetDragObjectDescriptor());
    auto* file = dynamic_cast<DD_DragFile*>(GetDragDataObject());
    if (!descriptor || !file || frame < 0)
        return nullptr;
    // The caller's mode is const, and the steps below need one with its own drawing mode and with
    // the item's id and version in it. The level and template steps therefore get this copy.
    DD_DropMode copy(mode);
    copy.m_drawingMode = 0;
    TB_TemplateNode* item = FindItem(file->GetGuid(), set);
    if (!item)
        return nullptr;
    copy.SetTemplateSource(item->GetGuid(), item->GetVersionId());

    const bool movie = dynamic_cast<DD_DragMovieFileDescriptor*>(descriptor);
    const bool isTemplate = dynamic_cast<DD_DragTemplateFileDescriptor*>(descriptor);
    // A movie for a new level is imported into the scene as a whole, so no level is created here,
    // and `target` and `frame` play no part. A linked movie goes on to the single-level path,
    // where CreateNewLevel makes a media link level for it.
    if (movie && newLevel && !copy.m_link) {
        if (set && notify) {
            if (m_progress) {
                m_progress->setCaption(UT_LoadString(UT_String("IDS_DD_IMPORTING_FLASH_MOVIE"), "DD_Strings"));
                m_progress->Show();
            }
            FL_FlashImportCommand import(
                item->CloneFileBuffer(), item->GetSize(), item->GetName(), scene, set, m_progress);
            // Execute returns the inverse of the import, so a null here is the sign of failure.
            std::unique_ptr<UT_Command> inverse(import.Execute());
            if (!inverse)
                CannotImport();
            return inverse;
        }
        // Without a set or `notify` the plain import runs, and null comes back even on success.
        if (!DD_DropTemplateNodeUtil::DropMovieSequence(item, scene))
            CannotImport();
        return nullptr;
    }
    // This must come before CreateNewLevel, which knows no level kind for an unlinked template and
    // would return null, so that the drop would be refused.
    if (isTemplate && newLevel && !copy.m_link)
        return DropTemplateSequence(item, scene, order, copy, true, target, frame, asChild, set, notify);

    if (DD_DragBmpList* bitmaps = GetDragBmpList(); bitmaps && !bitmaps->GetBasePath().empty())
        TB_ZarvexTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetBasePath()));
    // A null from either way is not handled yet: it leaves `dropped` false and ends with the
    // failed drops below.
    AS_DopeSheetLevelObj* level = newLevel
        ? DD_DropTemplateNodeUtil::CreateNewLevel(item, scene, descriptor, copy.m_link)
        : order.GetLevelVisiblePtr(target);
    // An unlinked template for a new level has returned already, so `level` is an existing one
    // here. A media link level is left out because it takes the template itself, through
    // DropTemplateToLevel.
    if (level && !dynamic_cast<AS_MediaLinkLevelObj*>(level) && isTemplate && !copy.m_link)
        return DropTemplateSequence(item, scene, order, copy, false, target, frame, asChild, set, notify);

    int count = 0;
    DD_SharedCellsBankList banks;
    bool dropped = false;
    // An exception counts as a refusal, so that the clean-up below still runs and a level added a
    // moment ago does not stay in the scene.
    try {
        dropped
            = level && DD_DropTemplateNodeUtil::DropTemplateToLevel(item, descriptor, level, frame, copy, count, banks);
    } catch (...) {
        dropped = false;
    }
    // A new level that received nothing would stay behind empty.
    if (dropped && newLevel && count <= 0)
        dropped = false;
    // The count matters for a new level alone. DropBitmapSequence returns true with a count of 0
    // for kDrawingsOnly: on an existing level that stands, on a new one it ends here and the level
    // is deleted.
    if (!dropped) {
        CannotImport();
        if (newLevel && level)
            scene.DeleteLevel(level->GetLevelId(), true);
        return nullptr;
    }
    if (newLevel) {
        // The level is moved before the notification, so that observers are told once it stands in
        // its place. Without `notify` it is still moved.
        DD_DropTemplateNodeUtil::DropTemplateReorderLevel(level, order, target, asChild);
        if (!notify || !set)
            return nullptr;
        set->GetDopeSheetNotifProxy().NotifyLevelList(
            nullptr, AS_DopeSheetUpdateData::kLevelsAdded, &scene, {level->GetLevelId()}, {level->GetCommonLevelId()});
        return std::make_unique<DC_RemoveLevelCommand>(
            set, true, AS_DopeSheetId(scene.GetId()), std::vector<DopeSheetLevelId> {level->GetLevelId()});
    }
    // No cell was written, so there is no range to announce or to take back. A count of 0 would
    // also give a selection that ends before it starts.
    if (count <= 0 || !notify || !set)
        return nullptr;
    AS_CellIterator cells(&scene, &order);
    // Both ends are inclusive: a drop at frame 5 with a count of 3 selects frames 5 to 7.
    cells.SetSelection(frame, target, frame + count - 1, target);
    cells.SetCurrentPos(frame, target);
    set->GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, cells);
    // The drawings are read from the cells after the drop, so that the inverse names what stands
    // there now. A level that is not a drawing level leaves this selection empty.
    DC_DrawingSelection drawings;
    if (auto* drawingLevel = dynamic_cast<AS_DrawingLevelObj*>(level)) {
        for (int i = 0; i < count; ++i) {
            if (AS_DopeSheetDrawingObj* drawing = drawingLevel->GetDrawing(unsigned(frame + i)))
                drawings.AddDrawing(cells, int32_t(drawing->GetDrawingId()));
        }
    }
    return std::unique_ptr<UT_Command>(DC_CreateRemoveCellsAndDrawingsCommand(
        set, true, cells, DC_Reversed(copy), drawings, AS_DopeSheetId(scene.GetId())));
}

std::unique_ptr<UT_Command> DD_FileDragAdapter::DropTemplateNode(TB_Node* node, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newLevel, AS_COVisIdx target, int frame, bool asChild,
    CAnimationSetObj* set, bool notify, UT_Progress*)
{
    // A node that is not a template becomes null in the cast, and DropTemplateSequence answers
    // null with null.
    return DropTemplateSequence(
        dynamic_cast<TB_TemplateNode*>(node), scene, order, mode, newLevel, target, frame, asChild, set, notify);
}

// Hands the template's content to an adapter and returns that adapter's inverse. The order
// matters: read the content, extract its bitmaps, hand it over, check that it reads whole, and
// then drop. An exception from one of these steps ends as a refusal with a message.
std::unique_ptr<UT_Command> DD_FileDragAdapter::DropTemplateSequence(TB_TemplateNode* node, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, const DD_DropMode& mode, bool newLevel, AS_COVisIdx target, int frame, bool asChild,
    CAnimationSetObj* set, bool notify)
{
    auto* item = dynamic_cast<TB_ZarvexTemplate*>(node);
    if (!item)
        return nullptr;
    try {
        TemplateContent content(*item);
        if (!content.IsLevels()) {
            CannotImport();
            return nullptr;
        }
        content.ExtractBitmaps();
        // A merge goes into the drawings of the target column.
        const bool createLevels = mode.m_writeKind == DD_DropMode::kMergeDrawings ? false : newLevel;
        // From here on the adapter holds the levels, and `content` has nothing left to delete.
        const std::unique_ptr<DD_CellItrDragAdapter> adapter = content.TakeAdapter();
        // Library bytes come from outside: a content that does not read whole
        // is refused before anything changes.
        if (!DC_DropReadsWhole(*adapter, scene, mode)) {
            CannotImport();
            return nullptr;
        }
        return std::unique_ptr<UT_Command>(adapter->DropToDopsheetObject(
            scene, order, mode, createLevels, target, frame, asChild, set, false, notify));
    } catch (...) {
        // The drop took back what it did.
        CannotImport();
        return nullptr;
    }
}

// On this route an item is not dropped into an existing level. A movie ignores the target, the
// frame and `asChild`; the other kinds use them to place what they create.
bool DD_DropTemplateNodeUtil::DropTemplateToDopeSheet(TB_TemplateNode* item, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, CAnimationSetObj* set, const DD_DragFileDescriptor* descriptor,
    const DD_DropMode& mode, AS_COVisIdx target, int frame, bool asChild)
{
    if (!item)
        return false;
    if (dynamic_cast<const DD_DragMovieFileDescriptor*>(descriptor))
        return DropMovieSequence(item, scene);
    DD_SharedCellsBankList banks;
    if (dynamic_cast<const DD_DragTemplateFileDescriptor*>(descriptor))
        return DropTemplateSequence(item, scene, order, set, true, target, frame, asChild, banks, mode);
    // A null descriptor fails the casts above and those in CreateNewLevel, so without a link it
    // yields no level and the drop is refused.
    AS_DopeSheetLevelObj* level = CreateNewLevel(item, scene, descriptor, mode.m_link);
    if (!level)
        return false;
    int count = 0;
    bool dropped = false;
    try {
        dropped = DropTemplateToLevel(item, descriptor, level, frame, mode, count, banks);
    } catch (...) {
        dropped = false;
    }
    // The level has been in the scene since CreateNewLevel, so a failed drop has to delete it.
    if (!dropped) {
        scene.DeleteLevel(level->GetLevelId(), true);
        return false;
    }
    DropTemplateReorderLevel(level, order, target, asChild);
    return count > 0;
}

bool DD_DropTemplateNodeUtil::DropTemplateSequence(TB_TemplateNode* node, CDopeSheetObj& scene,
    AS_SPCompositionOrder& order, CAnimationSetObj* set, bool newLevels, AS_COVisIdx target, int frame, bool asChild,
    DD_SharedCellsBankList&, const DD_DropMode& mode)
{
    auto* item = dynamic_cast<TB_ZarvexTemplate*>(node);
    if (!item)
        return false;
    try {
        TemplateContent content(*item);
        if (!content.IsLevels())
            return false;
        content.ExtractBitmaps();
        DD_DropMode overwrite(mode);
        // Cells are overwritten whatever write kind the caller chose; the rest of its mode is
        // kept.
        overwrite.m_writeKind = DD_DropMode::kOverwriteCells;
        // The adapter returns a command, not a verdict, so success is measured in levels: with 4
        // live levels before and 6 after, the drop counts as done.
        const size_t before = LiveLevelCount(scene);
        const std::unique_ptr<DD_CellItrDragAdapter> adapter = content.TakeAdapter();
        if (!DC_DropReadsWhole(*adapter, scene, overwrite))
            return false;
        // This route has no undo, so a returned command is freed at once; deleting null does
        // nothing.
        delete adapter->DropToDopsheetObject(
            scene, order, overwrite, newLevels, target, frame, asChild, set, false, false);
        return LiveLevelCount(scene) > before;
    } catch (...) {
        return false;
    }
}

// The level is already in the scene when this returns. A caller whose drop then fails must delete
// it through the scene by its id.
AS_DopeSheetLevelObj* DD_DropTemplateNodeUtil::CreateNewLevel(
    TB_TemplateNode* item, CDopeSheetObj& scene, const DD_DragFileDescriptor* descriptor, bool link)
{
    if (!item)
        return nullptr;
    const UT_String name = scene.UniqLevelName(item->GetName());
    const DopeSheetLevelId id = DC_NewLevelId(scene);
    AS_DopeSheetLevelObj* level = nullptr;
    // `link` outranks the kind of item, and a movie gets a media link level even without it. An
    // unlinked template matches none of the casts and leaves the level null.
    if (link || dynamic_cast<const DD_DragMovieFileDescriptor*>(descriptor))
        level = AS_MediaLinkLevelObj::BuildLevel(name, id);
    else if (dynamic_cast<const DD_DragSoundFileDescriptor*>(descriptor))
        level = AS_SoundLevel::BuildLevel(name, id);
    else if (dynamic_cast<const DD_DragImageFileDescriptor*>(descriptor))
        level = AS_BitmapLevelObj::BuildLevel(name, id);
    if (!level)
        return nullptr;
    scene.AddLevel(level);
    return level;
}

// The class of the level decides, not the descriptor: a template that reaches a media link level
// goes in as media. `count` is cleared first, so it is defined on the refusing path too.
bool DD_DropTemplateNodeUtil::DropTemplateToLevel(TB_TemplateNode* item, const DD_DragFileDescriptor*,
    AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, int& count, DD_SharedCellsBankList& banks)
{
    count = 0;
    if (dynamic_cast<AS_BitmapLevelObj*>(level))
        return DropBitmapSequence(item, level, frame, mode, count, banks);
    if (dynamic_cast<AS_MediaLinkLevelObj*>(level))
        return DropMediaLinkSequence(item, level, frame, mode, count);
    if (dynamic_cast<AS_SoundLevel*>(level))
        return DropSoundSequence(item, level, frame, mode, count);
    return false;
}

bool DD_DropTemplateNodeUtil::DropBitmapSequence(TB_TemplateNode* item, AS_DopeSheetLevelObj* level, int frame,
    const DD_DropMode& mode, int& count, DD_SharedCellsBankList& banks)
{
    count = 0;
    auto* bitmapLevel = dynamic_cast<AS_BitmapLevelObj*>(level);
    if (!item || !bitmapLevel || frame < 0)
        return false;
    // A drawing without an object inside does not block the drop. The test comes before the file
    // is copied and decoded, so an occupied cell costs no decoding.
    if (AS_DopeSheetDrawingObj* present = bitmapLevel->GetDrawing(unsigned(frame)); present && present->GetDrawingObj())
        return false;
    // The extension handed to the stored bitmap comes from the item's name, not from its bytes.
    const std::string extension = PL_FileSpec(item->GetName()).GetExtension().utf8();
    BM_StoredBitmap stored(extension.c_str());
    stored.SetBuffer(item->CloneFileBuffer(), item->GetSize());
    if (!stored.GetBuffer())
        return false;
    BM_Bitmap* image = BM_System::Load(stored, 0);
    if (!image)
        return false;
    bitmapLevel->DropDrawing(
        std::make_unique<GR_BitmapDrawingObj>(new BM_QYRBitmap(image)), unsigned(frame), mode, banks);
    // `count` is the number of cells written, which DropToDopsheetObject turns into its selection.
    // kDrawingsOnly adds a drawing without a cell, hence 0.
    count = mode.m_writeKind == DD_DropMode::kDrawingsOnly ? 0 : 1;
    return true;
}

bool DD_DropTemplateNodeUtil::DropSoundSequence(
    TB_TemplateNode* item, AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, int& count)
{
    count = 0;
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    if (!item || !sound)
        return false;
    // The item hands out a copy of its bytes. It is freed on return, so the pointer given to
    // DropSound is valid just for that call.
    const std::unique_ptr<char[]> bytes(item->CloneFileBuffer());
    if (!bytes || item->GetSize() == 0)
        return false;
    int32_t placed = 0;
    const bool dropped = sound->DropSound(
        reinterpret_cast<const unsigned char*>(bytes.get()), item->GetSize(), item->GetName(), frame, mode, placed);
    // This is set on failure as well, so callers have to look at the result before the count.
    count = placed;
    return dropped;
}

bool DD_DropTemplateNodeUtil::DropMediaLinkSequence(
    TB_TemplateNode* item, AS_DopeSheetLevelObj* level, int frame, const DD_DropMode& mode, int& count)
{
    count = 0;
    auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    if (!item || !media)
        return false;
    return media->DropMedia(*item, frame, mode, count);
}

bool DD_DropTemplateNodeUtil::DropMovieSequence(TB_TemplateNode* item, CDopeSheetObj& scene)
{
    if (!item)
        return false;
    const std::unique_ptr<char[]> bytes(item->CloneFileBuffer());
    FL_FlashImport import(item->GetName(), scene, nullptr);
    // An import that reports success but leaves the scene without a live level is treated as
    // failed.
    return import.ImportFromBuffer(reinterpret_cast<const unsigned char*>(bytes.get()), item->GetSize())
        && LiveLevelCount(scene) > 0;
}

// Turns the drop position into a parent and a slot among the shown nodes, then moves the level
// there. Take the shown nodes A, B and C. Index 0 gives slot 1: the level goes after A and joins
// B's parent, if B has one. Index -1 gives slot 0, in front of A. With `asChild`, index 0 makes it
// a child of B, while index -1 puts it after C.
void DD_DropTemplateNodeUtil::DropTemplateReorderLevel(
    AS_DopeSheetLevelObj* level, AS_SPCompositionOrder& order, AS_COVisIdx target, bool asChild)
{
    if (!level)
        return;
    const int group = target.GetGroup();
    const int index = target.GetIndex();
    const DopeSheetLevelId id = level->GetLevelId();
    // The target counts the positions the scene showed before the new
    // level came: the tree nodes shown in the group, the new level left out.
    const auto others = [&order, group, id] {
        std::vector<int> nodes;
        for (int i = 0; i < order.GetVisibleSize(group); ++i) {
            const int node = order.GetIdxFromVisIdx(group, i);
            if (node >= 0 && order.GetLevelId(node) != id)
                nodes.push_back(node);
        }
        return nodes;
    };
    std::vector<int> shown = others();
    // `shown` is captured by reference, so this reads the refreshed list after the reassignment
    // further down. Out of range gives -1, which the checks below take as no node.
    const auto nodeAt = [&shown](int i) { return i >= 0 && size_t(i) < shown.size() ? shown[size_t(i)] : -1; };
    int slot = index + 1;
    int parent = -1;
    if (asChild) {
        if (index == -1)
            slot = int(shown.size());
        else
            parent = nodeAt(index + 1);
    } else if (const int next = nodeAt(index + 1); next >= 0) {
        // The level joins the branch of the node it lands in front of. With no node there, its
        // parent is left alone.
        parent = order.GetParentIdx(next);
    }
    // A child stands in its parent's branch, which places it: children
    // follow their parent in this level tree.
    if (parent >= 0 && asChild) {
        order.ChangeParent(order.GetIdxFromLevelId(id), parent);
        return;
    }
    if (parent >= 0) {
        order.ChangeParent(order.GetIdxFromLevelId(id), parent);
        // A new parent can shift the tree, so node numbers read earlier may no longer fit. The
        // list is read again, and the level's own index is looked up afresh for each call.
        shown = others();
    }
    const int at = order.GetVisIdxFromLevelId(group, id).GetIndex();
    const auto positionOf = [&order, group](int node) { return order.GetVisIdxFromIdx(group, node).GetIndex(); };
    if (slot > 0) {
        // The slot is cut to the number of shown nodes: with 3 nodes, index 7 gives slot 8, cut to
        // 3, and the level goes after shown[2]. With no other node the result is -1 and the level
        // stays, as it does when it already stands right after that node.
        const int after = nodeAt(std::min(slot, int(shown.size())) - 1);
        if (after < 0 || at == positionOf(after) + 1)
            return;
        order.ReorderLevel(order.GetIdxFromLevelId(id), after, false);
    } else if (const int first = nodeAt(0); first >= 0 && at != positionOf(first) - 1) {
        // Slot 0 has no node above it, so the level goes before the first one, unless it already
        // stands directly above it.
        order.ReorderLevel(order.GetIdxFromLevelId(id), first, true);
    }
}

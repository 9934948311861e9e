// Drag, drop and template update of drawing levels: frame ranges become
// drag sequences carrying drawing names and content, and dropped sequences
// become cells and drawings again.

#include "AS_DrawingLevelObj.h"

#include "AS_CommonPegLevel.h"
#include "AS_DrawingToolsLink.h"
#include "CGraphicOps.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_CopyObject.h"
#include "DB_MemFile.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DrawingUpdateInfoCol.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBank.h"
#include "DD_SharedCellsBankList.h"
#include "GR_Color.h"
#include "GR_DrawingObj.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "UT_Command.h"
#include "UT_ComplexCommand.h"

#include <algorithm>
#include <exception>

namespace {

// From this file version drawing content in drag data is a shared-object
// reference, written once per operation and then referred to by index.
constexpr int32_t kSharedContentVersion = 32;

// The colour context of a store, put back when the scope ends.
class ColorContextScope
{
public:
    // Relies on the member order: members are initialised as declared, so the store's scene id is
    // read before SetColorContext replaces it. Swapping m_scene and m_palettes would save the new
    // scene instead of the old one.
    ColorContextScope(CPersistentStore& store, CM_PaletteList* palettes, const AS_DopeSheetId& scene)
        : m_store(store)
        , m_scene(store.GetDopeSheetId())
        , m_palettes(store.SetColorContext(palettes, scene))
    { }
    ~ColorContextScope() { m_store.SetColorContext(m_palettes, m_scene); }
    ColorContextScope(const ColorContextScope&) = delete;
    ColorContextScope& operator=(const ColorContextScope&) = delete;

private:
    CPersistentStore& m_store;
    AS_DopeSheetId m_scene;
    CM_PaletteList* m_palettes;
};

// The palette list's automatic colour update, put back when the scope
// ends.
class AutoColorUpdateScope
{
public:
    // A null palette list is accepted: there is then nothing to switch, and the destructor skips
    // the restore as well.
    AutoColorUpdateScope(CM_PaletteList* palettes, bool on)
        : m_palettes(palettes)
        , m_previous(palettes ? palettes->SetAutomaticColorUpdate(on) : false)
    { }
    ~AutoColorUpdateScope()
    {
        if (m_palettes)
            m_palettes->SetAutomaticColorUpdate(m_previous);
    }
    AutoColorUpdateScope(const AutoColorUpdateScope&) = delete;
    AutoColorUpdateScope& operator=(const AutoColorUpdateScope&) = delete;

private:
    CM_PaletteList* m_palettes;
    bool m_previous;
};

// Reads drawing content that an operation's object list refers to: the
// list numbers every object read, so that a later reference to it, in any
// frame of the operation, still finds it. An object read here (rather than
// referred to) goes to `fresh` when asked, else the list keeps it; either
// way it must outlive the operation.
GR_DrawingObj* LoadKeptContent(CPersistentStore& store, DB_RegisterObjList& list, std::unique_ptr<GR_DrawingObj>* fresh)
{
    // Takes over what LoadDynamic returned. An object that is no drawing gives null and is
    // destroyed with `read`; a drawing leaves `read` only after the cast has succeeded, so it has
    // one owner at a time.
    const auto keep = [&](std::unique_ptr<CPersistentObjBase> read) {
        auto* content = dynamic_cast<GR_DrawingObj*>(read.get());
        if (!content)
            return content;
        read.release();
        if (fresh)
            fresh->reset(content);
        else
            list.KeepAlive(std::shared_ptr<GR_DrawingObj>(content));
        return content;
    };
    // Content from before the shared form has no marker in front and is not numbered in the list,
    // so no frame can refer back to it.
    if (store.GetFileVersion() < kSharedContentVersion)
        return keep(std::unique_ptr<CPersistentObjBase>(store.LoadDynamic()));
    // A zero marker means that a reference to an object read earlier follows; any other value
    // means that the object itself follows. Frames of one operation must therefore be read in the
    // order they were stored, through the same list.
    int16_t marker = 0;
    store >> marker;
    // A referred object leaves `fresh` untouched, which is how callers tell content that is
    // already owned elsewhere from content they have to take over.
    if (marker == 0)
        return dynamic_cast<GR_DrawingObj*>(list.LoadRegisteredObjReference(store));
    try {
        std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
        // Anything else is dropped: its index refers to nothing.
        GR_DrawingObj* content = keep(std::move(read));
        // Registered even when `content` is null, so that every object read uses up one index. If
        // the second of three objects is no drawing, the third still gets the third index and
        // references to it resolve.
        list.RegisterLoad(content);
        return content;
    } catch (...) {
        // Later indices keep their meaning.
        list.RegisterLoad(nullptr);
        throw;
    }
}

// Reads a frame's content; see LoadKeptContent for `fresh`.
GR_DrawingObj* LoadFrameContent(DD_DragDataStore& data, DB_RegisterObjList& list, CM_PaletteList* palettes,
    bool updateColours, const AS_DopeSheetId& scene, std::unique_ptr<GR_DrawingObj>* fresh)
{
    CPersistentStore& store = data.GetStore();
    ColorContextScope context(store, palettes, scene);
    AutoColorUpdateScope update(palettes, updateColours);
    try {
        // The same store can be read several times in an operation, as ContentFor does, so reading
        // starts again from the beginning each time.
        store.Rewind();
        return LoadKeptContent(store, list, fresh);
    } catch (const std::exception&) {
        // Unreadable content counts as absent.
        if (fresh)
            fresh->reset();
        return nullptr;
    }
}

// When both criteria are asked for, both must hold; when neither is, nothing matches. A template
// id match needs the frame's drawing id and also the template id of the mode, because drawing ids
// of different templates may coincide.
bool Matches(AS_DopeSheetDrawingObj& drawing, const DD_DragFrame& frame, const DD_DropMode& mode,
    const DD_DrawingUpdateInfoCol& info)
{
    if (info.IsDrawingId()
        && (drawing.GetTemplateDrawingId() != frame.GetDrawingId() || drawing.GetTemplateId() != mode.m_templateId))
        return false;
    if (info.IsDrawingName() && UT_CompareNoCase(drawing.GetNameSuffix(), frame.GetLabel()) != 0)
        return false;
    return info.IsDrawingId() || info.IsDrawingName();
}

// The drawings that may match the frame: when names must match, only those
// of the frame's name, found through the name index; otherwise all of them.
// In id order either way.
std::vector<AS_DopeSheetDrawingObj*> Candidates(
    AS_CommonDrawingLevel& common, const DD_DragFrame& frame, const DD_DrawingUpdateInfoCol& info)
{
    // This only narrows the search. Matches still has to be called on each result, since the
    // template ids are not looked at here.
    if (info.IsDrawingName())
        return common.GetDrawingsNamed(frame.GetLabel());
    std::vector<AS_DopeSheetDrawingObj*> all;
    all.reserve(common.GetDrawingCount());
    for (auto it = common.BeginDrawing(); it != common.EndDrawing(); ++it)
        all.push_back(&it->second);
    return all;
}

} // namespace

// The write order is a format: DropProperties reads the base level's fields first and the
// element's after them, so a change here needs the same change there.
std::unique_ptr<DD_DragDataStore> AS_DrawingLevelObj::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    AS_DopeSheetLevelObj::CreateDragProperties(data.get());
    AS_BaseLevelElement::CreateDragProperties(data->GetStore());
    return data;
}

void AS_DrawingLevelObj::DropProperties(DD_DragDataStore* data, bool apply)
{
    if (!data)
        return;
    CPersistentStore& store = data->GetStore();
    // The base fields must be taken out of the store first, since the element's fields begin where
    // they end. They are held in `base` and applied only after the element has read its own part.
    const DroppedProperties base = ReadDroppedProperties(store);
    AS_BaseLevelElement::DropProperties(store, apply);
    ApplyDroppedProperties(base, apply);
}

std::unique_ptr<DD_DragDataStore> AS_DrawingLevelObj::StoreDrawingToDataStore(DB_RegisterObjList& list,
    GR_DrawingObj* content, CM_PaletteList* palettes, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps)
{
    auto data = std::make_unique<DD_DragDataStore>();
    CPersistentStore& store = data->GetStore();
    {
        // The inner block puts the store's colour context back before the store is handed out.
        // Writing needs this level's palettes and scene only while the content is being stored.
        ColorContextScope context(store, palettes, scene);
        list.StoreRegisteredObj(content, store);
    }
    // Most frames carry only a reference to content stored before.
    data->ShrinkToFit();
    // Writing the content leaves the bitmap files it uses in the store's path table. They are
    // passed on so that the drag can bring the files along; callers without a bitmap list, such as
    // those keeping old content for undo, pass null.
    if (bitmaps) {
        for (const auto& [name, path] : store.m_bitmapPaths)
            bitmaps->AddBmpPath(name, path);
    }
    return data;
}

GR_DrawingObj* AS_DrawingLevelObj::LoadDrawingFromDataStore(DD_DragFrame* frame, DB_RegisterObjList& list,
    CM_PaletteList* palettes, bool updateColours, const AS_DopeSheetId& scene)
{
    // An empty cell has no frame, and a names-only frame has no data. Both give null here, which
    // callers treat as a drawing without content.
    auto* data = frame ? dynamic_cast<DD_DragDataStore*>(frame->GetDataFrame()) : nullptr;
    if (!data)
        return nullptr;
    return LoadFrameContent(*data, list, palettes, updateColours, scene, nullptr);
}

// A failed copy is reported as null rather than thrown, so callers must check the result before
// they replace anything: a drawing keeps its old content when its copy could not be made.
std::unique_ptr<GR_DrawingObj> AS_DrawingLevelObj::CopyContent(
    const GR_DrawingObj* content, const AS_DopeSheetId& scene) const
{
    GR_DrawingObj* copy = nullptr;
    try {
        DB_CopyObject(content, copy, m_palettes, scene);
    } catch (const std::exception&) {
        return nullptr;
    }
    return std::unique_ptr<GR_DrawingObj>(copy);
}

void AS_DrawingLevelObj::StoreDrawingIntoSequence(AS_DopeSheetDrawingObj* drawing, const UT_String& annotation,
    bool withContent, DD_DragSequence& sequence, DB_RegisterObjList& list, const AS_DopeSheetId& scene,
    DD_DragBmpList* bitmaps)
{
    // An empty cell still takes a place in the sequence, because a drop reads position j as frame
    // `first` + j. Leaving it out would shift every later drawing one frame to the left.
    if (!drawing) {
        sequence.AddFrame(nullptr, false);
        return;
    }
    std::unique_ptr<DD_DragDataStore> data;
    // Without content the frame still carries the name and the template ids. On a drop,
    // PlaceDrawing then finds or makes a drawing by label alone.
    if (withContent) {
        if (GR_DrawingObj* content = drawing->GetDrawingObj())
            data = StoreDrawingToDataStore(list, content, m_palettes, scene, bitmaps);
    }
    sequence.AddFrame(new DD_DragFrame(data.release(), true, drawing->GetNameSuffix(), drawing->GetTemplateDrawingId(),
                          drawing->GetTemplateId(), drawing->GetTemplateVersionId(), annotation),
        true);
}

std::unique_ptr<CPersistentObjBase> AS_DrawingLevelObj::CreateSequence(int32_t first, int32_t count,
    DB_RegisterObjList& list, const DD_DragMode& mode, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps)
{
    auto sequence = std::make_unique<DD_DragSequence>();
    const bool namesOnly = mode.IsUndoSnapshot();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t frame = first + i;
        // A range may begin before frame 0. Those positions become empty frames, since the cast to
        // unsigned would otherwise turn -1 into a huge index.
        AS_DopeSheetDrawingObj* drawing = frame >= 0 ? GetDrawing(unsigned(frame)) : nullptr;
        StoreDrawingIntoSequence(
            drawing, drawing ? GetCellAnnotation(frame) : UT_String(), !namesOnly, *sequence, list, scene, bitmaps);
    }
    // The additional drawings follow the frames of the range. With a `count` of 3 they start at
    // position 3, and a drop over 3 frames adds them as drawings without giving them cells. They
    // carry content even in a names-only sequence.
    if (mode.IsAllDrawings()) {
        for (auto it = BeginDrawing(); it != EndDrawing(); ++it)
            StoreDrawingIntoSequence(&it->second, UT_String(), true, *sequence, list, scene, bitmaps);
    }
    // The offset is the element's start frame relative to the range: a start of 10 dragged from
    // frame 4 gives 6. The undo value is no frame at all; DropElementTransformation tests for it
    // and restores the saved transformation instead.
    sequence->SetOffset(new DD_DragOffset(namesOnly ? UNDO_COMMAND_OFFSET : GetStartFrame() - first));
    return sequence;
}

std::unique_ptr<DD_DragSequence> AS_DrawingLevelObj::CreateDrawingSequence(AS_DopeSheetDrawingObj* drawing,
    DB_RegisterObjList& list, uint32_t& count, const AS_DopeSheetId& scene, DD_DragBmpList* bitmaps)
{
    auto sequence = std::make_unique<DD_DragSequence>();
    if (drawing) {
        StoreDrawingIntoSequence(drawing, UT_String(), true, *sequence, list, scene, bitmaps);
    } else {
        for (auto it = BeginDrawing(); it != EndDrawing(); ++it)
            StoreDrawingIntoSequence(&it->second, UT_String(), true, *sequence, list, scene, bitmaps);
    }
    count = sequence->CountFrames();
    return sequence;
}

// The bank is looked up by level name and lasts as long as the bank list, so successive drops of
// one operation on this level see the labels that were already mapped.
DD_SharedCellsBank* AS_DrawingLevelObj::FindOrAddLevelBank(DD_SharedCellsBankList& banks)
{
    const UT_String name = GetLevelName();
    DD_SharedCellsBank* bank = banks.FindBank(name);
    if (!bank) {
        bank = new DD_SharedCellsBank(GetLevelId(), name, GetCommonLevelId());
        banks.AddBank(bank, true);
    }
    return bank;
}

std::unique_ptr<GR_DrawingObj> AS_DrawingLevelObj::ContentFor(GR_DrawingObj* content, const DD_DropMode& mode,
    const AS_DopeSheetId& scene, const DD_SharedCellsBank* global, std::unique_ptr<GR_DrawingObj>* fresh) const
{
    // Moving the object out leaves `*fresh` null. DropSequence relies on this: it hands `fresh` to
    // the object list only if no drawing took it. The object can therefore go to one drawing only,
    // and later ones get their own.
    if (fresh && fresh->get() == content)
        return std::move(*fresh);
    // Read again from the drag data: cheaper than a copy, and the object
    // itself may have gone to a drawing that changed it since.
    if (DD_DragDataStore* source = global ? global->GetContentSource(content) : nullptr) {
        // An empty list is enough here. A content source is recorded only for content that was
        // read new, so its store holds the object itself and not a reference to an earlier one.
        // Numbering this second read in the operation's list would shift the later indices.
        DB_RegisterObjList own;
        std::unique_ptr<GR_DrawingObj> read;
        LoadFrameContent(*source, own, m_palettes, mode.m_updateColors, scene, &read);
        return read;
    }
    return CopyContent(content, scene);
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::AddToDrawingBank(const AS_DopeSheetId& scene, DD_DragFrame* frame,
    DB_RegisterObjList& list, const DD_DropMode& mode, DD_SharedCellsBank* global, DD_SharedCellsBank* level,
    GR_DrawingObj* content, const UT_String& label)
{
    return PlaceDrawing(scene, frame, list, mode, global, level, content, label, nullptr);
}

// Works in three steps: return the drawing already made for this label, else replace the content
// of the same-named drawing if the mode says so, else create a drawing. For example, with "3"
// taken and no replacing, a dropped "3" becomes perhaps "7"; the next frame labelled "3" with the
// same content finds "7" in the bank and shares it.
AS_DopeSheetDrawingObj* AS_DrawingLevelObj::PlaceDrawing(const AS_DopeSheetId& scene, DD_DragFrame* frame,
    DB_RegisterObjList& list, const DD_DropMode& mode, DD_SharedCellsBank* global, DD_SharedCellsBank* level,
    GR_DrawingObj* content, const UT_String& label, std::unique_ptr<GR_DrawingObj>* fresh)
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    if (!common)
        return nullptr;
    const AS_CommonLevelId commonId = GetCommonLevelId();
    // The name that this label was given earlier in the operation, which may differ from the label
    // itself; empty when the label is new to this level.
    const UT_String mapped = level ? level->FindCell(label) : UT_String();
    // A frame without content cannot disagree with the drawing made before, so the label alone
    // decides. With content, the earlier drawing is reused only if that same content was already
    // placed in this shared drawing data.
    bool reuse = content == nullptr;
    if (content && global) {
        switch (global->FindDrawingInOtherCommonLevel(content, commonId)) {
        case DD_SharedCellsBank::kNotPlaced:
        case DD_SharedCellsBank::kInOtherCommonLevel:
            // Either way this level takes a copy of its own below.
            global->AddDrawing(content, commonId);
            break;
        case DD_SharedCellsBank::kInThisCommonLevel:
            reuse = true;
            break;
        }
    }
    // If the mapped name no longer leads to a drawing, the code goes on as if the label had not
    // been placed yet.
    if (!mapped.empty() && reuse) {
        if (AS_DopeSheetDrawingObj* made = common->GetDrawing(mapped))
            return made;
    }

    AS_DopeSheetDrawingObj* existing = label.empty() ? nullptr : common->GetDrawing(label);
    if (existing && mode.GetDrawingMode() == DD_DropMode::kReplaceDrawings) {
        GR_DrawingObj* old = existing->GetDrawingObj();
        // The first content replaced in an operation is the one its undo
        // brings back; a frame without content replaces nothing.
        if (content && old && old != content && level && mapped.empty()) {
            // A list of its own makes the stored data complete in itself. Through the operation's
            // list it could hold a mere reference, which nobody could resolve once the operation
            // is over.
            DB_RegisterObjList own;
            level->AddCell(label, existing->GetNameSuffix(), existing->GetDrawingId(),
                StoreDrawingToDataStore(own, old, m_palettes, scene, nullptr).release());
        }
        // Skipped when the drawing already holds this very object: replacing it with itself would
        // gain nothing and could destroy the object being read.
        if (content && content != old) {
            // When no copy can be made, the drawing keeps its old content and is still returned,
            // so the cell shows it all the same.
            if (std::unique_ptr<GR_DrawingObj> copy = ContentFor(content, mode, scene, global, fresh)) {
                // Content this operation read may still be referred to by
                // later frames: the operation keeps it.
                if (old && global && global->GetContentSource(old))
                    list.KeepAlive(std::shared_ptr<GR_DrawingObj>(existing->ReleaseDrawingObj()));
                existing->SetDrawingObj(copy.release());
                CopyPivotToDrawing(existing->GetLoadedDrawingObj());
            }
        }
        return existing;
    }

    // A dropped drawing without a usable name takes the next free one.
    const UT_String name = existing || label.empty() ? common->GetNextDrawingName() : label;
    // The name has to be settled before this call, which does not check for duplicates. A taken
    // label was swapped for a free name just above.
    AS_DopeSheetDrawingObj* drawing = CreateDopeSheetDrawingObj(name);
    // The null data marks a drawing that was made new: unlike in the replacing case, there is no
    // old content to bring back.
    if (level)
        level->AddCell(label, drawing->GetNameSuffix(), drawing->GetDrawingId(), nullptr);
    if (content) {
        if (std::unique_ptr<GR_DrawingObj> copy = ContentFor(content, mode, scene, global, fresh))
            drawing->SetDrawingObj(copy.release());
    }
    CopyPivotToDrawing(drawing->GetLoadedDrawingObj());
    // A drop mode's template source is its own two ids; no mode takes the
    // ids the frames carry, so that case has no branch here.
    if (mode.m_templateSource == 1 && frame)
        drawing->SetTemplateId(frame->GetDrawingId(), mode.m_templateId, mode.m_templateVersionId);
    return drawing;
}

int32_t AS_DrawingLevelObj::ComputeDropSequenceRange(int32_t first, int32_t count, const DD_DropMode& mode)
{
    const int32_t kind = mode.GetWriteKind();
    if ((kind != DD_DropMode::kInsertCells && kind != DD_DropMode::kOverwriteCells) || !mode.IsAutoExtendExposure()
        || !mode.IsKeyFrameMode())
        return count;
    // An insertion pushes everything behind it. With the last drawing at 9, dropping 2 frames at 4
    // gives 2 + 9 - 4 + 1 = 8, that is frames 4 to 11, where 11 is the new place of the last
    // drawing.
    if (kind == DD_DropMode::kInsertCells)
        return int32_t(std::max<int64_t>(0, int64_t(count) + LastFrame() - first + 1));
    // An overwrite stops at the end of the exposure that it cuts into. Dropping 2 frames at 3
    // while one drawing is shown from 4 to 8 gives 2 + 4 = 6, that is frames 3 to 8.
    return count + ExposureAfter(first + count - 1);
}

// Counts only the frames after `frame`, so a single-frame exposure gives 0: for cells A A A B,
// frame 0 gives 2. An empty cell or a frame outside the cells gives 0. The 64-bit parameter lets
// callers pass -1, the last frame of an empty range at 0.
int32_t AS_DrawingLevelObj::ExposureAfter(int64_t frame) const
{
    if (frame < 0 || frame >= int64_t(m_cells.size()))
        return 0;
    const DopeSheetDrawingId shown = m_cells[std::size_t(frame)].m_drawingId;
    if (shown == -1)
        return 0;
    int32_t run = 0;
    for (std::size_t i = std::size_t(frame) + 1; i < m_cells.size() && m_cells[i].m_drawingId == shown; ++i)
        ++run;
    return run;
}

bool AS_DrawingLevelObj::DropSequence(int32_t first, int32_t count, CPersistentObjBase& object, const DD_DropMode& mode,
    DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool, const AS_DopeSheetId& scene, AS_SPCompositionOrder&,
    CAnimationSetObj*, UT_ComplexCommand* undo)
{
    auto* sequence = dynamic_cast<DD_DragSequence*>(&object);
    // Refused before any bank is created, so a rejected drop leaves the operation as it was.
    if (!sequence || first < 0 || first > kMaxFrames)
        return false;
    // Keeps `first` + `count` within kMaxFrames, so the frame sums below cannot overflow: 50
    // frames at 999,990 become 10. A negative count becomes 0, which still adds the drawings but
    // writes no cells.
    count = std::clamp(count, 0, kMaxFrames - first);
    DD_SharedCellsBank* level = FindOrAddLevelBank(banks);
    // The level bank maps labels to drawings of this level; the global bank follows content
    // objects across all levels of the operation, so that two levels never end up owning one
    // object.
    DD_SharedCellsBank* global = banks.FindBank(DD_SharedCellsBankList::GlobalBankName());
    if (!global) {
        global = new DD_SharedCellsBank(DD_SharedCellsBankList::GlobalBankName());
        banks.AddBank(global, true);
    }
    const int32_t kind = mode.GetWriteKind();
    bool result = false;
    if (mode.IsDrawingTiming()) {
        // Measured before anything changes.
        int32_t run = 0;
        if (mode.IsAutoExtendExposure() && mode.IsKeyFrameMode()) {
            const int64_t at = kind == DD_DropMode::kInsertCells ? first : int64_t(first) + count - 1;
            // For an insertion the cell at `first` is pushed back too, so it counts as well. With
            // one drawing on frames 0 to 5, inserting at 2 gives 3 + 1 = 4, the cells moving from
            // 2..5 to 3..6. An overwrite at 2 counts only 3, frames 3 to 5.
            run = ExposureAfter(at) + (kind == DD_DropMode::kInsertCells && GetCellDrawingId(unsigned(first)) != -1);
        }
        // A merge uses the one drawing set with SetDroppedVectorDrObj and not the frames of the
        // sequence, so a single pass is enough.
        const uint32_t frames = kind == DD_DropMode::kMergeDrawings ? 1 : sequence->CountFrames();
        // Runs over the whole sequence and not just `count` frames: positions past the range still
        // add their drawings, which is how the drawings appended by CreateSequence arrive.
        for (uint32_t j = 0; j < frames && int64_t(first) + j <= kMaxFrames; ++j) {
            const int32_t t = first + int32_t(j);
            const bool inRange = int64_t(j) < count;
            if (kind == DD_DropMode::kMergeDrawings) {
                if (inRange) {
                    if (!MergeDroppedDrawing(t, mode, scene, undo))
                        return false;
                } else if (m_droppedDrawing) {
                    // A merge without a frame to merge into keeps the dropped art as a drawing of
                    // its own. With the empty label it takes the next free name, and no cell shows
                    // it.
                    AddToDrawingBank(scene, nullptr, list, mode, global, level, m_droppedDrawing, UT_String());
                }
                result = true;
            } else if (auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(j))) {
                // Content read new from this frame goes to the drawing that
                // takes it first; the operation keeps it otherwise.
                std::unique_ptr<GR_DrawingObj> fresh;
                auto* data = dynamic_cast<DD_DragDataStore*>(frame->GetDataFrame());
                GR_DrawingObj* content
                    = data ? LoadFrameContent(*data, list, m_palettes, mode.m_updateColors, scene, &fresh) : nullptr;
                // Must be recorded before PlaceDrawing, which may hand the object to a drawing
                // that changes it later. Other drawings needing the same content then read it
                // again from `data`.
                if (fresh)
                    global->SetContentSource(fresh.get(), data);
                AS_DopeSheetDrawingObj* drawing
                    = PlaceDrawing(scene, frame, list, mode, global, level, content, frame->GetLabel(), &fresh);
                // Reached with an object only if no drawing took it. Later frames may refer to it
                // by index, so it has to live until the operation ends.
                if (fresh)
                    list.KeepAlive(std::shared_ptr<GR_DrawingObj>(std::move(fresh)));
                if (drawing && inRange && kind != DD_DropMode::kDrawingsOnly) {
                    // Cells are inserted one at a time, each at its own frame, so every insertion
                    // pushes only what lies behind the frames already dropped. An overwrite makes
                    // a cell only where none shows a drawing and otherwise just changes the
                    // drawing id.
                    if (kind == DD_DropMode::kInsertCells)
                        CreateCells(t, true, 1);
                    else if (GetCellDrawingId(unsigned(t)) == -1)
                        CreateCells(t, false, 1);
                    SetCellDrawingId(drawing->GetDrawingId(), unsigned(t));
                    SetCellAnnotation(t, frame->GetAnnotation());
                }
                result = true;
            } else if (inRange && kind != DD_DropMode::kDrawingsOnly) {
                // A position without a frame is an empty cell of the source. It is written as
                // well, so that gaps in the dragged range clear what was shown there.
                if (kind == DD_DropMode::kInsertCells)
                    CreateCells(t, true, 1);
                if (GetCellDrawingId(unsigned(t)) != -1)
                    EmptyCells(unsigned(t), 1, true);
                result = true;
            }
        }
        const int64_t last = int64_t(first) + count - 1;
        // With `first` and `count` both 0 there is no last dropped cell, and `last` is -1.
        if (run > 0 && last >= 0) {
            // The last dropped drawing takes over the rest of the exposure measured at the start.
            // In the insertion example above, frames 3 to 6 change to the drawing dropped at 2. If
            // the last dropped cell is empty there is nothing to hold, and those frames stay as
            // they are.
            const DopeSheetDrawingId shown = GetCellDrawingId(unsigned(last));
            if (shown != -1)
                SetCellDrawingId(shown, unsigned(first + count), unsigned(run));
        }
    } else {
        if (kind == DD_DropMode::kInsertCells)
            CreateCells(first, true, count);
        // Without drawing timing no drawings arrive. The one shown just before the range is held
        // over the empty cells instead, up to the first cell that shows something: with A at 3 and
        // cells 4 and 5 empty, both show A.
        if (mode.IsAutoExtendExposure() && first > 0) {
            const DopeSheetDrawingId before = GetCellDrawingId(unsigned(first - 1));
            for (int32_t i = 0; before != -1 && i < count && GetCellDrawingId(unsigned(first + i)) == -1; ++i)
                SetCellDrawingId(before, unsigned(first + i));
        }
    }
    // Called whether or not cells changed, since the transformation can be dropped alone. A
    // refused merge has returned before this point, so it leaves the transformation alone.
    if (mode.IsAnyPegFunction() && DropElementTransformation(first, count, *sequence, mode, list, scene))
        result = true;
    return result;
}

bool AS_DrawingLevelObj::DropElementTransformation(int32_t first, int32_t count, const DD_DragSequence& sequence,
    const DD_DropMode& mode, DB_RegisterObjList& list, const AS_DopeSheetId& scene)
{
    AS_CommonPegLevel* peg = GetCommonPegLevel();
    if (!peg)
        return false;
    // Falls back to the start frame read with the dropped properties when the sequence has no
    // offset object of the expected type.
    auto* dragOffset = dynamic_cast<DD_DragOffset*>(sequence.GetOffset());
    int32_t offset = dragOffset ? dragOffset->GetStartOffset() : GetDroppedPegProperties().m_droppedStartFrame;
    // The undo mark restores the transformation exactly; any other offset
    // is a frame within the scene's range.
    if (offset == UNDO_COMMAND_OFFSET) {
        RestoreDroppedPegProperties();
        peg->CopyDroppedPeg();
        return true;
    }
    // Bounds an offset read from drag data to -999,999 to 1,000,000, so that the frame arithmetic
    // on it stays in range. The undo mark has to be tested before this, as clamping could change
    // it.
    offset = std::clamp(offset, -kMaxFrames + 1, kMaxFrames);
    uint32_t index = 0;
    // Clones can share one animation. The first of them in an operation drops the frames and
    // registers the animation; for the others only the start frame is set, with a negative offset
    // becoming 0. Otherwise the shared animation would receive the same frames twice.
    if (list.GetRegisteredIdLoad(peg, index)) {
        SetStartFrame(offset > 0 ? offset : 0);
        return false;
    }
    list.RegisterLoadValue(peg);
    // The dropped offsets arrive in this element's terms.
    const PegProperties& dropped = GetDroppedPegProperties();
    // The difference from this element's own offsets: a dropped 5 on an element at 2 gives 3. It
    // must be taken before the animation changes.
    AS_CommonPegLevel::Delta delta;
    delta.x = dropped.m_offsetEW - GetOffsetEW();
    delta.y = dropped.m_offsetNS - GetOffsetNS();
    delta.z = dropped.m_offsetFB - GetOffsetFB();
    const int start = GetStartFrame();
    const int dropStart = peg->DropSequence(first, count, start, offset, mode, delta, scene);
    SetStartFrame(dropStart);
    return dropStart != start;
}

void AS_DrawingLevelObj::DropDrawing(
    std::unique_ptr<GR_DrawingObj> content, unsigned frame, const DD_DropMode& mode, DD_SharedCellsBankList& banks)
{
    if (frame > unsigned(kMaxFrames))
        return;
    const int32_t kind = mode.GetWriteKind();
    // The cell comes first and stays without a drawing until the id exists. With the drawings-only
    // kind neither happens, and `frame` is not used.
    if (kind != DD_DropMode::kDrawingsOnly)
        CreateCells(int(frame), kind == DD_DropMode::kInsertCells, 1);
    AS_DopeSheetDrawingObj* drawing = CreateDopeSheetDrawingObj(GetNextDrawingName());
    if (kind != DD_DropMode::kDrawingsOnly)
        SetCellDrawingId(drawing->GetDrawingId(), frame);
    drawing->SetDrawingObj(content.release());
    // The drawing is entered under its own name, with no old content, so that the operation knows
    // it as new.
    FindOrAddLevelBank(banks)->AddCell(
        drawing->GetNameSuffix(), drawing->GetNameSuffix(), drawing->GetDrawingId(), nullptr);
}

void AS_DrawingLevelObj::SetDrawingFromDataStore(
    DopeSheetDrawingId id, DD_DragDataStore* data, const AS_DopeSheetId& scene)
{
    if (!data)
        return;
    CPersistentStore& store = data->GetStore();
    // Declared outside the try block because the object has to outlive the colour context, which
    // is needed only for the read itself.
    std::unique_ptr<CPersistentObjBase> read;
    try {
        ColorContextScope context(store, m_palettes, scene);
        store.Rewind();
        read.reset(store.LoadRegisteredObj());
    } catch (const std::exception&) {
        return;
    }
    auto* content = dynamic_cast<GR_DrawingObj*>(read.get());
    AS_DopeSheetDrawingObj* drawing = GetDrawing(id);
    // Both have to be present before `read` gives the object up. On this way out it is still owned
    // and is destroyed, and the drawing keeps what it had.
    if (!content || !drawing)
        return;
    read.release();
    drawing->SetDrawingObj(content);
    CopyPivotToDrawing(content);
}

void AS_DrawingLevelObj::QueryUpdateDrawings(
    CPersistentObjBase& object, const DD_DropMode& mode, DD_DrawingUpdateInfoCol& info)
{
    auto* sequence = dynamic_cast<DD_DragSequence*>(&object);
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    if (!sequence || !common || (!info.IsDrawingId() && !info.IsDrawingName()))
        return;
    const AS_CommonLevelId commonId = GetCommonLevelId();
    bool sameLevel = false;
    // The reference check and clean-up are per shared drawing data, because clones under other
    // names show the same drawings. The level named like the template clears the references
    // entered before it and lists the drawings itself.
    if (info.GetTemplateLevelName() != GetLevelName()) {
        if (info.IsElementReference(commonId, mode.m_templateId))
            return;
    } else {
        info.DeleteAllReference(commonId, mode.m_templateId);
        sameLevel = true;
    }
    // Collected first and listed later, since new drawings are offered only to a level where at
    // least one frame matched. A level that has nothing to do with the template gets no entries.
    std::vector<DD_DragFrame*> unmatched;
    bool anyMatched = false;
    for (uint32_t j = 0; j < sequence->CountFrames(); ++j) {
        auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(j));
        if (!frame)
            continue;
        const UT_String display
            = AS_DopeSheetDrawingObj::BuildDisplayName(info.GetTemplateLevelName(), frame->GetLabel());
        bool matched = false;
        for (AS_DopeSheetDrawingObj* candidate : Candidates(*common, *frame, info)) {
            AS_DopeSheetDrawingObj& drawing = *candidate;
            if (!Matches(drawing, *frame, mode, info))
                continue;
            info.AddInfo(DD_DrawingUpdateInfo(commonId, drawing.GetDrawingId(), mode.m_templateId,
                drawing.GetTemplateVersionId(), drawing.GetName(), display, frame->GetDrawingId(),
                drawing.IsDrawingModifiedSinceCreated(), false, sameLevel));
            // The loop goes on after a match: several drawings may come from one template drawing,
            // and each gets an entry of its own.
            matched = true;
        }
        if (matched)
            anyMatched = true;
        else
            unmatched.push_back(frame);
    }
    if (!anyMatched)
        return;
    for (DD_DragFrame* frame : unmatched) {
        const UT_String display
            = AS_DopeSheetDrawingObj::BuildDisplayName(info.GetTemplateLevelName(), frame->GetLabel());
        // If the label is already taken here, the final name is not known until the update makes
        // the drawing, so the entry shows "?" in its place.
        const UT_String name = common->GetDrawing(frame->GetLabel()) ? UT_String("?") : frame->GetLabel();
        // The id -1 stands for a drawing that does not exist yet. The template's drawing id is
        // what identifies the entry, and UpdateDrawings asks for its authorisation by that id.
        info.AddInfo(DD_DrawingUpdateInfo(commonId, -1, mode.m_templateId, mode.m_templateVersionId,
            AS_DopeSheetDrawingObj::BuildDisplayName(GetLevelName(), name), display, frame->GetDrawingId(), false, true,
            sameLevel));
    }
}

bool AS_DrawingLevelObj::UpdateDrawings(CPersistentObjBase& object, DD_SharedCellsBankList& banks,
    DB_RegisterObjList& list, const DD_DropMode& mode, const DD_DrawingUpdateInfoCol& info,
    std::set<CPersistentObjBase*>& loaded, std::set<CPersistentObjBase*>& used, const AS_DopeSheetId& scene)
{
    auto* sequence = dynamic_cast<DD_DragSequence*>(&object);
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    if (!sequence || !common || (!info.IsDrawingId() && !info.IsDrawingName()))
        return false;
    DD_SharedCellsBank* bank = FindOrAddLevelBank(banks);
    const AS_CommonLevelId commonId = GetCommonLevelId();
    const bool sameLevel = UT_CompareNoCase(GetLevelName(), info.GetTemplateLevelName()) == 0;
    // An element known only by reference counts only for the level named like the template, so
    // clones with other names do not apply the same update again.
    const auto isKnownElement = [&](const UT_Id& templateId) {
        bool isReference = false;
        return info.IsElementName(commonId, templateId, isReference) && (!isReference || sameLevel);
    };

    struct Item
    {
        DD_DragFrame* m_frame;
        GR_DrawingObj* m_content;
    };
    // All content is read in sequence order before any drawing changes. Reading only the frames
    // that get used would leave out objects that later frames refer to by index.
    std::vector<Item> items;
    for (uint32_t j = 0; j < sequence->CountFrames(); ++j) {
        auto* frame = dynamic_cast<DD_DragFrame*>(sequence->GetFrame(j));
        if (!frame)
            continue;
        GR_DrawingObj* content = LoadDrawingFromDataStore(frame, list, m_palettes, mode.m_updateColors, scene);
        if (content) {
            // The object list keeps what it read and the drawings take
            // copies: nothing read is left for the caller to delete.
            loaded.insert(content);
            used.insert(content);
        }
        // Frames without readable content stay in the list: a matching drawing still takes over
        // the template ids below.
        items.push_back({frame, content});
    }

    bool result = false;
    for (const Item& item : items) {
        const DD_DragFrame& frame = *item.m_frame;
        const UT_String& label = frame.GetLabel();
        bool matched = false;
        for (AS_DopeSheetDrawingObj* candidate : Candidates(*common, frame, info)) {
            AS_DopeSheetDrawingObj& drawing = *candidate;
            if (!Matches(drawing, frame, mode, info))
                continue;
            // Set before the authorisation is asked, so that a drawing the user declined to update
            // is not added as a new one below.
            matched = true;
            if (info.IsDrawingName() && !isKnownElement(drawing.GetTemplateId()))
                continue;
            if (!info.GetAuthorisation(commonId, drawing.GetDrawingId(), drawing.GetName()))
                continue;
            // A label already in the bank was handled earlier in this operation. Its first saved
            // content is the one that undo needs, so neither the entry nor the drawing's content
            // is replaced again.
            if (item.m_content && bank->FindCell(label).empty()) {
                std::unique_ptr<GR_DrawingObj> copy = CopyContent(item.m_content, scene);
                GR_DrawingObj* old = drawing.GetDrawingObj();
                if (copy && old) {
                    DB_RegisterObjList own;
                    // Has to be stored before SetDrawingObj puts the copy in its place, and with
                    // its own object list so that it can be read alone.
                    bank->AddCell(label, drawing.GetNameSuffix(), drawing.GetDrawingId(),
                        StoreDrawingToDataStore(own, old, m_palettes, scene, nullptr).release());
                }
                if (copy) {
                    drawing.SetDrawingObj(copy.release());
                    CopyPivotToDrawing(drawing.GetLoadedDrawingObj());
                }
            }
            drawing.SetTemplateId(frame.GetDrawingId(), mode.m_templateId, mode.m_templateVersionId);
            result = true;
        }
        // Only a frame that matched nothing, carries content and has a label new to the bank can
        // become a new drawing.
        if (matched || !item.m_content || !bank->FindCell(label).empty())
            continue;
        if (!info.GetAuthorisation(commonId, mode.m_templateId, frame.GetDrawingId())
            || !isKnownElement(mode.m_templateId))
            continue;
        std::unique_ptr<GR_DrawingObj> copy = CopyContent(item.m_content, scene);
        if (!copy)
            continue;
        // The frame's own name is kept when it is free; otherwise the next free name is used,
        // because the creating call does not check for duplicates.
        const UT_String name = label.empty() || common->GetDrawing(label) ? GetNextDrawingName() : label;
        AS_DopeSheetDrawingObj* drawing = CreateDopeSheetDrawingObj(name);
        drawing->SetDrawingObj(copy.release());
        CopyPivotToDrawing(drawing->GetLoadedDrawingObj());
        bank->AddCell(label, drawing->GetNameSuffix(), drawing->GetDrawingId(), nullptr);
        drawing->SetTemplateId(frame.GetDrawingId(), mode.m_templateId, mode.m_templateVersionId);
        result = true;
    }
    return result;
}

namespace {

// Takes back a cell and the drawing that a merge drop made for it.
class RemoveMergedCellCommand : public UT_Command
{
public:
    // Keeps a reference to the level, which must therefore outlive the command.
    RemoveMergedCellCommand(AS_DrawingLevelObj& level, int32_t frame, DopeSheetDrawingId drawing)
        : m_level(level)
        , m_frame(frame)
        , m_drawing(drawing)
    { }

    UT_Command* Execute() override
    {
        DD_DropMode remove;
        remove.m_eraseKind = DD_DropMode::kRemoveCells;
        // Checked before the drawing is deleted, since afterwards no cell shows it and the cell
        // could not be recognised. If the cell shows something else by now it is left alone.
        if (m_level.GetCellDrawingId(unsigned(m_frame)) == m_drawing)
            m_level.DeleteCells(m_frame, 1, remove);
        m_level.DeleteDrawing(m_drawing);
        return nullptr;
    }

private:
    AS_DrawingLevelObj& m_level;
    int32_t m_frame;
    DopeSheetDrawingId m_drawing;
};

} // namespace

bool AS_DrawingLevelObj::MergeDroppedDrawing(
    int32_t frame, const DD_DropMode&, const AS_DopeSheetId& scene, UT_ComplexCommand* undo)
{
    // Only vector drawings take merged art: a level of other drawings, or a
    // cell whose content is no vector drawing, refuses the drop unchanged.
    AS_DrawingToolsLink* tools = AS_DrawingToolsLink::Get();
    if (!tools || !m_droppedDrawing || GetLevelType() != kVectorDrawingLevel)
        return false;
    AS_DopeSheetDrawingObj* drawing = GetDrawing(unsigned(frame));
    // Remembered because it decides how the merge is undone: a drawing that was there before needs
    // its strokes restored, while one made here is simply removed together with its cell.
    const bool showedDrawing = drawing != nullptr;
    if (drawing) {
        GR_DrawingObj* content = drawing->GetDrawingObj();
        if (content && !dynamic_cast<GR_VectorDrawingObj*>(content))
            return false;
    } else {
        drawing = CreateDopeSheetDrawingObj(GetNextDrawingName());
        // Inserting pushes later cells back by one frame; RemoveMergedCellCommand removes the cell
        // again, which brings them back.
        CreateCells(frame, true, 1);
        SetCellDrawingId(drawing->GetDrawingId(), unsigned(frame));
        if (undo)
            undo->AddCommand(new RemoveMergedCellCommand(*this, frame, drawing->GetDrawingId()));
    }
    // A drawing without content, such as one just made, gets an empty content to merge into. The
    // type is tested again, since what CreateDrawing makes is decided elsewhere.
    GR_DrawingObj* content = drawing->GetDrawingObj();
    if (!content)
        content = drawing->CreateDrawing();
    auto* target = dynamic_cast<GR_VectorDrawingObj*>(content);
    if (!target)
        return false;
    CGraphicOps ops(CGraphicOps::DefaultRenderer());
    ops.AttachPalettes(m_palettes, scene);
    // Stroke undo is recorded only for a drawing that was shown before. For a new cell the removal
    // command already takes the merged art away with the drawing.
    std::unique_ptr<UT_Command> command
        = PrepareDroppedDrawingForMerge(&ops, true, m_droppedDrawing, showedDrawing && undo, target);
    target->UpdateModificationFlags();
    if (undo && command)
        undo->AddCommand(command.release());
    return true;
}

std::unique_ptr<UT_Command> AS_DrawingLevelObj::PrepareDroppedDrawingForMerge(CGraphicOps* ops,
    bool useDroppedSelection, GR_VectorDrawingObj* dropped, bool recordUndo, GR_VectorDrawingObj* target)
{
    AS_DrawingToolsLink* tools = AS_DrawingToolsLink::Get();
    if (!tools || !dropped || !target)
        return nullptr;
    AS_DrawingToolsLink::StrokesByLayer strokes;
    // A drop that named no layers brings every layer.
    tools->GetOriginalStrokes(
        *dropped, useDroppedSelection ? m_droppedSelection : std::vector<UT_NodePosition>(), strokes);

    std::unique_ptr<AS_DrawingToolsLink::UndoRecorder> recorder;
    UT_SharedPtr<DB_MemFile> before;
    // The target is saved before anything is changed, so that the undo command has the earlier
    // state to return to. Moving this below the edits would save the merged result.
    if (recordUndo) {
        before = new DB_MemFile;
        CPersistentStore store(before.Get(), true);
        store.SetColorContext(m_palettes, m_sceneId);
        store.StoreObject(target);
        recorder = tools->CreateUndoListener(before.Get(), m_sceneId, true);
    }

    GR_DrawingAccess access(ops);
    access.SetCurrentDrawing(target);
    // The listener is added before the operations begin and removed only after the grouping, so
    // that one undo command covers the new layers, their strokes and the group.
    if (recorder)
        access.AddListener(recorder.get());
    access.BeginOperations(GR_DrawingAccess::kTopological);
    const UT_Node* root = target->GetRootnode();
    // New layers go behind the existing ones: a target with 3 layers receives the dropped ones at
    // 3, 4 and so on. A target without a root node starts at 0.
    uint32_t at = root ? root->CountImmediateChildren() : 0;
    AS_DrawingToolsLink::ColorMap colors;
    std::vector<UT_NodePosition> inserted;
    for (auto& [position, data] : strokes) {
        const GR_Layer* source = dropped->GetLayerAt(position);
        tools->ApplyOffsetToObjects(m_dropOffset, data, colors);
        const UT_NodePosition place {0, at};
        // The new layer takes the type of the layer its strokes came from, or the default type
        // when that layer cannot be found.
        GR_LayerNode* node = access.CreateLayerNodeAt(source ? source->GetLayerType() : GR_Layer::kDefault, place);
        if (!node)
            continue;
        access.Insert(data, node->m_layer);
        inserted.push_back(place);
        // Advances only after a layer was made, so a failed one leaves no gap and `inserted` names
        // just the layers to be grouped.
        ++at;
    }
    access.EndOperations(true);
    if (!inserted.empty())
        tools->Group(access, inserted, nullptr);
    if (recorder)
        access.RemoveListener(recorder.get());
    // The strokes fetched at the start are released here, those of layers that could not be made
    // included. There must be no return between the fetch and this call.
    AS_DeleteStrokes(strokes);
    return recorder ? recorder->Retrieve() : nullptr;
}

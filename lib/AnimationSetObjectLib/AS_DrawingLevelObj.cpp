/*
 * Edits, queries and streams a timeline of cells, one per frame, in which a cell holds a drawing
 * id, -1 for blank, and an annotation. The drawings live in the shared level data that
 * GetCommonDrawingLevel returns, so a lookup goes from frame to cell, id, drawing and content, and
 * most lookups give an empty result where a link is missing. Frames past the end of the vector
 * count as blank; edits lengthen it up to kMaxFrames, a limit that loading enforces too. The
 * element keeps its own color context, which LoadBody passes on to the shared data.
 */
#include "AS_DrawingLevelObj.h"

#include "AS_CommonPegLevel.h"
#include "AS_MediaName.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DD_DropMode.h"
#include "GR_Box2d.h"
#include "GR_DrawingObj.h"
#include "UT_String.h"

#include <algorithm>
#include <climits>

namespace {

// From this file version the element's properties come before the cells.
constexpr int32_t kPropertiesFirstVersion = 32;
// The least bytes of one cell record: the drawing id and an empty note.
constexpr uint64_t kLeastCellBytes = 4 + 4;

} // namespace

AS_DrawingLevelObj::AS_DrawingLevelObj(
    AS_CommonDrawingLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type, const AS_CommonPegLevel* source)
    : AS_BaseLevelElement(common, id, type, source)
{ }

AS_DrawingLevelObj::~AS_DrawingLevelObj() = default;

// The cast is unchecked and relies on the shared data being of the drawing kind, which Load tests
// with IsOwnCommonKind. Null stays null.
AS_CommonDrawingLevel* AS_DrawingLevelObj::GetCommonDrawingLevel() const
{
    return static_cast<AS_CommonDrawingLevel*>(GetCommon());
}

void AS_DrawingLevelObj::Load(CPersistentStore& store)
{
    // Set before the shared data is read: the element keeps the context, and LoadBody hands it
    // over afterwards.
    SetColorContext(store.GetPalettes(), AS_DopeSheetId(store.GetDopeSheetId()));
    AS_BaseLevelElement::Load(store);
    // Has to come before LoadBody, whose cast to the drawing kind would be invalid for another
    // kind of level data.
    if (!IsOwnCommonKind(GetCommon()))
        store.ThrowUnexpectedData();
    LoadBody(store);
}

// The store's palettes and scene are not taken here, so LoadBody passes on the context the element
// already has.
void AS_DrawingLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    AS_BaseLevelElement::LoadWithoutCommon(store);
    LoadBody(store);
}

void AS_DrawingLevelObj::LoadBody(CPersistentStore& store)
{
    if (store.GetFileVersion() >= kPropertiesFirstVersion) {
        PropertyLoad(store, false, true);
        LoadCells(store);
    } else {
        LoadCells(store);
        int32_t kind = 0;
        // Older records carry the level type between the cells and the properties. It is read only
        // to move the stream on, and the value is dropped.
        store >> kind;
        PropertyLoad(store, false, true);
    }
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel()) {
        common->SetColorContext(m_palettes, m_sceneId);
        common->SetCreator();
    }
}

void AS_DrawingLevelObj::Store(CPersistentStore& store) const
{
    AS_BaseLevelElement::Store(store);
    StoreBody(store);
}

void AS_DrawingLevelObj::StoreWithoutCommon(CPersistentStore& store)
{
    AS_BaseLevelElement::StoreWithoutCommon(store);
    StoreBody(store);
}

// Has to mirror LoadBody branch by branch, because the order of the parts follows from the file
// version alone.
void AS_DrawingLevelObj::StoreBody(CPersistentStore& store) const
{
    if (store.GetFileVersion() >= kPropertiesFirstVersion) {
        PropertyStore(store);
        StoreCells(store);
    } else {
        StoreCells(store);
        store << int32_t(GetLevelType());
        PropertyStore(store);
    }
}

void AS_DrawingLevelObj::LoadCells(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    if (count > uint32_t(kMaxFrames))
        store.ThrowUnexpectedData();
    // Checked before the vector is allocated, so a false count fails without taking memory. A
    // count of 1000 needs at least 8000 bytes left.
    store.RequireRemaining(uint64_t(count) * kLeastCellBytes);
    std::vector<CDopeSheetCellObj> cells(count);
    for (CDopeSheetCellObj& cell : cells)
        cell.Load(store);
    // Swapped in after the last cell is read, so a read that throws leaves the old cells in place.
    m_cells.swap(cells);
}

void AS_DrawingLevelObj::StoreCells(CPersistentStore& store) const
{
    store << uint32_t(m_cells.size());
    for (const CDopeSheetCellObj& cell : m_cells)
        cell.Store(store);
}

void AS_DrawingLevelObj::StoreCell(CPersistentStore& store, unsigned frame) const
{
    // A frame past the end is written as a default cell, so that LoadCell finds a record to read.
    if (frame < m_cells.size())
        m_cells[frame].Store(store);
    else
        CDopeSheetCellObj().Store(store);
}

void AS_DrawingLevelObj::LoadCell(CPersistentStore& store, unsigned frame)
{
    if (frame >= unsigned(kMaxFrames))
        store.ThrowUnexpectedData();
    CDopeSheetCellObj cell;
    cell.Load(store);
    // Grows only after the cell is read, so a failed read leaves the level as it was. The test
    // above keeps frame + 1 within the cap of GrowTo, which makes the index valid.
    GrowTo(int64_t(frame) + 1);
    m_cells[frame] = cell;
}

// Pads with default cells and never shrinks. The size is capped without notice, so callers must
// keep their own indexes below kMaxFrames.
void AS_DrawingLevelObj::GrowTo(int64_t size)
{
    size = std::min<int64_t>(size, kMaxFrames);
    if (size > int64_t(m_cells.size()))
        m_cells.resize(std::size_t(size));
}

void AS_DrawingLevelObj::ClearModifiedFlag(bool all)
{
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel())
        common->ClearModifiedFlag(all);
}

int AS_DrawingLevelObj::FirstFrame() const
{
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i].m_drawingId != -1)
            return int(i);
    }
    // Also the result when no cell has a drawing; Range looks at the cell itself to tell the two
    // cases apart.
    return 0;
}

int AS_DrawingLevelObj::LastFrame() const
{
    for (std::size_t i = m_cells.size(); i > 0; --i) {
        if (m_cells[i - 1].m_drawingId != -1)
            return int(i - 1);
    }
    return 0;
}

int AS_DrawingLevelObj::Range() const
{
    if (m_cells.empty())
        return 0;
    const int first = FirstFrame();
    // Blanks between the first and last drawn frames count: ids -1, 5, 5, -1, 7 give 4 - 1 + 1 =
    // 4.
    return GetCellDrawingId(unsigned(first)) != -1 ? LastFrame() - first + 1 : 0;
}

bool AS_DrawingLevelObj::IsEmpty(int32_t first, int32_t last)
{
    // The 64-bit counter lets last be INT_MAX without overflow. Frames before 0 or past the end
    // count as empty.
    for (int64_t frame = std::max(first, 0); frame <= last && frame < int64_t(m_cells.size()); ++frame) {
        if (m_cells[std::size_t(frame)].m_drawingId != -1)
            return false;
    }
    return true;
}

int AS_DrawingLevelObj::ComputeMaxRange() const
{
    // An index, not a count: 10 cells give 9, blank ones included, and a single cell gives 0 just
    // as no cells do.
    return m_cells.empty() ? 0 : int(m_cells.size()) - 1;
}

// The argument type alone chooses between this lookup by frame and the one by id, which is why
// Draw casts its frame to unsigned.
AS_DopeSheetDrawingObj* AS_DrawingLevelObj::GetDrawing(unsigned frame)
{
    const DopeSheetDrawingId id = GetCellDrawingId(frame);
    return id == -1 ? nullptr : GetDrawing(id);
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::GetDrawing(DopeSheetDrawingId id)
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    return common ? common->GetDrawing(id) : nullptr;
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::GetDrawing(const UT_String& name)
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    return common ? common->GetDrawing(name) : nullptr;
}

void AS_DrawingLevelObj::SetRootDir(const PL_FileSpec& folder)
{
    AS_BaseLevelElement::SetRootDir(folder);
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel())
        common->SetRoot(folder);
}

UT_String AS_DrawingLevelObj::GetExtension() const
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    return common ? common->GetExtension() : UT_String();
}

UT_String AS_DrawingLevelObj::GetSubDir() const
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    return common ? common->GetSubDir() : UT_String();
}

void AS_DrawingLevelObj::Draw(CGraphicOps& ops, int frame)
{
    if (frame < 0)
        return;
    AS_DopeSheetDrawingObj* drawing = GetDrawing(unsigned(frame));
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    if (!content)
        return;
    if (ops.IsOutlineOnly())
        content->DrawOutline(ops, ops.ApplyColor(0ul));
    else
        content->Draw(ops);
}

void AS_DrawingLevelObj::PurgeForDelete()
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    // The shared data is purged only when a single reference is left, since other levels may still
    // use its drawings.
    if (common && common->GetRefCount() == 1)
        common->PurgeForDelete();
}

void AS_DrawingLevelObj::DeleteAllFiles()
{
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel())
        common->DeleteAllDrawingFiles();
}

bool AS_DrawingLevelObj::IsIntersecting(int frame, const GR_BezierPath2d& path) const
{
    if (frame < 0)
        return false;
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    AS_DopeSheetDrawingObj* drawing = common ? common->GetDrawing(GetCellDrawingId(unsigned(frame))) : nullptr;
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    return content && content->IsIntersecting(path);
}

// Returns the length of the run around the frame and moves frame to the start of that run. For ids
// 5, 5, 5, -1, -1, 7, frame 1 becomes 0 and the length is 3. Outside the cells the result is 1 and
// frame stays.
int AS_DrawingLevelObj::GetCurrentExposure(int& frame)
{
    if (frame < 0 || frame >= int(m_cells.size()))
        return 1;
    const DopeSheetDrawingId id = m_cells[std::size_t(frame)].m_drawingId;
    int start = frame;
    // A blank run is measured from the given frame on, not traced back: in the same example frame
    // 4 stays 4, with length 1.
    if (id != -1) {
        while (start > 0 && m_cells[std::size_t(start - 1)].m_drawingId == id)
            --start;
    }
    int end = start;
    while (end < int(m_cells.size()) && m_cells[std::size_t(end)].m_drawingId == id)
        ++end;
    // Blanks that run to the end of the level are not an exposure of their own and count one frame
    // at a time.
    if (end == int(m_cells.size()) && id == -1)
        return 1;
    frame = start;
    return end - start;
}

// Appends the length of each run met between first and last, keeping what the list already holds.
// For ids 5, 5, 5, -1, -1, 7 with first 1 and last 3 it appends 3 and 2 and returns 5, the frame
// after the last run. The run containing first counts in full.
int AS_DrawingLevelObj::GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths)
{
    int position = std::max(first, 0);
    while (position < int(m_cells.size()) && position <= last) {
        int start = position;
        const int length = GetCurrentExposure(start);
        lengths.push_back(length);
        // The run contains position, so this step moves forward and the loop ends.
        position = start + length;
    }
    return position;
}

// Gives the runs of drawings in the range the length hold. For ids 5, 5, 6, -1, 7 with frame 0,
// frames 4 and hold 3, the cells become 5, 5, 5, 6, 6, 6, -1, 7, with first 0 and last 7, one past
// the retimed part.
void AS_DrawingLevelObj::SetTiming(unsigned frame, int frames, int hold, int& first, int& last)
{
    if (frame >= m_cells.size()) {
        first = -1;
        last = -1;
        return;
    }
    hold = std::clamp(hold, 0, int(kMaxFrames));
    int position = int(frame);
    const DopeSheetDrawingId at = m_cells[frame].m_drawingId;
    // Steps back to the start of the run that holds frame. Adding the cells stepped over to frames
    // keeps the end of the range in place.
    if (at != -1) {
        while (position > 0 && m_cells[std::size_t(position - 1)].m_drawingId == at) {
            --position;
            ++frames;
        }
    }
    first = position;
    while (frames > 0 && position < int(m_cells.size())) {
        const DopeSheetDrawingId id = m_cells[std::size_t(position)].m_drawingId;
        // Blanks are not retimed; each uses up one frame of the range.
        if (id == -1) {
            ++position;
            --frames;
            continue;
        }
        int run = 0;
        while (position + run < int(m_cells.size()) && m_cells[std::size_t(position + run)].m_drawingId == id)
            ++run;
        // Here frames counts old cells, while position moves through the new ones. A run that
        // reaches past the range is retimed whole and may take frames below 0, which ends the
        // loop.
        frames -= run;
        const auto runEnd = m_cells.begin() + position + run;
        // Shortening drops cells from the end of the run, annotations included; a hold of 0
        // removes the run.
        if (hold < run) {
            m_cells.erase(m_cells.begin() + position + hold, runEnd);
        } else {
            // The added cells stop at kMaxFrames and carry the drawing id but no annotation.
            const int64_t room = int64_t(kMaxFrames) - int64_t(m_cells.size());
            const int64_t added = std::min<int64_t>(hold - run, std::max<int64_t>(room, 0));
            CDopeSheetCellObj cell;
            cell.m_drawingId = id;
            m_cells.insert(runEnd, std::size_t(added), cell);
        }
        position += hold;
    }
    last = position;
}

void AS_DrawingLevelObj::CreateCells(int frame, bool insert, int count)
{
    // The sum is taken in 64 bits; after this test frame + count fits in an int.
    if (frame < 0 || count < 0 || frame >= kMaxFrames || int64_t(frame) + count > kMaxFrames)
        return;
    // Cells inserted at or past the end end the level: no empty cell
    // follows them.
    if (frame >= int(m_cells.size()))
        m_cells.resize(std::size_t(frame) + (insert ? 0 : 1));
    if (insert) {
        // The level grows no longer than its record may carry.
        count = std::min(count, kMaxFrames - int(m_cells.size()));
        m_cells.insert(m_cells.begin() + frame, std::size_t(count), CDopeSheetCellObj());
    } else if (frame + count > int(m_cells.size())) {
        // Cutting first discards the old cells from frame on, which a single resize would keep.
        // With 10 cells, frame 8 and count 5, the level shrinks to 8 cells and then grows to 13.
        m_cells.resize(std::size_t(frame));
        m_cells.resize(std::size_t(frame + count));
    } else {
        std::fill(m_cells.begin() + frame, m_cells.begin() + frame + count, CDopeSheetCellObj());
    }
}

void AS_DrawingLevelObj::DeleteCellRange(int first, int count, const DD_DropMode& mode, bool withPeg)
{
    if (mode.IsDrawingTiming() && first >= 0 && first < int(m_cells.size()) && count > 0) {
        const int clipped = std::min(count, int(m_cells.size()) - first);
        const auto begin = m_cells.begin() + first;
        // Removing moves the later cells to earlier frames. Otherwise whole cells are reset,
        // annotations included, and the level keeps its length.
        if (mode.GetEraseKind() == DD_DropMode::kRemoveCells)
            m_cells.erase(begin, begin + clipped);
        else
            std::fill(begin, begin + clipped, CDopeSheetCellObj());
    }
    // The peg part gets the unclipped range and runs even when no drawing cell was touched.
    if (withPeg)
        DeletePegCells(first, count, mode, first);
}

void AS_DrawingLevelObj::DeleteCells(int first, int count, const DD_DropMode& mode)
{
    DeleteCellRange(first, count, mode, mode.IsAnyPegFunction());
}

// With auto-extend, the drawing before first is held over the blanked cells. In key frame mode it
// also takes over the rest of a cut exposure: for ids 5, 6, 6, 7 with first 1, count 1 and limit
// -1, fill is 2 and the result is 5, 5, 5, 7.
void AS_DrawingLevelObj::DeleteCells(int first, int count, const DD_DropMode& mode, int limit)
{
    if (mode.IsDrawingTiming()) {
        int fill = 0;
        DopeSheetDrawingId held = -1;
        if (mode.GetEraseKind() != DD_DropMode::kRemoveCells && first > 0 && mode.IsAutoExtendExposure()) {
            held = GetCellDrawingId(unsigned(first - 1));
            if (held != -1)
                fill = mode.IsKeyFrameMode() ? GetNumberFrameToRemove(first, count, limit) : count;
        }
        DeleteCellRange(first, count, mode, false);
        if (fill > 0)
            SetCellDrawingId(held, unsigned(first), unsigned(fill));
    }
    if (mode.IsAnyPegFunction())
        DeletePegCells(first, count, mode, first);
}

// Tells the number of frames that DeleteCells with a limit would affect, without changing a cell.
// Its conditions must stay in step with that method, and it has to be called before the deletion.
int AS_DrawingLevelObj::ComputeDeleteCellsRange(int first, int count, const DD_DropMode& mode, int limit)
{
    if (mode.GetEraseKind() != DD_DropMode::kRemoveCells && first > 0 && mode.IsAutoExtendExposure()
        && mode.IsKeyFrameMode())
        return GetNumberFrameToRemove(first, count, limit);
    return count;
}

// Extends count to the end of the exposure that the range cuts through. A limit of 0 or more is
// the first frame of a second block of count cells that the extension must not enter; a negative
// one means there is no such block.
int AS_DrawingLevelObj::GetNumberFrameToRemove(int first, int count, int limit) const
{
    // Frames outside the unsigned range read as blank instead of wrapping around, so a first of 0
    // simply has no drawing before it.
    const auto cell = [this](int64_t frame) {
        return frame < 0 || frame > UINT32_MAX ? DopeSheetDrawingId(-1) : GetCellDrawingId(unsigned(frame));
    };
    int64_t reachLimit = limit;
    int64_t extent = 0;
    if (limit < 0) {
        reachLimit = INT_MAX;
    } else {
        // The second block also includes the rest of the exposure that its last frame shows.
        extent = count;
        const int64_t blockLast = int64_t(limit) + count - 1;
        const DopeSheetDrawingId shown = cell(blockLast);
        if (shown != -1) {
            for (int64_t frame = blockLast + 1; frame < int64_t(m_cells.size()) && cell(frame) == shown; ++frame)
                ++extent;
        }
    }
    // Without a drawing before first there is nothing to hold over the gap, so nothing is
    // extended.
    if (cell(int64_t(first) - 1) == -1)
        return count;
    int64_t end = int64_t(first) + count;
    // The second block starts before the end of the range and reaches back to it, so the two meet
    // and the range stays as given.
    if (reachLimit < end && reachLimit + extent >= first)
        return count;
    // A blank last cell has no exposure to follow.
    if (cell(end - 1) == -1)
        return count;
    int n = count;
    // Growth stops when end arrives at the second block. For ids 5, 6, 6, 6 with first 1, count 1
    // and limit 3, n becomes 2 and frame 3 is left out.
    while (cell(end) == cell(end - 1) && !(reachLimit >= first && reachLimit <= end)) {
        ++end;
        ++n;
    }
    return n;
}

void AS_DrawingLevelObj::SetCellDrawingId(DopeSheetDrawingId id, unsigned frame)
{
    SetCellDrawingId(id, frame, 1);
}

void AS_DrawingLevelObj::SetCellDrawingId(DopeSheetDrawingId id, unsigned frame, unsigned count)
{
    // Computed in 64 bits and cut at kMaxFrames, so frames past the limit are dropped. Only the
    // ids change below; annotations stay.
    const int64_t end = std::min<int64_t>(int64_t(frame) + count, kMaxFrames);
    GrowTo(end);
    for (int64_t i = frame; i < end; ++i)
        m_cells[std::size_t(i)].m_drawingId = id;
}

void AS_DrawingLevelObj::EmptyCells(unsigned first, unsigned count, bool withPeg)
{
    if (first > unsigned(kMaxFrames))
        return;
    // SetCellName writes to the same indexes afterwards, so the default mode has to keep the
    // number of cells unchanged.
    DeleteCellRange(int(first), int(std::min<unsigned>(count, unsigned(kMaxFrames))), DD_DropMode(), withPeg);
}

UT_String AS_DrawingLevelObj::GetCellAnnotation(int frame) const
{
    return frame >= 0 && frame < int(m_cells.size()) ? m_cells[std::size_t(frame)].m_annotation : UT_String();
}

// Frames without a cell are ignored; an annotation does not lengthen the level.
void AS_DrawingLevelObj::SetCellAnnotation(int frame, const UT_String& annotation)
{
    if (frame >= 0 && frame < int(m_cells.size()))
        m_cells[std::size_t(frame)].m_annotation = annotation;
}

// Adds the drawing to the shared data only. No cell shows it until its id is set with
// SetCellDrawingId or its name with SetCellName.
AS_DopeSheetDrawingObj* AS_DrawingLevelObj::CreateDopeSheetDrawingObj(const UT_String& name)
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    if (!common)
        return nullptr;
    AS_DopeSheetDrawingObj* drawing = common->CreateDrawing();
    drawing->SetCreator(common);
    drawing->SetNameSuffix(name);
    return drawing;
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::CreateDopeSheetDrawingObj()
{
    return CreateDopeSheetDrawingObj(GetNextDrawingName());
}

DopeSheetDrawingId AS_DrawingLevelObj::CreateDrawing()
{
    AS_DopeSheetDrawingObj* drawing = CreateDopeSheetDrawingObj();
    return drawing ? drawing->GetDrawingId() : -1;
}

DopeSheetDrawingId AS_DrawingLevelObj::CreateDrawing(const UT_String& name)
{
    AS_DopeSheetDrawingObj* drawing = CreateDopeSheetDrawingObj(name);
    return drawing ? drawing->GetDrawingId() : -1;
}

DopeSheetDrawingId AS_DrawingLevelObj::FindDrawing(const UT_String& name)
{
    AS_DopeSheetDrawingObj* drawing = GetDrawing(name);
    return drawing ? drawing->GetDrawingId() : -1;
}

UT_String AS_DrawingLevelObj::GetNextDrawingName() const
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    return common ? common->GetNextDrawingName() : UT_String(u"1");
}

void AS_DrawingLevelObj::LockDrawing(const DopeSheetDrawingId& id, bool locked)
{
    if (AS_DopeSheetDrawingObj* drawing = GetDrawing(id))
        drawing->LockDrawing(locked);
}

void AS_DrawingLevelObj::DeleteDrawing(const DopeSheetDrawingId& id)
{
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel())
        common->DeleteDrawing(id);
}

// The element must have shared data here and in EndDrawing, as there is no empty iterator to
// return without it.
AS_CommonDrawingLevel::DrawingMap::iterator AS_DrawingLevelObj::BeginDrawing()
{
    return GetCommonDrawingLevel()->BeginDrawing();
}

AS_CommonDrawingLevel::DrawingMap::iterator AS_DrawingLevelObj::EndDrawing()
{
    return GetCommonDrawingLevel()->EndDrawing();
}

UT_String AS_DrawingLevelObj::GetCellName(unsigned frame)
{
    AS_DopeSheetDrawingObj* drawing = GetDrawing(frame);
    return drawing ? drawing->GetName() : UT_String();
}

// Keeps the level name and the drawing's suffix apart, where the other overload returns the
// drawing's whole name.
void AS_DrawingLevelObj::GetCellName(unsigned frame, AS_MediaName& name)
{
    name.Reset();
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    name.SetLevelName(common ? common->GetLevelName() : UT_String());
    AS_DopeSheetDrawingObj* drawing = GetDrawing(frame);
    name.AddName(drawing ? drawing->GetNameSuffix() : UT_String());
}

void AS_DrawingLevelObj::SetCellName(const UT_String& drawingName, unsigned frame, unsigned count)
{
    if (int64_t(frame) + count > kMaxFrames)
        return;
    // Grown first, because EmptyCells touches only cells that exist. An unknown name therefore
    // leaves the frames blank rather than with their old drawings.
    GrowTo(int64_t(frame) + count);
    EmptyCells(frame, count, false);
    const AS_DopeSheetDrawingObj* drawing = GetDrawing(drawingName);
    if (!drawing)
        return;
    for (unsigned i = count; i > 0; --i)
        m_cells[frame + i - 1].m_drawingId = drawing->GetDrawingId();
}

void AS_DrawingLevelObj::SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count)
{
    SetCellName(name.GetName(index), frame, count);
}

// Appends one entry for the whole level, with its drawing suffixes sorted, or nothing when there
// are no drawings.
void AS_DrawingLevelObj::GetNameCol(std::vector<AS_MediaName>& names)
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    if (!common || common->GetDrawingCount() == 0)
        return;
    AS_MediaName name;
    name.SetLevelName(common->GetLevelName());
    for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it)
        name.AddName(it->second.GetNameSuffix());
    std::sort(name.Names().begin(), name.Names().end(), &DrawingNameSortPred);
    names.push_back(name);
}

bool AS_DrawingLevelObj::DrawingNameSortPred(const UT_String& a, const UT_String& b)
{
    const int64_t na = UT_W2Int(a);
    const int64_t nb = UT_W2Int(b);
    // Compared as numbers, 2 comes before 10, which text order would reverse.
    if (na != nb && na > 0 && nb > 0)
        return na < nb;
    return a < b;
}

// The element keeps both values besides passing them on, so that LoadBody can give them to shared
// data that arrives later.
void AS_DrawingLevelObj::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    m_palettes = palettes;
    m_sceneId = scene;
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel())
        common->SetColorContext(palettes, scene);
}

DopeSheetDrawingId AS_DrawingLevelObj::LoadDrawing(CPersistentStore& store)
{
    AS_CommonDrawingLevel* common = GetCommonDrawingLevel();
    // Without shared data the drawing has nowhere to go, so reading cannot continue.
    if (!common)
        store.ThrowUnexpectedData();
    return common->LoadDrawing(store);
}

void AS_DrawingLevelObj::StoreDrawing(CPersistentStore& store, const DopeSheetDrawingId& id)
{
    if (AS_CommonDrawingLevel* common = GetCommonDrawingLevel())
        common->StoreDrawing(store, id);
}

void AS_DrawingLevelObj::CopyPivotToDrawing(GR_DrawingObj*) { }

void AS_DrawingLevelObj::CloneData(AS_DrawingLevelObj* target) const
{
    if (!target)
        return;
    AS_BaseLevelElement::CloneData(target);
    // Cells refer to drawings by id, so the target shows the same drawings only if its shared data
    // has them under the same ids.
    target->m_cells = m_cells;
}

void AS_DrawingLevelObj::CloneCore(AS_DrawingLevelObj* target)
{
    AS_BaseLevelElement::CloneCore(target);
}

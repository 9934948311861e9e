/*
 * Keeps the clips of a sound level in m_cells, ordered by start frame, and builds its edits from
 * four steps: split a clip at a frame, shift clips, insert in order, and merge neighbours that
 * play on without a break. Range edits split at the edges first, so that the rest deals with whole
 * clips. Clips cover their start frame but not their stop frame. Project records go through the
 * own-record pair; drag data goes through StoreCells and DropCells, which must agree field by
 * field. The sounds themselves come from AS_SoundFileManager, and the frame rate from the current
 * animation set.
 */
#include "AS_SoundLevel.h"
#include "DD_DropMode.h"

#include "AS_CommonLevel.h"
#include "AS_SoundFileManager.h"
#include "CAnimationSetObj.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_RegisterObjList.h"
#include "DD_DragDataStore.h"
#include "DD_SharedCellsBank.h"
#include "DD_SharedCellsBankList.h"
#include "LipSync/CLipSyncProgressCallBack.h"
#include "LipSyncAlgorithm.h"
#include "MMX_SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <memory>

template <> const uint16_t CPersistentType<AS_SoundLevel>::s_id = DB_ClassId::AS_SoundLevel;
static CPersistentType<AS_SoundLevel> s_soundLevelType(DB_ClassName::AS_SoundLevel);

namespace {

// The streamed flag joined the level record and its drag data after this
// file version.
constexpr int32_t kLastUnstreamedVersion = 36;
// Drag records of these versions carry one more name per cell.
constexpr int32_t kLastExtraNameVersion = 40;
// The last file version whose timing has the old layout with fades.
constexpr int32_t kLastOldTimingVersion = 31;
// Where a sound starts again within one sample at 22050 Hz of where the
// previous clip ends, the two clips play one stretch of sound.
constexpr float kOneSample = 4.5351473e-5f;

bool Covers(const AS_DopeSheetSoundCell& cell, int64_t frame)
{
    // The stop frame is outside: a clip from 10 to 20 covers 10 to 19, and the next may start at
    // 20.
    return int64_t(cell.GetStartFrame()) <= frame && frame < int64_t(cell.GetStopFrame());
}

uint32_t ClampFrame(int64_t frame)
{
    // Keeps a shifted frame from wrapping: -3 becomes 0 instead of a number near four billion.
    return static_cast<uint32_t>(std::clamp<int64_t>(frame, 0, UINT32_MAX));
}

} // namespace

AS_SoundLevel::AS_SoundLevel()
    : AS_ClonableLevel(nullptr, DopeSheetLevelId(), kSoundLevel)
{ }

AS_SoundLevel::AS_SoundLevel(const DopeSheetLevelId& id, AS_CommonSoundLevel* common)
    : AS_ClonableLevel(common, id, kSoundLevel)
{ }

AS_SoundLevel::~AS_SoundLevel()
{
    // In a destructor a virtual call reaches no further than this class, and the qualified name
    // says so openly.
    AS_SoundLevel::PurgeForDelete();
}

AS_SoundLevel* AS_SoundLevel::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return new AS_SoundLevel(id, new AS_CommonSoundLevel(name, AS_CommonLevelId(id)));
}

int AS_SoundLevel::GetFrameRate()
{
    // Without an open set the rate is 12, so that conversions work there too.
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // Every conversion divides by the rate: a project claiming 0 or fewer
    // frames a second still converts.
    return set ? std::max(1, int(set->GetFrameRate())) : 12;
}

void AS_SoundLevel::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    LoadOwnRecord(store);
}

void AS_SoundLevel::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    StoreOwnRecord(store);
}

void AS_SoundLevel::StoreWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    StoreOwnRecord(store);
}

void AS_SoundLevel::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    LoadOwnRecord(store);
}

void AS_SoundLevel::StoreOwnRecord(CPersistentStore& store) const
{
    // LoadOwnRecord reads in this same order, cells and then the flag; change both together.
    AS_StoreSoundCells(store, m_cells);
    store << m_streamed;
}

void AS_SoundLevel::LoadOwnRecord(CPersistentStore& store)
{
    // Read into locals first: if the store throws halfway, the clips and the flag of this level
    // are still the old ones.
    CellList cells;
    AS_LoadSoundCells(store, cells);
    bool streamed = false;
    // Records of version 36 and before hold no flag, and the level counts as not streamed.
    if (store.GetFileVersion() > kLastUnstreamedVersion)
        store >> streamed;
    m_cells = std::move(cells);
    // The record's order is not relied on; FirstFrame, LastFrame and the insertions need the clips
    // by start frame.
    SortCells();
    m_streamed = streamed;
}

void AS_SoundLevel::ClearModifiedFlag(bool all)
{
    if (AS_CommonLevel* common = GetCommon())
        common->ClearModifiedFlag(all);
}

int AS_SoundLevel::FirstFrame() const
{
    return m_cells.empty() ? 0 : int(m_cells.front().GetStartFrame());
}

int AS_SoundLevel::LastFrame() const
{
    // The stop frame lies one past the last frame played, hence the 1 taken off. An empty level
    // gives 0, as does one with a single frame at 0; Range tells them apart with 0 and 1.
    return m_cells.empty() ? 0 : int(m_cells.back().GetStopFrame()) - 1;
}

int AS_SoundLevel::Range() const
{
    return m_cells.empty() ? 0 : LastFrame() - FirstFrame() + 1;
}

bool AS_SoundLevel::IsEmpty(int32_t first, int32_t last)
{
    const uint32_t from = uint32_t(first);
    const uint32_t to = uint32_t(last);
    if (from > to)
        return true;
    // The length is tested first, because stop - 1 would wrap for an empty clip at frame 0. Both
    // ends of the asked range count: a clip from 10 to 20 meets a range ending at 10, but not one
    // starting at 20.
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        if (cell.GetStartFrame() < cell.GetStopFrame() && cell.GetStartFrame() <= to && cell.GetStopFrame() - 1 >= from)
            return false;
    return true;
}

bool AS_SoundLevel::IsEditable(int32_t first, int32_t last)
{
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        if (cell.IsEditable())
            continue;
        const uint32_t start = cell.GetStartFrame();
        const uint32_t stop = cell.GetStopFrame();
        auto inside = [&](int32_t frame) { return start <= uint32_t(frame) && uint32_t(frame) < stop; };
        // A locked clip that holds either end of the range decides at once: the range must be
        // exactly that clip. For a clip from 10 to 20, frames 10 to 19 pass and 10 to 15 do not.
        if (inside(first) || inside(last))
            return stop == uint32_t(last) + 1 && start == uint32_t(first);
    }
    return true;
}

void AS_SoundLevel::PurgeForDelete()
{
    m_cells.clear();
}

AS_ClonableLevel* AS_SoundLevel::Clone(const DopeSheetLevelId& id, bool withContent)
{
    // The clone shares this level's common part; Duplicate builds a new one under the new name and
    // id.
    auto* level = new AS_SoundLevel(id, static_cast<AS_CommonSoundLevel*>(GetCommon()));
    CloneCore(level);
    if (withContent)
        CloneData(level);
    return level;
}

AS_ClonableLevel* AS_SoundLevel::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withContent)
{
    auto* level = BuildLevel(name, id);
    CloneCore(level);
    if (withContent)
        CloneData(level);
    return level;
}

void AS_SoundLevel::CloneData(AS_SoundLevel* target) const
{
    if (!target)
        return;
    AS_DopeSheetLevelObj::CloneData(target);
    // Clips are appended in order, not put in place of others. Clone and Duplicate both pass a
    // level they have just built.
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        AS_DopeSheetSoundCell copy;
        cell.Clone(copy);
        // The copy is to live in another level, so it takes over its buffer before it is stored
        // there.
        copy.TakeOverSoundBuffer();
        target->m_cells.push_back(std::move(copy));
    }
    target->m_streamed = m_streamed;
}

int64_t AS_SoundLevel::IndexAt(int32_t frame) const
{
    // The first clip covering the frame wins; -1 means a gap or a frame outside the level.
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (Covers(m_cells[i], frame))
            return int64_t(i);
    return -1;
}

AS_DopeSheetSoundCell* AS_SoundLevel::GetSoundCellAt(int32_t frame)
{
    const int64_t index = IndexAt(frame);
    // Points into m_cells: inserting, erasing or sorting clips can make it stale, so look the clip
    // up again after an edit.
    return index < 0 ? nullptr : &m_cells[index];
}

const AS_DopeSheetSoundCell* AS_SoundLevel::GetSoundCellAt(int32_t frame) const
{
    const int64_t index = IndexAt(frame);
    return index < 0 ? nullptr : &m_cells[index];
}

MMX_SoundBuffer* AS_SoundLevel::GetBufferAt(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell ? cell->GetSoundBuffer() : nullptr;
}

UT_SharedPtr<MMX_SoundData> AS_SoundLevel::GetSoundData(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell ? cell->GetSoundData() : UT_SharedPtr<MMX_SoundData>();
}

void AS_SoundLevel::GetSoundDesc(int32_t frame, MMX_SoundBufferDesc& desc) const
{
    if (const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->GetProperties(&desc);
}

bool AS_SoundLevel::SetSoundDesc(int32_t frame, const MMX_SoundBufferDesc& desc)
{
    AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    // False when no clip covers the frame, or when the clip itself refuses the values.
    return cell && cell->SetProperties(&desc);
}

int32_t AS_SoundLevel::FindSoundStartFrame(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell ? int32_t(cell->GetStartFrame()) : -1;
}

bool AS_SoundLevel::GetSoundRangeAt(int32_t frame, int32_t& first, int32_t& last) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    if (!cell)
        return false;
    first = int32_t(cell->GetStartFrame());
    // Turns the stop frame into the last frame played: a clip from 10 to 20 gives 10 and 19.
    last = int32_t(cell->GetStopFrame() - 1);
    return true;
}

bool AS_SoundLevel::GetCellName(int32_t frame, UT_String& name) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    name = cell ? cell->GetSoundBuffer()->GetSoundName() : UT_String();
    return cell != nullptr;
}

int AS_SoundLevel::GetSoundCellType(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    // 2 stands for no clip at the frame, 0 for a clip in lip-sync mode and 1 for any other clip.
    if (!cell)
        return 2;
    return cell->InLipSyncMode() ? 0 : 1;
}

bool AS_SoundLevel::IsLipSyncValid(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell && cell->LipSyncIsValid();
}

bool AS_SoundLevel::InLipSyncMode(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell && cell->InLipSyncMode();
}

int AS_SoundLevel::GetLipSyncInfo(int32_t frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    int shape = 0;
    UT_String name;
    // 0 is also the answer when no clip covers the frame or the clip has no shape for it.
    return cell && cell->GetLipSyncInfo(frame, shape, name) ? shape : 0;
}

void AS_SoundLevel::GetLipSyncName(int32_t frame, UT_String& name) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    int shape = 0;
    if (cell)
        cell->GetLipSyncInfo(frame, shape, name);
}

bool AS_SoundLevel::ContainLipSync() const
{
    return std::any_of(
        m_cells.begin(), m_cells.end(), [](const AS_DopeSheetSoundCell& cell) { return cell.LipSyncInfoExist(); });
}

bool AS_SoundLevel::GetInfoForWaveCell(int32_t frame, double& start, double& end, double& clippedEnd) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    if (!cell)
        return false;
    const MMX_SoundBufferDesc& desc = cell->GetSoundBuffer()->GetProperties();
    const float rate = static_cast<float>(GetFrameRate());
    // Gives the place in the sound, in seconds, that the frame plays. At 12 frames a second, with
    // a clip starting at frame 24 and an in point of 0.5, frame 30 starts at 6 / 12 + 0.5 = 1.0.
    start = static_cast<float>(frame - int64_t(desc.m_startFrame)) / rate + desc.m_inPoint;
    end = start + 1.0 / GetFrameRate();
    // The frame in which the sound runs out is cut at the out point; end itself still spans the
    // full frame.
    clippedEnd = std::min<double>(end, desc.m_outPoint);
    return true;
}

// Builds one run of waveform entries for the frames first to last, both included. It walks from
// clip to clip, copies entries for every loop pass that falls in the range, and fills gaps with
// zero entries.
void AS_SoundLevel::GetWaveFormAmplitude(
    int32_t first, int32_t last, MMX_SoundData::WaveForm& pairs, bool& stereo) const
{
    pairs.clear();
    stereo = false;
    const int rate = GetFrameRate();
    const int64_t end = int64_t(last) + 1;
    // Grows the list to the entries due up to a frame and never shortens it. The number is worked
    // out from first each time, so roundings do not add up over many clips: at 12 frames a second,
    // 12 frames call for kWaveFormRate entries.
    auto padTo = [&](int64_t frame) {
        const int64_t entries = (frame - first) * int64_t(MMX_SoundData::kWaveFormRate) / rate;
        if (entries > int64_t(pairs.size()))
            pairs.resize(static_cast<size_t>(entries), MMX_SoundData::WaveFormEntry(0, 0));
    };
    int64_t f = first;
    while (f < end) {
        // The next cell still playing at f; the frames before it are silent.
        const AS_DopeSheetSoundCell* cell = nullptr;
        // Clips are in order of start, so the first one that stops after f is the one playing
        // there or the next to come.
        for (const AS_DopeSheetSoundCell& candidate : m_cells)
            if (candidate.GetSoundBuffer() && int64_t(candidate.GetStopFrame()) > f) {
                cell = &candidate;
                break;
            }
        if (!cell)
            break;
        // Jumps over the silence before the clip, but not past the end of the range; the pass that
        // takes the clip pads the gap.
        if (int64_t(cell->GetStartFrame()) > f) {
            f = std::min<int64_t>(cell->GetStartFrame(), end);
            continue;
        }
        padTo(f);
        const MMX_SoundBuffer* buffer = cell->GetSoundBuffer();
        const MMX_SoundBufferDesc& desc = buffer->GetProperties();
        const int64_t start = desc.m_startFrame;
        const int64_t stop = desc.m_endFrame;
        const double loopLength = double(desc.m_outPoint) - double(desc.m_inPoint);
        // A loop of no length plays nothing (and would divide by zero).
        if (loopLength > 0.0 && std::isfinite(loopLength)) {
            const double total = desc.m_loopCount * loopLength;
            // Seconds from the clip's start to where reading ends: the first of the range's end,
            // the clip's stop and the last loop's end.
            const double tEnd = std::min(double(std::min(end, stop) - start) / rate, total);
            double t = double(f - start) / rate;
            // Finds the loop pass in which f falls and the time within it: 5 seconds into a clip
            // with loops of 2 seconds gives pass 2 and 1 second.
            double i = std::trunc(t / loopLength);
            t -= i * loopLength;
            const MMX_SoundData::WaveForm* waveForm = buffer->GetSoundData()->GetWFFData();
            for (; i < desc.m_loopCount; i += 1.0, t = 0.0) {
                // A pass ends at the loop's end or where reading ends, whichever is first. With an
                // in point of 0.5, loops of 2 seconds and tEnd 5, pass 1 reads to 2.5 and pass 2
                // only to 1.5. In pass 3 the stop falls before the start, which ends the loop.
                const double tStop = std::min(desc.m_inPoint + tEnd - i * loopLength, desc.m_inPoint + loopLength);
                const double tStart = desc.m_inPoint + t;
                if (tStart > tStop)
                    break;
                MMX_SoundBuffer::Range range;
                float span = 0.0f;
                bool twoChannels = false;
                if (!waveForm)
                    break;
                const bool read = buffer->GetWaveFormAmplitude(
                    range, static_cast<float>(tStart), static_cast<float>(tStop), span, twoChannels);
                // The range read can reach past the stored waveform, and copying beyond its end
                // would be invalid.
                const uint32_t to = read ? std::min<uint32_t>(range.last, static_cast<uint32_t>(waveForm->size())) : 0;
                if (read) {
                    stereo = stereo || twoChannels;
                    if (range.first < to)
                        pairs.insert(pairs.end(), waveForm->begin() + range.first, waveForm->begin() + to);
                }
                // Every whole loop after the first reads the same span; when that
                // span adds nothing, or the loop is shorter than one entry (it
                // repeats an entry per loop, billions of times, far more than its
                // time holds), the whole loops up to the last partial one are
                // skipped.
                const bool shorterThanAnEntry = loopLength * double(MMX_SoundData::kWaveFormRate) < 1.0;
                // Only a full pass from the loop's start may trigger the skip, as it is alike to
                // those that follow. With tEnd 5 and loops of 2, i is set to 1 and the loop's own
                // step makes it 2, the partial last pass.
                if ((!read || range.first >= to || shorterThanAnEntry) && t == 0.0
                    && tStop == desc.m_inPoint + loopLength)
                    i = std::max(i, std::floor(tEnd / loopLength) - 1.0);
            }
        }
        f = std::min(stop, end);
    }
    // Covers silence after the last clip and entries that a clip came short of.
    padTo(end);
}

void AS_SoundLevel::GetBuffers(std::vector<MMX_SoundBuffer*>& buffers) const
{
    // Clips without a buffer add a null, so callers must test each entry.
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        buffers.push_back(cell.GetSoundBuffer());
}

void AS_SoundLevel::GetSoundCellList(CellList& cells) const
{
    cells.clear();
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        AS_DopeSheetSoundCell copy;
        // Hands out clones, so changes to the list do not reach this level until SetSoundCellList
        // gives it back.
        cell.Clone(copy);
        cells.push_back(std::move(copy));
    }
}

void AS_SoundLevel::SetSoundCellList(CellList cells)
{
    for (AS_DopeSheetSoundCell& cell : cells)
        cell.TakeOverSoundBuffer();
    // The list is taken in the order it has, without sorting: the caller must supply it by start
    // frame.
    m_cells = std::move(cells);
}

void AS_SoundLevel::SortCells()
{
    // The stable sort leaves clips with the same start frame in the order they had.
    std::stable_sort(m_cells.begin(), m_cells.end());
}

void AS_SoundLevel::InsertSorted(AS_DopeSheetSoundCell cell)
{
    // A split's second half comes from a clone, whose buffer is ours.
    cell.TakeOverSoundBuffer();
    const uint32_t start = cell.GetStartFrame();
    // Places the clip before the first one that starts later, thus after those with an equal
    // start. The insertion can move the whole list in memory, so pointers to clips held by callers
    // no longer count.
    auto at = std::find_if(m_cells.begin(), m_cells.end(),
        [start](const AS_DopeSheetSoundCell& other) { return other.GetStartFrame() > start; });
    m_cells.insert(at, std::move(cell));
}

void AS_SoundLevel::CreateCells(int frame, bool, int count)
{
    // Opens a gap of count frames. With a clip from 0 to 20, frame 8 and count 5, the split gives
    // 0 to 8 and 8 to 20, and the second half moves to 13 to 25. On a silent frame the split does
    // nothing.
    SplitSoundCell(GetSoundCellAt(frame), frame);
    MoveAllSoundCellAfterFrame(frame, LastFrame(), count);
}

void AS_SoundLevel::DeleteCells(int first, int count, const DD_DropMode& mode)
{
    DeleteCells(first, count, static_cast<int>(mode.m_eraseKind));
}

bool AS_SoundLevel::DeleteCells(int32_t frame, int32_t count, int eraseKind)
{
    // Must come before the shift: it clears the frames into which the later clips move. Closing up
    // can bring two pieces of one sound together, so the merge runs last.
    EmptyCells(frame, count);
    if (eraseKind == kEraseCloseUp) {
        MoveAllSoundCellAfterFrame(frame, LastFrame(), -count);
        MergeSoundCells();
    }
    return true;
}

// Silences count frames without moving the rest. A clip from 0 to 20 emptied at 8 for 5 frames
// leaves 0 to 8 and 13 to 20.
void AS_SoundLevel::EmptyCells(int32_t frame, int32_t count)
{
    if (count <= 0)
        return;
    const int64_t end = int64_t(frame) + count;
    SplitSoundCell(GetSoundCellAt(frame), frame);
    // A range end beyond what a frame number can hold needs no split there.
    if (end <= INT32_MAX)
        SplitSoundCell(GetSoundCellAt(int32_t(end)), int32_t(end));
    // After the two splits every clip sounding in the range starts in it.
    std::erase_if(m_cells, [&](const AS_DopeSheetSoundCell& cell) {
        // Cells without a buffer stay in the list, even inside the range.
        return cell.GetSoundBuffer() && int64_t(cell.GetStartFrame()) >= frame && int64_t(cell.GetStartFrame()) < end;
    });
}

bool AS_SoundLevel::Remove(int32_t frame)
{
    const int64_t index = IndexAt(frame);
    // Removing at a silent frame changes nothing and still returns true.
    if (index >= 0)
        m_cells.erase(m_cells.begin() + index);
    return true;
}

bool AS_SoundLevel::Remove(AS_DopeSheetSoundCell* cell)
{
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it)
        if (&*it == cell) {
            m_cells.erase(it);
            break;
        }
    return true;
}

void AS_SoundLevel::SplitSoundCell(AS_DopeSheetSoundCell* cell, int32_t frame)
{
    if (!cell || !cell->GetSoundBuffer())
        return;
    // Both frames are read before any trimming, because the trims below are counted from the
    // clip's original extent.
    const uint32_t start = cell->GetStartFrame();
    const uint32_t stop = cell->GetStopFrame();
    // Only a frame strictly inside splits; at the clip's start, one half would be empty. So
    // callers may split at any frame without a test of their own.
    if (!(int64_t(start) < frame && int64_t(frame) < int64_t(stop)))
        return;
    AS_DopeSheetSoundCell second;
    // The clone is taken while the clip is still whole. Splitting 10 to 30 at 18 then trims 12
    // frames off the end of the first and 8 off the start of the second.
    cell->Clone(second);
    cell->TrimFrameAtEnd(int32_t(stop - uint32_t(frame)));
    second.TrimFrameAtStart(int32_t(uint32_t(frame) - start));
    // Last on purpose: the insertion may move the clips in memory, after which the cell pointer
    // must not be used.
    InsertSorted(std::move(second));
}

// Joins neighbouring clips that play one unbroken stretch of the same sound, which undoes splits
// that left no audible change. A pair must touch in frames and agree in sound, envelope, volume
// and loop count.
void AS_SoundLevel::MergeSoundCells()
{
    const float rate = static_cast<float>(GetFrameRate());
    size_t i = 0;
    while (m_cells.size() > 1 && i + 1 < m_cells.size()) {
        AS_DopeSheetSoundCell& a = m_cells[i];
        AS_DopeSheetSoundCell& b = m_cells[i + 1];
        const MMX_SoundBuffer* bufferA = a.GetSoundBuffer();
        const MMX_SoundBuffer* bufferB = b.GetSoundBuffer();
        // Cells whose sound was missing carry no timing to join: they are
        // never merged, so that neither loses what it was stored with. Clips
        // of other volumes or loop counts would change what is heard.
        bool merge = bufferA && bufferB && bufferA->GetSoundData() == bufferB->GetSoundData();
        if (merge) {
            const MMX_SoundBufferDesc& da = bufferA->GetProperties();
            const MMX_SoundBufferDesc& db = bufferB->GetProperties();
            // The last test asks whether the second clip starts in the sound where the first
            // stops. At 12 frames a second, a clip from 0 to 12 with in point 0 reaches 1.0, so
            // the next must have an in point within one sample of 1.0.
            merge = da.m_endFrame == db.m_startFrame && da.m_envelope.GetPoints() == db.m_envelope.GetPoints()
                && da.m_volume == db.m_volume && da.m_loopCount == db.m_loopCount
                && std::fabs(static_cast<float>(da.m_endFrame - da.m_startFrame) / rate + da.m_inPoint - db.m_inPoint)
                    <= kOneSample;
        }
        if (!merge) {
            ++i;
            continue;
        }
        // The joined clip keeps the start and in point of the first and takes the end and out
        // point of the second.
        MMX_SoundBufferDesc joined = bufferA->GetProperties();
        joined.m_endFrame = bufferB->m_endFrame;
        joined.m_outPoint = bufferB->m_outPoint;
        // Comes before the lip-sync copy, so that the first clip already covers the frames whose
        // shapes it is given.
        a.SetProperties(&joined);
        if (b.LipSyncInfoExist()) {
            // Shapes that were not valid in the second clip mark the joined clip's as not valid
            // either.
            const bool invalidate = !b.LipSyncIsValid();
            for (uint32_t f = b.GetStartFrame(); f < b.GetStopFrame(); ++f) {
                int shape = 0;
                UT_String name;
                if (!b.GetLipSyncInfo(int32_t(f), shape, name))
                    continue;
                a.SetLipSyncInfo(int32_t(f), shape, invalidate);
                a.SetLipSyncInfo(int32_t(f), name);
            }
        }
        m_cells.erase(m_cells.begin() + i + 1);
        // Starts over from the front, since the joined clip is a new neighbour to those around it.
        // The references a and b are taken afresh on each round.
        i = 0;
    }
}

void AS_SoundLevel::ShiftSoundCell(AS_DopeSheetSoundCell* cell, int32_t delta)
{
    MMX_SoundBufferDesc desc;
    // A cell that gives no properties has no timing to move and is left alone.
    if (!cell || !cell->GetProperties(&desc))
        return;
    desc.m_startFrame = ClampFrame(int64_t(desc.m_startFrame) + delta);
    desc.m_endFrame = ClampFrame(int64_t(desc.m_endFrame) + delta);
    cell->SetProperties(&desc);
}

int32_t AS_SoundLevel::MoveAllSoundCellAfterFrame(int32_t first, int32_t last, int32_t delta)
{
    auto moves = [&](const AS_DopeSheetSoundCell& cell) {
        // Goes by the start frame alone: a clip that begins before first and sounds on past it
        // stays put. Callers that open or close a gap split there beforehand.
        const int64_t start = cell.GetStartFrame();
        return cell.GetSoundBuffer() && first <= start && start <= last;
    };
    if (delta <= 0) {
        for (AS_DopeSheetSoundCell& cell : m_cells)
            if (moves(cell))
                ShiftSoundCell(&cell, delta);
    } else {
        // Moves to the right go from the back, moves to the left from the front, so a clip does
        // not land on a neighbour still waiting to move. Shifting 10 to 20 and 20 to 30 by 5 first
        // makes the second 25 to 35.
        for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it)
            if (moves(*it))
                ShiftSoundCell(&*it, delta);
    }
    return delta;
}

int32_t AS_SoundLevel::Import(UT_SharedPtr<MMX_SoundData> sound, int32_t frame)
{
    // A frame already covered by a clip is refused. The result is the number of frames placed, and
    // 0 means that the level is unchanged.
    if (!sound || frame < 0 || GetSoundCellAt(frame))
        return 0;
    std::unique_ptr<MMX_SoundBuffer> buffer(MMX_SoundBuffer::Create(sound, GetFrameRate()));
    if (!buffer)
        return 0;
    MMX_SoundBufferDesc desc = buffer->GetProperties();
    desc.m_startFrame = uint32_t(frame);
    desc.m_endFrame = ClampFrame(int64_t(desc.m_endFrame) + frame);
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        if (cell.GetStartFrame() > uint32_t(frame)) {
            // The new clip is cut where the next one starts. A buffer of 48 frames placed at 10
            // would end at 58; with a clip starting at 30 it ends there, and 20 is returned.
            if (desc.m_endFrame >= cell.GetStartFrame())
                desc.m_endFrame = cell.GetStartFrame();
            break;
        }
    buffer->SetProperties(desc);
    const int32_t length = int32_t(buffer->m_endFrame - buffer->m_startFrame);
    InsertSorted(AS_DopeSheetSoundCell(std::move(buffer)));
    return length;
}

int32_t AS_SoundLevel::Import(const PL_FileSpec& file, int32_t frame)
{
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    if (!manager)
        return 0;
    // A file that gives no sound arrives as null, which the other Import answers with 0.
    return Import(manager->CreateImportedFile(file), frame);
}

int32_t AS_SoundLevel::Import(UT_SharedPtr<MMX_SoundData> sound, const MMX_SoundBufferDesc& desc)
{
    // Only the start frame is checked here, and the given timing is used as it is: unlike the
    // import at a frame, this one cuts nothing at the next clip. DropCells does that before it
    // calls.
    if (!sound || desc.m_startFrame > uint32_t(INT32_MAX) || GetSoundCellAt(int32_t(desc.m_startFrame)))
        return 0;
    std::unique_ptr<MMX_SoundBuffer> buffer(MMX_SoundBuffer::Create(sound, GetFrameRate()));
    if (!buffer)
        return 0;
    buffer->SetProperties(desc);
    const int32_t length = int32_t(buffer->m_endFrame - buffer->m_startFrame);
    InsertSorted(AS_DopeSheetSoundCell(std::move(buffer)));
    return length;
}

bool AS_SoundLevel::DropSound(
    const unsigned char* bytes, uint32_t length, const UT_String& name, int32_t frame, int writeKind, int32_t& count)
{
    count = 0;
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    UT_SharedPtr<MMX_SoundData> sound = manager ? manager->CreateWithPtr(name, bytes, length) : nullptr;
    if (!sound)
        return false;
    // The sound has been found or added in the manager by now, but no clip is placed and count
    // stays 0.
    if (writeKind == kWriteNothing)
        return true;
    if (writeKind == kWriteInsert) {
        // Learning the length reads the sound's format, which throws for a
        // sound that cannot be read: before anything changes.
        std::unique_ptr<MMX_SoundBuffer> probe(MMX_SoundBuffer::Create(sound, GetFrameRate()));
        const int32_t soundLength = probe ? int32_t(probe->m_endFrame - probe->m_startFrame) : 0;
        probe.reset();
        // Splitting and shifting open a gap exactly as long as the sound, so the import finds the
        // frame free and does not cut the clip.
        SplitSoundCell(GetSoundCellAt(frame), frame);
        MoveAllSoundCellAfterFrame(frame, LastFrame(), soundLength);
        Import(sound, frame);
        count = soundLength;
        return true;
    }
    // Without insertion nothing is moved: on a covered frame no clip is placed, count is 0 and the
    // result is still true.
    count = Import(sound, frame);
    return true;
}

bool AS_SoundLevel::DropSound(const unsigned char* bytes, uint32_t length, const UT_String& name, int32_t frame,
    const DD_DropMode& mode, int32_t& count)
{
    return DropSound(bytes, length, name, frame, int(mode.GetWriteKind()), count);
}

void AS_SoundLevel::ComputeLipSync(int32_t frame, CLipSyncProgressCallBack* progress)
{
    AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    if (!cell)
        return;
    // Stands in when the caller passes no progress object, so the computation gets one in either
    // case.
    CLipSyncQuietProgress silent;
    LipSyncAlgorithm::CoreLipSyncCompute(cell, double(GetFrameRate()), progress ? progress : &silent);
}

void AS_SoundLevel::SetActiveLipSync(int32_t frame, CLipSyncProgressCallBack* progress)
{
    AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    if (!cell)
        return;
    // The progress pointer is also the switch: null turns lip-sync mode off, anything else turns
    // it on.
    cell->SetLipSyncMode(progress != nullptr);
    // Shapes already there are kept, edits included; only a clip without them is computed.
    if (progress && !cell->LipSyncInfoExist())
        LipSyncAlgorithm::CoreLipSyncCompute(cell, double(GetFrameRate()), progress);
}

void AS_SoundLevel::SetLipSyncInfo(int32_t frame, int shape)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->SetLipSyncInfo(frame, shape, true);
}

void AS_SoundLevel::SetLipSyncName(int32_t frame, const UT_String& name)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->SetLipSyncInfo(frame, name);
}

void AS_SoundLevel::ValidateLipSync(int32_t frame)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->ValidateLipSync();
}

void AS_SoundLevel::CreateDragProperties(DD_DragDataStore* data) const
{
    if (!data)
        return;
    // The common properties go first and the flag last, the order in which DropProperties reads
    // them.
    AS_DopeSheetLevelObj::CreateDragProperties(data);
    data->GetStore() << m_streamed;
}

std::unique_ptr<DD_DragDataStore> AS_SoundLevel::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(data.get());
    return data;
}

void AS_SoundLevel::DropProperties(DD_DragDataStore* data, bool apply)
{
    if (!apply || !data)
        return;
    CPersistentStore& store = data->GetStore();
    const int32_t version = store.GetFileVersion();
    // Records of these two versions begin with one more number, which must be read past to reach
    // the rest.
    if (version == 30 || version == 31) {
        double ignored = 0.0;
        store >> ignored;
    }
    const DroppedProperties base = ReadDroppedProperties(store);
    // Records too old to hold the flag leave the level's own setting as it is.
    bool streamed = m_streamed;
    if (version > kLastUnstreamedVersion)
        store >> streamed;
    // Applied only after the whole record was read, so a read error leaves the level untouched.
    ApplyDroppedProperties(base, true);
    m_streamed = streamed;
}

std::unique_ptr<CPersistentObjBase> AS_SoundLevel::CreateSequence(
    int32_t first, int32_t count, DB_RegisterObjList& list, const DD_DragMode&, const AS_DopeSheetId&, DD_DragBmpList*)
{
    auto data = std::make_unique<DD_DragDataStore>();
    StoreCells(first, count, data->GetStore(), list);
    return data;
}

// All sound levels use this one bank name, so that a sound brought in by one level of a drop is
// found by the others.
const UT_String& AS_SoundLevel::SharedBankName()
{
    static const UT_String name(u"%%%%%AllSoundLevelsInTheSameCellBanks%%%");
    return name;
}

bool AS_SoundLevel::DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence, const DD_DropMode& mode,
    DD_SharedCellsBankList& banks, DB_RegisterObjList& list, bool, const AS_DopeSheetId&, AS_SPCompositionOrder&,
    CAnimationSetObj*, UT_ComplexCommand*)
{
    auto* data = dynamic_cast<DD_DragDataStore*>(&sequence);
    if (!data)
        return false;
    DD_SharedCellsBank* bank = banks.FindBank(SharedBankName());
    // The first sound level of a drop creates the bank; later ones find it by its name.
    if (!bank) {
        bank = new DD_SharedCellsBank(GetLevelId(), SharedBankName(), GetCommonLevelId());
        banks.AddBank(bank, true);
    }
    DropCells(first, count, data->GetStore(), mode.GetWriteKind(), *bank, list);
    return false;
}

void AS_SoundLevel::StoreCells(int32_t first, int32_t count, CPersistentStore& store, DB_RegisterObjList& list) const
{
    const int64_t end = int64_t(first) + std::max(count, 0);
    std::vector<const AS_DopeSheetSoundCell*> cells;
    // Takes each clip with at least one frame in the range, also those that reach over its edges.
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        if (cell.GetSoundBuffer() && int64_t(cell.GetStartFrame()) < end && int64_t(cell.GetStopFrame()) > first)
            cells.push_back(&cell);
    const float rate = static_cast<float>(GetFrameRate());
    store << static_cast<uint32_t>(cells.size());
    for (const AS_DopeSheetSoundCell* cell : cells) {
        MMX_SoundBufferDesc desc = cell->GetSoundBuffer()->GetProperties();
        int64_t firstWritten = desc.m_startFrame;
        // Frames are written relative to first. With first 10 at 12 frames a second, a clip from 4
        // is written as starting at 0, with its in point moved on by 6 / 12 = 0.5 seconds so that
        // the same sound is heard. A clip starting at 15 is written as 5.
        if (int64_t(desc.m_startFrame) < first) {
            desc.m_inPoint += static_cast<float>(first - int64_t(desc.m_startFrame)) / rate;
            desc.m_startFrame = 0;
            firstWritten = first;
        } else {
            desc.m_startFrame -= uint32_t(first);
        }
        if (int64_t(desc.m_endFrame) > end) {
            desc.m_endFrame = uint32_t(count);
            desc.m_outPoint = desc.m_inPoint + static_cast<float>(count) / rate;
        } else {
            desc.m_endFrame -= uint32_t(first);
        }
        store << cell->GetSoundBuffer()->GetSoundName() << desc;
        const bool hasLipSync = cell->LipSyncInfoExist();
        store << hasLipSync;
        if (hasLipSync) {
            store << cell->LipSyncIsValid() << cell->InLipSyncMode();
            // Writes one shape and name for every frame, with 0 where there is none, because the
            // record holds no number of entries: the reader derives it from the timing. The shapes
            // are looked up at the level's own frames, from firstWritten on.
            for (uint32_t k = 0; k < desc.m_endFrame - desc.m_startFrame; ++k) {
                int shape = 0;
                UT_String name;
                if (!cell->GetLipSyncInfo(int32_t(firstWritten + k), shape, name))
                    shape = 0;
                store << int32_t(shape) << name;
            }
        }
        UT_SharedPtr<MMX_SoundData> sound = cell->GetSoundData();
        // The bytes of a sound travel once per drag. Further clips that play it write a length of
        // 0, and the reader finds the sound by the name written above.
        if (list.IsRegistered(sound.Get())) {
            store << int32_t(0);
            continue;
        }
        uint32_t length = 0;
        const unsigned char* bytes = sound->GetSoundDataPtr(length);
        if (!bytes)
            length = 0;
        store << length;
        if (length != 0)
            store.StoreBuffer(bytes, length);
        list.RegisterStore(sound.Get());
    }
}

namespace {

// One clip of a drag record, read whole before the level changes.
struct DroppedClip
{
    MMX_SoundBufferDesc desc;
    // Both fades stay at -1 unless the record has the old timing layout.
    int32_t fadeIn = -1;
    int32_t fadeOut = -1;
    bool hasLipSync = false;
    // Whether the shapes still fitted the sound when written; shown is whether the clip was in
    // lip-sync mode.
    bool valid = false;
    bool shown = false;
    // One entry per frame, counted from the clip's start.
    std::vector<std::pair<int32_t, UT_String>> shapes;
    UT_SharedPtr<MMX_SoundData> sound;
};

} // namespace

// Works in three stages: read the whole record, make sure that every sound can be used, and only
// then change the level. Errors thrown in the first two leave the clips as they were.
void AS_SoundLevel::DropCells(int32_t frame, int32_t count, CPersistentStore& store, int writeKind,
    DD_SharedCellsBank& bank, DB_RegisterObjList& list)
{
    const int32_t version = store.GetFileVersion();
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();

    // The smallest clip: an empty name, the timing, the lip-sync flag and a
    // byte count.
    constexpr uint32_t kLeastClipBytes = 4 + 28 + 1 + 4;
    uint32_t clipCount = 0;
    store >> clipCount;
    // The number is checked against the limit and the bytes left before the vector is sized, so a
    // damaged one cannot claim huge memory: 1000 clips need at least 37000 bytes.
    if (clipCount > kMaxFrames)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(clipCount) * kLeastClipBytes);
    std::vector<DroppedClip> clips(clipCount);
    for (DroppedClip& clip : clips) {
        UT_String name;
        store >> name;
        if (version <= kLastExtraNameVersion) {
            UT_String ignored;
            store >> ignored;
        }
        if (version <= kLastOldTimingVersion)
            clip.desc.LoadOldFormat(store, clip.fadeIn, clip.fadeOut);
        else
            store >> clip.desc;
        store >> clip.hasLipSync;
        if (clip.hasLipSync) {
            store >> clip.valid >> clip.shown;
            // No frame count is stored, so the timing has to be read before the shapes.
            const uint32_t frames = clip.desc.m_endFrame - clip.desc.m_startFrame;
            // A shape and an empty name at least per frame.
            if (frames > kMaxFrames)
                store.ThrowUnexpectedData();
            store.RequireRemaining(uint64_t(frames) * 8);
            clip.shapes.resize(frames);
            for (auto& [shape, shapeName] : clip.shapes)
                store >> shape >> shapeName;
        }
        uint32_t length = 0;
        store >> length;
        if (length != 0) {
            clip.sound = AS_ReadCarriedSound(store, length, name);
            // The sound may be kept under another name than the one it was dragged with. The bank
            // notes which, for later clips that carry only the dragged name.
            if (clip.sound)
                bank.AddCell(name, clip.sound->GetName());
            // The writer numbered the sound among the drag's shared objects:
            // the reader keeps in step, whether or not the sound came in.
            list.RegisterLoadValue(clip.sound.Get());
        } else if (manager) {
            // A length of 0 means that the sound came earlier or not at all; if the bank does not
            // know the name, the clip stays without a sound and is not placed.
            const UT_String known = bank.FindCell(name);
            if (!known.empty())
                clip.sound = manager->Find(known);
        }
    }

    // Returns only after reading everything, so that the bank and the list of shared objects are
    // up to date for the levels that follow.
    if (writeKind == kWriteNothing)
        return;
    // Every sound must be readable before the level changes: a failure
    // afterwards would leave a split or a shift that no undo records.
    for (const DroppedClip& clip : clips)
        if (clip.sound)
            std::unique_ptr<MMX_SoundBuffer>(MMX_SoundBuffer::Create(clip.sound, GetFrameRate()));

    // Inserting pushes the later clips back by count frames; any other kind clears those frames
    // instead.
    SplitSoundCell(GetSoundCellAt(frame), frame);
    if (writeKind == kWriteInsert)
        MoveAllSoundCellAfterFrame(frame, LastFrame(), count);
    else
        DeleteCells(frame, count, 1);

    for (DroppedClip& clip : clips) {
        // Record frames count from the start of the drag: a clip at 5 dropped at frame 40 starts
        // at 45. The 64-bit sums let clips beyond the frame range be seen and left out.
        const int64_t start = int64_t(clip.desc.m_startFrame) + frame;
        const int64_t stop = int64_t(clip.desc.m_endFrame) + frame;
        if (start < 0 || stop > INT32_MAX)
            continue;
        clip.desc.m_startFrame = uint32_t(start);
        clip.desc.m_endFrame = uint32_t(stop);
        // A record's clips fit the frames the drop opened; a crafted one
        // could reach over a clip already there, which is cut short as an
        // import at a frame is.
        for (const AS_DopeSheetSoundCell& cell : m_cells)
            if (cell.GetSoundBuffer() && cell.GetStartFrame() > clip.desc.m_startFrame) {
                clip.desc.m_endFrame = std::min(clip.desc.m_endFrame, cell.GetStartFrame());
                break;
            }
        // Lip-sync and fades go only to the clip just placed, never to a
        // clip that already held the frame.
        if (!clip.sound || Import(clip.sound, clip.desc) == 0)
            continue;
        // Looked up after the import, which has just inserted the clip into the list.
        AS_DopeSheetSoundCell* cell = GetSoundCellAt(int32_t(start));
        if (!cell)
            continue;
        if (clip.hasLipSync) {
            // Old shapes are cleared before the recorded ones are set. These are passed with
            // false, unlike an edit by the user, so that storing them does not mark the lip-sync
            // as out of date.
            cell->ClearLipSync(clip.valid);
            cell->SetLipSyncMode(clip.shown);
            for (size_t k = 0; k < clip.shapes.size(); ++k) {
                cell->SetLipSyncInfo(int32_t(start + int64_t(k)), clip.shapes[k].first, false);
                cell->SetLipSyncInfo(int32_t(start + int64_t(k)), clip.shapes[k].second);
            }
        }
        if (version <= kLastOldTimingVersion) {
            MMX_SoundData::SoundFormat format;
            MMX_SoundBuffer* buffer = cell->GetSoundBuffer();
            // The old fades can be converted only with the sound's sample rate, so this waits
            // until the clip has its buffer.
            if (buffer->GetSoundFormat(format)) {
                MMX_SoundBufferDesc fixed = buffer->GetProperties();
                fixed.FixForOldFormat(clip.fadeIn, clip.fadeOut, format.sampleRate);
                buffer->SetProperties(fixed);
            }
        }
        // Comes after lip-sync and timing are complete, since a clip joined to its neighbour hands
        // them over as they are then. The cell pointer is not to be used afterwards.
        MergeSoundCells();
    }
}

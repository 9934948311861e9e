/*
 * Applies the sound-level editor's edits to the caller's clip list. A typical setter copies a
 * clip's descriptor with Properties, limits the request against the neighbouring clips or the
 * sound's length, returns early if nothing would change, then writes back with Store and tells
 * observers through Notify. The list must stay sorted by start frame without overlaps, because the
 * limits look just at the clips directly before and after. Moves, imports and erasures change the
 * list itself, so they also look after the selection, the playback range or the cached playback
 * collection. Drawing only reads the clips.
 */
#include "SE_SoundLevelDlgData.h"

#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundCol.h"
#include "AS_SoundFileManager.h"
#include "GUT_FileDialog.h"
#include "GUT_ProgressWnd.h"
#include "LipSyncAlgorithm.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundBufferDesc.h"
#include "MMX_Util.h"
#include "PL_DeviceContext.h"
#include "PL_FilePath.h"
#include "PL_Window.h"
#include "UT_LoadString.h"
#include "UT_Point.h"
#include "UT_Size.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// The longest sound, in seconds, that all passes of a clip may make.
constexpr double kSedMaxLoopedSeconds = 24000.0;

// Clip frames are unsigned 32-bit values, so a frame such as 3000000000 is held at 2147483647 here
// instead of wrapping to a negative number.
int32_t SedToFrame(int64_t frame)
{
    return static_cast<int32_t>(std::clamp<int64_t>(frame, INT32_MIN, INT32_MAX));
}

// A range marker (1-based) following a clip edge (0-based) that moves from
// `from` to `to`: a marker on the edge, or passed over by it, goes with it.
float SedFollowEdge(float marker, int64_t from, int64_t to)
{
    // For an edge moving from 10 to 15, marker 11 (p = 10) and marker 14 (p = 13) both become 16,
    // while marker 16 (p = 15) stays. Going back from 15 to 10, marker 16 becomes 11 again.
    const double p = double(marker) - 1.0;
    const double low = double(std::min(from, to));
    const double high = double(std::max(from, to));
    if (p == double(from) || (low < p && p < high))
        return float(to + 1);
    return marker;
}

} // namespace

SE_SoundLevelDlgData::SE_SoundLevelDlgData() = default;

SE_SoundLevelDlgData::SE_SoundLevelDlgData(
    std::vector<AS_DopeSheetSoundCell>* clips, bool& streamed, int32_t frameRate, uint32_t soundColour)
{
    SetPars(clips, streamed, frameRate, soundColour);
}

SE_SoundLevelDlgData::~SE_SoundLevelDlgData() = default;

void SE_SoundLevelDlgData::SetPars(
    std::vector<AS_DopeSheetSoundCell>* clips, bool& streamed, int32_t frameRate, uint32_t soundColour)
{
    // The list and the flag are kept by pointer, so both must outlive this object or the next
    // SetPars. Zoom, selection and range stay as they were, and no notice is sent.
    m_clips = clips;
    m_streamed = &streamed;
    m_frameRate = frameRate;
    m_soundColour = soundColour;
    m_levelPlayBack.reset();
}

int SE_SoundLevelDlgData::GetNbOfBuffer() const
{
    // A missing list counts as empty, so HasClip is false for every index and Clip throws before
    // it could dereference the null pointer.
    return m_clips ? static_cast<int>(std::min<std::size_t>(m_clips->size(), INT_MAX)) : 0;
}

AS_DopeSheetSoundCell& SE_SoundLevelDlgData::Clip(int index) const
{
    // The returned reference points into the vector: inserting, erasing or reordering clips
    // invalidates it.
    if (!HasClip(index))
        throw std::out_of_range("sound clip index out of range");
    return (*m_clips)[static_cast<std::size_t>(index)];
}

MMX_SoundBufferDesc SE_SoundLevelDlgData::Properties(int index) const
{
    // The caller gets its own descriptor; changes to it reach the clip only through Store.
    MMX_SoundBufferDesc desc;
    Clip(index).GetProperties(&desc);
    return desc;
}

void SE_SoundLevelDlgData::Store(int index, const MMX_SoundBufferDesc& desc)
{
    // The whole descriptor is written, so callers start from Properties to keep the fields they
    // don't mean to change. Store sends no notice; that is left to the caller.
    Clip(index).SetProperties(&desc);
}

void SE_SoundLevelDlgData::Notify(uint32_t bits)
{
    UpdateAllObserver(nullptr, SE_UpdateData {bits});
}

MMX_SoundBuffer* SE_SoundLevelDlgData::GetSoundBuffer(int index) const
{
    return Clip(index).GetSoundBuffer();
}

bool SE_SoundLevelDlgData::GetSoundFormat(int index, MMX_SoundData::SoundFormat& format) const
{
    // Without a buffer the result is false and `format` keeps what the caller had in it.
    const MMX_SoundBuffer* buffer = GetSoundBuffer(index);
    return buffer && buffer->GetSoundFormat(format);
}

void SE_SoundLevelDlgData::GetFileName(int index, UT_String& name) const
{
    const MMX_SoundBuffer* buffer = GetSoundBuffer(index);
    name = buffer ? buffer->GetSoundName() : UT_String();
}

int32_t SE_SoundLevelDlgData::GetStartFrame(int index) const
{
    return SedToFrame(Clip(index).GetStartFrame());
}

int32_t SE_SoundLevelDlgData::GetStopFrame(int index) const
{
    return SedToFrame(Clip(index).GetStopFrame());
}

float SE_SoundLevelDlgData::GetStartTime(int index) const
{
    return Properties(index).m_inPoint;
}

float SE_SoundLevelDlgData::GetStopTime(int index) const
{
    return Properties(index).m_outPoint;
}

float SE_SoundLevelDlgData::GetVolume(int index) const
{
    return Properties(index).m_volume;
}

int32_t SE_SoundLevelDlgData::GetLooping(int index) const
{
    return SedToFrame(Properties(index).m_loopCount);
}

bool SE_SoundLevelDlgData::GetEnvelope(int index, MMX_EnvelopeDesc& envelope) const
{
    // The output is overwritten even when the result is false, in which case it holds an envelope
    // without points.
    envelope = Properties(index).m_envelope;
    return !envelope.GetPoints().empty();
}

int32_t SE_SoundLevelDlgData::GetFirstStartFrame() const
{
    return GetNbOfBuffer() > 0 ? GetStartFrame(0) : 0;
}

int32_t SE_SoundLevelDlgData::GetLastStopFrame() const
{
    // The last clip in the list also has the latest stop frame only because the list is sorted and
    // free of overlaps.
    return GetNbOfBuffer() > 0 ? GetStopFrame(GetNbOfBuffer() - 1) : 0;
}

float SE_SoundLevelDlgData::GetPixelPerSecond() const
{
    return 948.0f * m_zoom + 12.0f;
}

float SE_SoundLevelDlgData::GetPixelPerFrame() const
{
    // At full zoom and 24 frames per second this gives 960 / 24 = 40 pixels per frame. The test
    // keeps an unbound model, whose rate is 0, from dividing by zero.
    return m_frameRate > 0 ? GetPixelPerSecond() / float(m_frameRate) : 0.0f;
}

void SE_SoundLevelDlgData::GetRange(float& start, float& end) const
{
    start = m_rangeStart;
    end = m_rangeEnd;
}

void SE_SoundLevelDlgData::GetPlaybackRangeSelection(int32_t& start, int32_t& end) const
{
    // The markers are fractional; the cast drops the fraction, so 12.8 becomes frame 12.
    start = static_cast<int32_t>(m_rangeStart);
    end = static_cast<int32_t>(m_rangeEnd);
}

float SE_SoundLevelDlgData::Duration(int index) const
{
    // With the out point as fallback, ClipStopTime cannot push the out point of an unreadable
    // sound any further, though it can still pull it back.
    MMX_SoundData::SoundFormat format;
    if (GetSoundFormat(index, format))
        return format.duration;
    return GetStopTime(index);
}

int32_t SE_SoundLevelDlgData::ClipStartFrame(int index, int32_t frame) const
{
    // The limits are applied in order of rising priority: frame 0, the previous clip's stop, then
    // one frame before this clip's own stop. With the previous stop at 20 and this stop at 30, a
    // request of 5 gives 20 and a request of 35 gives 29.
    int64_t result = std::max<int64_t>(frame, 0);
    if (index > 0)
        result = std::max<int64_t>(result, GetStopFrame(index - 1));
    const int64_t stop = GetStopFrame(index);
    if (result >= stop)
        result = stop - 1;
    return SedToFrame(result);
}

int32_t SE_SoundLevelDlgData::ClipStopFrame(int index, int32_t frame) const
{
    // With this clip starting at 30 and the next at 50, a request of 60 gives 50 and one of 10
    // gives 31, so the clip keeps at least one frame. The last clip has no upper neighbour, and
    // there a negative request gives 31 as well.
    int64_t result = frame;
    if (index + 1 < GetNbOfBuffer()) {
        // Compared as unsigned: a request below 0 also stops at the next clip.
        const uint32_t next = Clip(index + 1).GetStartFrame();
        if (static_cast<uint32_t>(frame) > next)
            result = next;
    }
    const int64_t start = GetStartFrame(index);
    if (result <= start)
        result = start + 1;
    return SedToFrame(result);
}

float SE_SoundLevelDlgData::ClipStartTime(int index, float time) const
{
    // A request at or past the out point is refused, not limited: for a window of 1.0 to 4.0 a
    // request of 5.0 returns 1.0. A negative request becomes 0.
    const MMX_SoundBufferDesc desc = Properties(index);
    const float result = std::max(time, 0.0f);
    return result >= desc.m_outPoint ? desc.m_inPoint : result;
}

float SE_SoundLevelDlgData::ClipStopTime(int index, float time) const
{
    // A request before the in point is refused by returning the present out point; one past the
    // end of the sound is cut to its length.
    const MMX_SoundBufferDesc desc = Properties(index);
    if (time < desc.m_inPoint)
        return desc.m_outPoint;
    return std::min(time, Duration(index));
}

int SE_SoundLevelDlgData::ClipAt(int32_t frame) const
{
    // Stop frames are exclusive, so of two touching clips 10 to 20 and 20 to 30 only the second
    // covers frame 20. Widening to 64 bits keeps a negative frame from comparing as a huge
    // unsigned one. A frame in a gap gives -1.
    for (int i = 0; i < GetNbOfBuffer(); ++i) {
        const AS_DopeSheetSoundCell& clip = Clip(i);
        if (int64_t {clip.GetStartFrame()} <= frame && frame < int64_t {clip.GetStopFrame()})
            return i;
    }
    return -1;
}

bool SE_SoundLevelDlgData::InsertIsOK(int32_t frame) const
{
    return frame >= 0 && ClipAt(frame) < 0;
}

bool SE_SoundLevelDlgData::LipSyncExistAtFrame(int32_t frame) const
{
    const int index = ClipAt(frame);
    return index >= 0 && Clip(index).LipSyncInfoExist();
}

bool SE_SoundLevelDlgData::GetLipSyncInfo(int32_t frame, UT_String& name, int& shape) const
{
    const int index = ClipAt(frame);
    // Outside the clips the name is cleared but `shape` is left untouched, so callers must look at
    // the result first.
    if (index < 0) {
        name.clear();
        return false;
    }
    return Clip(index).GetLipSyncInfo(frame, shape, name);
}

void SE_SoundLevelDlgData::SetSelection(int index)
{
    // The index is not checked against the list; -1 stands for no selection. Setting the same
    // index again sends no notice.
    if (index == m_selection)
        return;
    m_selection = index;
    Notify(SE_UpdateData::kSelection);
}

void SE_SoundLevelDlgData::SetZoomFactor(float zoom)
{
    // Comparing after the limit means that a request of 3 at full zoom is no change and stays
    // silent.
    const float limited = std::clamp(zoom, 0.0f, 1.0f);
    if (limited == m_zoom)
        return;
    m_zoom = limited;
    Notify(SE_UpdateData::kZoom);
}

void SE_SoundLevelDlgData::SetRange(float start, float end)
{
    // A range of 5 to 3 becomes 5 to 6, so an end before the start still leaves one frame to play.
    const float newStart = std::max(1.0f, start);
    const float newEnd = std::max(start + 1.0f, end);
    if (newStart == m_rangeStart && newEnd == m_rangeEnd)
        return;
    m_rangeStart = newStart;
    m_rangeEnd = newEnd;
    Notify(SE_UpdateData::kRange);
}

void SE_SoundLevelDlgData::SetStreamed(bool streamed)
{
    if (m_streamed)
        *m_streamed = streamed;
}

void SE_SoundLevelDlgData::SetStartFrame(int index, int32_t frame)
{
    const int32_t start = ClipStartFrame(index, frame);
    MMX_SoundBufferDesc desc = Properties(index);
    const int64_t old = desc.m_startFrame;
    if (start == old)
        return;
    // Both markers are worked out from the range as it was before the store and the frames notice.
    // The range is set last, so observers hear of the new frames before the new range.
    const float rangeStart = SedFollowEdge(m_rangeStart, old, start);
    const float rangeEnd = SedFollowEdge(m_rangeEnd, old, start);
    desc.m_startFrame = static_cast<uint32_t>(start);
    Store(index, desc);
    Notify(SE_UpdateData::kFrames);
    SetRange(rangeStart, rangeEnd);
}

void SE_SoundLevelDlgData::SetStopFrame(int index, int32_t frame)
{
    const int32_t stop = ClipStopFrame(index, frame);
    MMX_SoundBufferDesc desc = Properties(index);
    // The old stop is widened to 64 bits so that the signed limit and the unsigned field compare
    // by value.
    const int64_t old = desc.m_endFrame;
    if (stop == old)
        return;
    const float rangeStart = SedFollowEdge(m_rangeStart, old, stop);
    const float rangeEnd = SedFollowEdge(m_rangeEnd, old, stop);
    desc.m_endFrame = static_cast<uint32_t>(stop);
    Store(index, desc);
    Notify(SE_UpdateData::kFrames);
    SetRange(rangeStart, rangeEnd);
}

void SE_SoundLevelDlgData::SetStartTime(int index, float time)
{
    MMX_SoundBufferDesc desc = Properties(index);
    // A refused request comes back as the present in point, so the test below ends the call
    // without a store or a notice. The clip's frames don't change with its times.
    const float start = ClipStartTime(index, time);
    if (start == desc.m_inPoint)
        return;
    desc.m_inPoint = start;
    Store(index, desc);
    Notify(SE_UpdateData::kTimes);
}

void SE_SoundLevelDlgData::SetStopTime(int index, float time)
{
    MMX_SoundBufferDesc desc = Properties(index);
    const float stop = ClipStopTime(index, time);
    if (stop == desc.m_outPoint)
        return;
    desc.m_outPoint = stop;
    Store(index, desc);
    Notify(SE_UpdateData::kTimes);
}

void SE_SoundLevelDlgData::SetStartTimeStopTime(int index, float start, float stop)
{
    MMX_SoundBufferDesc desc = Properties(index);
    // A window that sticks out at one end is shifted, keeping its length: in a sound of 10
    // seconds, -1 to 3 becomes 0 to 4, and 8 to 12 becomes 6 to 10.
    if (start < 0.0f) {
        stop -= start;
        start = 0.0f;
    }
    const float duration = Duration(index);
    if (stop > duration) {
        start -= stop - duration;
        stop = duration;
    }
    // The negated comparison refuses an empty or reversed window and also one with a NaN in it,
    // since a comparison with NaN is false.
    if ((start == desc.m_inPoint && stop == desc.m_outPoint) || !(start < stop))
        return;
    desc.m_inPoint = start;
    desc.m_outPoint = stop;
    Store(index, desc);
    Notify(SE_UpdateData::kTimes);
}

void SE_SoundLevelDlgData::SetVolume(int index, float volume)
{
    // A negative index, such as the selection when there is none, is ignored; an index past the
    // end still throws in Properties. Unlike most setters here this one sends no notice.
    if (index < 0)
        return;
    MMX_SoundBufferDesc desc = Properties(index);
    const float limited = std::clamp(volume, 0.0f, 10.0f);
    if (limited == desc.m_volume)
        return;
    desc.m_volume = limited;
    Store(index, desc);
}

void SE_SoundLevelDlgData::SetEnvelope(int index, const MMX_EnvelopeDesc& envelope)
{
    MMX_SoundBufferDesc desc = Properties(index);
    // Only the points are compared, so an envelope with equal points is neither stored nor
    // announced.
    if (desc.m_envelope.GetPoints() == envelope.GetPoints())
        return;
    desc.m_envelope = envelope;
    Store(index, desc);
    Notify(SE_UpdateData::kEnvelope);
}

void SE_SoundLevelDlgData::SetLooping(int index, int32_t loops)
{
    MMX_SoundBufferDesc desc = Properties(index);
    // The in and out points may coincide, and then the length is 0 and the cap, which divides by
    // it, is skipped.
    const double length = double(desc.m_outPoint) - double(desc.m_inPoint);
    int64_t count = std::max<int32_t>(loops, 0);
    if (length != 0.0) {
        // For a 10-second sound played from 2 to 7 the cap is (24000 - 10) / 5 = 4798 passes. A
        // cap below 0, from a sound longer than the maximum or a reversed window, becomes 0.
        const double cap = std::trunc((kSedMaxLoopedSeconds - Duration(index)) / length);
        if (double(count) > cap)
            count = static_cast<int64_t>(std::max(cap, 0.0));
    }
    if (count == int64_t {desc.m_loopCount})
        return;
    desc.m_loopCount = static_cast<uint32_t>(count);
    // At 24 frames per second, a clip starting at 100 with a 5-second window and 3 passes needs to
    // reach 100 + 360 = 460. A clip already that long keeps its stop, so fewer passes never
    // shorten it.
    const double needed = std::trunc(double(desc.m_startFrame) + length * double(count) * m_frameRate);
    if (needed > double(desc.m_endFrame)) {
        // The limit is applied while the value is still a double, because converting one beyond
        // the range of uint32_t is undefined.
        double stop = std::min(needed, double(UINT32_MAX));
        if (index + 1 < GetNbOfBuffer())
            stop = std::min(stop, double(Clip(index + 1).GetStartFrame()));
        desc.m_endFrame = static_cast<uint32_t>(stop);
    }
    Store(index, desc);
    Notify(SE_UpdateData::kLooping);
}

void SE_SoundLevelDlgData::SetSoundDesc(int index, const MMX_SoundBufferDesc& desc)
{
    // Stored as given: no limits, no comparison and no notice, so the caller must keep the clips
    // in order and apart.
    Store(index, desc);
}

void SE_SoundLevelDlgData::CalculateNewRange(
    float& start, float& end, int64_t oldStart, int64_t oldStop, int64_t newStart, int64_t newStop) const
{
    // The order matters when a clip jumps beyond its own length. For 10 to 20 moving to 30 to 40,
    // start marker 11 must become 31; handled by the start edge first, it would then lie between
    // 20 and 40 and be swept on to 41. The end marker needs the opposite order for the same jump
    // backwards.
    start = SedFollowEdge(start, oldStop, newStop);
    start = SedFollowEdge(start, oldStart, newStart);
    end = SedFollowEdge(end, oldStart, newStart);
    end = SedFollowEdge(end, oldStop, newStop);
}

void SE_SoundLevelDlgData::MoveSounds(const std::map<int, int32_t>& newStarts)
{
    const int count = GetNbOfBuffer();
    if (count == 0 || newStarts.empty())
        return;
    // Indices change when clips are reordered, so the selected clip is remembered by its buffer. A
    // selected clip without a buffer cannot be found again and loses the selection.
    const MMX_SoundBuffer* selected = HasClip(m_selection) ? GetSoundBuffer(m_selection) : nullptr;
    float rangeStart = m_rangeStart;
    float rangeEnd = m_rangeEnd;

    struct Placement
    {
        int64_t start;
        int index;
    };
    std::vector<Placement> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto found = newStarts.find(i);
        order.push_back({found != newStarts.end() ? int64_t {found->second} : int64_t {GetStartFrame(i)}, i});
    }
    // Stable, so clips with the same start keep their list order.
    std::stable_sort(
        order.begin(), order.end(), [](const Placement& a, const Placement& b) { return a.start < b.start; });

    // The whole plan is checked before any clip is touched, so a refusal leaves the list intact.
    // Starting at 0 also refuses a negative start.
    int64_t previousStop = 0;
    bool moved = false;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const Placement& p = order[position];
        const int64_t oldStart = GetStartFrame(p.index);
        const int64_t oldStop = GetStopFrame(p.index);
        // Touching is allowed: with clips at 0 to 10 and 10 to 20, moving the first to 20 gives 10
        // to 20 and 20 to 30. Moving it to 15 overlaps and is refused.
        if (p.start < previousStop)
            return;
        const int64_t newStop = p.start + (oldStop - oldStart);
        if (newStop > UINT32_MAX)
            return;
        previousStop = newStop;
        moved = moved || p.start != oldStart;
        // Only a clip that keeps its place in the order takes the range markers along; clips that
        // change places leave them where they are.
        if (static_cast<int>(position) == p.index)
            CalculateNewRange(rangeStart, rangeEnd, oldStart, oldStop, p.start, newStop);
    }
    if (!moved)
        return;

    std::vector<AS_DopeSheetSoundCell> reordered;
    reordered.reserve(order.size());
    for (const Placement& p : order) {
        // The new frames are stored through the old index before the cell is moved out, since
        // afterwards the old slot holds only a moved-from cell. Both edges shift equally, so the
        // clip keeps its length.
        MMX_SoundBufferDesc desc = Properties(p.index);
        const int64_t shift = p.start - int64_t {desc.m_startFrame};
        desc.m_startFrame = static_cast<uint32_t>(p.start);
        desc.m_endFrame = static_cast<uint32_t>(int64_t {desc.m_endFrame} + shift);
        Store(p.index, desc);
        reordered.push_back(std::move((*m_clips)[static_cast<std::size_t>(p.index)]));
    }
    *m_clips = std::move(reordered);

    int newSelection = -1;
    for (int i = 0; selected && i < count; ++i)
        if (GetSoundBuffer(i) == selected)
            newSelection = i;
    // The list is already in its new order here, so an observer reacting to the selection sees
    // matching indices.
    SetSelection(newSelection);
    Notify(SE_UpdateData::kFrames);
    SetRange(rangeStart, rangeEnd);
}

void SE_SoundLevelDlgData::ImportSoundBuffer(int32_t frame, QWidget* parent)
{
    // The insert position must be free before the user is asked for a file; otherwise nothing
    // happens and no message appears.
    if (!m_clips || !InsertIsOK(frame) || !MMX_Util::Initialize())
        return;
    UT_String extension;
    UT_String filter;
    MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(extension, filter);
    PL_FileSpec music;
    music.IFileSpec(PL_FileSpec::kUserMusicFolder);
    const std::vector<PL_FileSpec> files
        = GUT_FileDialog::GetOpenFileName(false, music, filter, parent, "SoundImport", UT_String());
    if (files.empty())
        return;
    if (!ImportFile(files.front(), frame, parent))
        return;
    // The cached collection lacks the new clip, so it is dropped before observers are told and
    // could ask for it.
    m_levelPlayBack.reset();
    Notify(SE_UpdateData::kClips);
}

bool SE_SoundLevelDlgData::ImportFile(const PL_FileSpec& file, int32_t frame, QWidget* parent)
{
    const UT_String name = file.GetName(true);
    AS_SoundFileManager* sounds = AS_SoundFileManager::GetInstance();
    std::unique_ptr<MMX_SoundBuffer> buffer;
    // A file of any content may come: whatever the decoder makes of it, the
    // user hears of it once and the clips stay as they were.
    try {
        // A missing manager or a null sound leaves the buffer null and ends in the same message as
        // a decoder exception.
        const AS_SoundFileManager::SoundPtr sound = sounds ? sounds->CreateImportedFile(file) : nullptr;
        if (sound)
            buffer.reset(MMX_SoundBuffer::Create(sound, m_frameRate));
    } catch (const std::exception&) {
        buffer.reset();
    }
    if (!buffer) {
        MMX_Util::InvalidFormatError(name, 0);
        return false;
    }

    {
        // The inner block closes the progress window as soon as the waveform is done, before the
        // list changes.
        GUT_ProgressWnd progress(parent, "", true);
        progress.setCaption(UT_LoadString(UT_String("IDS_SE_PROGRESS"), "SE_Strings"));
        progress.Show();
        buffer->ComputeWaveForm(&progress);
    }

    MMX_SoundBufferDesc desc = buffer->GetProperties();
    const int64_t length = desc.m_endFrame;
    int64_t stop = int64_t {frame} + length;
    // The first clip starting after `frame` is both the insert position, which keeps the list
    // sorted, and the limit for the stop. For frame 30, a length of 100 and a next clip at 80, the
    // new clip covers 30 to 80.
    auto next = std::find_if(m_clips->begin(), m_clips->end(),
        [frame](const AS_DopeSheetSoundCell& clip) { return int64_t {clip.GetStartFrame()} > frame; });
    if (next != m_clips->end())
        stop = std::min<int64_t>(stop, next->GetStartFrame());
    desc.m_startFrame = static_cast<uint32_t>(frame);
    desc.m_endFrame = static_cast<uint32_t>(std::min<int64_t>(stop, UINT32_MAX));
    buffer->SetProperties(desc);
    // The clip points at the buffer, which belongs to the list (see the
    // class comment).
    m_clips->insert(next, AS_DopeSheetSoundCell(buffer.release()));
    return true;
}

void SE_SoundLevelDlgData::EraseSoundBuffer(int index)
{
    // An invalid index throws here, before anything changes. Ownership and buffer are read now
    // because the erase ends the life of this reference.
    AS_DopeSheetSoundCell& clip = Clip(index);
    MMX_SoundBuffer* buffer = clip.OwnsSoundBuffer() ? nullptr : clip.GetSoundBuffer();
    // The order counts: the playback collection was built from the buffers, and the clip points at
    // its own, so both go before the buffer is deleted. Deleting null does nothing.
    m_levelPlayBack.reset();
    m_clips->erase(m_clips->begin() + index);
    delete buffer;
    // The member is set directly, so that one notice carries both changes. With clip 3 selected,
    // erasing clip 1 makes the selection 2.
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection; // still the same clip
    Notify(SE_UpdateData::kSelection | SE_UpdateData::kClips);
}

void SE_SoundLevelDlgData::SetLipSyncInfo(int32_t frame, int shape)
{
    const int index = ClipAt(frame);
    // A frame that no clip covers is ignored, and no notice is sent in either case.
    if (index >= 0)
        Clip(index).SetLipSyncInfo(frame, shape, true);
}

void SE_SoundLevelDlgData::ComputeLipSync(int index, QWidget* parent)
{
    AS_DopeSheetSoundCell& clip = Clip(index);
    // The analysis gets the address of the clip in the list, not a copy, so the list must not
    // change while it runs.
    LipSyncAlgorithm::ComputeLipSync(&clip, double(m_frameRate), parent ? PL_Window(parent) : PL_Window());
}

AS_SoundCol* SE_SoundLevelDlgData::InitLevelPlayBack()
{
    // Each call builds a new collection and destroys the last one. The returned pointer stays
    // owned here and ends with the next call, SetPars, an import or an erasure. Clips without a
    // buffer are skipped, so positions in it need not match clip indices.
    m_levelPlayBack = std::make_unique<AS_SoundCol>();
    for (int i = 0; i < GetNbOfBuffer(); ++i)
        if (const MMX_SoundBuffer* buffer = GetSoundBuffer(i))
            m_levelPlayBack->push_back(AS_SoundColElem(buffer));
    return m_levelPlayBack.get();
}

namespace {

// One channel of the overview around `centre`: per pixel column a stroke
// from its lowest to its highest peak, so that no peak is lost however many
// entries share a column.
void SedDrawChannel(PL_DeviceContext& dc, const MMX_SoundData::WaveForm& entries, MMX_SoundBuffer::Range range,
    bool second, float step, const UT_Point& origin, int32_t width, int32_t centre, float scale)
{
    auto y = [centre, scale](int value) { return centre + static_cast<int32_t>(scale * float(value)); };
    const float end = float(origin.x) + float(width);
    // The position is kept as a float so that fractions add up: with a step of 0.25, four entries
    // share each pixel column.
    float x = float(origin.x);
    dc.MoveTo(UT_Point(origin.x, centre));
    int32_t column = origin.x;
    int lowest = 0;
    int highest = 0;
    int inColumn = 0;
    // The range is checked against the number of entries as well, so one reaching past the data
    // ends early instead of reading beyond it.
    for (uint32_t k = range.first; k < range.last && k < entries.size() && x < end; ++k, x += step) {
        const int value = second ? entries[k].second : entries[k].first;
        const int32_t current = static_cast<int32_t>(x);
        // A finished column is drawn when the next one begins. For values 3, -5 and 8 the line
        // goes to -5, up the column to 8, then to the first value of the new column. A single
        // value needs just one line.
        if (inColumn > 0 && current != column) {
            dc.LineTo(UT_Point(column, y(lowest)));
            if (inColumn > 1) {
                dc.LineTo(UT_Point(column, y(highest)));
                dc.LineTo(UT_Point(current, y(value)));
            }
            inColumn = 0;
        }
        if (inColumn == 0) {
            column = current;
            lowest = highest = value;
        }
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        ++inColumn;
    }
    if (inColumn > 0)
        dc.LineTo(UT_Point(column, y(lowest)));
}

} // namespace

void SE_SoundLevelDlgData::DrawWave(int index, PL_DeviceContext& dc, float pixelsPerSecond, const UT_Point& origin,
    const UT_Size& size, float from, float to, uint32_t colour, bool twoChannels) const
{
    const MMX_SoundBuffer* buffer = GetSoundBuffer(index);
    const int32_t half = size.height / 2;
    const int32_t quarter = size.height / 4;
    const int32_t middle = origin.y + half;
    const int32_t upper = origin.y + quarter;
    const int32_t lower = origin.y + 3 * quarter;
    // Smoothing is off while the wave is drawn and both ways out turn it on again; a further
    // return would have to do the same.
    dc.SetAntiAliasing(false);
    dc.ChangePen(colour, 1);

    MMX_SoundData::SoundFormat format;
    const bool known = buffer && buffer->GetSoundFormat(format);
    const MMX_SoundData::WaveForm* entries
        = buffer && buffer->GetSoundData() ? buffer->GetSoundData()->GetWFFData() : nullptr;
    // Without a drawable waveform flat lines stand in: one in the middle, or two at a quarter and
    // three quarters of the height, such as 25 and 75 of 100, for two channels.
    if (!buffer || !buffer->IsDisplayable() || !entries) {
        const bool two = twoChannels || (known && format.channels == 2);
        for (int32_t line : two ? std::vector<int32_t> {upper, lower} : std::vector<int32_t> {middle}) {
            dc.MoveTo(UT_Point(origin.x, line));
            dc.LineTo(UT_Point(origin.x + size.width, line));
        }
        dc.SetAntiAliasing(true);
        return;
    }

    const float duration = format.duration;
    from = std::min(std::max(from, 0.0f), duration);
    // A negative `to` means up to the end of the sound.
    if (to < 0.0f || to > duration)
        to = duration;
    MMX_SoundBuffer::Range range;
    float span = 0.0f;
    bool stereo = false;
    if (buffer->GetWaveFormAmplitude(range, from, to, span, stereo) && range.last > range.first) {
        // At 100 pixels per second, a span of 2 seconds held in 400 entries gives a step of 0.5
        // pixels. A step that is zero, negative or not finite draws nothing.
        const float step = pixelsPerSecond * span / float(range.last - range.first);
        if (step > 0.0f && std::isfinite(step)) {
            if (stereo || twoChannels) {
                // Each of two channels has half the height, so its scale is half that of the
                // single-channel case below.
                const float scale = float(size.height) / 512.0f;
                SedDrawChannel(dc, *entries, range, false, step, origin, size.width, upper, scale);
                SedDrawChannel(dc, *entries, range, true, step, origin, size.width, lower, scale);
            } else {
                SedDrawChannel(
                    dc, *entries, range, false, step, origin, size.width, middle, float(size.height) / 256.0f);
            }
        }
    }
    dc.SetAntiAliasing(true);
}

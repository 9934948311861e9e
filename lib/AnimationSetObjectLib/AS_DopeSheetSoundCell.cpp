/*
 * Holds one clip of sound with its lip-sync lists, retimes and trims it, and reads and writes it
 * in a store. The work goes through the raw pointer m_buffer, while m_owner is filled beside it
 * only when the cell owns the buffer. The shape and name lists are indexed by frame minus the
 * clip's start frame, so a change at the clip's head has to shift them too. A cell whose sound
 * cannot be loaded keeps the name and timing it read, and saving writes those back. Loading a list
 * reads every cell first, then looks once more for the sounds still absent.
 */
#include "AS_DopeSheetSoundCell.h"

#include "AS_SoundFileManager.h"
#include "AS_SoundLevel.h"
#include "AS_Strings.h"
#include "CPersistentStore.h"
#include "MMX_SoundBuffer.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

// Flags a cell record carries: lip-sync valid, lip-sync shown.
constexpr int32_t kFlagCount = 2;
// The last file version whose timing has the old layout with fades.
constexpr int32_t kLastOldTimingVersion = 31;
// Sound bytes are read in pieces of this size, so that a false count in a
// stream that cannot tell its length never forces one huge allocation.
constexpr uint32_t kReadPiece = 1u << 20;

// Frames of sound time in `seconds`, truncated, at most a level's length.
int64_t FramesOf(double seconds, int frameRate)
{
    const double frames = std::trunc(seconds * frameRate);
    // Written as a negated test so that a product that is not a number also gives zero. Half a
    // second at 24 frames per second gives 12, and an infinite product is cut to the cap below.
    if (!(frames > 0.0))
        return 0;
    return static_cast<int64_t>(std::min<double>(frames, AS_SoundLevel::kMaxFrames));
}

} // namespace

AS_DopeSheetSoundCell::AS_DopeSheetSoundCell() = default;

// Borrows the buffer: m_owner stays empty, so the buffer has to outlive its use here unless
// TakeOverSoundBuffer is called later.
AS_DopeSheetSoundCell::AS_DopeSheetSoundCell(MMX_SoundBuffer* buffer)
    : m_buffer(buffer)
{ }

AS_DopeSheetSoundCell::AS_DopeSheetSoundCell(std::unique_ptr<MMX_SoundBuffer> buffer)
{
    Attach(buffer.release(), true);
}

AS_DopeSheetSoundCell::~AS_DopeSheetSoundCell() = default;
// A copy points at the same buffer as its source, so retiming the clip through one cell shows in
// the other, while the lip-sync lists are separate. Clone asks MMX_SoundBuffer for a new buffer
// instead.
AS_DopeSheetSoundCell::AS_DopeSheetSoundCell(const AS_DopeSheetSoundCell&) = default;
AS_DopeSheetSoundCell& AS_DopeSheetSoundCell::operator=(const AS_DopeSheetSoundCell&) = default;

// The raw pointer has to be cleared by hand, since moving m_owner does not touch it and the source
// would go on pointing at a buffer it gave away.
AS_DopeSheetSoundCell::AS_DopeSheetSoundCell(AS_DopeSheetSoundCell&& other) noexcept
    : m_buffer(std::exchange(other.m_buffer, nullptr))
    , m_owner(std::move(other.m_owner))
    , m_shapes(std::move(other.m_shapes))
    , m_names(std::move(other.m_names))
    , m_lipSyncValid(other.m_lipSyncValid)
    , m_lipSyncShown(other.m_lipSyncShown)
    , m_missingName(std::move(other.m_missingName))
    , m_missingDesc(std::move(other.m_missingDesc))
{ }

AS_DopeSheetSoundCell& AS_DopeSheetSoundCell::operator=(AS_DopeSheetSoundCell&& other) noexcept
{
    // Moving a list or a string onto itself may leave it empty, so self-assignment has to stop
    // here.
    if (this == &other)
        return *this;
    m_buffer = std::exchange(other.m_buffer, nullptr);
    m_owner = std::move(other.m_owner);
    m_shapes = std::move(other.m_shapes);
    m_names = std::move(other.m_names);
    m_lipSyncValid = other.m_lipSyncValid;
    m_lipSyncShown = other.m_lipSyncShown;
    m_missingName = std::move(other.m_missingName);
    m_missingDesc = std::move(other.m_missingDesc);
    return *this;
}

// Sets the raw pointer and the ownership together. Handing in the buffer already held never drops
// ownership, because emptying m_owner then would let go of a buffer that m_buffer still points to.
// Null skips that case and clears both.
void AS_DopeSheetSoundCell::Attach(MMX_SoundBuffer* buffer, bool owned)
{
    if (buffer && buffer == m_buffer) {
        // Handed in again: a buffer already the cell's stays so.
        if (owned)
            TakeOverSoundBuffer();
        return;
    }
    m_buffer = buffer;
    m_owner = owned ? SmPtr<MMX_SoundBuffer>(buffer) : SmPtr<MMX_SoundBuffer>();
}

// The target receives its buffer unowned, even when this cell owns its own. Whoever wants the
// buffer's lifetime tied to the target calls TakeOverSoundBuffer on it afterwards.
void AS_DopeSheetSoundCell::Clone(AS_DopeSheetSoundCell& target) const
{
    target.Attach(MMX_SoundBuffer::Clone(m_buffer), false);
    target.m_shapes = m_shapes;
    target.m_names = m_names;
    target.m_lipSyncValid = m_lipSyncValid;
    target.m_lipSyncShown = m_lipSyncShown;
    target.m_missingName = m_missingName;
    target.m_missingDesc = m_missingDesc;
}

void AS_DopeSheetSoundCell::SetSoundBuffer(MMX_SoundBuffer* buffer)
{
    Attach(buffer, false);
}

void AS_DopeSheetSoundCell::SetSoundBuffer(std::unique_ptr<MMX_SoundBuffer> buffer)
{
    Attach(buffer.release(), true);
}

// Does nothing without a buffer or when the cell owns it already, so a second call changes
// nothing.
void AS_DopeSheetSoundCell::TakeOverSoundBuffer()
{
    if (m_buffer && !m_owner)
        m_owner = SmPtr<MMX_SoundBuffer>(m_buffer);
}

UT_SharedPtr<MMX_SoundData> AS_DopeSheetSoundCell::GetSoundData() const
{
    return m_buffer ? m_buffer->GetSoundData() : UT_SharedPtr<MMX_SoundData>();
}

// The result tells whether there is a buffer; desc may be null when only that is asked, and it is
// left untouched on false.
bool AS_DopeSheetSoundCell::GetProperties(MMX_SoundBufferDesc* desc) const
{
    if (!m_buffer)
        return false;
    if (desc)
        *desc = m_buffer->GetProperties();
    return true;
}

uint32_t AS_DopeSheetSoundCell::GetStartFrame() const
{
    return m_buffer ? m_buffer->m_startFrame : 0;
}

uint32_t AS_DopeSheetSoundCell::GetStopFrame() const
{
    return m_buffer ? m_buffer->m_endFrame : 0;
}

// Loop counts of 0 and 1 both mean a clip that does not repeat; a cell without a buffer is
// editable too.
bool AS_DopeSheetSoundCell::IsEditable() const
{
    return !m_buffer || m_buffer->m_loopCount <= 1;
}

// Turns a frame of the sheet into a list index, or -1 outside the clip. The end frame is
// exclusive: with start 10 and end 15, frame 14 gives 4 and frame 15 gives -1. The subtraction is
// done in 64 bits so that a frame before the start comes out negative instead of wrapping.
int64_t AS_DopeSheetSoundCell::FrameIndex(int32_t frame) const
{
    if (!m_buffer)
        return -1;
    const int64_t index = int64_t(frame) - int64_t(m_buffer->m_startFrame);
    const uint32_t length = m_buffer->m_endFrame - m_buffer->m_startFrame;
    return index >= 0 && uint64_t(index) < length ? index : -1;
}

// The flag alone is not enough: lengthening a clip can leave the shapes too short for it. Names
// are not counted, as their list may be shorter.
bool AS_DopeSheetSoundCell::LipSyncIsValid() const
{
    return m_lipSyncValid && m_shapes.size() >= uint64_t(GetStopFrame() - GetStartFrame());
}

// Tests against the shape list, not the clip's range, so entries left past a trimmed end can still
// be read. A stored 0 is reported as shape 8, unlike in the overload below, which returns it as it
// is. On false the name is empty and shape is unchanged; a frame with a shape but no name still
// gives true.
bool AS_DopeSheetSoundCell::GetLipSyncInfo(int32_t frame, int& shape, UT_String& name) const
{
    name.clear();
    const int64_t index = int64_t(frame) - int64_t(GetStartFrame());
    if (index < 0 || uint64_t(index) >= m_shapes.size())
        return false;
    if (uint64_t(index) < m_names.size())
        name = m_names[index];
    shape = m_shapes[index] == 0 ? 8 : m_shapes[index];
    return true;
}

int AS_DopeSheetSoundCell::GetLipSyncInfo(int32_t frame) const
{
    const int64_t index = int64_t(frame) - int64_t(GetStartFrame());
    return index >= 0 && uint64_t(index) < m_shapes.size() ? m_shapes[index] : 0;
}

void AS_DopeSheetSoundCell::SetLipSyncInfo(int32_t frame, int shape, bool invalidate)
{
    // The lists hold no more frames than the cell record may carry.
    const int64_t index = FrameIndex(frame);
    if (index < 0 || index >= int64_t(AS_SoundLevel::kMaxFrames))
        return;
    // Frames skipped over get shape 0: in an empty list, setting the fourth frame of the clip
    // makes four entries, the first three 0.
    if (m_shapes.size() <= uint64_t(index))
        m_shapes.resize(index + 1, 0);
    m_shapes[index] = static_cast<uint8_t>(shape);
    if (invalidate)
        m_lipSyncValid = false;
}

// Leaves the valid flag and the shapes alone, so the two lists can differ in length and readers
// check each one separately.
void AS_DopeSheetSoundCell::SetLipSyncInfo(int32_t frame, const UT_String& name)
{
    // The lists hold no more frames than the cell record may carry.
    const int64_t index = FrameIndex(frame);
    if (index < 0 || index >= int64_t(AS_SoundLevel::kMaxFrames))
        return;
    if (m_names.size() <= uint64_t(index))
        m_names.resize(index + 1);
    m_names[index] = name;
}

// Passing true sets only the flag: LipSyncIsValid still answers false for a clip with frames until
// shapes have been filled in again.
void AS_DopeSheetSoundCell::ClearLipSync(bool valid)
{
    m_shapes.clear();
    m_names.clear();
    m_lipSyncValid = valid;
}

// Only ever raises the flag, and only when there is a shape for each frame of the clip; otherwise
// the flag stays as it was.
void AS_DopeSheetSoundCell::ValidateLipSync()
{
    if (m_shapes.size() >= uint64_t(GetStopFrame() - GetStartFrame()))
        m_lipSyncValid = true;
}

bool AS_DopeSheetSoundCell::SetProperties(const MMX_SoundBufferDesc* desc)
{
    if (!m_buffer || !desc)
        return false;
    // Both in points are taken before the buffer changes, since the shift of the lists comes from
    // their difference.
    const float oldIn = m_buffer->m_inPoint;
    const float newIn = desc->m_inPoint;
    // An in point that is not a number compares unequal even to itself and so invalidates the
    // lip-sync, but neither branch below then moves the lists.
    if (!(oldIn == newIn))
        m_lipSyncValid = false;
    m_buffer->SetProperties(*desc);
    if (m_shapes.empty())
        return true;
    // The lists follow the sound, one entry per frame of sound time: a clip
    // that starts earlier in its sound gains empty frames at the head, one
    // that starts later loses its first frames.
    const int frameRate = AS_SoundLevel::GetFrameRate();
    if (oldIn > newIn) {
        const int64_t room = int64_t(AS_SoundLevel::kMaxFrames) - int64_t(std::max(m_shapes.size(), m_names.size()));
        // The insertion is held to the room left in the longer list, so neither passes the limit a
        // record may carry. Moving the in point from 1.0 to 0.5 seconds at 24 frames per second
        // inserts 12 entries, and the old index 3 becomes 15.
        const int64_t n = std::min(FramesOf(double(oldIn) - double(newIn), frameRate), std::max<int64_t>(room, 0));
        m_shapes.insert(m_shapes.begin(), static_cast<size_t>(n), uint8_t(0));
        m_names.insert(m_names.begin(), static_cast<size_t>(n), UT_String());
        m_lipSyncValid = false;
    } else if (newIn > oldIn) {
        const int64_t n = FramesOf(double(newIn) - double(oldIn), frameRate);
        // Each list is cut by its own size, because the names may be fewer than the frames to
        // drop.
        m_shapes.erase(m_shapes.begin(), m_shapes.begin() + std::min<int64_t>(n, m_shapes.size()));
        m_names.erase(m_names.begin(), m_names.begin() + std::min<int64_t>(n, m_names.size()));
        m_lipSyncValid = false;
    }
    return true;
}

// Moves the end frame back and recomputes the out point from the new length. A clip from 10 to 20
// trimmed by 3 ends at 17, with its out point 7 frames of time after the in point; trimmed by 50
// it ends at 11. The lists keep their tail, which no longer belongs to the clip.
void AS_DopeSheetSoundCell::TrimFrameAtEnd(int32_t count)
{
    if (count <= 0 || !m_buffer)
        return;
    m_lipSyncValid = false;
    MMX_SoundBufferDesc desc = m_buffer->GetProperties();
    // Trimming the whole clip or more would wrap the length round to four
    // billion frames: the clip keeps its first frame.
    const int64_t stop = std::max<int64_t>(int64_t(desc.m_endFrame) - count, int64_t(desc.m_startFrame) + 1);
    desc.m_endFrame = static_cast<uint32_t>(std::min<int64_t>(stop, UINT32_MAX));
    const float frameRate = static_cast<float>(AS_SoundLevel::GetFrameRate());
    desc.m_outPoint = desc.m_inPoint + static_cast<float>(desc.m_endFrame - desc.m_startFrame) / frameRate;
    m_buffer->SetProperties(desc);
}

// Moves the start frame and the in point forward together, so the remaining frames keep their
// sound. A clip from 10 to 20 trimmed by 3 starts at 13, with the in point 0.125 seconds later at
// 24 frames per second; trimmed by 50 it starts at 19 and only 9 frames are applied.
void AS_DopeSheetSoundCell::TrimFrameAtStart(int32_t count)
{
    if (count <= 0 || !m_buffer)
        return;
    m_lipSyncValid = false;
    MMX_SoundBufferDesc desc = m_buffer->GetProperties();
    // As at the end: the clip keeps its last frame.
    const int64_t limit = std::max<int64_t>(int64_t(desc.m_endFrame) - 1, desc.m_startFrame);
    const int64_t start = std::min<int64_t>(int64_t(desc.m_startFrame) + count, limit);
    const int64_t applied = start - desc.m_startFrame;
    desc.m_startFrame = static_cast<uint32_t>(start);
    desc.m_inPoint += static_cast<float>(applied) / static_cast<float>(AS_SoundLevel::GetFrameRate());
    // Goes to the buffer directly: the cell's own SetProperties would shift the lists for the new
    // in point, and the erase below would then drop those frames twice. Erasing by the whole frame
    // count also avoids rounding from seconds.
    m_buffer->SetProperties(desc);
    if (!m_shapes.empty()) {
        m_shapes.erase(m_shapes.begin(), m_shapes.begin() + std::min<int64_t>(applied, m_shapes.size()));
        m_names.erase(m_names.begin(), m_names.begin() + std::min<int64_t>(applied, m_names.size()));
    }
}

// Builds the text shown for one frame: the sound's name on the first frame, with the loop count if
// it repeats, and after that the frame's number within the sound. With an in point of 0.5 seconds
// at 24 frames per second, the frame 5 after the start reads 18, that is 5 + 12 + 1.
UT_String AS_DopeSheetSoundCell::GetExposureSymbole(uint32_t frame, int frameRate) const
{
    if (!m_buffer)
        return UT_String();
    const MMX_SoundBufferDesc& desc = m_buffer->GetProperties();
    const uint32_t d = frame - desc.m_startFrame;
    // An in point read from a file can be anything: frames past the int range
    // are held at its ends and one that is not a number counts none.
    const float inExact = static_cast<float>(frameRate) * desc.m_inPoint;
    int32_t inFrames = 0;
    if (inExact >= 2147483648.0f)
        inFrames = INT32_MAX;
    else if (inExact <= -2147483648.0f)
        inFrames = INT32_MIN;
    else if (std::isfinite(inExact))
        inFrames = static_cast<int32_t>(inExact);
    const UT_String name = m_buffer->GetSoundName();
    if (d == 0) {
        if (desc.m_loopCount > 1)
            return name + UT_FormatMessage(u" x%d", int32_t(desc.m_loopCount));
        return name;
    }
    UT_String text;
    // The length of one repetition in frames, which need not be whole.
    const float loopLength = (desc.m_outPoint - desc.m_inPoint) * static_cast<float>(frameRate);
    // A loop of no length (out point = in point) has no repetitions to mark.
    if (loopLength > 0.0f && std::isfinite(loopLength)) {
        // A loop far shorter than a frame puts the first candidate past every
        // loop there is.
        const double first = std::min(std::trunc(double(d) / loopLength - 2.0), double(desc.m_loopCount));
        // Starts two repetitions before the estimated one, leaving a margin for rounding without
        // walking through every loop. For 240 frames in and a loop of 24 it tries 8, 9 and 10, and
        // matches at 10.
        for (uint64_t i = first > 0.0 ? static_cast<uint64_t>(first) : 0; i < desc.m_loopCount; ++i) {
            // A repetition is marked on the first whole frame at or after its start: with a loop
            // of 10.5 frames the second one is marked at 11.
            const double loopStart = std::ceil(static_cast<float>(i) * loopLength);
            if (loopStart == double(d)) {
                text = name;
                break;
            }
            // The loop starts only grow: none further on can match.
            if (loopStart > double(d))
                break;
        }
    }
    // The number runs on through the repetitions and does not restart with each loop. The sum is
    // made in 64 bits and clamped because the offset alone can exceed the int range.
    const int64_t inSound = std::clamp<int64_t>(int64_t(d) + inFrames + 1, INT32_MIN, INT32_MAX);
    return text + UT_FormatMessage(u" %d", int32_t(inSound));
}

// Adds up in 64 bits and caps the result, so a huge sound reports the largest value instead of
// wrapping to a small one.
uint32_t AS_DopeSheetSoundCell::GetSize() const
{
    uint64_t size = m_shapes.size() + 4 + 4 * uint64_t(m_names.size());
    for (const UT_String& name : m_names)
        size += name.size() + 1;
    if (m_buffer)
        size += m_buffer->GetSize();
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

// The order written here is the one the reader below expects: name, timing, sound bytes for stores
// that carry them, flags, shapes, names. A change to one has to be matched in the other.
CPersistentStore& operator<<(CPersistentStore& store, const AS_DopeSheetSoundCell& cell)
{
    const MMX_SoundBuffer* buffer = cell.m_buffer;
    store << (buffer ? buffer->GetSoundName() : cell.m_missingName);
    store << (buffer ? buffer->GetProperties() : cell.m_missingDesc);
    if (store.IsStream1File()) {
        uint32_t length = 0;
        const unsigned char* bytes = nullptr;
        if (UT_SharedPtr<MMX_SoundData> sound = cell.GetSoundData())
            bytes = sound->GetSoundDataPtr(length);
        // A length of zero tells the reader that no bytes follow and that the sound is to be
        // opened by name.
        if (!bytes)
            length = 0;
        store << length;
        if (length != 0)
            store.StoreBuffer(bytes, length);
    }
    store << kFlagCount << cell.m_lipSyncValid << cell.m_lipSyncShown;
    store << static_cast<uint32_t>(cell.m_shapes.size());
    for (const uint8_t shape : cell.m_shapes)
        store << shape;
    store << static_cast<uint32_t>(cell.m_names.size());
    for (const UT_String& name : cell.m_names)
        store << name;
    return store;
}

UT_SharedPtr<MMX_SoundData> AS_ReadCarriedSound(CPersistentStore& store, uint32_t length, const UT_String& name)
{
    if (length > MMX_SoundData::kMaxSoundBytes)
        store.ThrowUnexpectedData();
    // Checked before the first allocation, so a length longer than the rest of the stream is
    // rejected early where the store knows its size.
    store.RequireRemaining(length);
    std::vector<unsigned char> bytes;
    while (bytes.size() < length) {
        const uint32_t piece = std::min<uint32_t>(kReadPiece, length - static_cast<uint32_t>(bytes.size()));
        const size_t at = bytes.size();
        bytes.resize(at + piece);
        store.LoadBuffer(bytes.data() + at, piece);
    }
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    // Without a manager the result is null, but the bytes have been read by then, so the stream
    // stands at the next field.
    return manager ? manager->CreateWithPtr(name, bytes.data(), length) : UT_SharedPtr<MMX_SoundData>();
}

namespace {

// A count of items of at least `leastBytes` each, bounded by the bytes left
// and by a level's length in frames.
uint32_t ReadFrameCount(CPersistentStore& store, uint32_t leastBytes)
{
    uint32_t count = 0;
    store >> count;
    if (count > AS_SoundLevel::kMaxFrames)
        store.ThrowUnexpectedData();
    // Multiplied in 64 bits so that a large count cannot wrap and pass the check. Callers size
    // their lists from the result, so both checks have to come first.
    store.RequireRemaining(uint64_t(count) * leastBytes);
    return count;
}

} // namespace

CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetSoundCell& cell)
{
    // Lets go of the previous buffer first, so that a cell read over an old one cannot keep the
    // old sound when the new one fails to load.
    cell.Attach(nullptr, false);
    UT_String name;
    MMX_SoundBufferDesc desc;
    int32_t fadeIn = -1;
    int32_t fadeOut = -1;
    store >> name;
    const bool oldTiming = store.GetFileVersion() <= kLastOldTimingVersion;
    if (oldTiming) {
        desc.LoadOldFormat(store, fadeIn, fadeOut);
        // As the timing's own reader leaves it, or the next load would.
        desc.Repair();
    } else {
        store >> desc;
    }

    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    UT_SharedPtr<MMX_SoundData> sound;
    if (store.IsStream1File()) {
        uint32_t length = 0;
        store >> length;
        if (length != 0)
            sound = AS_ReadCarriedSound(store, length, name);
    }
    // Opening by name is the fallback both for records without bytes and for carried bytes that
    // gave no sound.
    if (!sound && manager)
        sound = manager->CreateOpenFile(name);
    if (sound) {
        cell.Attach(MMX_SoundBuffer::Create(sound, desc), true);
        // The old fades can be converted only now, since that needs the sample rate, which is
        // known once the buffer exists and its format has been computed.
        if (cell.m_buffer && oldTiming) {
            try {
                MMX_SoundData::SoundFormat format;
                if (cell.m_buffer->ComputeFormat() && cell.m_buffer->GetSoundFormat(format)) {
                    MMX_SoundBufferDesc fixed = cell.m_buffer->GetProperties();
                    fixed.FixForOldFormat(fadeIn, fadeOut, format.sampleRate);
                    cell.m_buffer->SetProperties(fixed);
                }
            } catch (const std::exception&) {
                // An unreadable sound keeps its clip without the old fades.
            }
        }
    }
    // The kept name and timing are filled only while there is no buffer; the writer and the second
    // pass of AS_LoadSoundCells rely on this.
    if (cell.m_buffer) {
        cell.m_missingName.clear();
        cell.m_missingDesc = MMX_SoundBufferDesc();
    } else {
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
            AS_LoadString("IDS_AS_SOUND_FILE_CANT_BE_LOADED") + name, UT_String(), UT_String(), UT_String());
        cell.m_missingName = name;
        cell.m_missingDesc = desc;
    }

    int32_t flags = 0;
    store >> flags;
    // A negative count has to be refused before the cast below, which would turn it into a huge
    // one.
    if (flags < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint32_t(flags));
    bool valid = false;
    bool shown = false;
    if (flags >= 1)
        store >> valid;
    if (flags >= 2)
        store >> shown;
    // Flags beyond the two known ones are read and dropped, so the stream stays in step: a count
    // of 4 skips two. With fewer than two, the absent ones stay false.
    for (int32_t i = 2; i < flags; ++i) {
        bool ignored = false;
        store >> ignored;
    }
    std::vector<uint8_t> shapes(ReadFrameCount(store, 1));
    for (uint8_t& shape : shapes)
        store >> shape;
    std::vector<UT_String> names(ReadFrameCount(store, 4));
    for (UT_String& shapeName : names)
        store >> shapeName;
    // Flags and lists reach the cell only once the whole record has been read, so a failure midway
    // never leaves one new list beside an old one.
    cell.m_lipSyncValid = valid;
    cell.m_lipSyncShown = shown;
    cell.m_shapes = std::move(shapes);
    cell.m_names = std::move(names);
    return store;
}

void AS_StoreSoundCells(CPersistentStore& store, const std::vector<AS_DopeSheetSoundCell>& cells)
{
    store << static_cast<uint32_t>(cells.size());
    for (const AS_DopeSheetSoundCell& cell : cells)
        store << cell;
}

void AS_LoadSoundCells(CPersistentStore& store, std::vector<AS_DopeSheetSoundCell>& cells)
{
    // The smallest cell record: an empty name, the timing without envelope
    // points, the flag count and two empty lists.
    constexpr uint32_t kLeastCellBytes = 4 + 28 + 4 + 4 + 4;
    // A record takes at least 44 bytes, so a count of 1000 needs 44000 bytes left before any cell
    // is created.
    const uint32_t count = ReadFrameCount(store, kLeastCellBytes);
    std::vector<AS_DopeSheetSoundCell> read(count);
    for (AS_DopeSheetSoundCell& cell : read)
        store >> cell;
    // A clip may name a sound that a later clip of the same list carries:
    // it plays that sound, as it will when the list is read again.
    if (AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance()) {
        for (AS_DopeSheetSoundCell& cell : read) {
            if (cell.m_buffer)
                continue;
            // Runs after all cells are read, because only then has the manager been given the
            // sounds carried by later ones. A cell that still finds none keeps its name and timing
            // for the next save.
            if (UT_SharedPtr<MMX_SoundData> sound = manager->Find(cell.m_missingName)) {
                cell.Attach(MMX_SoundBuffer::Create(sound, cell.m_missingDesc), true);
                if (cell.m_buffer) {
                    cell.m_missingName.clear();
                    cell.m_missingDesc = MMX_SoundBufferDesc();
                }
            }
        }
    }
    // The caller's list is replaced only at the end, so an exception while reading leaves it as it
    // was.
    cells = std::move(read);
}

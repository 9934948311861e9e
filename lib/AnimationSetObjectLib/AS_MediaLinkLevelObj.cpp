#include "AS_MediaLinkLevelObj.h"

#include "AS_CommonLevel.h"
#include "AS_CommonPegLevel.h"
#include "AS_MediaManager.h"
#include "AS_MediaName.h"
#include "AS_SoundCol.h"
#include "AS_Strings.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_RegisterObjList.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DropMode.h"
#include "GR_Box2d.h"
#include "SP_Cube.h"
#include "UT_FormatMessage.h"
#include "VS_Vector.h"

#include <algorithm>

template <> const uint16_t CPersistentType<AS_MediaLinkLevelObj>::s_id = DB_ClassId::AS_MediaLinkLevelObj;
static CPersistentType<AS_MediaLinkLevelObj> s_mediaLinkLevelType(DB_ClassName::AS_MediaLinkLevelObj);

namespace {

// The least a sequence of a level record takes: three 32-bit frames and a
// shared object's marker and index.
constexpr uint64_t kLeastSequenceBytes = 12 + 6;
// The least a sequence of a drag record takes: an empty media record (id,
// empty name) and three 32-bit frames.
constexpr uint64_t kLeastDraggedSequenceBytes = 8 + 4 + 12;

bool IsPathVersion(int32_t version)
{
    return version == 30 || version == 31;
}

// A deletion that empties the frames and leaves the animation alone.
DD_DropMode ClearWithoutPeg()
{
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kClearCells;
    mode.m_velocity = false;
    mode.m_motion = false;
    mode.m_scaling = false;
    mode.m_rotation = false;
    mode.m_skew = false;
    mode.m_pivotPath = false;
    return mode;
}

} // namespace

// AS_MediaSequence -------------------------------------------------------------

AS_MediaSequence::AS_MediaSequence(AS_MediaObj* media, uint32_t start, uint32_t stop, uint32_t linkOffset)
    : m_start(start)
    , m_stop(stop)
    , m_linkOffset(linkOffset)
    , m_media(media)
{
    if (stop == kToMediaEnd) {
        const int64_t length = media ? std::max<int32_t>(media->GetLength(), 0) : 0;
        m_stop = uint32_t(std::min<int64_t>(int64_t(start) + length, UINT32_MAX - 1));
    }
}

bool AS_MediaSequence::ConvertLevelIndexToLinkIndex(int frame, int& linkFrame) const
{
    if (!Covers(frame))
        return false;
    linkFrame = static_cast<int>(std::clamp<int64_t>(GetFrameInMediaObj(frame), INT32_MIN, INT32_MAX));
    return true;
}

bool AS_MediaSequence::Overlapping(int64_t first, int64_t count) const
{
    return m_start < first + count && first < m_stop;
}

bool AS_MediaSequence::IsAdjacentCompatible(const AS_MediaSequence& next) const
{
    return m_media == next.m_media && m_stop == next.m_start
        && int64_t(m_stop) - m_start + m_linkOffset == int64_t(next.m_linkOffset);
}

void AS_MediaSequence::GetSoundBufferIds(AS_SoundCol& column, bool onlyStreamed) const
{
    if (!m_media)
        return;
    std::vector<MMX_SoundBuffer*> buffers;
    m_media->GetSoundBuffers(buffers, onlyStreamed);
    for (const MMX_SoundBuffer* buffer : buffers) {
        if (buffer)
            column.emplace_back(buffer, int32_t(m_linkOffset), int32_t(m_start), int32_t(m_stop));
    }
}

// AS_MediaLinkLevelObj ---------------------------------------------------------

AS_MediaLinkLevelObj::AS_MediaLinkLevelObj()
    : AS_BaseLevelElement(nullptr, DopeSheetLevelId(), kMediaLinkLevel)
{ }

AS_MediaLinkLevelObj::AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common)
    : AS_BaseLevelElement(common, id, kMediaLinkLevel)
{ }

AS_MediaLinkLevelObj::AS_MediaLinkLevelObj(
    const DopeSheetLevelId& id, AS_CommonSoundLevel* common, AS_CommonPegLevel* peg)
    : AS_BaseLevelElement(common, id, kMediaLinkLevel, peg)
{ }

AS_MediaLinkLevelObj::~AS_MediaLinkLevelObj()
{
    m_mediaManager = nullptr;
}

AS_MediaLinkLevelObj* AS_MediaLinkLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return new AS_MediaLinkLevelObj(id, new AS_CommonSoundLevel(name, AS_CommonLevelId(id)));
}

AS_CommonSoundLevel* AS_MediaLinkLevelObj::GetCommon() const
{
    return dynamic_cast<AS_CommonSoundLevel*>(AS_ClonableLevel::GetCommon());
}

// Records ------------------------------------------------------------------------

void AS_MediaLinkLevelObj::Load(CPersistentStore& store)
{
    AS_BaseLevelElement::Load(store);
    if (!GetCommon())
        store.ThrowUnexpectedData();
    LoadBody(store);
}

void AS_MediaLinkLevelObj::Store(CPersistentStore& store) const
{
    AS_BaseLevelElement::Store(store);
    StoreBody(store);
}

void AS_MediaLinkLevelObj::StoreWithoutCommon(CPersistentStore& store)
{
    AS_BaseLevelElement::StoreWithoutCommon(store);
    StoreBody(store);
}

void AS_MediaLinkLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    AS_BaseLevelElement::LoadWithoutCommon(store);
    LoadBody(store);
}

void AS_MediaLinkLevelObj::StoreBody(CPersistentStore& store) const
{
    store << uint32_t(m_sequences.size());
    for (const AS_MediaSequence& sequence : m_sequences) {
        store << sequence.GetStartFrame() << sequence.GetStopFrame() << sequence.GetLinkOffset();
        store << sequence.GetMediaPtr();
    }
    PropertyStore(store);
}

void AS_MediaLinkLevelObj::LoadBody(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    store.RequireRemaining(uint64_t(count) * kLeastSequenceBytes);
    // Grown as the sequences arrive: a stream that cannot tell its length
    // ends before a false count is reached.
    SequenceList read;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t start = 0;
        uint32_t stop = 0;
        uint32_t offset = 0;
        store >> start >> stop >> offset;
        // The stop frames size the frame index.
        if (start >= stop || stop > uint32_t(kMaxFrame) || offset > uint32_t(kMaxFrame))
            store.ThrowUnexpectedData();
        UT_SharedPtr<AS_MediaObj> media;
        store >> media;
        read.emplace_back(media.Get(), start, stop, offset);
    }
    // Order is only the index's: a record out of order loses nothing by
    // being sorted. Two sequences on one frame cannot both be shown.
    std::stable_sort(read.begin(), read.end());
    for (std::size_t i = 1; i < read.size(); ++i) {
        if (read[i].GetStartFrame() < read[i - 1].GetStopFrame())
            store.ThrowUnexpectedData();
    }
    m_pathVersionMedia = IsPathVersion(store.GetFileVersion());
    PropertyLoad(store, false, true);
    for (AS_MediaSequence& sequence : read) {
        UT_SharedPtr<AS_MediaObj> media = sequence.GetMediaPtr();
        Reconcile(media, &store.GetRegisterObjList());
        sequence.SetMediaObj(media.Get());
    }
    m_sequences = std::move(read);
    BuildCellCol();
}

void AS_MediaLinkLevelObj::Reconcile(UT_SharedPtr<AS_MediaObj>& media, DB_RegisterObjList* list)
{
    if (!media || !m_mediaManager)
        return;
    AS_MediaObj* known = m_mediaManager->Find(media->GetGuid());
    if (!known) {
        m_mediaManager->RecoverLostMedia(m_pathVersionMedia, media.Get());
        return;
    }
    if (known == media.Get())
        return;
    uint32_t index = 0;
    if (list && list->GetRegisteredIdLoad(static_cast<CPersistentObjBase*>(media.Get()), index))
        list->ReplaceRegisteredObject(index, static_cast<CPersistentObjBase*>(known));
    media = known;
}

void AS_MediaLinkLevelObj::SetMediaManager(AS_MediaManager* manager)
{
    m_mediaManager = manager;
    if (!manager)
        return;
    for (AS_MediaSequence& sequence : m_sequences) {
        UT_SharedPtr<AS_MediaObj> media = sequence.GetMediaPtr();
        Reconcile(media, nullptr);
        sequence.SetMediaObj(media.Get());
    }
}

// Copies -------------------------------------------------------------------------

AS_ClonableLevel* AS_MediaLinkLevelObj::Clone(const DopeSheetLevelId& id, bool withData)
{
    auto* clone = new AS_MediaLinkLevelObj(id, GetCommon(), GetCommonPegLevel());
    CloneCore(clone);
    if (withData)
        CloneData(clone);
    return clone;
}

AS_ClonableLevel* AS_MediaLinkLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withData)
{
    auto* duplicate
        = new AS_MediaLinkLevelObj(id, new AS_CommonSoundLevel(name, AS_CommonLevelId(id)), GetCommonPegLevel());
    CloneCore(duplicate);
    if (withData)
        CloneData(duplicate);
    return duplicate;
}

void AS_MediaLinkLevelObj::CloneData(AS_MediaLinkLevelObj* target) const
{
    if (!target)
        return;
    AS_BaseLevelElement::CloneData(target);
    target->m_sequences = m_sequences;
    target->m_frameIndex = m_frameIndex;
    target->m_mediaManager = m_mediaManager;
}

void AS_MediaLinkLevelObj::PurgeForDelete()
{
    m_sequences.clear();
    BuildCellCol();
    CleanupMedia();
}

void AS_MediaLinkLevelObj::CleanupMedia()
{
    if (m_mediaManager)
        m_mediaManager->Cleanup();
}

// Frames --------------------------------------------------------------------------

void AS_MediaLinkLevelObj::BuildCellCol()
{
    m_frameIndex.clear();
    if (m_sequences.empty())
        return;
    m_frameIndex.resize(m_sequences.back().GetStopFrame());
    uint32_t from = 0;
    for (std::size_t k = 0; k < m_sequences.size(); ++k) {
        const uint32_t stop = std::min<uint32_t>(m_sequences[k].GetStopFrame(), uint32_t(m_frameIndex.size()));
        for (uint32_t f = from; f < stop; ++f)
            m_frameIndex[f] = int32_t(k);
        from = std::max(from, stop);
    }
}

std::size_t AS_MediaLinkLevelObj::IndexAt(int64_t frame) const
{
    if (frame < 0 || frame >= int64_t(m_frameIndex.size()))
        return m_sequences.size();
    return std::size_t(m_frameIndex[std::size_t(frame)]);
}

const AS_MediaSequence* AS_MediaLinkLevelObj::GetMediaSequenceUnderSeq(int64_t frame, int64_t count) const
{
    const std::size_t k = IndexAt(frame);
    if (k >= m_sequences.size())
        return nullptr;
    const AS_MediaSequence& sequence = m_sequences[k];
    return sequence.GetStartFrame() < frame + count ? &sequence : nullptr;
}

bool AS_MediaLinkLevelObj::IsEmpty(int32_t first, int32_t last)
{
    return !GetMediaSequenceUnderSeq(first, int64_t(last) - first + 1);
}

int AS_MediaLinkLevelObj::FirstFrame() const
{
    return m_sequences.empty() ? 0 : int(m_sequences.front().GetStartFrame());
}

int AS_MediaLinkLevelObj::LastFrame() const
{
    return m_frameIndex.empty() ? 0 : int(m_frameIndex.size()) - 1;
}

int AS_MediaLinkLevelObj::Range() const
{
    return m_sequences.empty() ? 0 : LastFrame() - FirstFrame() + 1;
}

UT_String AS_MediaLinkLevelObj::GetExtension() const
{
    return UT_String("med");
}

UT_String AS_MediaLinkLevelObj::GetSubDir() const
{
    return UT_String("Sound");
}

bool AS_MediaLinkLevelObj::AddSequence(const AS_MediaSequence& sequence)
{
    if (sequence.GetStartFrame() >= sequence.GetStopFrame() || sequence.GetStopFrame() > uint32_t(kMaxFrame))
        return false;
    for (const AS_MediaSequence& other : m_sequences) {
        if (other.Overlapping(sequence.GetStartFrame(), sequence.GetLength()))
            return false;
    }
    InsertSorted(sequence);
    BuildCellCol();
    return true;
}

AS_MediaLinkLevelObj::SequenceList::iterator AS_MediaLinkLevelObj::InsertSorted(const AS_MediaSequence& sequence)
{
    const auto at = std::find_if(m_sequences.begin(), m_sequences.end(),
        [&sequence](const AS_MediaSequence& other) { return !(other < sequence); });
    return m_sequences.insert(at, sequence);
}

bool AS_MediaLinkLevelObj::GetCellFrameSequence(int frame, int& mediaFrame) const
{
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    if (!sequence)
        return false;
    mediaFrame = int(sequence->GetFrameInMediaObj(frame) + 1);
    return true;
}

bool AS_MediaLinkLevelObj::GetCellName(int frame, UT_String& name) const
{
    name.clear();
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    if (!sequence)
        return false;
    const AS_MediaSequence* before = frame > 0 ? GetMediaSequenceUnderSeq(frame - 1, 1) : nullptr;
    if (before && before->GetMediaObj() == sequence->GetMediaObj())
        name = UT_FormatMessage("| %d", int(sequence->GetFrameInMediaObj(frame) + 1));
    else if (sequence->GetMediaObj())
        name = sequence->GetMediaObj()->GetName();
    return true;
}

UT_String AS_MediaLinkLevelObj::GetMediaAnnotation(int frame) const
{
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    if (!sequence)
        return UT_String();
    const AS_MediaObj* media = sequence->GetMediaObj();
    UT_String name;
    UT_String path(u"unknown");
    UT_String length = AS_LoadString("IDS_AS_MEDIA_NOT_LOADED");
    if (media) {
        name = media->GetName();
        media->GetFullPath(path);
        // The note never loads the animation.
        if (media->IsLoaded())
            length = UT_FormatMessage("%d", int(media->GetLength()));
    }
    return UT_FormatMessage(AS_LoadString("IDS_AS_MEDIA_ANNOT"), name, path, int64_t(sequence->GetStartFrame()) + 1,
        int64_t(sequence->GetStopFrame()), int64_t(sequence->GetLength()), int64_t(sequence->GetLinkOffset()) + 1,
        length);
}

void AS_MediaLinkLevelObj::Draw(CGraphicOps& ops, int frame)
{
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    if (sequence && sequence->GetMediaObj())
        sequence->GetMediaObj()->Draw(ops, int(sequence->GetFrameInMediaObj(frame)));
}

void AS_MediaLinkLevelObj::GetBoundingCube(int frame, SP_Cube& cube) const
{
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    if (sequence && sequence->GetMediaObj())
        sequence->GetMediaObj()->GetBoundingCube(int(sequence->GetFrameInMediaObj(frame)), cube);
}

GR_Box2d AS_MediaLinkLevelObj::GetBBox(int frame) const
{
    SP_Cube cube;
    GetBoundingCube(frame, cube);
    GR_Box2d box;
    if (cube.IsEmpty())
        return box;
    VS_Vector low;
    VS_Vector high;
    cube.GetMinCorner(low);
    cube.GetMaxCorner(high);
    box.SetPoints(GR_Point2d(low.m_x, low.m_y), GR_Point2d(high.m_x, high.m_y));
    return box;
}

bool AS_MediaLinkLevelObj::IsIntersecting(int frame, const GR_BezierPath2d& path) const
{
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    return sequence && sequence->GetMediaObj()
        && sequence->GetMediaObj()->IsIntersecting(int(sequence->GetFrameInMediaObj(frame)), path);
}

void AS_MediaLinkLevelObj::GetSoundBufferIds(AS_SoundCol& column, bool onlyStreamed) const
{
    for (const AS_MediaSequence& sequence : m_sequences)
        sequence.GetSoundBufferIds(column, onlyStreamed);
}

// Named cells --------------------------------------------------------------------

void AS_MediaLinkLevelObj::GetNameCol(std::vector<AS_MediaName>& names)
{
    for (const AS_MediaSequence& sequence : m_sequences) {
        AS_MediaObj* media = sequence.GetMediaObj();
        if (!media || std::any_of(names.begin(), names.end(), [media](const AS_MediaName& name) {
                return name.GetMediaObj() == media;
            }))
            continue;
        const int32_t length = media->GetLength();
        if (length <= 0)
            continue;
        AS_MediaName name;
        name.SetLevelName(media->GetName());
        name.SetMediaObj(media);
        for (int32_t i = 1; i <= length; ++i)
            name.AddName(UT_FormatMessage("%i", i));
        names.push_back(std::move(name));
    }
}

void AS_MediaLinkLevelObj::GetCellName(unsigned frame, AS_MediaName& name)
{
    name.Reset();
    const AS_MediaSequence* sequence = GetMediaSequenceUnderSeq(frame, 1);
    if (!sequence)
        return;
    if (sequence->GetMediaObj())
        name.SetLevelName(sequence->GetMediaObj()->GetName());
    name.AddName(UT_FormatMessage("%i", int(sequence->GetFrameInMediaObj(frame) + 1)));
}

void AS_MediaLinkLevelObj::SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count)
{
    if (AS_MediaObj* media = name.GetMediaObj())
        SetCellName(media, index, int(std::min<unsigned>(frame, INT32_MAX)), int(std::min<unsigned>(count, INT32_MAX)));
}

void AS_MediaLinkLevelObj::SetCellName(AS_MediaObj* media, int mediaFrame, int frame, int count)
{
    if (!media || mediaFrame < 0 || mediaFrame > kMaxFrame || frame < 0 || count < 1
        || int64_t(frame) + count > kMaxFrame)
        return;
    // Holds the media object through the deletion, which may drop the last
    // sequence that showed it.
    const UT_SharedPtr<AS_MediaObj> held(media);
    DeleteCells(frame, count, ClearWithoutPeg());
    std::size_t at = std::min(IndexAt(frame), m_sequences.size());
    for (int i = 0; i < count; ++i) {
        const AS_MediaSequence hold(media, uint32_t(frame + i), uint32_t(frame + i + 1), uint32_t(mediaFrame));
        m_sequences.insert(m_sequences.begin() + std::ptrdiff_t(at + std::size_t(i)), hold);
    }
    MergeAdjacentSequences();
}

// Exposures ------------------------------------------------------------------------

int AS_MediaLinkLevelObj::GetCurrentExposure(int& frame)
{
    std::size_t k = IndexAt(frame);
    if (k >= m_sequences.size())
        return 1;
    const AS_MediaSequence& found = m_sequences[k];
    if (found.GetStartFrame() > uint32_t(frame))
        return int(found.GetStartFrame() - uint32_t(frame));
    AS_MediaObj* media = found.GetMediaObj();
    const int64_t m = found.GetFrameInMediaObj(frame);
    int64_t current = frame;
    while (k > 0) {
        const AS_MediaSequence& previous = m_sequences[k - 1];
        if (previous.GetStopFrame() != current || previous.GetMediaObj() != media
            || previous.GetFrameInMediaObj(current - 1) != m)
            break;
        --current;
        --k;
    }
    int64_t length = 1;
    while (k + 1 < m_sequences.size()) {
        const AS_MediaSequence& at = m_sequences[k];
        const AS_MediaSequence& next = m_sequences[k + 1];
        if (at.GetStopFrame() != current + length || next.GetStartFrame() != at.GetStopFrame()
            || next.GetMediaObj() != media || int64_t(next.GetLinkOffset()) != m)
            break;
        ++length;
        ++k;
    }
    frame = int(current);
    return int(length);
}

int AS_MediaLinkLevelObj::GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths)
{
    int frame = std::max(first, 0);
    while (frame < int(m_frameIndex.size()) && frame <= last) {
        const int length = GetCurrentExposure(frame);
        lengths.push_back(length);
        frame += length;
    }
    return frame;
}

void AS_MediaLinkLevelObj::SetTiming(unsigned frame, int count, int length, int& first, int& next)
{
    if (frame >= m_frameIndex.size()) {
        first = -1;
        next = -1;
        return;
    }
    length = std::clamp(length, 0, int(kMaxFrame));
    int f = int(frame);
    first = f;
    bool firstExposure = true;
    while (count > 0) {
        int e = f;
        const int d = GetCurrentExposure(e);
        const int span = d + e - f;
        if (firstExposure) {
            first = e;
            firstExposure = false;
        }
        const std::size_t k = IndexAt(e);
        if (k >= m_sequences.size())
            break;
        if (m_sequences[k].GetStartFrame() > uint32_t(e)) {
            f += span;
            count -= span;
            continue;
        }
        const UT_SharedPtr<AS_MediaObj> media = m_sequences[k].GetMediaPtr();
        const int64_t m = m_sequences[k].GetFrameInMediaObj(e);
        // The level may not grow past the frame maximum.
        if (int64_t(e) + length > kMaxFrame || int64_t(m_sequences.back().GetStopFrame()) - d + length > kMaxFrame)
            break;
        DeleteSequenceFrames(e, d, true);
        MoveAllMediaSequenceAfterFrame(e, length);
        std::size_t at = std::min(IndexAt(e), m_sequences.size());
        for (int i = 0; i < length; ++i) {
            const AS_MediaSequence hold(media.Get(), uint32_t(e + i), uint32_t(e + i + 1), uint32_t(m));
            m_sequences.insert(m_sequences.begin() + std::ptrdiff_t(at + std::size_t(i)), hold);
        }
        MergeAdjacentSequences();
        f = e + length;
        count -= span;
    }
    next = f;
}

// Editing ----------------------------------------------------------------------------

void AS_MediaLinkLevelObj::CreateCells(int frame, bool move, int count)
{
    if (move)
        MoveAllMediaSequenceAfterFrame(frame, count);
}

bool AS_MediaLinkLevelObj::CanOpen(int64_t frame, int64_t count) const
{
    if (frame < 0 || count < 0)
        return false;
    const int64_t last = m_sequences.empty() ? 0 : m_sequences.back().GetStopFrame();
    return last <= frame || last + count <= kMaxFrame;
}

void AS_MediaLinkLevelObj::MoveAllMediaSequenceAfterFrame(int frame, int count)
{
    if (count <= 0 || !CanOpen(frame, count))
        return;
    const uint32_t f = uint32_t(frame);
    for (std::size_t k = 0; k < m_sequences.size(); ++k) {
        AS_MediaSequence& sequence = m_sequences[k];
        if (sequence.GetStartFrame() >= f) {
            sequence.SetStartFrame(sequence.GetStartFrame() + uint32_t(count));
            sequence.SetStopFrame(sequence.GetStopFrame() + uint32_t(count));
        } else if (f < sequence.GetStopFrame()) {
            AS_MediaSequence tail(sequence.GetMediaObj(), f, sequence.GetStopFrame(),
                f - sequence.GetStartFrame() + sequence.GetLinkOffset());
            sequence.SetStopFrame(f);
            // Moved in turn as the next one.
            m_sequences.insert(m_sequences.begin() + std::ptrdiff_t(k + 1), tail);
        }
    }
    BuildCellCol();
}

void AS_MediaLinkLevelObj::MergeAdjacentSequences()
{
    std::size_t k = 0;
    while (k + 1 < m_sequences.size()) {
        if (m_sequences[k].IsAdjacentCompatible(m_sequences[k + 1])) {
            m_sequences[k].MergeAdjacent(m_sequences[k + 1]);
            m_sequences.erase(m_sequences.begin() + std::ptrdiff_t(k + 1));
        } else {
            ++k;
        }
    }
    BuildCellCol();
}

void AS_MediaLinkLevelObj::DeleteCells(int first, int count, const DD_DropMode& mode)
{
    if (first < 0 || count <= 0)
        return;
    DeleteSequenceFrames(first, count, mode.GetEraseKind() == DD_DropMode::kRemoveCells);
    if (mode.IsAnyPegFunction())
        DeletePegCells(first, count, mode, first);
}

void AS_MediaLinkLevelObj::DeleteSequenceFrames(int64_t first, int64_t count, bool closeUp)
{
    const int64_t end = first + count;
    bool erased = false;
    for (std::size_t k = 0; k < m_sequences.size();) {
        AS_MediaSequence& sequence = m_sequences[k];
        const int64_t s = sequence.GetStartFrame();
        const int64_t e = sequence.GetStopFrame();
        const int64_t o = sequence.GetLinkOffset();
        if (s < first && end < e) {
            // The range lies inside: the part after it follows on.
            const int64_t tailStart = closeUp ? first : end;
            const int64_t tailStop = closeUp ? e - count : e;
            AS_MediaSequence tail(
                sequence.GetMediaObj(), uint32_t(tailStart), uint32_t(tailStop), uint32_t(end - s + o));
            sequence.SetStopFrame(uint32_t(first));
            m_sequences.insert(m_sequences.begin() + std::ptrdiff_t(k + 1), tail);
            k += 2;
        } else if (s < first && first < e && e <= end) {
            sequence.SetStopFrame(uint32_t(first));
            ++k;
        } else if (s >= first && e <= end) {
            m_sequences.erase(m_sequences.begin() + std::ptrdiff_t(k));
            erased = true;
        } else if (s >= first && s < end && end < e) {
            sequence.SetLinkOffset(uint32_t(o + end - s));
            sequence.SetStartFrame(uint32_t(closeUp ? first : end));
            if (closeUp)
                sequence.SetStopFrame(uint32_t(e - count));
            ++k;
        } else if (s >= end) {
            if (closeUp) {
                sequence.SetStartFrame(uint32_t(s - count));
                sequence.SetStopFrame(uint32_t(e - count));
            }
            ++k;
        } else {
            ++k;
        }
    }
    MergeAdjacentSequences();
    if (erased)
        CleanupMedia();
}

bool AS_MediaLinkLevelObj::ExtendSequenceUnderSeq(int frame, int count)
{
    bool changed = false;
    const int64_t f = frame;
    for (std::size_t k = 0; k < m_sequences.size(); ++k) {
        AS_MediaSequence& sequence = m_sequences[k];
        if (!(f < sequence.GetStopFrame() && sequence.GetStartFrame() <= f + count))
            continue;
        const int64_t length = sequence.GetMediaObj() ? sequence.GetMediaObj()->GetLength() : 0;
        // An animation that cannot be loaded has no length to run over.
        if (length <= 0)
            continue;
        int64_t stop = std::min<int64_t>(int64_t(sequence.GetStartFrame()) + length, kMaxFrame);
        if (k + 1 < m_sequences.size())
            stop = std::min<int64_t>(stop, m_sequences[k + 1].GetStartFrame());
        if (stop <= sequence.GetStartFrame())
            continue;
        changed = changed || sequence.GetLinkOffset() != 0 || sequence.GetStopFrame() != uint32_t(stop);
        sequence.SetLinkOffset(0);
        sequence.SetStopFrame(uint32_t(stop));
    }
    BuildCellCol();
    return changed;
}

void AS_MediaLinkLevelObj::SetFirstFrame(int frame)
{
    if (m_sequences.empty())
        return;
    const int64_t delta = int64_t(std::max(frame, 0)) - FirstFrame();
    if (delta == 0 || int64_t(m_sequences.back().GetStopFrame()) + delta > kMaxFrame)
        return;
    for (AS_MediaSequence& sequence : m_sequences) {
        sequence.SetStartFrame(uint32_t(sequence.GetStartFrame() + delta));
        sequence.SetStopFrame(uint32_t(sequence.GetStopFrame() + delta));
    }
    // Frame lookups after the move must see the sequences where they are.
    BuildCellCol();
}

bool AS_MediaLinkLevelObj::DropMedia(const TB_TemplateNode& node, int frame, const DD_DropMode& mode, int& count)
{
    count = 0;
    if (mode.GetWriteKind() == DD_DropMode::kDrawingsOnly || !m_mediaManager || frame < 0)
        return false;
    AS_MediaObj* media = m_mediaManager->FindOrAddTemplate(node);
    if (!media || !media->IsLoaded())
        return false;
    const int64_t length = media->GetLength();
    if (length <= 0 || frame + length > kMaxFrame)
        return false;
    AS_MediaSequence sequence(media, uint32_t(frame), uint32_t(frame + length), 0);
    if (mode.GetWriteKind() == DD_DropMode::kInsertCells) {
        if (!CanOpen(frame, length))
            return false;
        MoveAllMediaSequenceAfterFrame(frame, int(length));
    } else if (GetMediaSequenceUnderSeq(frame, 1)) {
        return true;
    }
    auto at = InsertSorted(sequence);
    if (at + 1 != m_sequences.end() && (at + 1)->GetStartFrame() < at->GetStopFrame())
        at->SetStopFrame((at + 1)->GetStartFrame());
    count = int(at->GetLength());
    MergeAdjacentSequences();
    return true;
}

// Drag and drop ------------------------------------------------------------------------

void AS_MediaLinkLevelObj::CreateDragProperties(DD_DragDataStore* data) const
{
    if (!data)
        return;
    AS_DopeSheetLevelObj::CreateDragProperties(data);
    AS_BaseLevelElement::CreateDragProperties(data);
}

std::unique_ptr<DD_DragDataStore> AS_MediaLinkLevelObj::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(data.get());
    return data;
}

void AS_MediaLinkLevelObj::DropProperties(DD_DragDataStore* data, bool apply)
{
    if (!data)
        return;
    const DroppedProperties base = ReadDroppedProperties(data->GetStore());
    AS_BaseLevelElement::DropProperties(data, apply);
    ApplyDroppedProperties(base, apply);
}

std::unique_ptr<CPersistentObjBase> AS_MediaLinkLevelObj::CreateSequence(
    int32_t first, int32_t count, DB_RegisterObjList&, const DD_DragMode& mode, const AS_DopeSheetId&, DD_DragBmpList*)
{
    auto data = std::make_unique<DD_DragDataStore>();
    CPersistentStore& store = data->GetStore();
    std::vector<const AS_MediaSequence*> dragged;
    for (const AS_MediaSequence& sequence : m_sequences) {
        if (sequence.Overlapping(first, count))
            dragged.push_back(&sequence);
    }
    store << int32_t(dragged.size());
    const int64_t f = first;
    for (const AS_MediaSequence* sequence : dragged) {
        if (sequence->GetMediaObj())
            sequence->GetMediaObj()->Store(store);
        else
            AS_MediaObj().Store(store);
        const int64_t s = sequence->GetStartFrame();
        const bool before = s < f;
        store << uint32_t(before ? 0 : s - f);
        store << uint32_t(std::min<int64_t>(f + count, sequence->GetStopFrame()) - f);
        store << uint32_t(before ? f - s + sequence->GetLinkOffset() : sequence->GetLinkOffset());
    }
    const bool undo = mode.IsUndoSnapshot() && !mode.GetThirdFlag();
    data->SetOffset(new DD_DragOffset(undo ? UNDO_COMMAND_OFFSET : GetStartFrame() - first));
    return data;
}

bool AS_MediaLinkLevelObj::DropSequence(int32_t first, int32_t count, CPersistentObjBase& sequence,
    const DD_DropMode& mode, DD_SharedCellsBankList&, DB_RegisterObjList& list, bool, const AS_DopeSheetId& scene,
    AS_SPCompositionOrder&, CAnimationSetObj*, UT_ComplexCommand*)
{
    const int32_t kind = mode.GetWriteKind();
    auto* data = dynamic_cast<DD_DragDataStore*>(&sequence);
    if (kind == DD_DropMode::kDrawingsOnly || !data || !m_mediaManager || first < 0 || count < 0
        || int64_t(first) + count > kMaxFrame)
        return false;

    // The whole record is read and checked before anything changes.
    CPersistentStore& store = data->GetStore();
    int32_t dropped = 0;
    store >> dropped;
    if (dropped < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(dropped) * kLeastDraggedSequenceBytes);
    struct Dropped
    {
        std::unique_ptr<AS_MediaObj> media;
        uint32_t start = 0;
        uint32_t stop = 0;
        uint32_t offset = 0;
    };
    std::vector<Dropped> read;
    uint32_t previousStop = 0;
    for (int32_t i = 0; i < dropped; ++i) {
        Dropped& each = read.emplace_back();
        each.media = std::make_unique<AS_MediaObj>();
        each.media->Load(store);
        store >> each.start >> each.stop >> each.offset;
        // The sequences must fit the frames the drop opens or empties, in
        // order, so that the level's sequences never overlap.
        if (each.start >= each.stop || each.start < previousStop || each.stop > uint32_t(count)
            || each.offset > uint32_t(kMaxFrame))
            store.ThrowUnexpectedData();
        previousStop = each.stop;
    }

    if (kind != DD_DropMode::kOverwriteCells && !CanOpen(first, count))
        return false;
    if (kind == DD_DropMode::kOverwriteCells)
        DeleteCells(first, count, ClearWithoutPeg());
    else
        MoveAllMediaSequenceAfterFrame(first, count);
    for (const Dropped& each : read) {
        AS_MediaObj* media = m_mediaManager->FindOrAddMedia(*each.media);
        InsertSorted(AS_MediaSequence(media, uint32_t(first) + each.start, uint32_t(first) + each.stop, each.offset));
    }
    MergeAdjacentSequences();

    AS_CommonPegLevel* peg = GetCommonPegLevel();
    if (!mode.IsAnyPegFunction() || !peg)
        return true;
    const auto* offset = dynamic_cast<const DD_DragOffset*>(data->GetOffset());
    const int32_t startOffset = offset ? offset->GetStartOffset() : GetDroppedPegProperties().m_droppedStartFrame;
    if (startOffset == UNDO_COMMAND_OFFSET) {
        // The undo mark restores exactly what the dropped properties hold.
        if (peg->HasDroppedPeg()) {
            RestoreDroppedPegProperties();
            peg->CopyDroppedPeg();
        }
        return true;
    }
    if (!list.IsRegistered(peg)) {
        list.RegisterStore(peg);
        const PegProperties& droppedPeg = GetDroppedPegProperties();
        AS_CommonPegLevel::Delta delta;
        delta.x = droppedPeg.m_offsetEW - GetOffsetEW();
        delta.y = droppedPeg.m_offsetNS - GetOffsetNS();
        delta.z = droppedPeg.m_offsetFB - GetOffsetFB();
        SetStartFrame(peg->DropSequence(first, count, GetStartFrame(), startOffset, mode, delta, scene));
    } else {
        SetStartFrame(std::clamp(startOffset, 0, kMaxFrame));
    }
    return true;
}

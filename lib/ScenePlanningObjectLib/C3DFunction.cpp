/*
 * Keeps a path through space as a list of owned keys ordered by frame, and loads, repairs, stores,
 * searches and edits it. Lookups by frame are binary searches, so they depend on that order.
 * Callers name a key by its point number, which equals its index once the list is resequenced.
 * Sampled values come from a separate discretized table built from the keys, and m_dirty marks
 * that table as out of date.
 */
#include "C3DFunction.h"

#include "CPersistentStore.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

C3DFunction::C3DFunction(bool depthLocked, const C3DPoint& defaultValue)
    : m_depthLocked(depthLocked)
    , m_defaultValue(defaultValue)
{ }

C3DFunction::~C3DFunction() = default;

// Reads into a local list and installs it only after the last key has loaded, so a throw on the
// way leaves the previous keys in place.
void C3DFunction::LoadPointList(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    uint32_t count = 0;
    store >> count;
    if (count > kMaxKeys)
        store.ThrowUnexpectedData();
    // The smallest key record: position, number, frame and two flags.
    store.RequireRemaining(static_cast<uint64_t>(count) * 24u);
    // By now the remaining data has been checked against the count, so a damaged count is refused
    // before reserve asks for memory.
    PointList loaded;
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<C3DFunctionPoint> key(MakeNewPointObject());
        key->Load(store);
        loaded.push_back(std::move(key));
    }
    m_points = std::move(loaded);
}

// Reads the fields in the order Store writes them. The repair waits until the whole record is
// read, so it never disturbs the position in the store.
void C3DFunction::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    m_discretized.ClearAll();
    LoadPointList(store);
    const int32_t version = store.GetFileVersion();
    store >> m_depthLocked;
    // Up to version 31 two integers stand where the resolution is now. They are read only to get
    // past them, and m_resolution keeps its value.
    if (version <= 31) {
        uint32_t dropped = 0;
        store >> dropped >> dropped;
    } else {
        store >> m_resolution;
    }
    // Older records carry no default value, so the one the object already has remains.
    if (version >= 54)
        m_defaultValue.Load(store);
    RepairLoadedKeys(store);
    m_dirty = true;
}

// Restores what the lookups rely on: frames in order, at most one time-locked key on a frame, and
// numbers equal to indices. A frame beyond kMaxFrame is not repaired but rejected.
void C3DFunction::RepairLoadedKeys(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points) {
        if (std::fabs(key->m_frame) > kMaxFrame)
            store.ThrowUnexpectedData();
    }
    const auto byFrame = [](const auto& a, const auto& b) { return a->m_frame < b->m_frame; };
    bool repaired = false;
    if (!std::is_sorted(m_points.begin(), m_points.end(), byFrame)) {
        // The stable sort keeps keys that share a frame in their stored order, which decides which
        // locked key counts as the first.
        std::stable_sort(m_points.begin(), m_points.end(), byFrame);
        repaired = true;
    }
    // Keys not locked in time may share a frame: sampling gives those after
    // a constant key its frame, and a stored path keeps them. Of the keys
    // locked in time on one frame only the first stays.
    PointList kept;
    kept.reserve(m_points.size());
    bool lockedOnFrame = false;
    for (auto& key : m_points) {
        // The flag survives unlocked keys on the same frame and falls when the frame changes. With
        // locked, free and locked keys all on frame 5, the third is dropped. It is true only after
        // a key was kept, so back() is never called on an empty list.
        lockedOnFrame = lockedOnFrame && kept.back()->m_frame == key->m_frame;
        if (key->GetLockedInTime()) {
            if (lockedOnFrame) {
                repaired = true;
                continue;
            }
            lockedOnFrame = true;
        }
        kept.push_back(std::move(key));
    }
    m_points = std::move(kept);
    bool numbered = true;
    for (int i = 0; i < KeyCount(); ++i)
        numbered = numbered && KeyAt(i)->GetPointNumber() == i;
    if (repaired || !numbered) {
        qWarning("Motion path record repaired: keys out of order, on one frame or misnumbered");
        Resequence();
    }
}

// Must mirror Load field by field, including the two zeros for versions up to 31; any difference
// would shift all that follows in the record.
void C3DFunction::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_points.size());
    for (const auto& key : m_points)
        key->Store(store);
    store << m_depthLocked;
    // Each field is written only in the versions that read it.
    if (store.GetFileVersion() <= 31)
        store << uint32_t(0) << uint32_t(0);
    else
        store << m_resolution;
    if (store.GetFileVersion() >= 54)
        m_defaultValue.Store(store);
}

int32_t C3DFunction::GetSize() const
{
    // An estimate, not a measurement: the samples, 32 for each key and 60 for the rest. Three keys
    // add 96 + 60 = 156 to the samples.
    return m_discretized.GetSize() + 32 * KeyCount() + 60;
}

// Tells whether all keys share one position, with strictly rising frames inside the bound. The
// output is written only on success, and an empty list fails.
bool C3DFunction::KeysAtOnePoint(C3DPoint& value, double frameBound) const
{
    if (m_points.empty())
        return false;
    const C3DPoint& p = m_points.front()->m_position;
    double previous = -std::numeric_limits<double>::infinity();
    for (const auto& key : m_points) {
        const C3DPoint& q = key->m_position;
        // Coordinates are compared by their bits, so 0.0 and -0.0 count as different. The frame
        // test is written as a negation so that a NaN frame fails it.
        if (!(key->m_frame > previous && std::fabs(key->m_frame) <= frameBound)
            || std::bit_cast<uint32_t>(q.GetX()) != std::bit_cast<uint32_t>(p.GetX())
            || std::bit_cast<uint32_t>(q.GetY()) != std::bit_cast<uint32_t>(p.GetY())
            || std::bit_cast<uint32_t>(q.GetZ()) != std::bit_cast<uint32_t>(p.GetZ()))
            return false;
        previous = key->m_frame;
    }
    value = p;
    return true;
}

// Gives the index of the first key at or after the frame, or KeyCount() if there is none. With
// keys on 0, 5 and 10, frame 5 gives 1, frame 6 gives 2 and frame 11 gives 3.
int C3DFunction::LowerBound(double frame) const
{
    const auto it = std::lower_bound(
        m_points.begin(), m_points.end(), frame, [](const auto& key, double f) { return key->m_frame < f; });
    return static_cast<int>(it - m_points.begin());
}

// Needs an exact match of the frame. When several keys share it, the first one answers; -1 means
// no key.
int16_t C3DFunction::GetKeyPointNumber(double frame) const
{
    const int index = LowerBound(frame);
    if (index < KeyCount() && KeyAt(index)->m_frame == frame)
        return KeyAt(index)->GetPointNumber();
    return -1;
}

bool C3DFunction::IsKeyPoint(double frame) const
{
    return GetKeyPointNumber(frame) >= 0;
}

// Raises the revision although it only looks up, because the caller can change the key through the
// pointer. The list still owns the key. Here n serves as an index and is not searched for.
C3DFunctionPoint* C3DFunction::GetFunctionPoint(int16_t n) const
{
    SP_AnimationRevision::Raise();
    return n >= 0 && n < KeyCount() ? KeyAt(n) : nullptr;
}

// Tries a binary search first, which works while the numbers ascend, then falls back to a linear
// scan for lists whose numbers do not.
int C3DFunction::IndexOfNumber(int16_t number) const
{
    const auto it = std::lower_bound(
        m_points.begin(), m_points.end(), number, [](const auto& key, int16_t n) { return key->GetPointNumber() < n; });
    if (it != m_points.end() && (*it)->GetPointNumber() == number)
        return static_cast<int>(it - m_points.begin());
    for (int i = 0; i < KeyCount(); ++i) {
        if (KeyAt(i)->GetPointNumber() == number)
            return i;
    }
    return -1;
}

int32_t C3DFunction::GetDuration() const
{
    if (m_points.empty())
        return 0;
    // Frames count from 0, so a last key on frame 11 gives 12; a fraction is cut off first, so
    // 11.7 gives 12 too.
    return static_cast<int32_t>(m_points.back()->m_frame) + 1;
}

// Finds the last time-locked key at or before the frame, passing over unlocked ones. With locked
// keys on 0 and 8 and a free one on 3, frame 5 gives the key on 0.
C3DFunctionPoint* C3DFunction::GetSegmentKeyPoint(int frame) const
{
    SP_AnimationRevision::Raise();
    if (frame < 0)
        return nullptr;
    C3DFunctionPoint* found = nullptr;
    for (const auto& key : m_points) {
        if (!key->GetLockedInTime())
            continue;
        if (key->m_frame > frame)
            break;
        found = key.get();
        if (key->m_frame == frame)
            break;
    }
    return found;
}

// Works back from the first key after the frame. With keys 0, 1 and 2 on frames 0, 5 and 10, frame
// 7 meets key 2 and gives 1. From the last key onwards the answer is -1.
int16_t C3DFunction::GetPreviousPoint(double frame) const
{
    for (const auto& key : m_points) {
        if (key->m_frame > frame)
            return static_cast<int16_t>(key->GetPointNumber() - 1);
    }
    return -1;
}

// The comparison is strict, so a frame that lies on a key gives the key after it.
int16_t C3DFunction::GetNextPoint(double frame) const
{
    for (const auto& key : m_points) {
        if (key->m_frame > frame)
            return key->GetPointNumber();
    }
    return -1;
}

void C3DFunction::GetBracketedFramePoint(int frame, C3DPoint& at, C3DPoint& before, C3DPoint& after)
{
    // Both reads below come from the sample table and not from the keys, so it has to be brought
    // up to date first.
    DiscretizeCurve(false);
    m_discretized.GetFramePoint(frame, at);
    m_discretized.GetFramePointBrackets(frame, before, after);
}

// Changes no key here, and neither does MakeCopyFromPoints below; both only raise the revision.
void C3DFunction::ReInterpolateFrames(std::vector<C3DFunctionPoint*>&)
{
    SP_AnimationRevision::Raise();
}

void C3DFunction::MakeCopyFromPoints(const std::vector<C3DPoint>&, int, int, CFunctionBox*)
{
    SP_AnimationRevision::Raise();
}

void C3DFunction::ClearDiscretization()
{
    m_discretized.ClearAll();
    m_dirty = true;
}

void C3DFunction::OffsetFunction(const C3DPoint& delta)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points)
        key->m_position.Offset(delta);
    m_dirty = true;
}

// Checks just the first and last key to be moved: the keys are ordered, so those between cannot
// leave the range if these two stay inside.
bool C3DFunction::KeysStayStorable(int from, double delta) const
{
    if (from >= KeyCount())
        return true;
    return IsStorableFrame(KeyAt(from)->m_frame + delta) && IsStorableFrame(m_points.back()->m_frame + delta);
}

void C3DFunction::shiftAllKeyFrames(int delta)
{
    SP_AnimationRevision::Raise();
    // All or nothing: if an end key would leave the storable range, no key moves.
    if (delta == 0 || !KeysStayStorable(0, delta))
        return;
    for (const auto& key : m_points)
        key->m_frame += delta;
}

void C3DFunction::Resequence()
{
    SP_AnimationRevision::Raise();
    for (int i = 0; i < KeyCount(); ++i)
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(i));
}

// Locking also moves the key to the whole frame below the one given, so 4.7 becomes 4. Unlocking
// ignores the frame. The list is not sorted again, so the frame must fit between the key's
// neighbours.
void C3DFunction::SetLockedInTime(int16_t number, double frame, bool lock)
{
    SP_AnimationRevision::Raise();
    const int index = IndexOfNumber(number);
    if (index < 0 || (lock && !IsStorableFrame(frame)))
        return;
    KeyAt(index)->SetLockInTime(lock);
    if (lock)
        KeyAt(index)->m_frame = std::floor(frame);
    m_dirty = true;
}

// Differs from the lock in time by keeping the fraction: 4.7 stays 4.7.
void C3DFunction::SetLockedInSpace(int16_t number, double frame, bool lock)
{
    SP_AnimationRevision::Raise();
    const int index = IndexOfNumber(number);
    if (index < 0 || (lock && !IsStorableFrame(frame)))
        return;
    KeyAt(index)->SetLockInSpace(lock);
    if (lock)
        KeyAt(index)->m_frame = frame;
    m_dirty = true;
}

int16_t C3DFunction::MakeKeyPoint(
    const C3DPoint& position, double frame, int16_t& number, bool lockedInTime, bool checkDistance, double tolerance)
{
    SP_AnimationRevision::Raise();
    AddPoint(SPO_ScenePreferences::CreateConstantKeyFrame(), position, frame, number, lockedInTime, checkDistance,
        tolerance);
    // The number is looked up again by frame, which also covers a key that was already there.
    // MovePoint then puts either one on the position. A result of -1 means the frame has no key.
    number = GetKeyPointNumber(frame);
    if (number != -1) {
        double frameOut = 0.0;
        MovePoint(number, position, frameOut);
    }
    return number;
}

// Copies the curve's value at one frame to a time-locked key at another, optionally pinning the
// source with a locked key as well.
void C3DFunction::DuplicatePoint(int from, int to, bool lockSource)
{
    SP_AnimationRevision::Raise();
    // Taken before any key is added, since the edits below may change the curve.
    const C3DPoint v = ValueAt(from);
    const bool constant = SPO_ScenePreferences::CreateConstantKeyFrame();
    int16_t number = 0;
    if (lockSource) {
        const int16_t at = GetKeyPointNumber(from);
        if (at >= 0)
            KeyAt(IndexOfNumber(at))->SetLockInTime(true);
        else
            AddPoint(constant, v, from, number, true, false, 0.0);
    }
    int16_t target = GetKeyPointNumber(to);
    if (target >= 0)
        KeyAt(IndexOfNumber(target))->SetLockInTime(true);
    else if (AddPoint(constant, ValueAt(to), to, number, true, false, 0.0))
        target = number;
    if (target >= 0) {
        double frameOut = 0.0;
        MovePoint(target, v, frameOut);
    }
    m_dirty = true;
}

// Destroys the key and lowers the numbers after it by one to close the gap: 0, 1, 2, 3 without
// index 1 becomes 0, 1, 2. The index must be valid.
void C3DFunction::RemoveAt(int index)
{
    SP_AnimationRevision::Raise();
    m_points.erase(m_points.begin() + index);
    for (int i = index; i < KeyCount(); ++i)
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(KeyAt(i)->GetPointNumber() - 1));
}

void C3DFunction::RemovePoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    // The bounds are tested first, so a number outside them never reaches the linear fallback in
    // IndexOfNumber.
    if (m_points.empty() || number < m_points.front()->GetPointNumber() || number > m_points.back()->GetPointNumber())
        return;
    const int index = IndexOfNumber(number);
    if (index < 0)
        return;
    RemoveAt(index);
    m_dirty = true;
}

// Removes one key at most, the first on exactly this frame, and returns false if there is none.
bool C3DFunction::ClearKeyPoint(double frame)
{
    SP_AnimationRevision::Raise();
    const int16_t number = GetKeyPointNumber(frame);
    if (number < 0)
        return false;
    RemovePoint(number);
    return true;
}

void C3DFunction::clearAllPoints()
{
    SP_AnimationRevision::Raise();
    m_points.clear();
}

// Stretching and extending are separate operations; atStart has a meaning only when extending.
void C3DFunction::ChangeDuration(int16_t duration, bool stretch, bool atStart)
{
    SP_AnimationRevision::Raise();
    if (stretch)
        StretchDuration(duration);
    else
        ExtendDuration(duration, atStart);
    m_dirty = true;
}

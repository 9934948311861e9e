// Time-axis editing of motion paths: inserting and deleting frames,
// stretching, extending, pasting key ranges and locking the ends.
#include "C3DFunction.h"
#include "SP_AnimationRevision.h"

#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <algorithm>
#include <cmath>

// Removes keys from `start` up to but not including `start` + `count`: 10 and 5 drop keys at 10 to
// 14.9 and keep one at 15. The sum is taken as a double, so it cannot overflow an int. Point
// numbers are not closed up here.
int32_t C3DFunction::ClearPoints(int start, int count)
{
    SP_AnimationRevision::Raise();
    if (count > 0) {
        const double end = static_cast<double>(start) + count;
        std::erase_if(m_points, [&](const auto& key) { return key->m_frame >= start && key->m_frame < end; });
    }
    m_dirty = true;
    return GetDuration();
}

// Shifts the keys from `from` on and drops those that a negative shift would carry before `from`.
// With `from` 10 and `delta` -3, keys at 10 and 12 go, 13 lands on 10 and 20 on 17. The survivors
// therefore never cross the keys before `from`, and the list stays sorted.
void C3DFunction::OffsetPoints(int from, int delta)
{
    SP_AnimationRevision::Raise();
    const int first = LowerBound(from);
    int last = first;
    while (last < KeyCount() && KeyAt(last)->m_frame + delta < from)
        ++last;
    // A shift that would carry a key past the frames a record may carry
    // changes nothing.
    if (!KeysStayStorable(last, delta))
        return;
    for (int i = last; i < KeyCount(); ++i)
        KeyAt(i)->m_frame += delta;
    m_points.erase(m_points.begin() + first, m_points.begin() + last);
    m_dirty = true;
}

// Scales all keys but the first so that the last lands on `duration` - 1. With the last key on 10
// and a duration of 21 the scale is 2: a key at 3.3 moves to 6.6, or to 7 if it is locked in time,
// since locked keys stay on whole frames.
void C3DFunction::StretchDuration(int16_t duration)
{
    SP_AnimationRevision::Raise();
    if (KeyCount() < 2 || duration == GetDuration() || duration < 2)
        return;
    const double lastFrame = std::trunc(m_points.back()->m_frame);
    if (lastFrame <= 0.0)
        return;
    const double scale = (duration - 1) / lastFrame;
    const double end = duration - 1;
    int lastLocked = 0;
    int i = 1;
    while (i < KeyCount()) {
        C3DFunctionPoint* key = KeyAt(i);
        double frame = 0.0;
        if (i == KeyCount() - 1)
            frame = end;
        else if (key->GetLockedInTime())
            frame = static_cast<int>(scale * key->m_frame + 0.5);
        else
            frame = scale * key->m_frame;
        key->m_frame = std::min(frame, end);
        // Rounding can put two locked keys on one frame: at scale 0.5, keys at 5 and 6 both land
        // on 3. The earlier one is removed, unless it is the first key of the path, which stays
        // while the current one goes. Either removal brings the next key to index `i`, so the loop
        // continues without counting up.
        if (key->GetLockedInTime() && key->m_frame == KeyAt(lastLocked)->m_frame) {
            if (lastLocked > 0) {
                RemoveAt(lastLocked);
                if (KeyAt(i - 1)->GetLockedInTime())
                    lastLocked = i - 1;
            } else {
                RemoveAt(i);
            }
            continue;
        }
        if (key->GetLockedInTime())
            lastLocked = i;
        ++i;
    }
}

// Lengthens by holding the first or last position, and shortens by cutting keys. With GetDuration
// at 10 and a last key on 9, extending the end to 15 moves that key to 14 and puts a copy of its
// position on 9, so the path rests from 9 to 14.
void C3DFunction::ExtendDuration(int16_t duration, bool atStart)
{
    SP_AnimationRevision::Raise();
    if (m_points.empty())
        return;
    const int32_t oldDuration = GetDuration();
    const int delta = duration - oldDuration;
    int pivot = 0;
    // Starting just past the first key leaves that key in place when the start is extended. When
    // the end is cut from 15 to 10 the pivot is 14 - 5 = 9: keys from 9 up to 14 are dropped and
    // one on 14 lands on 9.
    if (atStart)
        pivot = static_cast<int>(m_points.front()->m_frame + 1.0);
    else
        pivot = delta >= 0 ? oldDuration - 1 : oldDuration - 1 + delta;
    if (pivot < 0)
        return;
    OffsetPoints(pivot, delta);
    if (delta > 0 && !m_points.empty()) {
        int16_t number = 0;
        if (atStart)
            MakeKeyPoint(m_points.front()->m_position, delta, number, true, true, 0.01);
        else
            MakeKeyPoint(m_points.back()->m_position, duration - delta - 1, number, true, true, 0.01);
    }
    Resequence();
    m_dirty = true;
}

// Adds locked copies on whole frames around loose ends and leaves the loose keys where they are: a
// first key at 2.4 gets a copy on 2, a last key at 7.3 one on 8.
void C3DFunction::FixFunctionEnds(int duration)
{
    SP_AnimationRevision::Raise();
    if (m_points.empty())
        return;
    const double limit = duration > 1 ? duration - 1 : 1;
    if (!m_points.front()->GetLockedInTime()) {
        const double f = std::floor(m_points.front()->m_frame);
        if (LowerBound(f) != 0 || m_points.front()->m_frame != f) {
            std::unique_ptr<C3DFunctionPoint> clone(m_points.front()->Clone());
            clone->SetLockInTime(true);
            clone->m_frame = f;
            m_points.insert(m_points.begin(), std::move(clone));
        }
        m_dirty = true;
    }
    if (!m_points.back()->GetLockedInTime()) {
        // The limit can pull the copy before the last key: with duration 8, a last key at 7.3 gets
        // its copy on 7. That is why it is inserted by LowerBound and not simply appended.
        const double c = std::min(std::ceil(m_points.back()->m_frame), limit);
        const int at = LowerBound(c);
        if (at < KeyCount() && KeyAt(at)->m_frame == c) {
            // A key already on the end frame before the last key is locked
            // where it lies: moving it to the end of the list would break
            // the order every search by frame relies on.
            if (at != KeyCount() - 1)
                KeyAt(at)->SetLockInTime(true);
        } else {
            std::unique_ptr<C3DFunctionPoint> clone(m_points.back()->Clone());
            clone->SetLockInTime(true);
            clone->m_frame = c;
            m_points.insert(m_points.begin() + at, std::move(clone));
        }
        m_dirty = true;
    }
}

// Unlike FixFunctionEnds this adds no copies itself but asks SetLockedInTime to lock the end keys
// on the whole frame outside them. `lastFrame` is written even when nothing changed, but not for
// an empty path; the user is warned only after a change.
bool C3DFunction::fixMotionPathLooseKeys(int& lastFrame, int)
{
    SP_AnimationRevision::Raise();
    if (m_points.empty())
        return false;
    bool changed = false;
    if (!m_points.front()->GetLockedInTime()) {
        SetLockedInTime(m_points.front()->GetPointNumber(), std::floor(m_points.front()->m_frame), true);
        changed = true;
    }
    if (!m_points.back()->GetLockedInTime()) {
        SetLockedInTime(m_points.back()->GetPointNumber(), std::ceil(m_points.back()->m_frame), true);
        changed = true;
    }
    lastFrame = static_cast<int>(m_points.back()->m_frame);
    if (changed)
        UT_WarningMessage(UT_LoadString(UT_String("IDS_SUI_LOCKING_KEY_MSG"), "SceneUI_Strings"));
    return changed;
}

void C3DFunction::InsertFunctionRange(C3DFunction* source, int sourceStart, int count, int destStart, bool addEndKeys,
    bool shiftFollowing, float, float, float)
{
    SP_AnimationRevision::Raise();
    if (count <= 0 || !source)
        return;
    const double shift = static_cast<double>(destStart) - sourceStart;
    const double sourceEnd = static_cast<double>(sourceStart) + count;
    // Everything is copied and sampled before this path changes, so `source` may be this path
    // itself.
    PointList copies;
    for (const auto& key : source->GetPointList()) {
        if (key->m_frame < sourceStart || key->m_frame >= sourceEnd)
            continue;
        std::unique_ptr<C3DFunctionPoint> copy(key->Clone());
        copy->m_frame += shift;
        copies.push_back(std::move(copy));
    }
    // Makes a key at a destination frame with the position the source has at `sourceFrame`. The
    // flags come from the source's first or last key; an empty source gives a new key, locked in
    // time.
    const auto endKey = [&](bool front, double frame, double sourceFrame) {
        std::unique_ptr<C3DFunctionPoint> key;
        const auto& keys = source->GetPointList();
        if (!keys.empty()) {
            key.reset((front ? keys.front() : keys.back())->Clone());
        } else {
            key.reset(source->MakeNewPointObject());
            key->SetLockInTime(true);
        }
        key->m_frame = frame;
        key->m_position = source->ValueAt(sourceFrame);
        return key;
    };
    if (addEndKeys) {
        if (copies.empty() || copies.front()->m_frame != destStart)
            copies.insert(copies.begin(), endKey(true, destStart, sourceStart));
        // The step above leaves at least one copy, so back() has an element. For 5 frames pasted
        // at 30, the last frame is 34.
        const double endFrame = static_cast<double>(destStart) + count - 1;
        if (copies.back()->m_frame < endFrame)
            copies.push_back(endKey(false, endFrame, static_cast<double>(sourceStart) + count - 1));
    }
    const int at = LowerBound(destStart);
    // When following keys shift, the range to erase is empty; otherwise the keys on the `count`
    // destination frames are replaced.
    const int replacedEnd = shiftFollowing ? at : LowerBound(static_cast<double>(destStart) + count);
    // A range that would leave a key past the frames a record may carry, or
    // more keys than it may hold, is not inserted.
    const bool copiesFit
        = copies.empty() || (IsStorableFrame(copies.front()->m_frame) && IsStorableFrame(copies.back()->m_frame));
    // All the checks come before the first write, so a refused paste leaves the keys as they were.
    if (!copiesFit || (shiftFollowing && !KeysStayStorable(at, count))
        || KeyCount() - (replacedEnd - at) + static_cast<int64_t>(copies.size()) > int64_t {kMaxKeys})
        return;
    if (shiftFollowing) {
        for (int i = at; i < KeyCount(); ++i)
            KeyAt(i)->m_frame += count;
    }
    m_points.erase(m_points.begin() + at, m_points.begin() + replacedEnd);
    m_points.insert(
        m_points.begin() + at, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
    m_dirty = true;
}

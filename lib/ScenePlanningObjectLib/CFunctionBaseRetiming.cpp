// Re-timing of whole key ranges and velocity normalisation of the
// one-dimensional curves.
#include "CFunctionBase.h"
#include "CUIControlPoint.h"
#include "SP_AnimationRevision.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// Passing a zero value delta and a scale of 1 makes Offset take its multiplying branch and leave
// the value as it is. Offset is virtual, so a derived key can move more than its frame here, which
// SetFrame would not do.
void OffsetInTime(CFunctionPoint& key, double delta)
{
    key.Offset(delta, 0.0, 1.0);
}

} // namespace

// Picks one of three ways to reach the new duration. `stretch` wins over `scale`, and stretching
// ignores `atStart`. A false result means that the keys were left alone; an empty curve gives
// true.
bool CFunctionBase::ChangeDuration(int16_t duration, bool scale, bool stretch, bool atStart)
{
    // Raised before any check, so a new revision does not prove that a key has changed.
    SP_AnimationRevision::Raise();
    if (stretch)
        return StretchDuration(duration);
    if (scale)
        return ExtendDurationAndScale(duration, atStart);
    return ExtendDuration(duration, atStart);
}

// Spreads the keys evenly over the new duration and leaves their values alone. The whole frame of
// the first key is the fixed point: keys at 0, 10 and 20 with a duration of 41 give a ratio of 40
// / 20 = 2 and land on 0, 20 and 40.
bool CFunctionBase::StretchDuration(int16_t duration)
{
    SP_AnimationRevision::Raise();
    // No span is left to stretch over. A duration of 1 keeps just the last key, and zero or less
    // empties the list.
    if (duration <= 1) {
        const size_t keep = duration == 1 && !m_points.empty() ? 1 : 0;
        m_points.erase(m_points.begin(), m_points.end() - static_cast<std::ptrdiff_t>(keep));
    }
    // One key has no span to take a ratio from, so it is put on the last frame of the duration,
    // such as 29 for a duration of 30.
    if (KeyCount() <= 1) {
        if (KeyCount() == 1)
            OffsetInTime(*KeyAt(0), (duration - 1) - KeyAt(0)->GetFrame());
        return true;
    }
    const double first = std::trunc(KeyAt(0)->GetFrame());
    const double last = std::trunc(KeyAt(KeyCount() - 1)->GetFrame());
    // Keys that share one whole frame would make the ratio below divide by zero.
    if (last == first)
        return false;
    const double ratio = (duration - 1) / (last - first);
    // The new last frame is tested before the loop, because the loop changes keys as it goes and
    // could not take a partial stretch back.
    if (ratio == 1.0 || !IsStorableFrame(first + (duration - 1)))
        return false;
    const auto rounded = [](double f) { return std::trunc(f + 0.5); };
    int i = 0;
    // The index advances only when the key stays. After a removal the next key has moved down to
    // the same index.
    while (i < KeyCount()) {
        CFunctionPoint* key = KeyAt(i);
        const double old = key->GetFrame();
        // Rounds to a whole frame: with first 0 and ratio 0.5, a key at 5 gives 2.5 + 0.5 and
        // lands on 3.
        const double frame = std::trunc((old - first) * ratio + first + 0.5);
        // Handles keep their scaled distance from the key, measured from its old frame and laid
        // off from the rounded new one. With the key going from 5 to 3 at ratio 0.5, a left handle
        // at 3 moves to 3 - 0.5 * 2 = 2.
        if (CUIControlPoint* left = key->GetLeftControlPoint())
            left->SetEW(frame - ratio * (old - left->GetEW()));
        if (CUIControlPoint* right = key->GetRightControlPoint())
            right->SetEW(frame + ratio * (right->GetEW() - old));
        key->SetFrame(frame);
        // Shrinking can round two keys onto one frame: at ratio 0.5, keys at 5 and 6 both land on
        // 3. The later one is dropped, except when it is the last key; then its predecessor goes,
        // so the curve keeps its end value.
        if (i > 0 && rounded(frame) == rounded(KeyAt(i - 1)->GetFrame())) {
            const bool isLast = i == KeyCount() - 1;
            const int victim = isLast ? i - 1 : i;
            // RemovePoint takes a key's number, which is not the same thing as its index in the
            // list.
            RemovePoint(KeyAt(victim)->GetPointNumber());
            if (isLast)
                break;
            continue;
        }
        ++i;
    }
    return true;
}

// Lengthens or shortens the curve at one end by shifting keys, without changing the pace of the
// rest. Growth also adds a key where the old end was, so that the added frames hold a level value.
bool CFunctionBase::ExtendDuration(int16_t duration, bool atStart)
{
    SP_AnimationRevision::Raise();
    if (m_points.empty())
        return true;
    const int32_t oldDuration = GetDuration();
    const int delta = duration - oldDuration;
    if (delta == 0)
        return false;
    // A lone key is simply moved by the difference; there is no other key to keep in place.
    if (KeyCount() == 1) {
        OffsetInTime(*KeyAt(0), delta);
        return true;
    }
    const int lastFrame = oldDuration - 1;
    // First frame that takes part in the shift. At the start it lies just after the first key,
    // which therefore stays. At the end, growth moves only what lies on the last frame, while
    // shrinking from 31 to 21 frames gives 30 - 10 = 20: keys from 20 up to 29 go and the key at
    // 30 lands on 20.
    const int position
        = atStart ? static_cast<int>(KeyAt(0)->GetFrame() + 1.0) : (delta < 0 ? lastFrame + delta : lastFrame);
    // Also stops a shrink at the end to zero frames, where the position comes out as -1.
    if (position < 0 || position > lastFrame)
        return false;
    OffsetPoints(position, delta);
    Resequence();
    // Shrinking leaves no gap to fill, so only growth goes on from here.
    if (delta < 0 || m_points.empty())
        return true;

    // Growing from 21 to 31 frames has moved the last key from 20 to 30. A key with the same value
    // is added at 20, so the old shape ends there and the ten new frames stay level.
    if (!atStart) {
        const CUIControlPoint* lastLeft = KeyAt(KeyCount() - 1)->GetLeftControlPoint();
        const bool hasHandle = lastLeft != nullptr;
        // Copied by value before the insertion, so the handle's position is at hand whatever
        // MakeKeyPoint does to the handles.
        const C2DPoint h = hasHandle ? lastLeft->GetPoint() : C2DPoint();
        const int16_t k = MakeKeyPoint(duration - delta - 1, KeyAt(KeyCount() - 1)->GetValue(), true, 0.01, false);
        if (k >= 0 && hasHandle) {
            CFunctionPoint* added = KeyAt(k);
            CFunctionPoint* last = KeyAt(KeyCount() - 1);
            if (added->GetLeftControlPoint() && added->GetRightControlPoint()) {
                // The new key takes over the handle that led into the old end, brought back by
                // delta to its former frames. The two handles that face each other across the
                // added stretch get their keys' values, which keeps it level.
                added->GetLeftControlPoint()->SetPoint(h.GetEW() - delta, h.GetNS());
                added->GetRightControlPoint()->SetNS(added->GetValue());
                last->GetLeftControlPoint()->SetNS(last->GetValue());
            }
        }
        return true;
    }
    // Mirror case for growth at the start. With keys at 0 and 20 and ten more frames, the first
    // key stays at 0, the other goes to 30, and a key with the first value is added at 10 to begin
    // the old shape.
    const CUIControlPoint* firstRight = KeyAt(0)->GetRightControlPoint();
    const bool hasHandle = firstRight != nullptr;
    const C2DPoint h = hasHandle ? firstRight->GetPoint() : C2DPoint();
    const int16_t k = MakeKeyPoint(delta, KeyAt(0)->GetValue(), true, 0.01, false);
    if (k >= 0 && hasHandle) {
        CFunctionPoint* added = KeyAt(k);
        CFunctionPoint* first = KeyAt(0);
        if (added->GetLeftControlPoint() && added->GetRightControlPoint()) {
            // The old outgoing handle moves on by delta to the new key, because the first key, and
            // its handle with it, took no part in the shift.
            added->GetRightControlPoint()->SetPoint(h.GetEW() + delta, h.GetNS());
            added->GetLeftControlPoint()->SetNS(added->GetValue());
            first->GetRightControlPoint()->SetNS(first->GetValue());
        }
    }
    return true;
}

// Shifts keys in time as ExtendDuration does, but adds no key. Instead it draws the values between
// the ends towards one end value, in proportion to the change of duration. The first and last keys
// keep the values they have after the shift.
bool CFunctionBase::ExtendDurationAndScale(int16_t duration, bool atStart)
{
    SP_AnimationRevision::Raise();
    if (m_points.empty())
        return true;
    const int32_t oldDuration = GetDuration();
    const int delta = duration - oldDuration;
    if (delta == 0)
        return false;
    if (KeyCount() == 1) {
        OffsetInTime(*KeyAt(0), delta);
        return true;
    }
    const int lastFrame = oldDuration - 1;
    const int position
        = atStart ? static_cast<int>(KeyAt(0)->GetFrame() + 1.0) : (delta < 0 ? lastFrame + delta : lastFrame);
    // The test for a duration of zero or less must come before the division below.
    if (position < 0 || position > lastFrame || duration <= 0)
        return false;
    const double ratio = static_cast<double>(oldDuration) / duration;
    OffsetPoints(position, delta);
    Resequence();
    // Shortening may have erased keys, so the count is taken anew; with fewer than two there is
    // nothing between ends to scale.
    if (KeyCount() < 2)
        return true;
    CFunctionPoint* first = KeyAt(0);
    CFunctionPoint* last = KeyAt(KeyCount() - 1);
    // Lies above 0 and at most at 1 for growth and shrinkage alike, so values move towards the
    // anchor and do not cross it. Going from 20 to 40 frames or from 40 to 20 gives 0.5 both
    // times.
    const double factor = ratio <= 1.0 ? ratio : 1.0 / ratio;
    double anchor = 0.0;
    // The first key is the anchor when growing at the end or shrinking at the start, the last key
    // in the other two cases. Growing from 20 to 40 at the end with values 0, 50 and 100 gives 0,
    // 25 and 100. Of the end keys' handles, only the inner one at the anchor is scaled.
    if ((ratio > 1.0) == atStart) {
        anchor = first->GetValue();
        if (CUIControlPoint* h = first->GetRightControlPoint())
            ScalePoint(*h, anchor, factor);
    } else {
        anchor = last->GetValue();
        if (CUIControlPoint* h = last->GetLeftControlPoint())
            ScalePoint(*h, anchor, factor);
    }
    // Both end keys are left out, so the curve's end values hold.
    for (int i = 1; i + 1 < KeyCount(); ++i) {
        CFunctionPoint* key = KeyAt(i);
        ScalePoint(*key, anchor, factor);
        if (CUIControlPoint* h = key->GetLeftControlPoint())
            ScalePoint(*h, anchor, factor);
        if (CUIControlPoint* h = key->GetRightControlPoint())
            ScalePoint(*h, anchor, factor);
    }
    return true;
}

// Shrinks the distance to the anchor, which is itself a fixed point: value 40 with anchor 100 and
// factor 0.5 becomes 100 - 30 = 70.
void CFunctionBase::ScalePoint(CFunctionPoint& key, double anchor, double factor)
{
    SP_AnimationRevision::Raise();
    key.SetValue(anchor + (key.GetValue() - anchor) * factor);
}

// Same rule for a handle. Its frame stays, so only the steepness changes.
void CFunctionBase::ScalePoint(CUIControlPoint& handle, double anchor, double factor)
{
    SP_AnimationRevision::Raise();
    handle.SetNS(anchor + (handle.GetNS() - anchor) * factor);
}

// Moves the keys from `fromFrame` on by delta. With a negative delta, the keys that would land
// before `fromFrame` are erased instead, so the shifted keys cannot pass those in front.
void CFunctionBase::OffsetPoints(int fromFrame, int delta)
{
    SP_AnimationRevision::Raise();
    if (delta == 0)
        return;
    const int start = LowerBound(fromFrame);
    int end = start;
    // Finds the keys the cut swallows. A positive delta stops this at once, leaving `end` equal to
    // `start` and the erase below empty.
    while (end < KeyCount() && KeyAt(end)->GetFrame() + delta < fromFrame)
        ++end;
    // A shift that would carry a key past the frames a record may carry
    // changes nothing.
    if (!KeysStayStorable(end, delta))
        return;
    for (int i = end; i < KeyCount(); ++i)
        OffsetInTime(*KeyAt(i), delta);
    // The cut has made two keys neighbours that were not so before. This must precede the erase,
    // while both indexes still point at them.
    if (delta < 0 && start > 0 && end < KeyCount())
        FixAdjacentControlPoint(KeyAt(start - 1), KeyAt(end));
    m_points.erase(m_points.begin() + start, m_points.begin() + end);
}

// Holds the frames of the two handles that face each other within the segment between the keys;
// their values stay. Between keys at 10 and 20, a handle at 25 comes back to 20.
void CFunctionBase::FixAdjacentControlPoint(CFunctionPoint* before, CFunctionPoint* after)
{
    SP_AnimationRevision::Raise();
    if (!before || !after)
        return;
    for (CUIControlPoint* h : {before->GetRightControlPoint(), after->GetLeftControlPoint()}) {
        if (!h)
            continue;
        h->SetEW(std::max(h->GetEW(), before->GetFrame()));
        h->SetEW(std::min(h->GetEW(), after->GetFrame()));
    }
}

// Erases the keys in the half-open range from `fromFrame` to `fromFrame + count`. Later keys are
// not moved up to close the gap. Returns the duration that results.
int32_t CFunctionBase::ClearPoints(int fromFrame, int count)
{
    SP_AnimationRevision::Raise();
    if (count > 0) {
        // Summed as a double, so a large start and count cannot overflow an int.
        const double end = static_cast<double>(fromFrame) + count;
        std::erase_if(m_points, [&](const auto& key) { return key->GetFrame() >= fromFrame && key->GetFrame() < end; });
    }
    return GetDuration();
}

// Moves all keys or none: the range test covers the whole list before the first key is touched.
void CFunctionBase::shiftAllKeyFrames(int delta)
{
    SP_AnimationRevision::Raise();
    if (delta == 0 || !KeysStayStorable(0, delta))
        return;
    for (const auto& key : m_points)
        OffsetInTime(*key, delta);
}

C2DPoint CFunctionBase::GetTangentAtFrame(double frame) const
{
    const CFunctionPoint* key = GetSegmentKeyPoint(frame);
    if (!key)
        return {};
    const int index = LowerBound(key->GetFrame());
    // The last key has no segment after it, so the tangent is taken from the segment that ends
    // there.
    if (index + 1 < KeyCount())
        return GetTangentAtFrame(index, index + 1, frame);
    return GetTangentAtFrame(index - 1, index, frame);
}

// Copies the source keys of a range to `destinationStart`. With `insert`, later keys make room by
// moving on by `count`; otherwise the copies replace the keys in the range of the same length. The
// copies are finished before this list changes, so the source may be this same curve, and a
// refused call leaves the list as it was.
void CFunctionBase::InsertFunctionRange(const CFunctionBase* source, int sourceStart, int count, int destinationStart,
    bool addEndKeys, bool insert, float valueDelta, float valueScale)
{
    SP_AnimationRevision::Raise();
    if (count <= 0 || !source)
        return;
    // For a source start of 10 and a destination of 40 the shift is 30, so with a count of 5 keys
    // from 10 to 14 arrive at 40 to 44.
    const double shift = static_cast<double>(destinationStart) - sourceStart;
    const double sourceEnd = static_cast<double>(sourceStart) + count;
    PointList copies;
    for (const auto& key : source->GetPointList()) {
        if (key->GetFrame() < sourceStart || key->GetFrame() >= sourceEnd)
            continue;
        // A key of another kind of curve becomes a key of this curve's kind,
        // so the list stays of one kind.
        std::unique_ptr<CFunctionPoint> copy;
        // Made only to learn this curve's kind of key; it serves as the copy itself when the kinds
        // differ.
        std::unique_ptr<CFunctionPoint> probe(MakeNewPointObject());
        const CFunctionPoint& made = *probe;
        const CFunctionPoint& original = *key;
        // Through references to a polymorphic class, typeid compares the actual types of the two
        // objects.
        if (typeid(made) == typeid(original)) {
            copy.reset(key->Clone());
        } else {
            copy = std::move(probe);
            copy->Convert(*key);
        }
        // The value delta and scale count only when replacing; inserted keys keep their values.
        if (insert)
            copy->Offset(shift, 0.0, 1.0);
        else
            copy->Offset(shift, valueDelta, valueScale);
        copies.push_back(std::move(copy));
    }
    if (addEndKeys) {
        // Gives the range a key on its first frame. This also fills an empty list, which the call
        // to back() below relies on.
        if (copies.empty() || copies.front()->GetFrame() != destinationStart) {
            std::unique_ptr<CFunctionPoint> key(MakeNewPointObject());
            key->SetKeyPointValue(destinationStart, source->ValueAt(sourceStart),
                source->GetTangentAtFrame(static_cast<double>(sourceStart)));
            copies.insert(copies.begin(), std::move(key));
        }
        const double endFrame = static_cast<double>(destinationStart) + count - 1;
        // With a count of 1 both borders are one frame, and no second key is added.
        if (copies.back()->GetFrame() < endFrame) {
            const double from = static_cast<double>(sourceStart) + count - 1;
            std::unique_ptr<CFunctionPoint> key(MakeNewPointObject());
            key->SetKeyPointValue(endFrame, source->ValueAt(from), source->GetTangentAtFrame(from));
            copies.push_back(std::move(key));
        }
    }
    const int p = LowerBound(destinationStart);
    // When inserting, the replaced range is empty, so the erase further down removes nothing.
    const int replacedEnd = insert ? p : LowerBound(static_cast<double>(destinationStart) + count);
    // A range that would leave a key past the frames a record may carry, or
    // more keys than it may hold, is not inserted.
    const bool copiesFit
        = copies.empty() || (IsStorableFrame(copies.front()->GetFrame()) && IsStorableFrame(copies.back()->GetFrame()));
    if (!copiesFit || (insert && !KeysStayStorable(p, count))
        || KeyCount() - (replacedEnd - p) + static_cast<int64_t>(copies.size()) > kMaxKeys)
        return;
    if (insert) {
        for (int i = p; i < KeyCount(); ++i)
            OffsetInTime(*KeyAt(i), count);
    }
    if (!copies.empty()) {
        // Both seams are adjusted while the old neighbours are still at their indexes and the
        // copies still own their keys.
        if (p > 0)
            FixAdjacentControlPoint(KeyAt(p - 1), copies.front().get());
        if (replacedEnd < KeyCount())
            FixAdjacentControlPoint(copies.back().get(), KeyAt(replacedEnd));
    }
    m_points.erase(m_points.begin() + p, m_points.begin() + replacedEnd);
    m_points.insert(
        m_points.begin() + p, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
}

// Makes the curve start at value 0 and end at value 100, with keys on frame 0 and on the last
// frame of the duration. Handles are then held between the values of their segment's two keys.
void CFunctionBase::FixFunctionEnds(int duration, bool apply)
{
    SP_AnimationRevision::Raise();
    if (duration <= 0 || !apply)
        return;
    const int last = std::clamp(duration - 1, 0, static_cast<int>(kMaxFrame));
    if (m_points.empty()) {
        m_points.emplace_back(MakeNewPointObject());
        if (last > 0) {
            m_points.emplace_back(MakeNewPointObject());
            KeyAt(1)->SetFrame(last);
        }
    }
    CFunctionPoint* first = KeyAt(0);
    // A first key of value 0 is moved to frame 0 itself. Any other stays and a clone takes frame
    // 0: a key of value 30 at frame 5 remains, and the clone gets value 0 further down.
    if (first->GetFrame() != 0.0) {
        if (first->GetValue() == 0.0) {
            first->SetFrame(0.0);
            for (CUIControlPoint* h : {first->GetLeftControlPoint(), first->GetRightControlPoint()})
                if (h)
                    h->SetPoint(0.0, 0.0);
        } else {
            std::unique_ptr<CFunctionPoint> clone(first->Clone());
            OffsetInTime(*clone, -clone->GetFrame());
            // Keys before frame 0 stay before the clone, keeping the order.
            m_points.insert(m_points.begin() + LowerBound(0.0), std::move(clone));
        }
    }
    CFunctionPoint* end = KeyAt(KeyCount() - 1);
    if (last > 0 && end->GetFrame() != last) {
        // The same choice at the end: a key that already has value 100 moves, while one with 80
        // stays in place and its clone on the last frame becomes 100.
        if (end->GetFrame() < last && end->GetValue() == 100.0) {
            end->SetFrame(last);
            for (CUIControlPoint* h : {end->GetLeftControlPoint(), end->GetRightControlPoint()})
                if (h)
                    h->SetPoint(last, 100.0);
        } else if (end->GetFrame() < last) {
            std::unique_ptr<CFunctionPoint> clone(end->Clone());
            OffsetInTime(*clone, last - clone->GetFrame());
            m_points.push_back(std::move(clone));
        } else if (!IsKeyPoint(last)) {
            // The curve runs past the new end: the end key goes in its place
            // by frame, so every search by frame stays right.
            std::unique_ptr<CFunctionPoint> clone(end->Clone());
            OffsetInTime(*clone, last - clone->GetFrame());
            m_points.insert(m_points.begin() + LowerBound(last), std::move(clone));
        }
    }
    // Fetched anew, since a clone may now be at the front. If the curve has a single key, this
    // step and the next act on the same key, which ends at 100.
    first = KeyAt(0);
    if (first->GetValue() != 0.0) {
        first->SetValue(0.0);
        for (CUIControlPoint* h : {first->GetLeftControlPoint(), first->GetRightControlPoint()})
            if (h)
                h->SetPoint(0.0, 0.0);
    }
    end = KeyAt(KeyCount() - 1);
    if (end->GetValue() != 100.0) {
        end->SetValue(100.0);
        for (CUIControlPoint* h : {end->GetLeftControlPoint(), end->GetRightControlPoint()})
            if (h)
                h->SetPoint(end->GetFrame(), 100.0);
    }
    for (int i = 0; i + 1 < KeyCount(); ++i) {
        CFunctionPoint* a = KeyAt(i);
        CFunctionPoint* b = KeyAt(i + 1);
        for (CUIControlPoint* h : {b->GetLeftControlPoint(), a->GetRightControlPoint()}) {
            if (!h)
                continue;
            // With keys of value 0 and 40, a handle at 55 is brought down to 40, so it does not
            // lie above the end of its segment.
            h->SetNS(std::max(h->GetNS(), a->GetValue()));
            h->SetNS(std::min(h->GetNS(), b->GetValue()));
        }
    }
}

// Leaves a curve alone if its values never fall and each handle lies within its segment's values.
// Otherwise the key values are replaced by a straight rise to 100 on the last frame: with a
// duration of 21, the key at frame 5 gets 5 / 20 * 100 = 25. Handles are carried over in
// proportion.
void CFunctionBase::FixVelocityScale()
{
    SP_AnimationRevision::Raise();
    if (m_points.empty())
        return;
    bool monotone = true;
    const auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    for (int i = 1; i < KeyCount() && monotone; ++i) {
        const CFunctionPoint* p = KeyAt(i - 1);
        const CFunctionPoint* k = KeyAt(i);
        monotone = k->GetValue() >= p->GetValue();
        if (const CUIControlPoint* h = p->GetRightControlPoint())
            monotone = monotone && within(h->GetNS(), p->GetValue(), k->GetValue());
        if (const CUIControlPoint* h = k->GetLeftControlPoint())
            monotone = monotone && within(h->GetNS(), p->GetValue(), k->GetValue());
    }
    if (monotone)
        return;
    const int32_t d = GetDuration();
    // Keeps the divisor below above zero.
    if (d <= 1)
        return;
    CFunctionPoint* previous = nullptr;
    double previousOld = 0.0;
    for (const auto& key : m_points) {
        // The old value is saved before it is overwritten, since the handles of this segment and
        // the next are placed from it.
        const double old = key->GetValue();
        key->SetValue(key->GetFrame() / (d - 1) * 100.0);
        if (previous) {
            const C2DPoint oldStart(previous->GetFrame(), previousOld);
            const C2DPoint oldEnd(key->GetFrame(), old);
            const C2DPoint newStart(previous->GetFrame(), previous->GetValue());
            const C2DPoint newEnd(key->GetFrame(), key->GetValue());
            if (CUIControlPoint* h = key->GetLeftControlPoint())
                clacNewVelocityHandle(*h, oldStart, oldEnd, newStart, newEnd);
            if (CUIControlPoint* h = previous->GetRightControlPoint())
                clacNewVelocityHandle(*h, oldStart, oldEnd, newStart, newEnd);
        }
        previous = key.get();
        previousOld = old;
    }
}

// Puts a handle at the same share of the new rise that it had of the old one. From 40 to 60, a
// handle at 55 has a share of 0.75; on a new rise from 0 to 50 it goes to 37.5.
void CFunctionBase::clacNewVelocityHandle(CUIControlPoint& handle, const C2DPoint& oldStart, const C2DPoint& oldEnd,
    const C2DPoint& newStart, const C2DPoint& newEnd)
{
    SP_AnimationRevision::Raise();
    const double oldSpan = oldEnd.GetEW() - oldStart.GetEW();
    const double newRise = newEnd.GetNS() - newStart.GetNS();
    const double oldRise = oldEnd.GetNS() - oldStart.GetNS();
    // Without length or rise there is no share to compute, and the clamps below need the start
    // value not to exceed the end value.
    if (oldSpan <= 0.0 || newRise <= 0.0) {
        handle.SetNS(newStart.GetNS());
        return;
    }
    if (oldRise <= 0.0) {
        // Placed by its frame; a handle reaching past its segment in time is
        // held within the new rise, else the repaired curve would fall again.
        const double v = newStart.GetNS() + newRise * (handle.GetEW() - oldStart.GetEW()) / oldSpan;
        handle.SetNS(std::clamp(v, newStart.GetNS(), newEnd.GetNS()));
        return;
    }
    const double v = (handle.GetNS() - oldStart.GetNS()) / oldRise * newRise + newStart.GetNS();
    // A handle outside the old rise would come out beyond the new one: 70 in the example from 40
    // to 60 gives 75 and is held at 50.
    handle.SetNS(std::clamp(v, newStart.GetNS(), newEnd.GetNS()));
}

// Maps the key values linearly so that the smallest becomes `low` and the largest `high`. With
// values from 20 to 60 mapped to 0 and 100, 30 becomes 25. `low` may be the greater of the two,
// which turns the curve upside down.
void CFunctionBase::mapImage(double low, double high)
{
    SP_AnimationRevision::Raise();
    const int n = KeyCount();
    if (n == 0)
        return;
    const auto setAll = [](CFunctionPoint& key, double value) {
        key.SetValue(value);
        for (CUIControlPoint* h : {key.GetLeftControlPoint(), key.GetRightControlPoint()})
            if (h)
                h->SetNS(value);
    };
    // One or two keys get the bounds by position, whatever their values were, and their handles go
    // level with them.
    if (n <= 2) {
        setAll(*KeyAt(0), low);
        if (n == 2)
            setAll(*KeyAt(1), high);
        return;
    }
    double mn = KeyAt(0)->GetValue();
    double mx = mn;
    for (const auto& key : m_points) {
        mn = std::min(mn, key->GetValue());
        mx = std::max(mx, key->GetValue());
    }
    // Put in order because std::clamp needs its lower bound first, even when `low` exceeds `high`.
    const double lo = std::min(low, high);
    const double hi = std::max(low, high);
    const double firstFrame = KeyAt(0)->GetFrame();
    const double span = KeyAt(n - 1)->GetFrame() - firstFrame;
    const auto map = [&](double frame, double value) {
        // A curve whose keys share one value has no range to divide by, so it becomes a ramp over
        // time: with frames 0 to 20 and bounds 0 and 100, frame 5 gives 25. The clamp catches
        // handles, which did not count towards the smallest and largest value.
        const double v = mn != mx ? (value - mn) * (high - low) / (mx - mn) + low
                                  : (frame - firstFrame) / span * (high - low) + low;
        return std::clamp(v, lo, hi);
    };
    for (const auto& key : m_points) {
        for (CUIControlPoint* h : {key->GetLeftControlPoint(), key->GetRightControlPoint()})
            if (h)
                h->SetNS(map(h->GetEW(), h->GetNS()));
        key->SetValue(map(key->GetFrame(), key->GetValue()));
    }
}

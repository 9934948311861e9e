/*
 * Keeps one animated value as an owned list of keys and answers its value at a frame. A read tries
 * the end keys first, then a cached verdict that the curve is constant, and last a binary search
 * that hands the enclosing segment to the subclass's CurveValue. Functions that change keys or
 * hand one out raise the animation revision, which is what makes the cached verdict expire.
 * Loading sorts, thins and renumbers keys because the searches rely on frame order. Edits find
 * keys by list index or by point number, and the two agree only while the list is in sequence.
 */
#include "CFunctionBase.h"

#include "CCurveFingerprint.h"
#include "CDiscretizedCurve.h"
#include "CPersistentStore.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <typeinfo>

CFunctionBase::CFunctionBase(float defaultValue)
    : m_defaultValue(defaultValue)
{ }

CFunctionBase::~CFunctionBase() = default;

void CFunctionBase::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    // Emptied first, so a load that fails partway leaves no old keys behind.
    clearAllPoints();
    LoadPointList(store);
    // Older records carry no default value, and the curve then keeps the one it already had.
    if (store.GetFileVersion() >= 54) {
        float value = 0.0f;
        store >> value;
        // The default is what an empty curve returns at any frame, so a NaN or infinity here would
        // spread into everything that reads it.
        if (!std::isfinite(value))
            store.ThrowUnexpectedData();
        m_defaultValue = value;
    }
}

void CFunctionBase::Store(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_points.size());
    for (const auto& key : m_points)
        key->Store(store);
    // Each field is written only in the versions that read it, so a record
    // written for an older version reads back whole.
    if (store.GetFileVersion() >= 54)
        store << m_defaultValue;
}

// Reads into a separate list and swaps it in only when the last key has loaded, so an error midway
// leaves m_points as it was.
void CFunctionBase::LoadPointList(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    int32_t count = 0;
    store >> count;
    if (count < 0 || count > kMaxKeys)
        store.ThrowUnexpectedData();
    // The smallest key record: two floats and two 16-bit fields.
    store.RequireRemaining(static_cast<uint64_t>(count) * 12u);
    // Reserving comes after the size check, so a false count fails before it can claim memory:
    // 1000 keys need at least 12000 bytes left in the store.
    PointList loaded;
    loaded.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CFunctionPoint> key(MakeNewPointObject());
        if (!key)
            store.ThrowUnexpectedData();
        key->Load(store);
        loaded.push_back(std::move(key));
    }
    m_points = std::move(loaded);
    RepairLoadedKeys(store);
}

void CFunctionBase::RepairLoadedKeys(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points) {
        if (std::fabs(key->GetFrame()) > kMaxFrame)
            store.ThrowUnexpectedData();
    }
    const auto byFrame = [](const auto& a, const auto& b) { return a->GetFrame() < b->GetFrame(); };
    const auto sameFrame = [](const auto& a, const auto& b) { return a->GetFrame() == b->GetFrame(); };
    bool repaired = false;
    if (!std::is_sorted(m_points.begin(), m_points.end(), byFrame)) {
        // The sort is stable, so of several keys on one frame the first in the record survives the
        // thinning below. Frames 10, 5, 5 become 5, 5, 10 and then 5, 10 with the earlier key at 5
        // kept.
        std::stable_sort(m_points.begin(), m_points.end(), byFrame);
        repaired = true;
    }
    const auto end = std::unique(m_points.begin(), m_points.end(), sameFrame);
    if (end != m_points.end()) {
        m_points.erase(end, m_points.end());
        repaired = true;
    }
    // Resequence also rewrites handle ids, so a list already in order and numbered from 0 is left
    // exactly as loaded.
    bool numbered = true;
    for (int i = 0; i < KeyCount(); ++i)
        numbered = numbered && KeyAt(i)->GetPointNumber() == i;
    if (repaired || !numbered) {
        qWarning("Curve record repaired: keys out of order, on one frame or misnumbered");
        Resequence();
    }
}

int32_t CFunctionBase::GetSize() const
{
    int32_t size = 24;
    for (const auto& key : m_points)
        size += key->GetSize();
    return size;
}

// The last key's frame, cut to a whole number, plus one because frames count from 0: a last key at
// 24 gives 25. An empty curve gives 0.
int32_t CFunctionBase::GetDuration() const
{
    if (m_points.empty())
        return 0;
    return static_cast<int32_t>(m_points.back()->GetFrame()) + 1;
}

CFunctionPoint* CFunctionBase::GetKeyPoint(int16_t number) const
{
    SP_AnimationRevision::Raise();
    // On a list with numbers out of order this search may miss a key but cannot return a wrong
    // one, as the number is compared before the key is handed out.
    const auto it = std::lower_bound(
        m_points.begin(), m_points.end(), number, [](const auto& key, int16_t n) { return key->GetPointNumber() < n; });
    if (it != m_points.end() && (*it)->GetPointNumber() == number)
        return it->get();
    // A list whose numbers are not yet in step (a pasted range before its
    // owner resequences) is searched by walking.
    return KeyWithNumber(number);
}

// The plain curve finds nothing here, so MoveKeyValue has no effect unless a subclass overrides
// this.
CFunctionPoint* CFunctionBase::GetFunctionPoint(int16_t)
{
    SP_AnimationRevision::Raise();
    return nullptr;
}

int CFunctionBase::IndexOfNumber(int16_t number) const
{
    for (int i = 0; i < KeyCount(); ++i) {
        if (KeyAt(i)->GetPointNumber() == number)
            return i;
    }
    return -1;
}

// The early exit presumes that the first and last keys carry the lowest and highest numbers.
int CFunctionBase::IndexOfNumberInRange(int16_t number) const
{
    const int n = KeyCount();
    if (n == 0 || number < KeyAt(0)->GetPointNumber() || number > KeyAt(n - 1)->GetPointNumber())
        return -1;
    return IndexOfNumber(number);
}

CFunctionPoint* CFunctionBase::KeyWithNumber(int16_t number) const
{
    const int index = IndexOfNumber(number);
    return index >= 0 ? KeyAt(index) : nullptr;
}

bool CFunctionBase::KeysStayStorable(int from, double delta) const
{
    // With no keys from that index on, nothing would move, so any delta is fine.
    if (from >= KeyCount())
        return true;
    return IsStorableFrame(KeyAt(from)->GetFrame() + delta)
        && IsStorableFrame(KeyAt(KeyCount() - 1)->GetFrame() + delta);
}

// Returns the key count when all keys lie before the frame. With keys at 0, 10 and 20, frame 10
// gives 1, 10.5 gives 2 and 21 gives 3.
int CFunctionBase::LowerBound(double frame) const
{
    const auto it = std::lower_bound(
        m_points.begin(), m_points.end(), frame, [](const auto& key, double f) { return key->GetFrame() < f; });
    return static_cast<int>(it - m_points.begin());
}

void CFunctionBase::Fingerprint(CCurveFingerprint& print) const
{
    print.Add(&typeid(*this));
    print.Add(static_cast<double>(m_defaultValue));
    print.Add(static_cast<uint64_t>(m_points.size()));
    for (const auto& key : m_points) {
        print.Add(key->GetFrame());
        print.Add(key->GetValue());
        // Through a const reference only const accessors can be called, which keeps taking a
        // fingerprint a pure read.
        const CFunctionPoint& read = *key;
        const CUIControlPoint* left = read.GetLeftControlPoint();
        const CUIControlPoint* right = read.GetRightControlPoint();
        // Packs the constant flag and the presence of each handle into bits 0, 1 and 2, so a
        // constant key with both handles adds 7. It goes in before the handle positions, so that a
        // missing handle cannot be mistaken for the numbers that follow.
        print.Add(
            uint64_t {key->IsConstantKeyFrame()} | uint64_t {left != nullptr} << 1 | uint64_t {right != nullptr} << 2);
        if (left) {
            print.Add(left->GetEW());
            print.Add(left->GetNS());
        }
        if (right) {
            print.Add(right->GetEW());
            print.Add(right->GetNS());
        }
    }
}

// A NaN frame fails both comparisons and so returns false once there is a key, leaving value
// unset. With a single key every other frame is caught by one of the two tests, so an ordinary
// frame reaches the segment search only with two or more keys.
bool CFunctionBase::ValueOutside(double frame, double& value) const
{
    const int n = KeyCount();
    if (n == 0)
        value = m_defaultValue;
    else if (frame <= KeyAt(0)->GetFrame())
        value = KeyAt(0)->GetValue();
    else if (frame >= KeyAt(n - 1)->GetFrame())
        value = KeyAt(n - 1)->GetValue();
    else
        return false;
    return true;
}

double CFunctionBase::ValueAt(double frame) const
{
    double value;
    return ValueOutside(frame, value) ? value : ValueInside(frame);
}

double CFunctionBase::ValueInside(double frame) const
{
    // A curve holding one value gives it without a search (a NaN frame is
    // read from the keys).
    const uint64_t revision = SP_AnimationRevision::Current();
    // The verdict is kept even when it is no, so a moving curve is tested once per revision and
    // not on each read.
    if (m_constantRevision != revision) {
        m_constant = IsConstantInTimeCheaply(m_constantValue);
        m_constantRevision = revision;
    }
    if (m_constant && frame == frame)
        return m_constantValue;
    return ValueBetweenKeys(frame);
}

double CFunctionBase::ValueFromKeys(double frame) const
{
    double value;
    return ValueOutside(frame, value) ? value : ValueBetweenKeys(frame);
}

// Halves the range while keeping the frame after key lo and not after key hi. With keys at 0, 10,
// 20 and 30, frame 15 moves lo to 1 and then hi to 2, and CurveValue gets segment 1 to 2. A NaN
// always moves hi, so with two or more keys it ends on the first segment.
double CFunctionBase::ValueBetweenKeys(double frame) const
{
    int lo = 0;
    int hi = KeyCount() - 1;
    while (lo < hi - 1) {
        const int mid = lo + (hi - lo) / 2;
        if (frame > KeyAt(mid)->GetFrame())
            lo = mid;
        else
            hi = mid;
    }
    // Tested before the constant flag, because a held value ends where the next key begins: that
    // frame already shows the next key's value.
    if (frame == KeyAt(hi)->GetFrame())
        return KeyAt(hi)->GetValue();
    if (KeyAt(lo)->IsConstantKeyFrame())
        return KeyAt(lo)->GetValue();
    return CurveValue(lo, hi, frame);
}

bool CFunctionBase::IsConstantInTime(double& value) const
{
    // ValueAt answers any frame that is not a NaN from the ends alone.
    const int n = KeyCount();
    if (n == 0)
        value = m_defaultValue;
    else if (n == 1)
        value = KeyAt(0)->GetValue();
    return n <= 1;
}

bool CFunctionBase::KeysFlat(double& value, double frameBound) const
{
    const int n = KeyCount();
    if (n < 2)
        return false;
    const double v = KeyAt(0)->GetValue();
    // Negative zero is refused because adding a positive zero to it changes its bits, and the
    // promise is one value with the same bits throughout.
    if (!std::isfinite(v) || (std::signbit(v) && v == 0.0))
        return false;
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    double previous = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const CFunctionPoint* key = KeyAt(i);
        const double frame = key->GetFrame();
        // Written as a negated condition so that a NaN frame, which fails every comparison, also
        // ends the test. Values are compared by bits, so two that merely lie close do not count as
        // flat.
        if (!(frame > previous && std::fabs(frame) <= frameBound) || std::bit_cast<uint64_t>(key->GetValue()) != bits)
            return false;
        previous = frame;
    }
    value = v;
    return true;
}

double CFunctionBase::FrameFromValue(CDiscretizedCurve& samples, double value, double fromFrame) const
{
    // Samples are taken only when the caller's buffer is empty and are reused on later calls, so
    // the caller must pass an empty one after the curve has changed.
    if (samples.GetCurveLength() == 0)
        DiscretizeCurve(samples, kFrameFromValueSamples);
    const int count = samples.GetCurveLength();
    CCurvePoint p;
    CCurvePoint q;
    if (count == 0)
        return -1.0;
    if (count == 1) {
        samples.GetCurvePoint(0, p);
        return p.GetValue() == value ? p.GetFrame() : -1.0;
    }
    int start = 0;
    // A fromFrame of 0 means no lower limit, so samples at negative frames are searched too.
    // Otherwise the scan starts at the sample before fromFrame: with samples at 0, 1, 2 and 3,
    // fromFrame 1.5 starts at 1, and the answer may lie slightly before 1.5.
    if (fromFrame != 0.0) {
        int lo = 0;
        int hi = count - 1;
        while (lo < hi - 1) {
            const int mid = (lo + hi) / 2;
            samples.GetCurvePoint(mid, p);
            if (fromFrame > p.GetFrame())
                lo = mid;
            else
                hi = mid;
        }
        start = lo;
    }
    for (int i = start; i < count - 1; ++i) {
        samples.GetCurvePoint(i, p);
        samples.GetCurvePoint(i + 1, q);
        if (!(std::min(p.GetValue(), q.GetValue()) <= value && value <= std::max(p.GetValue(), q.GetValue())))
            continue;
        C2DPoint low = p.point;
        C2DPoint high = q.point;
        // The curve is evaluated where the midpoint lies, so a leading sample
        // before the first key or one sample per key still refines on the
        // right segment.
        for (int r = 0; r < 3; ++r) {
            const double m = (low.GetEW() + high.GetEW()) * 0.5;
            const double c = ValueAt(m);
            if (value >= c)
                low.SetPoint(m, c);
            else
                high.SetPoint(m, c);
        }
        // Equal end values would make the division below divide by zero, so the left end answers.
        if (low.GetNS() == high.GetNS())
            return low.GetEW();
        // Straight-line interpolation in what is left of the interval: from value 2 at frame 10 to
        // 6 at frame 12, value 3 gives t = 0.25 and frame 10.5.
        const double t = (value - low.GetNS()) / (high.GetNS() - low.GetNS());
        return low.GetEW() + t * (high.GetEW() - low.GetEW());
    }
    return -1.0;
}

// Gives the key that starts the segment holding the frame. With keys at 10 and 20, frame 15 gives
// the key at 10 and 20 gives the key at 20, while 5 and 25 give null because no segment holds
// them.
CFunctionPoint* CFunctionBase::GetSegmentKeyPoint(double frame) const
{
    SP_AnimationRevision::Raise();
    if (frame < 0.0)
        return nullptr;
    const int index = LowerBound(frame);
    if (index >= KeyCount())
        return nullptr;
    if (KeyAt(index)->GetFrame() == frame)
        return KeyAt(index);
    return index == 0 ? nullptr : KeyAt(index - 1);
}

// The match is exact, and the result is the list index, which equals the point number only while
// the list is in sequence.
int16_t CFunctionBase::GetKeyPointNumber(double frame) const
{
    const int index = LowerBound(frame);
    if (index < KeyCount() && KeyAt(index)->GetFrame() == frame)
        return static_cast<int16_t>(index);
    return -1;
}

bool CFunctionBase::IsKeyPoint(double frame) const
{
    return GetKeyPointNumber(frame) >= 0;
}

// The default value does not move, so a curve without keys reads as before.
void CFunctionBase::OffsetFunction(double delta)
{
    SP_AnimationRevision::Raise();
    for (const auto& key : m_points)
        key->SetValue(key->GetValue() + delta);
}

int16_t CFunctionBase::MakeKeyPoint(int frame, double value, bool skipIfClose, double tolerance, bool keepShape)
{
    SP_AnimationRevision::Raise();
    if (!IsKeyPoint(frame)) {
        const double current = ValueAt(frame);
        // Closeness only stops a new key from being made; a key already on the frame takes the
        // value however small the change. A curve at 5.0 asked for 5.005 with tolerance 0.01
        // returns -1.
        if (skipIfClose && std::fabs(current - value) < tolerance)
            return -1;
        // The new key starts at the curve's present value, and MovePoint below then brings it to
        // the wanted one, so new and existing keys take their value by the same route.
        AddPoint(SPO_ScenePreferences::UseLinearSpline(),
            SPO_ScenePreferences::CreateConstantKeyFrame() && CanCreateConstantKeyFrame(), frame, current, keepShape);
    }
    // Looked up afresh because AddPoint reports nothing back; if it added no key, this gives -1
    // and nothing is moved.
    const int16_t n = GetKeyPointNumber(frame);
    if (n >= 0) {
        double frameOut = 0.0;
        MovePoint(n, value, frameOut);
    }
    return n;
}

int16_t CFunctionBase::DuplicatePoint(int fromFrame, int toFrame, bool keyFromFrame)
{
    SP_AnimationRevision::Raise();
    // Read before any key is added, so that the copied value is the one the curve had on entry.
    double v = ValueAt(fromFrame);
    const bool linear = SPO_ScenePreferences::UseLinearSpline();
    bool constant = SPO_ScenePreferences::CreateConstantKeyFrame() && CanCreateConstantKeyFrame();
    if (keyFromFrame && !IsKeyPoint(fromFrame))
        AddPoint(linear, constant, fromFrame, v, true);
    const int16_t from = GetKeyPointNumber(fromFrame);
    // A key at the source frame decides whether the copy is held, overriding the preference.
    if (from >= 0)
        constant = KeyAt(from)->IsConstantKeyFrame();
    const int16_t to = GetKeyPointNumber(toFrame);
    // A key already at the target is reused and takes the source's flag. Otherwise one is added at
    // the curve's own value there: copying 3 to a frame where the curve reads 8 adds a key at 8,
    // which MovePoint then sets to 3.
    if (to >= 0)
        KeyAt(to)->SetConstantKeyFrame(constant);
    else
        AddPoint(linear, constant, toFrame, ValueAt(toFrame), false);
    const int16_t n = GetKeyPointNumber(toFrame);
    if (n >= 0) {
        double frameOut = 0.0;
        MovePoint(n, v, frameOut);
    }
    return n;
}

void CFunctionBase::MakeCopyFromValues(std::vector<double>&, int, int, bool)
{
    SP_AnimationRevision::Raise();
}

C2DPoint CFunctionBase::GetTangentAtFrame(int, int, double) const
{
    return {};
}

bool CFunctionBase::ClearKeyPoint(double frame)
{
    SP_AnimationRevision::Raise();
    const int16_t n = GetKeyPointNumber(frame);
    if (n < 0)
        return false;
    // RemovePoint takes a point number while n is a list index, hence the step through the key.
    RemovePoint(KeyAt(n)->GetPointNumber());
    return true;
}

// Numbers follow list order, so the list must be sorted beforehand. A point number or handle id
// remembered from before may name a different key afterwards.
void CFunctionBase::Resequence()
{
    SP_AnimationRevision::Raise();
    for (int i = 0; i < KeyCount(); ++i) {
        CFunctionPoint* key = KeyAt(i);
        key->SetPointNumber(static_cast<int16_t>(i));
        key->SetLeftControlPointID(static_cast<int16_t>(2 * i));
        key->SetRightControlPointID(static_cast<int16_t>(2 * i + 1));
    }
}

// The list owns its keys, so pointers handed out earlier dangle after this. The default value
// stays.
void CFunctionBase::clearAllPoints()
{
    SP_AnimationRevision::Raise();
    m_points.clear();
}

// The source must be another curve, since this one's keys are cleared before the source is read.
// Keys arrive in the source's order and are not sorted here.
void CFunctionBase::ConvertKeysFrom(const CFunctionBase& source)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    for (const auto& key : source.GetPointList()) {
        std::unique_ptr<CFunctionPoint> copy(MakeNewPointObject());
        copy->Convert(*key);
        m_points.push_back(std::move(copy));
    }
}

void CFunctionBase::RemoveKeyAndRenumber(int index)
{
    SP_AnimationRevision::Raise();
    m_points.erase(m_points.begin() + index);
    // Numbers are lowered and not reset, so a list that does not start at 0 keeps its base: 4, 5,
    // 6 without the middle key becomes 4, 5. Handle ids are not touched.
    for (int i = index; i < KeyCount(); ++i)
        KeyAt(i)->SetPointNumber(static_cast<int16_t>(KeyAt(i)->GetPointNumber() - 1));
}

void CFunctionBase::RemoveKeyWithNumber(int16_t number)
{
    SP_AnimationRevision::Raise();
    const int index = IndexOfNumberInRange(number);
    if (index >= 0)
        RemoveKeyAndRenumber(index);
}

// When no key has the number, frame keeps what the caller put there, so it should be set before
// the call.
void CFunctionBase::MoveKeyValue(int16_t number, double& value, double& frame)
{
    SP_AnimationRevision::Raise();
    if (CFunctionPoint* key = GetFunctionPoint(number)) {
        key->SetValue(value);
        frame = key->GetFrame();
    }
}

// The old keys go even when the result is false; the default value and the constant-key rule
// change only on a real copy.
bool CFunctionBase::CopyConvertedFrom(const CFunctionBase* source, bool copyKeys)
{
    SP_AnimationRevision::Raise();
    clearAllPoints();
    if (!copyKeys || !source)
        return false;
    ConvertKeysFrom(*source);
    m_neverCreateConstant = !source->CanCreateConstantKeyFrame();
    m_defaultValue = source->getDefaultValue();
    return true;
}

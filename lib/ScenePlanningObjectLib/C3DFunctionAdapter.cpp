/*
 * Lets code that edits single-valued curves work on one axis of a motion path. Reads pick one
 * coordinate from the path, and edits merge the new value with the path's other two coordinates
 * before passing a whole point down. The path is fetched from the box at each use, so a replaced
 * path is picked up at once; without a box or path, edits change no key and reads give 0, -1,
 * false or null. The local key list is a mirror that GetPointList refreshes before handing it out,
 * so an edit must reach the path itself.
 */
#include "C3DFunctionAdapter.h"

#include "C3DFunction.h"
#include "C3DFunctionBox.h"
#include "CAdapted3DPoint.h"
#include "CCurveFingerprint.h"
#include "CDiscretized3DCurveAdapter.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"

#include <utility>

C3DFunctionAdapter::C3DFunctionAdapter(C3DFunctionBox* box, bool flag, eAxis axis, double value)
    : m_axis(axis)
    , m_box(box)
    , m_flag(flag)
    , m_value(value)
{
    Rebuild();
}

double C3DFunctionAdapter::AxisValue(const C3DPoint& point, eAxis axis)
{
    switch (axis) {
    case eX:
        return point.GetX();
    case eY:
        return point.GetY();
    case eZ:
        return point.GetZ();
    }
    return 0.0;
}

// The point comes in by value, so the caller's stays as it was. The value is narrowed to float,
// and an unknown axis returns the point unchanged.
C3DPoint C3DFunctionAdapter::WithAxisValue(C3DPoint point, eAxis axis, double value)
{
    const auto v = static_cast<float>(value);
    if (axis == eX)
        point.SetX(v);
    else if (axis == eY)
        point.SetY(v);
    else if (axis == eZ)
        point.SetZ(v);
    return point;
}

C3DFunction* C3DFunctionAdapter::Path() const
{
    return m_box ? m_box->GetFunction() : nullptr;
}

// Clearing first leaves an empty list when there is no path. The old mirror points go with it, so
// a pointer to one must not be kept across a call.
void C3DFunctionAdapter::Rebuild()
{
    m_points.clear();
    if (!Path())
        return;
    // A mirror of the path's keys, not an edit: read and made without the
    // writable accessors.
    for (const auto& key : std::as_const(*Path()).GetPointList()) {
        m_points.push_back(std::make_unique<CAdapted3DPoint>(
            key->m_frame, AxisValue(key->m_position, m_axis), key->GetPointNumber(), key->m_constant));
    }
}

const CFunctionBase::PointList& C3DFunctionAdapter::GetPointList() const
{
    // The list mirrors the path, which may have changed behind the adapter.
    const_cast<C3DFunctionAdapter*>(this)->Rebuild();
    return m_points;
}

CFunctionBase::PointList& C3DFunctionAdapter::GetPointList()
{
    SP_AnimationRevision::Raise();
    Rebuild();
    return m_points;
}

double C3DFunctionAdapter::ValueAt(double frame) const
{
    return Path() ? AxisValue(Path()->ValueAt(frame), m_axis) : 0.0;
}

// The segment indexes are ignored, because the path finds its own segment from the frame.
double C3DFunctionAdapter::CurveValue(int, int, double frame) const
{
    return ValueAt(frame);
}

int16_t C3DFunctionAdapter::GetKeyPointNumber(double frame) const
{
    return Path() ? Path()->GetKeyPointNumber(frame) : -1;
}

bool C3DFunctionAdapter::IsKeyPoint(double frame) const
{
    return Path() && Path()->IsKeyPoint(frame);
}

// `point` is written on every call, and is null whenever the result is false.
bool C3DFunctionAdapter::GetPoint(int16_t number, C3DFunctionPoint*& point) const
{
    point = Path() ? Path()->GetFunctionPoint(number) : nullptr;
    return point != nullptr;
}

bool C3DFunctionAdapter::GetLockedInTime(int16_t number) const
{
    C3DFunctionPoint* key = nullptr;
    return GetPoint(number, key) && key->GetLockedInTime();
}

void C3DFunctionAdapter::SetLockedInTime(int16_t number, double frame, bool lock)
{
    SP_AnimationRevision::Raise();
    if (!Path())
        return;
    Path()->SetLockedInTime(number, frame, lock);
    Path()->DiscretizeCurve(false);
    Rebuild();
}

void C3DFunctionAdapter::SetLockedInSpace(int16_t number, double frame, bool lock)
{
    SP_AnimationRevision::Raise();
    if (!Path())
        return;
    Path()->SetLockedInSpace(number, frame, lock);
    Path()->DiscretizeCurve(false);
    Rebuild();
}

// Writing the field tells the path nothing, hence the MakeDirty at the end. The mirror is patched
// in place, and the bounds test covers a mirror that is shorter than a path changed since the last
// rebuild.
void C3DFunctionAdapter::SetConstantKeyFrame(int16_t number, bool on)
{
    SP_AnimationRevision::Raise();
    C3DFunctionPoint* key = nullptr;
    if (!GetPoint(number, key))
        return;
    key->m_constant = on;
    if (number >= 0 && number < static_cast<int>(m_points.size()))
        m_points[static_cast<size_t>(number)]->SetConstantKeyFrame(on);
    Path()->MakeDirty();
}

void C3DFunctionAdapter::RemovePoint(int16_t number)
{
    SP_AnimationRevision::Raise();
    if (!Path())
        return;
    Path()->RemovePoint(number);
    Rebuild();
}

void C3DFunctionAdapter::AddPoint(bool, bool constant, double frame, double value, bool keepShape)
{
    SP_AnimationRevision::Raise();
    int16_t number = 0;
    DelegateAddPoint(constant, frame, value, number, keepShape);
}

// The other two axes come from the path at that frame: where the path is at (1, 2, 3), value 5 on
// eY gives a key at (1, 5, 3). With a C3DInterpolation the tolerance of 0 refuses no key, even
// when `check` is on.
void C3DFunctionAdapter::DelegateAddPoint(bool constant, double frame, double value, int16_t& number, bool check)
{
    SP_AnimationRevision::Raise();
    if (!Path())
        return;
    const C3DPoint p = WithAxisValue(Path()->ValueAt(frame), m_axis, value);
    Path()->AddPoint(constant, p, frame, number, true, check, 0.0);
    Rebuild();
}

void C3DFunctionAdapter::MovePoint(int16_t number, double& value, double& frame)
{
    SP_AnimationRevision::Raise();
    C3DFunctionPoint* key = nullptr;
    if (!GetPoint(number, key))
        return;
    Path()->MovePoint(number, WithAxisValue(key->m_position, m_axis, value), frame);
    // The mirror takes the position the key now has, not the value asked for, so it shows what the
    // path really accepted. `frame` is whatever the path left in it.
    if (number < static_cast<int>(m_points.size()))
        m_points[static_cast<size_t>(number)]->SetPoint(frame, AxisValue(key->m_position, m_axis));
}

// Gives the key on `to` this axis's value from `from`, making that key if needed and leaving its
// other two axes alone. On eX, with x = 7 at `from` and (1, 2, 3) at `to`, the target becomes (7,
// 2, 3). `number` ends negative when no key could be found on `to`, and is untouched without a
// path.
void C3DFunctionAdapter::DuplicatePoint(int from, int to, bool lockSource, int& number)
{
    SP_AnimationRevision::Raise();
    if (!Path())
        return;
    C3DFunction* path = Path();
    double v = ValueAt(from);
    bool constant = SPO_ScenePreferences::CreateConstantKeyFrame();
    int16_t added = 0;
    if (lockSource) {
        if (!path->IsKeyPoint(from)) {
            DelegateAddPoint(constant, from, v, added, true);
            if (C3DFunctionPoint* key = path->GetFunctionPoint(path->GetKeyPointNumber(from)))
                key->SetLockInTime(true);
        } else {
            path->GetFunctionPoint(path->GetKeyPointNumber(from))->SetLockInTime(true);
        }
    }
    // A key on the source frame passes on its own hold flag; the preference counts only when there
    // is none.
    if (path->IsKeyPoint(from))
        constant = path->GetFunctionPoint(path->GetKeyPointNumber(from))->m_constant;
    if (!path->IsKeyPoint(to)) {
        DelegateAddPoint(constant, to, ValueAt(to), added, true);
        if (C3DFunctionPoint* key = path->GetFunctionPoint(path->GetKeyPointNumber(to)))
            key->SetLockInTime(true);
    } else {
        C3DFunctionPoint* key = path->GetFunctionPoint(path->GetKeyPointNumber(to));
        key->SetLockInTime(true);
        key->m_constant = constant;
    }
    const int16_t target = path->GetKeyPointNumber(to);
    if (target >= 0) {
        double frame = 0.0;
        // An existing target key was changed behind the mirror, so the mirror is rebuilt before
        // MovePoint patches it by index.
        Rebuild();
        MovePoint(target, v, frame);
    }
    path->MakeDirty();
    number = target;
}

void C3DFunctionAdapter::Fingerprint(CCurveFingerprint& print) const
{
    print.AddOpaque();
}

void C3DFunctionAdapter::OffsetFunction(double delta)
{
    SP_AnimationRevision::Raise();
    if (Path())
        Path()->OffsetFunction(WithAxisValue(C3DPoint(), m_axis, delta));
}

// A CDiscretized3DCurveAdapter is only pointed at the path and axis, with no entries copied.
// Without a path `samples` keeps its old content.
void C3DFunctionAdapter::DiscretizeCurve(CDiscretizedCurve& samples, double) const
{
    if (!Path())
        return;
    if (auto* adapter = dynamic_cast<CDiscretized3DCurveAdapter*>(&samples)) {
        adapter->SetSelectedAxis(m_axis);
        adapter->SetAdaptedCurve(Path());
        return;
    }
    samples.ClearAll();
    for (const CCurvePoint& entry : CDiscretized3DCurveAdapter::AxisEntries(*Path(), m_axis))
        samples.AppendCurvePoint(entry);
}

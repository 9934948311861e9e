// Handle editing and shape presets of the Bezier-spline curve.
#include "CSpline.h"
#include "SP_AnimationRevision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Bounds
{
    double lower;
    double upper;
};

// Where a right (odd id) or left (even id) handle of `key` may lie: between
// the key and the neighbouring key's facing handle. Without a neighbour that
// side is open; the handle shapes no segment there.
Bounds HandleBounds(bool right, const CFunctionPoint* previous, const CFunctionPoint* key, const CFunctionPoint* next)
{
    if (right)
        return {
            key->GetFrame(), next && next->GetLeftControlPoint() ? next->GetLeftControlPoint()->GetEW() : kInfinity};
    return {previous && previous->GetRightControlPoint() ? previous->GetRightControlPoint()->GetEW() : -kInfinity,
        key->GetFrame()};
}

// Slides `o` along the line from the key through it until its frame lies
// within the bounds.
C2DPoint SlideIntoBounds(C2DPoint o, const Bounds& bounds, double kx, double ky)
{
    // The value scales with the frame so that the direction holds: with the key at (10, 0), a
    // handle at (4, 6) slid to frame 7 lands at (7, 3). A handle straight above or below the key
    // has no slope to follow and stays.
    const auto slideTo = [&](double bound) {
        if (o.GetEW() != kx)
            o = C2DPoint(bound, ky + (o.GetNS() - ky) * (bound - kx) / (o.GetEW() - kx));
    };
    if (o.GetEW() < bounds.lower)
        slideTo(bounds.lower);
    if (o.GetEW() > bounds.upper)
        slideTo(bounds.upper);
    return o;
}

// The handle a validator moves and the one opposite it.
struct HandlePair
{
    CUIControlPoint* moved;
    CUIControlPoint* opposite;
    bool right;
};

// The id's low bit alone picks the side. Whether the id belongs to the key isn't checked, so
// callers look the key up first.
HandlePair Handles(int16_t id, CFunctionPoint* key)
{
    const bool right = (id & 1) != 0;
    return right ? HandlePair {key->GetRightControlPoint(), key->GetLeftControlPoint(), true}
                 : HandlePair {key->GetLeftControlPoint(), key->GetRightControlPoint(), false};
}

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

} // namespace

// Both frame and value must be less than 0.1 away. Keys are tried in order, left handle before
// right, so the first match wins where handles overlap.
int16_t CSpline::GetControlPointID(double frame, double value)
{
    for (int i = 0; i < KeyCount(); ++i) {
        CSplinePoint* key = SplineAt(i);
        for (const CUIControlPoint* h : {&key->Left(), &key->Right()}) {
            if (std::fabs(h->GetEW() - frame) < 0.1 && std::fabs(h->GetNS() - value) < 0.1)
                return h->GetControlPointID();
        }
    }
    return 0;
}

// The pointer leads into the key itself and lets the caller write, so the revision is raised on
// lookup. It is null when no handle has the id.
CUIControlPoint* CSpline::GetControlPoint(int16_t id)
{
    SP_AnimationRevision::Raise();
    for (int i = 0; i < KeyCount(); ++i) {
        CSplinePoint* key = SplineAt(i);
        if (key->Left().GetControlPointID() == id)
            return &key->Left();
        if (key->Right().GetControlPointID() == id)
            return &key->Right();
    }
    return nullptr;
}

// Finds the key that owns the handle and lets the validator for the mode correct the target.
// Validators take frame and value by reference, so the result is where the handle landed, not what
// was asked. An unknown id gives (-1, -1).
C2DPoint CSpline::MoveControlPoint(int16_t id, enPointMode mode, double frame, double value)
{
    SP_AnimationRevision::Raise();
    C2DPoint result(-1.0, -1.0);
    int index = -1;
    for (int i = 0; i < KeyCount() && index < 0; ++i) {
        if (SplineAt(i)->Left().GetControlPointID() == id || SplineAt(i)->Right().GetControlPointID() == id)
            index = i;
    }
    if (index < 0)
        return result;
    CFunctionPoint* key = KeyAt(index);
    CFunctionPoint* previous = index > 0 ? KeyAt(index - 1) : nullptr;
    CFunctionPoint* next = index + 1 < KeyCount() ? KeyAt(index + 1) : nullptr;
    // Coupling two handles needs a segment on each side. At the first and last key one handle
    // shapes nothing, so G1 and C1 fall back to moving a single handle.
    const bool inner = key->GetPointNumber() != 0 && key->GetPointNumber() != KeyCount() - 1 && previous && next;
    switch (mode) {
    case G0:
        MoveControlPointValidateG0(id, frame, value, previous, key, next);
        break;
    case G1:
        if (inner)
            MoveControlPointValidateG1(id, frame, value, previous, key, next);
        else
            MoveControlPointValidateG0(id, frame, value, previous, key, next);
        break;
    case C1:
        if (inner)
            MoveControlPointValidateC1(id, frame, value, previous, key, next);
        else
            MoveControlPointValidateG0(id, frame, value, previous, key, next);
        break;
    default:
        if (inner)
            result.SetPoint(frame, value);
        return result;
    }
    result.SetPoint(frame, value);
    return result;
}

bool CSpline::MoveControlPointValidateG0(
    int16_t id, double& frame, double& value, CFunctionPoint* previous, CFunctionPoint* key, CFunctionPoint* next)
{
    SP_AnimationRevision::Raise();
    const HandlePair h = Handles(id, key);
    const Bounds b = HandleBounds(h.right, previous, key, next);
    // Only the frame is limited. With the key at 10 and the next key's left handle at 14, a right
    // handle sent to 17 stops at 14.
    frame = std::min(std::max(frame, b.lower), b.upper);
    if (h.moved)
        h.moved->SetPoint(frame, value);
    return true;
}

bool CSpline::MoveControlPointValidateG1(
    int16_t id, double& frame, double& value, CFunctionPoint* previous, CFunctionPoint* key, CFunctionPoint* next)
{
    SP_AnimationRevision::Raise();
    const HandlePair h = Handles(id, key);
    if (!h.moved || !h.opposite)
        return MoveControlPointValidateG0(id, frame, value, previous, key, next);
    const Bounds b = HandleBounds(h.right, previous, key, next);
    const Bounds ob = HandleBounds(!h.right, previous, key, next);
    frame = std::min(std::max(frame, b.lower), b.upper);
    const double kx = key->GetFrame();
    const double ky = key->GetValue();
    // Computed after the clamp, so the opposite handle lines up with where the moved one really
    // lands. It keeps its length unless sliding into its own bounds shortens it.
    C2DPoint o = GetControlPointForG1(frame, value, h.opposite->GetEW(), h.opposite->GetNS(), kx, ky);
    o = SlideIntoBounds(o, ob, kx, ky);
    h.moved->SetPoint(frame, value);
    h.opposite->SetPoint(o.GetEW(), o.GetNS());
    return true;
}

bool CSpline::MoveControlPointValidateC1(
    int16_t id, double& frame, double& value, CFunctionPoint* previous, CFunctionPoint* key, CFunctionPoint* next)
{
    SP_AnimationRevision::Raise();
    const HandlePair h = Handles(id, key);
    if (!h.moved || !h.opposite)
        return MoveControlPointValidateG0(id, frame, value, previous, key, next);
    const Bounds b = HandleBounds(h.right, previous, key, next);
    const Bounds ob = HandleBounds(!h.right, previous, key, next);
    frame = std::min(std::max(frame, b.lower), b.upper);
    const double kx = key->GetFrame();
    const double ky = key->GetValue();
    // The mirrored handle may be slid back, and then the moved one must shrink to match. For a key
    // at (10, 0), a right handle sent to (16, 8) mirrors to (4, -8); with the previous key's right
    // handle at frame 7 that slides to (7, -4). The lengths are now 10 and 5, so the moved handle
    // is cut to (13, 4).
    const C2DPoint o = SlideIntoBounds(GetControlPointForC1(frame, value, kx, ky), ob, kx, ky);
    // Equal lengths in 32-bit floats: the shorter of the two wins.
    float ux = static_cast<float>(frame - kx);
    float uy = static_cast<float>(value - ky);
    float vx = static_cast<float>(o.GetEW() - kx);
    float vy = static_cast<float>(o.GetNS() - ky);
    const float lu = Length(ux, uy);
    const float lv = Length(vx, vy);
    const float m = std::min(lu, lv);
    // Guards the division. If either length is zero, so is the shorter one, and both handles end
    // on the key.
    if (lu > 0.0f) {
        ux = ux / lu * m;
        uy = uy / lu * m;
    }
    if (lv > 0.0f) {
        vx = vx / lv * m;
        vy = vy / lv * m;
    }
    frame = kx + ux;
    value = ky + uy;
    h.moved->SetPoint(frame, value);
    h.opposite->SetPoint(kx + vx, ky + vy);
    return true;
}

// Points the opposite handle away from the moved one at its old distance from the key: for a key
// at (0, 0), (3, 4) turns (-10, 0) into (-6, -8). A moved handle lying on the key gives no
// direction, so the other stays.
C2DPoint CSpline::GetControlPointForG1(double hx, double hy, double ox, double oy, double kx, double ky)
{
    const double l = std::sqrt((hx - kx) * (hx - kx) + (hy - ky) * (hy - ky));
    if (l == 0.0)
        return {ox, oy};
    const double m = std::sqrt((ox - kx) * (ox - kx) + (oy - ky) * (oy - ky));
    return {kx - (hx - kx) * m / l, ky - (hy - ky) * m / l};
}

C2DPoint CSpline::GetControlPointForC1(double hx, double hy, double kx, double ky)
{
    return {2.0 * kx - hx, 2.0 * ky - hy};
}

// Takes list positions, which callers have to check, and moves just the two handles facing each
// other. The examples below use keys at (0, 0) and (30, 60).
void CSpline::ReshapeOneSegment(int16_t kind, int a, int b)
{
    SP_AnimationRevision::Raise();
    CSplinePoint* first = SplineAt(a);
    CSplinePoint* second = SplineAt(b);
    const double x0 = first->GetFrame();
    const double y0 = first->GetValue();
    const double x3 = second->GetFrame();
    const double y3 = second->GetValue();
    const double dx = x3 - x0;
    const double dy = y3 - y0;
    C2DPoint r;
    C2DPoint l;
    switch (kind) {
    // Handles at the thirds of the chord give a straight, even run: (10, 20) and (20, 40).
    case 0:
        r = {x0 + dx / 3.0, y0 + dy / 3.0};
        l = {x3 - dx / 3.0, y3 - dy / 3.0};
        break;
    // Handles level with their keys make the curve leave and arrive flat. Kind 2 reaches halfway,
    // so its middle is steeper.
    case 1:
        r = {x0 + dx / 4.0, y0};
        l = {x3 - dx / 4.0, y3};
        break;
    case 2:
        r = {x0 + dx / 2.0, y0};
        l = {x3 - dx / 2.0, y3};
        break;
    // Climbs at once and levels off early, with handles at (0, 60) and (3, 60). Kind 4 is the
    // reverse: it stays low and climbs at the end.
    case 3:
        r = {x0, y3};
        l = {0.9 * x0 + 0.1 * x3, y3};
        break;
    case 4:
        r = {0.1 * x0 + 0.9 * x3, y0};
        l = {x3, y0};
        break;
    // Handles on the keys' own frames make both ends steep and the middle slower; kind 6 does so
    // more strongly.
    case 5:
        r = {x0, y0 + dy / 4.0};
        l = {x3, y3 - dy / 4.0};
        break;
    case 6:
        r = {x0, y0 + dy / 2.0};
        l = {x3, y3 - dy / 2.0};
        break;
    default:
        return;
    }
    first->Right().SetPoint(r.GetEW(), r.GetNS());
    second->Left().SetPoint(l.GetEW(), l.GetNS());
}

// Reshapes the segment that starts at the numbered key. The last key starts none, so the segment
// before it is taken, which needs at least two keys.
void CSpline::ReshapeOneSegment(int16_t number, int16_t kind)
{
    SP_AnimationRevision::Raise();
    if (KeyCount() < 2)
        return;
    const int index = IndexOfNumber(number);
    if (index < 0)
        return;
    if (index == KeyCount() - 1)
        ReshapeOneSegment(kind, index - 1, index);
    else
        ReshapeOneSegment(kind, index, index + 1);
}

void CSpline::Reshape(int16_t kind)
{
    SP_AnimationRevision::Raise();
    for (int i = 0; i + 1 < KeyCount(); ++i)
        ReshapeOneSegment(kind, i, i + 1);
}

// Handles take the value too, or the curve would bulge between equal keys. The outer handles of
// the end keys shape no segment and are left.
void CSpline::ReshapeConstant(double value)
{
    SP_AnimationRevision::Raise();
    const int n = KeyCount();
    for (int i = 0; i < n; ++i) {
        CSplinePoint* key = SplineAt(i);
        key->SetValue(value);
        if (i > 0)
            key->Left().SetNS(value);
        if (i < n - 1)
            key->Right().SetNS(value);
    }
}

// Unlike in ReshapeOneSegment, the last key doesn't fall back to the segment before it: nothing
// changes. Neighbouring segments are affected, since they share these two keys.
void CSpline::ReshapeConstantOneSegment(int16_t number, double value)
{
    SP_AnimationRevision::Raise();
    const int index = IndexOfNumber(number);
    if (index < 0 || index >= KeyCount() - 1)
        return;
    CSplinePoint* key = SplineAt(index);
    CSplinePoint* next = SplineAt(index + 1);
    key->SetValue(value);
    key->Right().SetNS(value);
    next->SetValue(value);
    next->Left().SetNS(value);
}

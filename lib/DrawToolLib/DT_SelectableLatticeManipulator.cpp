/*
 * Bends a selection by carrying points from a reference quadrilateral to a current one. Initialize
 * gives both the same four corners, Select and MoveSelection then shift corners of the current
 * lattice alone, and TransformPoint looks up a point's u and v in the reference and blends the
 * current corners with them. Picking, dragging, drawing and the interpolation share one corner
 * order round the outline, so it cannot be changed in one place only. A lattice is usable only
 * with exactly four corners; without them points are merely rounded. StoreSelection and
 * RestoreSelection carry both lattices behind the base class's data.
 */
#include "DT_SelectableLatticeManipulator.h"

#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "GR_LayerRenderer.h"
#include "GR_StrokeData.h"
#include "UT_Point.h"
#include "VS_RGBA.h"
#include "VS_Vector.h"
#include "VU_Utils.h"

#include <cmath>

namespace {

// Absolute, not scaled to the lattice: CalculateVAndU treats a coefficient or component below this
// as zero rather than divide by it.
constexpr double kEpsilon = 1e-6;
constexpr double kRoundStep = 1.0 / 1024.0;
constexpr double kHandlePixels = 7.0;
constexpr double kHandleSize = 6.0;
const VS_RGBA kOutline(64, 128, 255, 255);
const VS_RGBA kFill(255, 255, 255, 255);

// Writes no count of its own; StoreSelection puts both counts ahead of both lattices.
void WriteLattice(CPersistentStore& store, const std::vector<GR_Point2d>& lattice)
{
    for (const GR_Point2d& p : lattice)
        store << p.m_x << p.m_y;
}

// Allocates all points before reading, so the caller has to bound `count` first.
std::vector<GR_Point2d> ReadLattice(CPersistentStore& store, uint32_t count)
{
    std::vector<GR_Point2d> lattice(count);
    for (GR_Point2d& p : lattice)
        store >> p.m_x >> p.m_y;
    return lattice;
}

GR_Point2d Middle(const GR_Point2d& a, const GR_Point2d& b)
{
    return GR_Point2d((a.m_x + b.m_x) / 2.0, (a.m_y + b.m_y) / 2.0);
}

} // namespace

DT_SelectableLatticeManipulator::~DT_SelectableLatticeManipulator() = default;

void DT_SelectableLatticeManipulator::Initialize(const CGraphicOps& ops, const DT_DrawingSelection& selection)
{
    Initialize(ops, GetApropriateBoundingBox(ops, selection));
}

void DT_SelectableLatticeManipulator::Initialize(const CGraphicOps& ops, const GR_Box2d& box)
{
    Reset();
    if (box.IsEmpty())
        return;
    // The box is squared up in device space and its corners taken back, so in a turned view the
    // lattice still lies level on the screen while its points are in model units.
    CGraphicOps copy(ops);
    GR_Box2d device;
    copy.ModelToDevice(box, device);
    const GR_Point2d deviceCorners[4]
        = {GR_Point2d(device.m_min.m_x, device.m_min.m_y), GR_Point2d(device.m_min.m_x, device.m_max.m_y),
            GR_Point2d(device.m_max.m_x, device.m_max.m_y), GR_Point2d(device.m_max.m_x, device.m_min.m_y)};
    for (const GR_Point2d& corner : deviceCorners) {
        GR_Point2d model;
        copy.DeviceToModel(corner, model);
        m_referenceLattice.push_back(model);
    }
    // With equal lattices TransformPoint leaves a point inside the box in place, apart from the
    // rounding, until a corner moves.
    m_currentLattice = m_referenceLattice;
}

void DT_SelectableLatticeManipulator::Reset()
{
    m_currentLattice.clear();
    m_backupLattice.clear();
    m_referenceLattice.clear();
    m_selected.clear();
}

// Both lattices are checked before either is stored, so one bad lattice cannot leave a half-set
// pair. The arguments must not be this object's own lattices, because Reset empties those first.
void DT_SelectableLatticeManipulator::SetLattices(
    const std::vector<GR_Point2d>& reference, const std::vector<GR_Point2d>& current)
{
    Reset();
    const auto usable = [](const std::vector<GR_Point2d>& lattice) {
        if (lattice.size() != 4)
            return false;
        for (const GR_Point2d& p : lattice)
            if (!std::isfinite(p.m_x) || !std::isfinite(p.m_y))
                return false;
        return true;
    };
    if (!usable(reference) || !usable(current))
        return;
    m_referenceLattice = reference;
    m_currentLattice = current;
}

// Handle 4 gives corner 1 with the side flag, the side from 1 to 2; handle 8 gives corner 3, the
// side from 3 back to 0. Handle 0 gives the same result as handle 1, so callers must rule it out
// beforehand.
DT_SelectableLatticeManipulator::PickedPoint DT_SelectableLatticeManipulator::GetPickedPoint(Manipulator manipulator)
{
    if (manipulator == 0)
        return {};
    return {(manipulator - 1) / 2, manipulator % 2 == 0};
}

DT_SelectableLatticeManipulator::Manipulator DT_SelectableLatticeManipulator::IsOverAManipulator(
    const CGraphicOps& ops, const UT_Point& device) const
{
    if (m_currentLattice.size() != 4)
        return 0;
    CGraphicOps copy(ops);
    const double tolerance = copy.DeviceToModel(kHandlePixels);
    GR_Point2d model;
    copy.DeviceToModel(device, model);
    // Counts 3, 2, 1, 0 without the unsigned index wrapping inside the loop. Each index tests its
    // side's middle and then its corner, so where handles crowd together the first hit in that
    // order wins.
    for (std::uint32_t i = 4; i-- > 0;) {
        const GR_Point2d& corner = m_currentLattice[i];
        if (model.GetDistance(Middle(corner, m_currentLattice[(i + 1) % 4])) < tolerance)
            return 2 * i + 2;
        if (model.GetDistance(corner) < tolerance)
            return 2 * i + 1;
    }
    return 0;
}

bool DT_SelectableLatticeManipulator::Select(Manipulator manipulator)
{
    if (manipulator == 0 || manipulator > 8)
        return false;
    const PickedPoint picked = GetPickedPoint(manipulator);
    // Adds to what is already selected. emplace leaves an existing corner alone, so the drag
    // recorded for it is kept.
    m_selected.emplace(picked.m_corner, GR_Vector2d());
    if (picked.m_sideMiddle)
        m_selected.emplace((picked.m_corner + 1) % 4, GR_Vector2d());
    return true;
}

bool DT_SelectableLatticeManipulator::MoveSelection(const GR_Vector2d& drag, bool mirror)
{
    if (m_selected.empty() || m_currentLattice.size() != 4)
        return false;
    if (!mirror || m_selected.size() < 2) {
        // `drag` is the total since the press, so each corner moves only by the part not yet
        // applied: drags of (5, 0) and then (8, 0) move it by 5 and then by 3.
        for (auto& [corner, applied] : m_selected) {
            m_currentLattice[corner] += drag - applied;
            applied = drag;
        }
        return true;
    }
    const double n = double(m_selected.size());
    GR_Vector2d centre;
    GR_Vector2d meanApplied;
    for (const auto& [corner, applied] : m_selected) {
        centre += m_currentLattice[corner].GetVector();
        meanApplied += applied;
    }
    centre = GR_Vector2d(centre.m_x / n, centre.m_y / n);
    meanApplied = GR_Vector2d(meanApplied.m_x / n, meanApplied.m_y / n);
    const GR_Vector2d w = drag - meanApplied;
    const double angle = w.GetRadian();
    // The selected corners are set evenly on a circle round their centre, the highest-numbered one
    // at the drag vector itself. With two corners the step is half a turn, so they land at centre
    // + w and centre - w.
    int e = 0;
    for (auto it = m_selected.rbegin(); it != m_selected.rend(); ++it, ++e) {
        GR_Vector2d turned = w;
        turned.SetRadian(angle + e * 2.0 * M_PI / n);
        m_currentLattice[it->first] = GR_Point2d(centre.m_x, centre.m_y) + turned;
    }
    return true;
}

// Inverts p = q0 + A*u + B*v + C*u*v. Crossing out v leaves a*u*u + b*u + c = 0, and v follows
// from u. Needs four reference corners, which TransformPoint checks. With q0 at the origin, A =
// (0, 10), B = (20, 0) and C = 0, the point (5, 5) gives u = 0.5 and v = 0.25.
void DT_SelectableLatticeManipulator::CalculateVAndU(const GR_Point2d& p, double& v, double& u) const
{
    const GR_Point2d& q0 = m_referenceLattice[0];
    const GR_Vector2d A = m_referenceLattice[1] - q0;
    const GR_Vector2d B = m_referenceLattice[3] - q0;
    const GR_Vector2d C = (m_referenceLattice[2] - m_referenceLattice[3]) - A;
    const GR_Vector2d d = p - q0;
    const double a = A.Cross(C);
    const double b = A.Cross(B) + C.Cross(d);
    const double c = B.Cross(d);
    if (std::abs(a) >= kEpsilon) {
        double disc = b * b - 4.0 * a * c;
        // Where no real root exists, or the value is NaN, the root is taken as 0 and both
        // solutions fall together.
        if (!(disc > 0.0))
            disc = 0.0;
        const double root = std::sqrt(disc);
        const double u1 = (root - b) / (2.0 * a);
        const double u2 = (-b - root) / (2.0 * a);
        const bool in1 = u1 >= 0.0 && u1 <= 1.0;
        const bool in2 = u2 >= 0.0 && u2 <= 1.0;
        // The root inside 0 to 1 wins. If both or neither are inside, the one nearer 0.5 is taken:
        // of -0.2 and 1.5 that is -0.2.
        if (in1 != in2)
            u = in1 ? u1 : u2;
        else
            u = std::abs(u1 - 0.5) < std::abs(u2 - 0.5) ? u1 : u2;
    } else if (std::abs(b) >= kEpsilon) {
        // A parallelogram, such as the lattice Initialize makes, has no twist, and the equation is
        // linear.
        u = -c / b;
    } else {
        u = 0.0;
    }
    const double ex = C.m_x * u + B.m_x;
    const double ey = C.m_y * u + B.m_y;
    // Divides by the larger component, which keeps the quotient steady when the other is close to
    // zero.
    if (std::abs(ex) >= kEpsilon && std::abs(ex) >= std::abs(ey))
        v = (p.m_x - q0.m_x - u * A.m_x) / ex;
    else if (std::abs(ey) >= kEpsilon)
        v = (p.m_y - q0.m_y - u * A.m_y) / ey;
    else
        v = 0.0;
}

GR_Point2d DT_SelectableLatticeManipulator::TransformPoint(const GR_Point2d& point) const
{
    GR_Point2d result = point;
    if (m_currentLattice.size() == 4 && m_referenceLattice.size() == 4) {
        double v = 0.0;
        double u = 0.0;
        CalculateVAndU(point, v, u);
        const GR_Point2d& c0 = m_currentLattice[0];
        const GR_Vector2d side01 = m_currentLattice[1] - c0;
        const GR_Vector2d side03 = m_currentLattice[3] - c0;
        const GR_Vector2d twist = (m_currentLattice[2] - m_currentLattice[3]) - side01;
        // At u = v = 1 the terms add up to current corner 2, and at 0 and 0 they leave corner 0.
        result = c0 + side01 * u + (side03 + twist * u) * v;
    }
    return result.Round(kRoundStep);
}

bool DT_SelectableLatticeManipulator::StoreSelection(
    CPersistentStore& store, const DT_DrawingSelection& selection, DT_ToolContext& context) const
{
    const bool written = DT_SelectionManipulator::StoreSelection(store, selection, context);
    // Written even when the base class reports false; RestoreSelection reads in this same order
    // whatever its base call returns.
    store << uint32_t(m_currentLattice.size()) << uint32_t(m_referenceLattice.size());
    WriteLattice(store, m_currentLattice);
    WriteLattice(store, m_referenceLattice);
    return written;
}

bool DT_SelectableLatticeManipulator::RestoreSelection(
    CPersistentStore& store, DT_DrawingSelection& selection, DT_ToolContext& context)
{
    Reset();
    const bool restored = DT_SelectionManipulator::RestoreSelection(store, selection, context);
    uint32_t currentCount = 0;
    uint32_t referenceCount = 0;
    store >> currentCount >> referenceCount;
    // Has to come before ReadLattice, which allocates by these counts. Counts below four are still
    // read in full, so the store ends up behind the record, and SetLattices then drops them.
    if (currentCount > 4 || referenceCount > 4)
        store.ThrowUnexpectedData();
    const std::vector<GR_Point2d> current = ReadLattice(store, currentCount);
    const std::vector<GR_Point2d> reference = ReadLattice(store, referenceCount);
    // The store holds the current lattice first, while SetLattices takes the reference first.
    SetLattices(reference, current);
    return restored;
}

void DT_SelectableLatticeManipulator::Draw(CGraphicOps& ops) const
{
    if (m_currentLattice.size() != 4 || ops.GetRenderPurpose() != CGraphicOps::kDisplay)
        return;
    GR_LayerRenderer renderer;
    for (size_t i = 0; i < 4; ++i) {
        GR_BezierPath2d side;
        side.Append(m_currentLattice[i], true);
        side.Append(m_currentLattice[(i + 1) % 4], true);
        renderer.DrawBezierPath(ops, side, kOutline, true, 0.0f, 1.0f);
    }
    // A second pass, so the handles are drawn after all four sides and lie over the lines.
    for (size_t i = 0; i < 4; ++i) {
        const GR_Point2d& corner = m_currentLattice[i];
        const GR_Point2d middle = Middle(corner, m_currentLattice[(i + 1) % 4]);
        for (const GR_Point2d& p : {corner, middle})
            VU_Utils::DrawFixedSizeFilledSquare(
                ops, VS_Vector(float(p.m_x), float(p.m_y), 0.0f), 0.0, kOutline, kFill, kHandleSize);
    }
}

void DT_SelectableLatticeManipulator::DrawStrokes(CGraphicOps& ops, const StrokeDataMap& strokes)
{
    GR_LayerRenderer renderer;
    for (const auto& [position, container] : strokes)
        for (const GR_StrokeData* stroke : container.m_strokes)
            if (stroke)
                renderer.DrawBezierPath(ops, stroke->m_path, kOutline, true, 0.0f, 1.0f);
}

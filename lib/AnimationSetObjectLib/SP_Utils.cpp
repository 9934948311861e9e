/*
 * Composes level matrices from position, rotation, skew, scale and two pivots, takes such matrices
 * apart again, and chains matrices up the level tree. GetEquivalentTransform joins the first two:
 * it extracts components from a target, recomposes them without a position and reads the needed
 * move from the difference. Zero scales are replaced by the same small factor in composing,
 * inverting and comparing, so the three agree. GetParentMatrix and HasPivotLinkedParent use the
 * global cell iterator's order when given none.
 */
#include "SP_Utils.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "C3DPoint.h"
#include "CGraphicOps.h"
#include "VS_Canvas.h"
#include "VS_GraphicOpsLink.h"
#include "VS_Matrix.h"

#include <cmath>

namespace {

float Radians(double degrees)
{
    // The remainder is exact: below a full turn it is the angle itself.
    const double turn = std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0);
    // Narrowed to float only after whole turns are removed, which keeps precision for large
    // angles: 725 degrees becomes 5, about 0.0873 radians.
    return static_cast<float>(turn * 3.141592653589793 / 180.0);
}

// A zero factor would make the matrix singular.
float SafeScale(float s)
{
    return s == 0.0f ? 0.001f : s;
}

float SafeInverseScale(float s)
{
    // 1000 is the inverse of the 0.001 that SafeScale puts in place of zero, so the inverse matrix
    // still undoes the forward one.
    return s == 0.0f ? 1000.0f : 1.0f / s;
}

// Ancestors deeper than this are a damaged tree; the walk stops there.
constexpr int kMaxAncestors = 4096;

// Takes the parent's matrix and multiplies it with the result of the same call for the parent, up
// to the root or the stop level. Without an order or a parent the result is the identity, which
// ends the recursion neutrally.
void ParentMatrix(AS_SPCompositionOrder* order, double frame, DopeSheetLevelId levelId, int kind, VS_Matrix& out,
    DopeSheetLevelId stopId, int depth)
{
    out.IdentityMatrix();
    if (!order || depth > kMaxAncestors)
        return;
    const int parentIdx = order->GetParentIdx(levelId);
    if (parentIdx < 0)
        return;
    AS_DopeSheetLevelObj* parent = order->GetLevelPtr(parentIdx);
    if (!parent)
        return;
    VS_Matrix own;
    // The two-stage kinds use one part of the nearest peg and switch kind for the pegs above it.
    // kTranslationThenFull, for example, takes only the translation of the nearest peg and the
    // full matrix of the higher ones. A parent that is not a peg passes the kind on unchanged.
    int upKind = kind;
    auto* peg = dynamic_cast<AS_PegLevelBase*>(parent);
    if (!peg) {
        // A parent that is not a peg gives its full matrix whatever kind is asked for.
        parent->GetMatrix(own, frame);
    } else {
        switch (kind) {
        case SP_Utils::kTranslationRotation:
            peg->GetTranslationRotationMatrix(own, frame);
            break;
        case SP_Utils::kTranslationThenTranslationRotation:
            peg->GetTranslationMatrix(own, frame);
            upKind = SP_Utils::kTranslationRotation;
            break;
        case SP_Utils::kInverseTranslationRotation:
            peg->GetInvTranslationRotationMatrix(own, frame);
            break;
        case SP_Utils::kTranslation:
            peg->GetTranslationMatrix(own, frame);
            break;
        case SP_Utils::kTranslationThenFull:
            peg->GetTranslationMatrix(own, frame);
            upKind = SP_Utils::kFullMatrix;
            break;
        default:
            peg->GetMatrix(own, frame);
            upKind = SP_Utils::kFullMatrix;
            break;
        }
        // The stop level's own matrix is included and nothing above it. The test is made for pegs
        // only.
        if (parent->GetLevelId() == stopId) {
            out = own;
            return;
        }
    }
    // For a nearest peg A below a peg B, the forward kinds give A * B and the inverse kind gives
    // inverse B * inverse A.
    VS_Matrix ancestors;
    ParentMatrix(order, frame, parent->GetLevelId(), upKind, ancestors, stopId, depth + 1);
    // The inverses undo the forward chain, so they multiply the other way.
    if (peg && kind == SP_Utils::kInverseTranslationRotation)
        out.MatrixMult(ancestors, own);
    else
        out.MatrixMult(own, ancestors);
}

} // namespace

void SP_Utils::ComposeStandardMatrix(VS_Matrix& matrix, const VS_Vector& position, double rotation, double skew,
    const VS_Vector& scale, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    // This half resets the matrix and the next one adds to it, so the order of the two calls is
    // fixed.
    ComposeStandardMatrixScaleSkew(matrix, skew, scale, scalingPivot, rotationPivot);
    ComposeStandardMatrixRotateMove(matrix, position, rotation, rotationPivot);
}

void SP_Utils::ComposeStandardMatrixScaleSkew(VS_Matrix& matrix, double skew, const VS_Vector& scale,
    const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    matrix.IdentityMatrix();
    // Scaling happens about its own pivot, and the result is left relative to the rotation pivot.
    // With scaling pivot 10, scale 2, rotation pivot 4 and no skew, x = 12 becomes 2, then 4, then
    // 10.
    matrix.Translate(-scalingPivot.m_x, -scalingPivot.m_y, 0.0f);
    matrix.Scale(SafeScale(scale.m_x), SafeScale(scale.m_y), 1.0f);
    matrix.Translate(scalingPivot.m_x - rotationPivot.m_x, scalingPivot.m_y - rotationPivot.m_y, 0.0f);
    matrix.SkewX(Radians(skew));
}

void SP_Utils::ComposeStandardMatrixRotateMove(
    VS_Matrix& matrix, const VS_Vector& position, double rotation, const VS_Vector& rotationPivot)
{
    matrix.RotateZ(Radians(rotation));
    // Puts back the rotation pivot that the scale and skew half took away, together with the
    // position. In the example there, 10 becomes 14 with position 0.
    matrix.Translate(position.m_x + rotationPivot.m_x, position.m_y + rotationPivot.m_y, position.m_z);
}

void SP_Utils::ComposeStandardMatrixInverse(VS_Matrix& matrix, const VS_Vector& position, double rotation, double skew,
    const VS_Vector& scale, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    // Undoes the forward steps from last to first: move, rotation, skew, scale. With the numbers
    // used for the forward matrix, x = 14 becomes 10, then 4, then 2, then 12 again.
    matrix.IdentityMatrix();
    matrix.Translate(-(position.m_x + rotationPivot.m_x), -(position.m_y + rotationPivot.m_y), -position.m_z);
    matrix.RotateZ(-Radians(rotation));
    VS_Matrix skewing;
    skewing.SkewingXMatrix(Radians(skew));
    VS_Matrix unskew;
    // A skew matrix that has no inverse is left out, and the other steps are still undone.
    if (unskew.MatrixInverse(skewing))
        matrix.MatrixMult(matrix, unskew);
    matrix.Translate(rotationPivot.m_x - scalingPivot.m_x, rotationPivot.m_y - scalingPivot.m_y, 0.0f);
    matrix.Scale(SafeInverseScale(scale.m_x), SafeInverseScale(scale.m_y), 1.0f);
    matrix.Translate(scalingPivot.m_x, scalingPivot.m_y, 0.0f);
}

AS_VectorGraphicLevelObj* SP_Utils::GetFirstVectorDrawingChild(AS_SPCompositionOrder* order, DopeSheetLevelId pegId)
{
    if (!order)
        return nullptr;
    const int node = order->GetIdxFromLevelId(pegId);
    if (node < 0)
        return nullptr;
    ImmediateChildScanner scanner(order, node);
    // Only direct children are scanned, and the first vector level in scan order wins; one nested
    // under another peg is not found.
    for (int child = order->GetNextChild(scanner); child >= 0; child = order->GetNextChild(scanner)) {
        if (auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(order->GetLevelPtr(child)))
            return level;
    }
    return nullptr;
}

bool SP_Utils::GetChildPivot(AS_SPCompositionOrder* order, DopeSheetLevelId pegId, int frame, C3DPoint& out)
{
    AS_VectorGraphicLevelObj* child = GetFirstVectorDrawingChild(order, pegId);
    if (!child)
        return false;
    C3DPoint pivot;
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(static_cast<AS_DopeSheetLevelObj*>(child))) {
        // A pivot of the drawing shown at this frame takes precedence over the element's own.
        if (!element->GetDrawingPivotAt(frame, pivot))
            pivot = element->GetPivotPoint();
    }
    VS_Matrix matrix;
    // Only the child's own matrix is applied, so the point ends up in the space of the peg and not
    // in the world.
    child->GetMatrix(matrix, frame);
    const VS_Vector p = matrix.TransformVector(VS_Vector(pivot.GetX(), pivot.GetY(), pivot.GetZ()));
    out = C3DPoint(p.m_x, p.m_y, p.m_z);
    return true;
}

void SP_Utils::GetParentMatrix(AS_SPCompositionOrder* order, double frame, DopeSheetLevelId levelId, int kind,
    VS_Matrix& out, DopeSheetLevelId stopId)
{
    if (!order)
        order = AS_GlobalCellIteratorObservable().GetCompositionOrder();
    ParentMatrix(order, frame, levelId, kind, out, stopId, 0);
}

void SP_Utils::GetParentMatrix(VS_Matrix& out, double frame, AS_DopeSheetLevelObj* level)
{
    // Set before the null test, so the caller gets a usable matrix even without a level.
    out.IdentityMatrix();
    if (!level)
        return;
    GetParentMatrix(nullptr, frame, level->GetLevelId(), kFullMatrix, out, DopeSheetLevelId(-1));
}

bool SP_Utils::HasPivotLinkedParent(AS_SPCompositionOrder* order, AS_DopeSheetLevelObj* level, bool& isFirstChild)
{
    isFirstChild = false;
    if (!order)
        order = AS_GlobalCellIteratorObservable().GetCompositionOrder();
    if (!order || !dynamic_cast<AS_VectorGraphicLevelObj*>(level))
        return false;
    AS_DopeSheetLevelObj* parent = order->GetParent(level);
    AS_PegLevelBase* peg = parent ? parent->AsPegLevel() : nullptr;
    if (!peg || !peg->GetUseDrawingPivot())
        return false;
    // The function answers true for any vector level directly under such a peg; this flag singles
    // out the one whose pivot GetChildPivot reads.
    isFirstChild = GetFirstVectorDrawingChild(order, parent->GetLevelId()) == level;
    return true;
}

bool SP_Utils::HasPivotLinkedParent(AS_DopeSheetLevelObj* level, bool& isFirstChild)
{
    return HasPivotLinkedParent(AS_GlobalCellIteratorObservable().GetCompositionOrder(), level, isFirstChild);
}

bool SP_Utils::GetObjectOffset(AS_DopeSheetLevelObj* level, C3DPoint& out)
{
    if (!level)
        return false;
    // Only pegs and cameras have an offset here. For other levels the result is false and the
    // output keeps its old value.
    if (AS_PegLevelBase* peg = level->AsPegLevel()) {
        out = C3DPoint(float(peg->GetOffsetEW()), float(peg->GetOffsetNS()), float(peg->GetOffsetFB()));
        return true;
    }
    if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level)) {
        out = C3DPoint(float(camera->GetX()), float(camera->GetY()), float(camera->GetZ()));
        return true;
    }
    return false;
}

// Reads the upper left 2 x 2 part: the first row gives the x scale and rotation, and the second
// row, measured against the first, gives the y scale and skew. Rows (2, 0) and (0, 3) without
// flips give scales 2 and 3 and no angles. On failure the outputs stay at their reset values,
// which GetEquivalentTransform recognises by the zero scale.
void SP_Utils::ExtractComponents(
    const VS_Matrix& matrix, bool flipX, bool flipY, double& rotation, double& skew, VS_Vector& scale)
{
    rotation = 0.0;
    skew = 0.0;
    scale = VS_Vector();
    const double a = matrix.m[0][0];
    const double b = matrix.m[0][1];
    const double c = matrix.m[1][0];
    const double d = matrix.m[1][1];
    double sx = std::sqrt(a * a + b * b);
    // The negated comparison also catches NaN.
    if (!(sx > 0.0) || !std::isfinite(sx))
        return;
    double r = std::atan2(-b, a);
    // A length carries no sign, so a flip has to be told from outside. A negative factor with half
    // a turn added describes the same row.
    if (flipX) {
        sx = -sx;
        r += M_PI;
    }
    // The second row split into its part along the first row and its part across it; their ratio
    // is the skew, and their combined length the y scale.
    const double u = (a * c + b * d) / sx;
    const double v = (a * d - b * c) / sx;
    double sy = std::sqrt(u * u + v * v);
    if (!(sy > 0.0) || !std::isfinite(sy))
        return;
    double k = std::atan2(u, v);
    if (flipY) {
        sy = -sy;
        k += M_PI;
    }
    // The outputs are written only after both lengths have passed their tests, so a caller never
    // sees half a result.
    rotation = r * 180.0 / M_PI;
    skew = k * 180.0 / M_PI;
    scale = VS_Vector(float(sx), float(sy), 0.0f);
}

namespace {

// The change from `given` to `extracted` (made positive first), within
// (-180, 180].
double AngleChange(double& extracted, double given)
{
    // Also changes the caller's angle, though only by a full turn. An extracted -170 becomes 190,
    // which against a given 170 is a change of 20; 350 against 10 gives 340 and so -20.
    if (extracted < 0.0)
        extracted += 360.0;
    double e = extracted - std::fmod(given, 360.0);
    if (e < 0.0)
        e += 360.0;
    if (e > 180.0)
        e -= 360.0;
    return e;
}

bool IsFinite(const VS_Matrix& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

} // namespace

bool SP_Utils::GetEquivalentTransform(CGraphicOps& ops, const VS_Matrix& world, const VS_Matrix& own,
    const VS_Vector& offset, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot, bool flipX, bool flipY,
    const VS_Matrix& target, VS_Vector& position, double& rotation, double& skew, VS_Vector& scale)
{
    // Rotation, skew and scale carry the current values in and the changes out, so they are saved
    // before the outputs are set to neutral.
    const double givenRotation = rotation;
    const double givenSkew = skew;
    const VS_Vector givenScaleAsStored = scale;
    // Nothing moves unless every step below is defined.
    position = VS_Vector();
    rotation = 0.0;
    skew = 0.0;
    scale = VS_Vector(1.0f, 1.0f, 1.0f);
    // A level scaled to nothing is drawn at the smallest scale; its
    // changes are taken from there.
    const VS_Vector givenScale(
        SafeScale(givenScaleAsStored.m_x), SafeScale(givenScaleAsStored.m_y), givenScaleAsStored.m_z);
    VS_Matrix inverse;
    // The inverse itself is not used later; computing it shows whether the world matrix can be
    // undone, which the conversion below depends on.
    if (!inverse.MatrixInverse(world) || !IsFinite(target))
        return false;

    // The conversion works with the model matrix held by ops, so that is replaced for one call and
    // restored before any later return.
    const VS_Matrix saved = ops.GetModelMatrix();
    ops.SetModelMatrix(world);
    VS_Matrix inParent;
    ops.WorldToModel(target, inParent);
    ops.SetModelMatrix(saved);
    const VS_Matrix p = inParent * own;

    double r = 0.0;
    double k = 0.0;
    VS_Vector s;
    ExtractComponents(p, flipX, flipY, r, k, s);
    if (s.m_x == 0.0f || s.m_y == 0.0f)
        return false;
    const double dr = AngleChange(r, givenRotation);
    const double dk = AngleChange(k, givenSkew);

    VS_Matrix q;
    // Composed without a position, so its translation is only what the pivots cause. Taking that
    // and the offset from the wanted translation leaves the move itself.
    ComposeStandardMatrix(q, VS_Vector(), r, k, s, scalingPivot, rotationPivot);
    const VS_Vector moved = p.GetTranslation() - q.GetTranslation() - offset;
    if (!std::isfinite(moved.m_x) || !std::isfinite(moved.m_y) || !std::isfinite(moved.m_z))
        return false;
    rotation = dr;
    skew = dk;
    // Scale is returned as a factor and not as a difference: from 2 to 3 gives 1.5.
    scale = VS_Vector(float(s.m_x / givenScale.m_x), float(s.m_y / givenScale.m_y), 1.0f);
    position = moved;
    return true;
}

void SP_Utils::ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& point, int dx, int dy, VS_Vector& out)
{
    VS_GraphicOpsLink::ScreenSizeToWorld(ops, point, dx, dy, out);
}

void SP_Utils::DrawAnchor(CGraphicOps& ops, const VS_Vector& point)
{
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (!builder)
        return;
    VS_Vector size;
    ScreenSizeToWorld(ops, point, 8, 0, size);
    const float s = size.m_x;
    // A sixth of the side times the root of 3 is the distance from an equilateral triangle's
    // centre to its sides. With a side of 6 it is about 1.73, so the corners lie at about 3.46 and
    // -1.73 in y and the point is the centre. The side is 8 screen units converted to world size,
    // which keeps the mark equally large at any zoom.
    const float h = float(double(s) * std::sqrt(3.0) / 6.0);
    builder->AddColor(ops.ApplyColor(0ul));
    builder->BeginTriangleStrip();
    builder->AddVertice(point + VS_Vector(0.0f, 2.0f * h, 0.0f));
    builder->AddVertice(point + VS_Vector(s / 2.0f, -h, 0.0f));
    builder->AddVertice(point + VS_Vector(-s / 2.0f, -h, 0.0f));
    builder->EndObject();
}

#include "SP_Utils.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "C3DPoint.h"
#include "VS_Matrix.h"

#include <cmath>

namespace {

float Radians(double degrees)
{
    // The remainder is exact: below a full turn it is the angle itself.
    const double turn = std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0);
    return static_cast<float>(turn * 3.141592653589793 / 180.0);
}

// A zero factor would make the matrix singular.
float SafeScale(float s)
{
    return s == 0.0f ? 0.001f : s;
}

float SafeInverseScale(float s)
{
    return s == 0.0f ? 1000.0f : 1.0f / s;
}

// Ancestors deeper than this are a damaged tree; the walk stops there.
constexpr int kMaxAncestors = 4096;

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
    int upKind = kind;
    auto* peg = dynamic_cast<AS_PegLevelBase*>(parent);
    if (!peg) {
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
        if (parent->GetLevelId() == stopId) {
            out = own;
            return;
        }
    }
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
    ComposeStandardMatrixScaleSkew(matrix, skew, scale, scalingPivot, rotationPivot);
    ComposeStandardMatrixRotateMove(matrix, position, rotation, rotationPivot);
}

void SP_Utils::ComposeStandardMatrixScaleSkew(VS_Matrix& matrix, double skew, const VS_Vector& scale,
    const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    matrix.IdentityMatrix();
    matrix.Translate(-scalingPivot.m_x, -scalingPivot.m_y, 0.0f);
    matrix.Scale(SafeScale(scale.m_x), SafeScale(scale.m_y), 1.0f);
    matrix.Translate(scalingPivot.m_x - rotationPivot.m_x, scalingPivot.m_y - rotationPivot.m_y, 0.0f);
    matrix.SkewX(Radians(skew));
}

void SP_Utils::ComposeStandardMatrixRotateMove(
    VS_Matrix& matrix, const VS_Vector& position, double rotation, const VS_Vector& rotationPivot)
{
    matrix.RotateZ(Radians(rotation));
    matrix.Translate(position.m_x + rotationPivot.m_x, position.m_y + rotationPivot.m_y, position.m_z);
}

void SP_Utils::ComposeStandardMatrixInverse(VS_Matrix& matrix, const VS_Vector& position, double rotation, double skew,
    const VS_Vector& scale, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot)
{
    matrix.IdentityMatrix();
    matrix.Translate(-(position.m_x + rotationPivot.m_x), -(position.m_y + rotationPivot.m_y), -position.m_z);
    matrix.RotateZ(-Radians(rotation));
    VS_Matrix skewing;
    skewing.SkewingXMatrix(Radians(skew));
    VS_Matrix unskew;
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
        if (!element->GetDrawingPivotAt(frame, pivot))
            pivot = element->GetPivotPoint();
    }
    VS_Matrix matrix;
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
    out.IdentityMatrix();
    if (!level)
        return;
    GetParentMatrix(nullptr, frame, level->GetLevelId(), kFullMatrix, out, DopeSheetLevelId(-1));
}

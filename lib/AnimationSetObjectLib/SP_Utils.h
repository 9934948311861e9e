#pragma once

#include "DopeSheetLevelId.h"

class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class AS_VectorGraphicLevelObj;
class C3DPoint;
class VS_Matrix;
struct VS_Vector;

// Helpers of the scene-planning model that walk the level tree, and the
// matrix composition every peg and element uses.
class SP_Utils
{
public:
    // Which matrix a peg ancestor contributes to GetParentMatrix.
    enum ParentMatrixKind : int
    {
        kFullMatrix = 0,
        kTranslationRotation = 1,
        kTranslationThenTranslationRotation = 2,
        kInverseTranslationRotation = 3,
        kTranslation = 4,
        kTranslationThenFull = 5
    };

    // For row vectors, in this order: translate by minus the scaling pivot,
    // scale (a zero factor drawn as 0.001), translate to the rotation pivot,
    // skew along x, rotate about z (angles in degrees, modulo 360), translate
    // by the position plus the rotation pivot. Only position z is depth.
    static void ComposeStandardMatrix(VS_Matrix& matrix, const VS_Vector& position, double rotation, double skew,
        const VS_Vector& scale, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot);
    // The same in two steps, to the same bits: the scale with the pivots'
    // translations and the skew, then the rotation and the last translation
    // applied to that (which a peg turning over its frames keeps).
    static void ComposeStandardMatrixScaleSkew(VS_Matrix& matrix, double skew, const VS_Vector& scale,
        const VS_Vector& scalingPivot, const VS_Vector& rotationPivot);
    static void ComposeStandardMatrixRotateMove(
        VS_Matrix& matrix, const VS_Vector& position, double rotation, const VS_Vector& rotationPivot);
    // The inverse of the same matrix (a zero factor undone as 1000).
    static void ComposeStandardMatrixInverse(VS_Matrix& matrix, const VS_Vector& position, double rotation, double skew,
        const VS_Vector& scale, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot);

    // The first direct child of the peg that is a vector-drawing level.
    static AS_VectorGraphicLevelObj* GetFirstVectorDrawingChild(AS_SPCompositionOrder* order, DopeSheetLevelId pegId);
    // The drawing pivot that a peg follows, in the peg's space: the pivot of
    // the first vector child's drawing at the frame, or the child's own
    // pivot, through the child's matrix. False without such a child.
    static bool GetChildPivot(AS_SPCompositionOrder* order, DopeSheetLevelId pegId, int frame, C3DPoint& out);
    // The accumulated matrix of the level's ancestors (from the level's
    // parent space to the scene). A null order stands for the scene of the
    // global cell iterator. Up from `stopId` nothing is taken.
    static void GetParentMatrix(AS_SPCompositionOrder* order, double frame, DopeSheetLevelId levelId, int kind,
        VS_Matrix& out, DopeSheetLevelId stopId);
    static void GetParentMatrix(VS_Matrix& out, double frame, AS_DopeSheetLevelObj* level);
};

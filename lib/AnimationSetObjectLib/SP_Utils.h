#pragma once

#include "DopeSheetLevelId.h"

class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class CGraphicOps;
struct VS_RGBA;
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

    // Whether a vector-drawing level's parent is a peg that takes its pivot
    // from its drawing; `isFirstChild` tells whether the level is that
    // peg's first vector-drawing child. A null order stands for the scene of
    // the global cell iterator.
    static bool HasPivotLinkedParent(AS_SPCompositionOrder* order, AS_DopeSheetLevelObj* level, bool& isFirstChild);
    static bool HasPivotLinkedParent(AS_DopeSheetLevelObj* level, bool& isFirstChild);

    // The position of a level: the offsets of an element or a peg, the
    // position of a camera. False, `out` unchanged, for any other level.
    static bool GetObjectOffset(AS_DopeSheetLevelObj* level, C3DPoint& out);
    // The rotation, skew (degrees) and scales (third component 0) whose
    // standard matrix has the 2-D part of `matrix`; a flip makes its scale
    // negative and turns the angle by half a turn. A degenerate matrix gives
    // 0, 0 and (0, 0, 0).
    static void ExtractComponents(
        const VS_Matrix& matrix, bool flipX, bool flipY, double& rotation, double& skew, VS_Vector& scale);
    // What a level whose world matrix is `world` and own matrix `own` must
    // change so that it lands where `target` (a world transformation) takes
    // it. In: the level's rotation, skew and scale. Out: the rotation and
    // skew changes in (-180, 180], the scale factors (third component 1)
    // and the position change from `offset`. A given scale factor of 0
    // counts as 0.001, as the level is drawn. False for a singular world
    // matrix, a degenerate result or values that are no numbers: then out
    // 0, 0, (1, 1, 1) and no move.
    static bool GetEquivalentTransform(CGraphicOps& ops, const VS_Matrix& world, const VS_Matrix& own,
        const VS_Vector& offset, const VS_Vector& scalingPivot, const VS_Vector& rotationPivot, bool flipX, bool flipY,
        const VS_Matrix& target, VS_Vector& position, double& rotation, double& skew, VS_Vector& scale);

    // Furniture of a fixed size on screen, drawn through the context's
    // canvas. The world vector that dx, dy device pixels span at `point`.
    static void ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& point, int dx, int dy, VS_Vector& out);
    // An upward triangle 8 pixels wide centred on the point.
    static void DrawAnchor(CGraphicOps& ops, const VS_Vector& point);
    // These two are drawn with the view furniture (ViewLib). The square
    // carries the colour as fill and outline. The pivot is a disc, or a
    // ring about a small disc, of about 7 pixels facing the viewer; its
    // size is fixed.
    static void DrawFixedSizeFilledSquare(
        CGraphicOps& ops, const VS_Vector& centre, double angle, const VS_RGBA& colour, double size);
    static void DrawPivotPoint(
        CGraphicOps& ops, const VS_Vector& point, const VS_RGBA& colour, double size, bool filled);
};

#pragma once

#include "CCanvasObj.h"
#include "DT_SelectionManipulator.h"
#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "UT_String.h"

#include <cstdint>

class CCanvas;
class CGraphicOps;
class UT_Rect;
struct UT_Point;

// The frame the select tools draw around the selection: eight square
// handles on the corners and side middles, a round rotate handle on a stalk
// to the right and a round pivot mark. It hit-tests the pointer against the
// handles, turns a drag into an affine transformation in model coordinates
// (a move, a scale about the opposite side or corner or about the pivot, a
// rotation about the pivot, or a move of the pivot), and hands the owning
// tool a copy of the view's graphic context that draws the selection
// transformed. The owning tool applies the transformation to the drawing
// itself and reads the mode, the transformation and the pivot offset
// straight from the members.
class DT_SelectableObjectManipulator : public DT_SelectionManipulator
{
public:
    enum Mode : int32_t
    {
        kIdle = 0,
        kMove = 1,
        // A move whose source stays; the select tool sets it at button up.
        kCopy = 2,
        kScaleHorizontal = 3,
        kScaleVertical = 4,
        kScaleBoth = 5,
        kRotate = 6,
        kMovePivot = 7,
        // The select tool draws a rectangle or lasso selection.
        kSelecting = 8,
    };

    // Handle ids: 1 to 8 the squares from the top left corner down the left
    // side, then the top and bottom middles, then down the right side.
    enum Handle : int32_t
    {
        kNoHandle = 0,
        kTopLeft = 1,
        kLeft = 2,
        kBottomLeft = 3,
        kTop = 4,
        kBottom = 5,
        kTopRight = 6,
        kRight = 7,
        kBottomRight = 8,
        kRotateHandle = 9,
        kPivotHandle = 10,
    };

    // The frame as a display object: a copy of the selection box in model
    // coordinates and of the pivot offset. Drawn only for display, so that
    // a picking pass never finds the frame in front of an object.
    class ContourCanvasObj : public CCanvasObj
    {
    public:
        ContourCanvasObj(const GR_Box2d& box, const GR_Vector2d& pivotOffset, bool pivotOnly);
        ~ContourCanvasObj() override;

        void Draw(CGraphicOps& ops) override;
        // The frame's device rectangle: the box grown to at least 32 pixels,
        // each coordinate truncated.
        void ComputeBox(UT_Rect& rect, const CGraphicOps& ops) const;

    private:
        GR_Box2d m_box;
        GR_Vector2d m_pivotOffset;
        bool m_pivotOnly;
    };

    DT_SelectableObjectManipulator();
    ~DT_SelectableObjectManipulator() override;

    // The point through the current transformation.
    GR_Point2d TransformPoint(const GR_Point2d& point) const override;
    // The whole frame, while idle and only for display.
    virtual void Draw(CGraphicOps& ops, const GR_Box2d& box) const;

    // At button down: true when a handle is under the point; the mode, the
    // handle and the pivot are then set for the drag.
    bool GeometricPicking(const UT_Point& devicePoint, CGraphicOps& ops, const GR_Box2d& selectionBox);
    // The handle id under a device point, 0 for none; the pivot is tested
    // first.
    static int32_t AnalyzePoint(
        const UT_Point& devicePoint, CGraphicOps& ops, const GR_Box2d& selectionBox, const GR_Point2d& pivot);
    static void GetSelectionRect(const GR_Box2d& selectionBox, CGraphicOps& ops, UT_Rect& rect);

    // At button down off the handles: starts a move unless the selection is
    // empty.
    void OnButtonDown(const UT_Point& devicePoint, CCanvas& canvas, const CGraphicOps& ops, bool selectionEmpty);
    // The transformation of the drag so far; `feedback` becomes a copy of
    // `view` that draws through it.
    void OnMouseMove(const UT_Point& devicePoint, CCanvas& canvas, const CGraphicOps& view,
        const GR_Box2d& selectionBox, CGraphicOps& feedback);
    // `newBox` is the selection's box after the change.
    void OnButtonUp(const GR_Box2d& newBox);
    // The localised undo label of the current mode; empty for no gesture.
    UT_String GetUndoString() const;
    // The identity transformation and the pivot back at the box centre.
    void ResetManipulator();

    // The pivot mark alone, as shown during a drag.
    void DrawPivotPoint(CGraphicOps& ops, const GR_Box2d& box) const;
    void DrawRotatePath(CGraphicOps& ops, const GR_Box2d& box) const;

    int32_t m_mode = kIdle;
    int32_t m_handle = kNoHandle;
    // Model coordinates.
    GR_Point2d m_buttonDownPoint;
    GR_Point2d m_boxCentre;
    // From the box centre, in model units.
    GR_Vector2d m_pivotOffset;
    GR_Point2d m_pivot;
    // The drag's transformation in model coordinates.
    GR_Matrix2x3 m_transformation;
    // Set by the owning tool before every move.
    bool m_snapRotation = false;
    bool m_keepInView = false;

private:
    void ComputePivot(CGraphicOps& ops, const GR_Box2d& selectionBox, bool alternate);
    GR_Matrix2x3 Translation(CGraphicOps& ops, GR_Point2d pointer) const;
    GR_Matrix2x3 Scaling(CGraphicOps& ops, const GR_Point2d& pointer, bool shift) const;
    GR_Matrix2x3 Rotation(const GR_Point2d& pointer) const;
};

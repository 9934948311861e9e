#pragma once

#include "SP_DrawingObj.h"

class AS_BaseLevelElement;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class C3DFunction;
class C3DFunctionPoint;
class C3DPoint;
class VS_Matrix;
struct VS_Vector;

// A peg as the camera, top and side views show it: its motion path once per
// cycle, key markers, a tick at every frame, the ring at the current frame,
// ghost copies of the path through its elements and the path of its pivot.
// In a picking pass each piece registers the pickable the tools select it
// by.
class SP_PegDrawingObj : public SP_DrawingObj
{
public:
    // The key marker's decoration.
    enum ShapeModifier
    {
        kNone = 0,
        // An arrow pointing left on screen.
        kFirstKey = 1,
        // An arrow pointing right on screen.
        kLastKey = 2,
    };

    explicit SP_PegDrawingObj(AS_DopeSheetLevelObj* level);
    ~SP_PegDrawingObj() override;

    void DrawCatmullCurve(CGraphicOps& ops, bool showPivotPath, bool showGhosts, bool showTicks, int frame,
        bool drawMotionPoints, bool selected);

    void DrawMotionPath(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool selected);
    void Draw3DPath(
        VS_CanvasObjBuilder* builder, C3DFunction* path, int frames, bool selected, double x, double y, double z);
    void DrawMotionPathGhosts(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, int frame);
    void DrawPivotPath(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool drawMotionPoints, bool selected, int frame);
    void DrawMotionPathPoints(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, bool showTicks,
        int frame, int selectedPoint, int selectedFramePoint, bool drawMotionPoints);
    void DrawMotionPathFramePoints(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path,
        int selectedFramePoint, bool drawMotionPoints);
    void DrawFramePoint(VS_CanvasObjBuilder* builder, CGraphicOps& ops, VS_Matrix& model, C3DPoint& point,
        C3DPoint& before, C3DPoint& after, int frame, bool selected);
    void DrawCurrentFrameIndicator(
        VS_CanvasObjBuilder* builder, CGraphicOps& ops, int frame, int radius, AS_BaseLevelElement* element);
    void DrawBoxAt3DPoint(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunctionPoint* point, unsigned long colour,
        bool diamond, ShapeModifier modifier, bool pickable);

    // Cycles drawn: 1 for a duration of 1 or less, else one per loop.
    int CycleCount();
    // Where the ghost of an element is drawn at the frame: its stored ghost
    // point kept inside the element's box, in the element's coordinates.
    // The element is not changed.
    static C3DPoint GhostPoint(AS_BaseLevelElement& element, int frame);

private:
    // The path's cycles, the first in `first` and the rest in `further`
    // (packed colours), from `offset` on.
    void DrawCycles(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, unsigned long first,
        unsigned long further, float firstWidth, float furtherWidth, VS_Vector offset);
    // 0.01 along the view's depth axis.
    static VS_Vector DepthNudge(CGraphicOps& ops);

    AS_PegLevelBase* m_peg;
    AS_DopeSheetLevelObj* m_level;
};

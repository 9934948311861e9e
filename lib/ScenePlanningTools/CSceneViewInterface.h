#pragma once

#include "CCanvasViewInterface.h"

class SP_PickableObject;
struct UT_Point;

// A camera, top or side view as the scene-planning tools see it: a canvas
// view that also picks scene objects and moves and repaints itself.
class CSceneViewInterface : public CCanvasViewInterface
{
public:
    ~CSceneViewInterface() override;

    virtual void BuildPickingCanvas() = 0;
    // What is drawn at the device point in the view's picking canvas, or
    // null. With `aroundPoint` the 24 pixels within 2 of it are tried too,
    // and a candidate of higher picking priority replaces the one found.
    // The pickable stays owned by the picking canvas.
    virtual SP_PickableObject* PerformPicking(const UT_Point& point, bool aroundPoint) = 0;
    virtual void SetDrawSelectionAndDecorationNow(bool now) = 0;
    // Brings the view position back inside its range after a move or zoom.
    virtual void ValidatePosition() = 0;
    // Redraws the view at once.
    virtual void Repaint() = 0;
};

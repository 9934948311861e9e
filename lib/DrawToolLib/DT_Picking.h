#pragma once

#include "CGraphicOps.h"
#include "UT_Point.h"
#include "UT_Rect.h"

#include <memory>

class CCanvasObj;
class DT_ToolContext;
class GR_DrawingObj;
class GR_ManipulableObj;
class GR_PickingCanvas;

// A picking pass over the current drawing: every zone and line drawn in
// its own index colour on the context's picking canvas, then read back at
// device points. Use: Begin; when true, Draw, End, any number of PickAt,
// then Terminate. A pass that will only look near a press passes the
// pixels it reads (AreaAround) to Begin: it then draws and clears only
// those, and PickAt finds nothing outside them.
class DT_Picking
{
public:
    DT_Picking();
    DT_Picking(const DT_Picking&) = delete;
    DT_Picking& operator=(const DT_Picking&) = delete;
    virtual ~DT_Picking();

    // False when the context has no picking canvas or it refuses to draw.
    bool Begin(DT_ToolContext& context, const UT_Rect* readArea = nullptr);
    // Draws the context's current drawing, when there is one.
    virtual void Draw(DT_ToolContext& context) const;
    // Draws one more display object into the pass, over what is there.
    void DrawObject(CCanvasObj& object) const;
    void End();
    // The object drawn at the point or in the square rings around it, up to
    // `rings` pixels away; null when none is a manipulable object.
    GR_ManipulableObj* PickAt(const UT_Point& point, int rings = kRings) const;
    void Terminate(DT_ToolContext& context);
    // The pixels PickAt(point, rings) reads, as a read area for Begin.
    static UT_Rect AreaAround(const UT_Point& point, int rings = kRings);
    void Flush();

    static constexpr int kRings = 5;

protected:
    // Draws one drawing for picking with a copy of the pass's context.
    void DrawForPicking(GR_DrawingObj& drawing) const;

private:
    std::unique_ptr<GR_PickingCanvas> m_pickingCanvas;
    CGraphicOps m_grOps;
};

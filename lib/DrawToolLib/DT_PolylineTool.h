#pragma once

#include "CCanvasObj.h"
#include "CDrawTool.h"
#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_LineStyle.h"
#include "GR_Point2d.h"
#include "GR_Vector2d.h"
#include "GR_VectorStroke.h"
#include "UT_Node.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class DB_MemFile;
class GR_DrawingAccess;
class GR_ComplexCanvasObj;
class GR_StrokeData;
class GR_VectorStroke;
class UT_Command;

// Four values in one plain record.
template <class A, class B, class C, class D> struct Quadruplet
{
    Quadruplet(const A& a, const B& b, const C& c, const D& d)
        : first(a)
        , second(b)
        , third(c)
        , fourth(d)
    { }

    A first;
    B second;
    C third;
    D fourth;
};

namespace DT_Util {

// The open path a, b, c, every point on the curve.
GR_BezierPath2d Sg_BuilLinkedLine(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c);

// A path drawn as a thin line in the furniture colour.
class DT_DrawBezierPath : public CCanvasObj
{
public:
    explicit DT_DrawBezierPath(const GR_BezierPath2d& path);
    void Draw(CGraphicOps& ops) override;

private:
    GR_BezierPath2d m_path;
};

// A handle of fixed size on screen: a square or a circle, white (0), blue
// (1) or red with a red outline (2).
class DT_DrawPoint : public CCanvasObj
{
public:
    enum Style : int32_t
    {
        kWhite = 0,
        kBlue = 1,
        kRed = 2,
    };

    DT_DrawPoint(const GR_Point2d& point, Style style, bool circle);
    void Draw(CGraphicOps& ops) override;

private:
    GR_Point2d m_point;
    Style m_style;
    bool m_circle;
};

// An anchor with its two handles joined by a line; an anchor of style 1 is
// the one being placed and shows red.
class DT_DrawAnchorPoint : public CCanvasObj
{
public:
    DT_DrawAnchorPoint(
        const GR_Point2d& anchor, const GR_Point2d& handleA, const GR_Point2d& handleB, DT_DrawPoint::Style style);
    void Draw(CGraphicOps& ops) override;

private:
    DT_DrawBezierPath m_line;
    DT_DrawPoint m_handleA;
    DT_DrawPoint m_handleB;
    DT_DrawPoint m_anchor;
};

} // namespace DT_Util

// The polyline: a chain of bezier segments placed anchor by anchor, a drag
// pulling out the anchor's handle. Each finished segment is written into
// the drawing at once as its own undo step; anchors snap onto the chain's
// own anchors and segments and onto the drawing's strokes, which are cut
// where a segment ends on them. Shift-clicking an anchor removes it and
// writes the whole chain again as one step.
class DT_PolylineTool : public CDrawTool
{
public:
    // Path, line style, whether its start and whether its end are to be
    // snapped onto (and cut into) the drawing's strokes.
    using Segment = Quadruplet<GR_BezierPath2d, GR_LineStyle, bool, bool>;
    // Drawing strokes to cut, with the path parameters of their cuts.
    using Cuts = std::map<GR_VectorStroke*, std::set<double>, GR_VectorStroke::SequenceLess>;
    // New strokes by the node position of the layer that takes them.
    using StrokesByLayer = std::map<UT_NodePosition, std::vector<GR_StrokeData>>;

    enum State : int32_t
    {
        kIdle = 0,
        kFirstHandle = 1,
        kWaiting = 2,
        kNextHandle = 3,
        kBuilding = 4,
    };
    // Bit of the flags: the last click snapped onto one of the chain's own
    // segments.
    static constexpr uint32_t kSnappedOnOwnSegment = 1;

    explicit DT_PolylineTool(DT_ToolContext& context);
    ~DT_PolylineTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures, unsigned count) override;
    bool OnKeyDown(PL_Keyboard::Key key, bool autoRepeat) override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    // Forgets the chain; what was written stays in the drawing and in the
    // undo history.
    void ResetTool() override;
    void Draw(CGraphicOps& ops) override;
    RM_CursorManagerInterface::Cursor GetCursor(const UT_Point& point) override;
    bool StoreSelection(CPersistentStore& store) override;
    // Refuses (false, the tool reset) a record of another drawing or a
    // malformed one.
    bool RestoreSelection(CPersistentStore& store) override;

    // Whether the incoming handle follows the outgoing one: what the anchor
    // minus the incoming handle becomes, from the outgoing handle's last
    // vector `b`, the anchor minus the incoming handle `a` and the pointer
    // `v` (both handle vectors from the anchor). Mirrored handles stay
    // mirrored; broken ones (and any while `breakHandle` is held) keep `a`,
    // and join again when `v` sweeps across the direction of `a` (5 degrees
    // of tolerance).
    static GR_Vector2d CheckColinearityBreak(
        const GR_Vector2d& b, const GR_Vector2d& a, const GR_Vector2d& v, bool breakHandle);

    // What a point snaps to, nearest kind first.
    enum SnapKind : int32_t
    {
        kNoSnap = 0,
        kOnAnchor = 1,
        kOnOwnSegment = 2,
        kOnDrawing = 3,
    };
    // Snaps p onto an anchor of the segments (or onto `start`, the last
    // anchor, while waiting with no segment yet) within `ownReach`, else
    // onto a segment within `ownReach`, else onto a stroke of the access's
    // drawing within `drawingReach` (none without an access); all in
    // drawing units.
    static SnapKind SnapPoint(const std::vector<Segment>& segments, bool waiting, const GR_Point2d& start,
        const GR_DrawingAccess* drawing, double ownReach, double drawingReach, GR_Point2d& p);

    State GetState() const { return m_state; }
    uint32_t GetFlags() const { return m_flags; }
    const std::vector<Segment>& GetSegments() const { return m_segments; }
    const GR_Bezier2d& GetPendingSegment() const { return m_pending; }
    const GR_Point2d& GetNextHandle() const { return m_nextHandle; }
    bool HasAccumulatedCommand() const { return m_accumulated != nullptr; }

private:
    // Screen pixels in drawing units.
    double Reach(double pixels) const;
    // The device point in drawing units, rounded; false when it maps to no
    // finite point.
    bool ToModel(const UT_Point& device, GR_Point2d& model) const;

    static bool SnapOnAnchor(
        const std::vector<Segment>& segments, bool waiting, const GR_Point2d& start, double reach, GR_Point2d& p);
    static bool FindLineToSnapOn(
        const std::vector<Segment>& segments, const GR_Point2d& p, double reach, size_t& segment, double& parameter);
    static bool SnapOnLine(const std::vector<Segment>& segments, double reach, GR_Point2d& p);
    static bool SnapOnDrawing(const GR_DrawingAccess* drawing, double reach, GR_Point2d& p);
    bool SnapOnAnchor(GR_Point2d& p) const;
    bool FindLineToSnapOn(const GR_Point2d& p, size_t& segment, double& parameter) const;
    bool SnapOnLine(GR_Point2d& p) const;
    bool SnapOnDrawing(GR_Point2d& p) const;
    // The access of the current vector drawing; null without one.
    const GR_DrawingAccess* VectorDrawingAccess() const;
    // Anchor, else own segment (setting the flag), else drawing.
    void Snap(GR_Point2d& p);

    bool OnMove(const UT_Point& point);
    void OnModifier();
    void DrawInteractiveInOverlay();
    std::unique_ptr<GR_ComplexCanvasObj> DrawInteractivePart() const;

    void BuildLastSegment(bool& incremental);
    bool RemoveAnchorIfCloseEnough(const GR_Point2d& p);
    void ModifyDrawingPermenantly(bool incremental);

    bool FindClosestStrokesAndCut(GR_Point2d& p, Cuts& cuts) const;
    void SeekSnappedLine(size_t segment, bool checkStart, Cuts& cuts);
    void SeekAllSnappedLine(Cuts& cuts);
    static void CutVectorStrokes(const Cuts& cuts, StrokesByLayer& toInsert, std::vector<GR_VectorStroke*>& toErase);
    UT_Command* ChangeDrawing(const StrokesByLayer& toInsert, const std::vector<GR_VectorStroke*>& toErase);
    void DoModification(const StrokesByLayer& toInsert, const std::vector<GR_VectorStroke*>& toErase, bool incremental);

    void Invalidate() const;

    uint32_t m_flags = 0;
    std::unique_ptr<UT_Command> m_accumulated;
    std::vector<Segment> m_segments;
    GR_Bezier2d m_pending;
    GR_Point2d m_nextHandle;
    State m_state = kIdle;
    std::unique_ptr<DB_MemFile> m_storedSelection;
    // The last pointer position the view reported.
    UT_Point m_pointer;
    // While the tool takes back what it wrote: executing drawing commands
    // resets the current tool, which must not drop the chain being
    // rewritten.
    bool m_takingBack = false;
};

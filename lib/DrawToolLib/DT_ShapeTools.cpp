/*
 * Turns a mouse drag into a line, rectangle or ellipse layer of the current drawing. A press
 * records the start and the pen's style and opens the canvas overlay; each move rebuilds the
 * feedback path in drawing units and draws it there. Modifier keys replay the last move, so the
 * shape follows Shift and Alt with the mouse at rest. The release replays once more, flushes a
 * selection if there is one, builds the strokes and hands them to AddLayer, then closes the
 * overlay. The ellipse shares the rectangle's handlers and replaces only the path, name, layer
 * type and cursor.
 */
#include "DT_ShapeTools.h"

#include "CCanvas.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerRenderer.h"
#include "GR_StrokeData.h"
#include "GR_Vector2d.h"
#include "UT_Config.h"
#include "UT_LoadString.h"
#include "VS_Canvas.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The style held between drags. A press replaces it with the pen's style, which then stays fixed
// until the release, so a pen change during a drag does not affect the shape.
const GR_LineStyle kIdleStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);

// The product's switch that makes the shape tools build filled outlines.
bool OutlineShapes()
{
    // Without a configuration instance the shapes are added as plain strokes.
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(UT_Config::BoolConfig_t(0));
}

bool Finite(const GR_Point2d& p)
{
    // Refuses NaN as well as infinity. Points that come out of a view conversion pass through here
    // before they enter a path or are rounded to integers.
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

// A vector of the direction of v and the given length (zero stays zero).
GR_Vector2d Scaled(const GR_Vector2d& v, double length)
{
    const double l = v.GetLength();
    // Written as a negation so that a NaN length also ends here instead of spreading through the
    // division. For v = (3, 4) and length 10, l is 5 and the result (6, 8); a negative length
    // turns the direction round, which the inward offsets below rely on.
    if (!(l > 0.0))
        return GR_Vector2d(0.0, 0.0);
    return v * (length / l);
}

// Strokes the undo bracket adds to the drawing; freed whatever happens.
struct OwnedStrokes
{
    std::vector<GR_StrokeData*> list;
    ~OwnedStrokes()
    {
        // Deletes whatever pointers the list still holds at the end of the scope. Callers push
        // each stroke right after creating it, so an exception while its path is built does not
        // leak it.
        for (GR_StrokeData* stroke : list)
            delete stroke;
    }
};

struct Bracket
{
    DT_UndoRedo* undo = nullptr;
    ~Bracket() { Close(); }
    void Close()
    {
        if (undo)
            undo->EndUndo();
        // Cleared so that the destructor, which runs after an explicit Close, does not end the
        // same undo step twice.
        undo = nullptr;
    }
};

// Adds the strokes on a new layer of the type on top, one undo step when
// the drawing existed. True when a layer was made.
bool AddLayer(CDrawTool& tool, DT_ToolContext& context, std::vector<GR_StrokeData*>& strokes, int layerType,
    const char* label, const UT_String& name)
{
    bool existed = false;
    // Must come before GetDrawingObj below. The flag tells whether the drawing was there already;
    // if not, no undo step is opened here.
    context.LoadDrawingObj(&existed);
    Bracket bracket;
    if (existed) {
        bracket.undo = SafeUndoRedo(context);
        // The line tool passes a string id as label; the rectangle and ellipse pass null and an
        // already loaded name.
        bracket.undo->BeginUndo(label ? UT_LoadString(UT_String(label), "DT_Strings") : name);
    }
    GR_Layer* layer = nullptr;
    if (context.GetDrawingObj())
        layer = tool.GetDrawingAccess().CreateLayerAbove(strokes, GR_Layer::LayerType(layerType), nullptr);
    if (layer)
        tool.UpdateAndDrawLayerObject(layer);
    // Closed only after the layer has been created and updated, so both fall inside the undo step.
    // On an exception the destructor closes it instead.
    bracket.Close();
    return layer != nullptr;
}

// Draws one object into the context's canvas overlay.
void DrawInOverlay(DT_ToolContext& context, CGraphicOps& ops, CCanvasObj& object)
{
    if (!context.m_canvas)
        return;
    // The save and restore keep the overlay's drawing from changing the graphic state of the
    // caller; both are skipped without a visual builder.
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (builder)
        builder->SaveGraphicState();
    context.m_canvas->DrawOverlay(ops, ops, object, false);
    if (builder)
        builder->RestoreGraphicState();
}

} // namespace

// ---- line ----

CLineTool::LineCanvasObj::LineCanvasObj(const GR_Point2d& start, const GR_Point2d& end, const GR_LineStyle& style)
    : m_start(start)
    , m_end(end)
    , m_style(style)
{ }

void CLineTool::LineCanvasObj::Draw(CGraphicOps& ops)
{
    // A line without length has no direction and draws nothing.
    if (m_start == m_end)
        return;
    GR_BezierPath2d path;
    path.Append(m_start, true);
    path.Append(m_end, true);
    GR_LayerRenderer().DrawBezierPath(ops, path, m_style, 1.0f);
}

CLineTool::CLineTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

CLineTool::~CLineTool()
{
    // Qualified because a destructor cannot reach an override in a derived class anyway.
    CLineTool::ResetTool();
}

void CLineTool::ResetTool()
{
    m_path.Clear();
    m_lineStyle = kIdleStyle;
    m_active = false;
    // Makes the next Alt press start at the pointer. m_lastEnd keeps its old value, but is not
    // read until another line has set it.
    m_firstLine = true;
    m_continues = false;
}

bool CLineTool::StartModel(GR_Point2d& model) const
{
    // A continued line uses the stored end itself. Converting m_start back would lose precision,
    // since it was rounded to whole device points, and could leave a gap between the two lines.
    if (m_continues) {
        model = m_lastEnd;
        return true;
    }
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return false;
    ops->DeviceToModel(m_start, model);
    return Finite(model);
}

void CLineTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_path.Clear();
    m_lineStyle = m_penStyle.GetLineStyle();
    m_start = point;
    m_continues = false;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!m_firstLine && flags.IsAlternatePressed() && ops) {
        // The device point of the last end as the view shows it now.
        GR_Point2d device;
        ops->ModelToDevice(m_lastEnd, device);
        // The limit keeps the rounded values within a 32-bit int. An end that lies further out, or
        // maps to no finite point, is not continued: the line then starts at the press point.
        if (Finite(device) && std::abs(device.m_x) < 1e9 && std::abs(device.m_y) < 1e9) {
            m_start = UT_Point(int(std::lround(device.m_x)), int(std::lround(device.m_y)));
            m_continues = true;
        }
    }
    m_end = m_start;
    // The raw pointer, which differs from m_start when the line continues an earlier one.
    m_pointer = point;
    m_active = true;
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

bool CLineTool::Replay(PL_Keyboard::Flags flags)
{
    const float pressure = 1.0f;
    // A copy, because OnMouseMove writes m_pointer while it reads from the array it is given.
    const UT_Point pointer = m_pointer;
    OnMouseMove(flags, &pointer, &pressure, 1);
    return true;
}

void CLineTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_active || count == 0 || !points)
        return;
    // Only the newest point of the batch counts for a straight line. It is kept before snapping,
    // so that letting go of Shift can bring back the free line.
    m_pointer = points[count - 1];
    m_end = m_pointer;
    m_path.Clear();
    // The path has been cleared by now, so going back to the start leaves no feedback line behind.
    if (m_end == m_start)
        return;
    if (flags.IsShiftPressed())
        m_end = ConstraintLineAt15degrees(m_start, m_end);
    CGraphicOps* ops = GetCurrentGrOps();
    GR_Point2d p0;
    GR_Point2d p1;
    if (!ops || !StartModel(p0))
        return;
    ops->DeviceToModel(m_end, p1);
    if (!Finite(p1))
        return;
    m_path.Append(p0, true);
    m_path.Append(p1, true);
    LineCanvasObj line(p0, p1, m_lineStyle);
    DrawInOverlay(m_context, *ops, line);
}

bool CLineTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    // Reads the modifiers as they are now. Pressing replays only while Shift is down and OnKeyUp
    // only once it is up, as Shift is the only modifier that changes a line already begun.
    const PL_Keyboard::Flags now(true);
    if (!m_active || !key.modifierKey() || !now.IsShiftPressed())
        return false;
    return Replay(now);
}

bool CLineTool::OnKeyUp(PL_Keyboard::Key key)
{
    const PL_Keyboard::Flags now(true);
    if (!m_active || !key.modifierKey() || now.IsShiftPressed())
        return false;
    return Replay(now);
}

GR_BezierPath2d CLineTool::OutlinePath(const GR_Point2d& p0, const GR_Point2d& p1, double thickness)
{
    // d runs along the line and n across it, both as long as the thickness, so the outline is
    // twice the thickness wide. From (0, 0) to (10, 0) with thickness 3, d is (3, 0) and n is (0,
    // 3); the sides lie at y = 3 and y = -3.
    const GR_Vector2d d = Scaled(p1 - p0, thickness);
    const GR_Vector2d n(-d.m_y, d.m_x);
    GR_BezierPath2d path;
    path.Append(p0 + n, true);
    path.Append(p1 + n, true);
    // Points appended with false are curve handles. At 1.3 times d the cap's middle reaches 0.75 *
    // 1.3 = 0.975 of the thickness beyond the end, close to a half circle: x = 12.925 in the
    // example above.
    path.Append(p1 + n + d * 1.3, false);
    path.Append(p1 - n + d * 1.3, false);
    path.Append(p1 - n, true);
    path.Append(p0 - n, true);
    path.Append(p0 - n - d * 1.3, false);
    path.Append(p0 + n - d * 1.3, false);
    // The first point again, which closes the outline.
    path.Append(p0 + n, true);
    return path;
}

void CLineTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (!m_active)
        return;
    m_pointer = point;
    Replay(flags);
    // Replay may have left a snapped end, so the raw point is restored before it is compared with
    // the start and snapped again below.
    m_end = point;
    CGraphicOps* ops = GetCurrentGrOps();
    bool flushed = false;
    GR_Point2d p0;
    GR_Point2d p1;
    if (m_end != m_start && ops && StartModel(p0)) {
        if (flags.IsShiftPressed())
            m_end = ConstraintLineAt15degrees(m_start, m_end);
        ops->DeviceToModel(m_end, p1);
        // Two different device points can still give the same drawing point, for instance after
        // snapping; such a line is not added.
        if (Finite(p1) && p1 != p0) {
            DT_DrawingToolManager& manager = m_context.GetToolManager();
            // Remembered because flushing changes what the canvas shows, which calls for a full
            // redraw after the overlay is closed.
            flushed = !manager.GetSelection().IsEmpty();
            if (flushed)
                manager.FlushSelection();
            OwnedStrokes strokes;
            auto* line = new GR_StrokeData;
            strokes.list.push_back(line);
            if (OutlineShapes()) {
                // The width is now part of the path, so the stroke gets thickness 1 and the pen's
                // colour fills the area through m_color1.
                line->m_path = OutlinePath(p0, p1, m_lineStyle.GetRawThickness());
                line->m_lineStyle = GR_LineStyle(GR_LineStyle::kType0, m_lineStyle.GetColorID(), 1.0f);
                line->m_color1 = UT_SharedPtr<GR_Color>(new GR_Color(m_lineStyle.GetColorID()));
            } else {
                line->m_path.Append(p0, true);
                line->m_path.Append(p1, true);
                line->m_lineStyle = m_lineStyle;
            }
            AddLayer(*this, m_context, strokes.list, GR_Layer::kLine, "IDS_DT_LINE_TOOL", UT_String());
            // The end after snapping, so that a continued line joins where this one really ended.
            m_lastEnd = p1;
            m_firstLine = false;
        }
    }
    m_path.Clear();
    m_lineStyle = kIdleStyle;
    m_active = false;
    m_continues = false;
    if (m_context.m_canvas) {
        m_context.m_canvas->EndOverlay();
        if (flushed && ops)
            m_context.m_canvas->Draw(*ops);
    }
}

// Empty because the feedback is drawn from OnMouseMove through the overlay.
void CLineTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor CLineTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(14);
}

// ---- rectangle ----

DT_RectTool::RectangleCanvasObj::RectangleCanvasObj(const GR_BezierPath2d* path, const GR_LineStyle& style)
    : m_path(path)
    , m_style(style)
{ }

void DT_RectTool::RectangleCanvasObj::Draw(CGraphicOps& ops)
{
    // Only a pointer to the path is held, so the path must outlive this object.
    if (m_path && !m_path->IsEmpty())
        GR_LayerRenderer().DrawBezierPath(ops, *m_path, m_style, 1.0f);
}

DT_RectTool::DT_RectTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_RectTool::~DT_RectTool()
{
    DT_RectTool::ResetTool();
}

void DT_RectTool::ResetTool()
{
    // A null path means that no drag is under way; the move, key and release handlers test it.
    m_path.reset();
    m_lineStyle = kIdleStyle;
}

bool DT_RectTool::ToModel(const UT_Point& device, GR_Point2d& model) const
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return false;
    ops->DeviceToModel(device, model);
    return Finite(model);
}

void DT_RectTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    m_start = point;
    m_current = point;
    m_lineStyle = m_penStyle.GetLineStyle();
    m_path = std::make_unique<GR_BezierPath2d>();
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

void DT_RectTool::FindTopLeftBottomRightPt(UT_Point& a, UT_Point& b) const
{
    const PL_Keyboard::Flags now(true);
    // Shift comes before Alt, so the mirrored corner belongs to the square. From a = (10, 10) and
    // b = (40, 20), Shift makes b (40, 40) and Alt then makes a (-20, -20). A side of zero counts
    // as negative: b = (40, 10) becomes (40, -20).
    if (now.IsShiftPressed()) {
        const int s = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        const int sx = b.x - a.x > 0 ? 1 : -1;
        const int sy = b.y - a.y > 0 ? 1 : -1;
        b = UT_Point(a.x + sx * s, a.y + sy * s);
    }
    if (now.IsAlternatePressed())
        a = UT_Point(2 * a.x - b.x, 2 * a.y - b.y);
    const UT_Point high(std::max(a.x, b.x), std::max(a.y, b.y));
    const UT_Point low(std::min(a.x, b.x), std::min(a.y, b.y));
    a = high;
    b = low;
}

// The flags are ignored, as FindTopLeftBottomRightPt reads the keyboard itself.
void DT_RectTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_path || !points || count == 0)
        return;
    m_current = points[count - 1];
    UT_Point maxCorner = m_start;
    UT_Point minCorner = m_current;
    FindTopLeftBottomRightPt(maxCorner, minCorner);
    // An empty path keeps the release from adding a layer. A path also comes back empty when a
    // corner has no finite drawing point.
    if (maxCorner == minCorner)
        m_path->Clear();
    else
        *m_path = CalcBezierPath(maxCorner, minCorner, 0.0f);
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return;
    RectangleCanvasObj shape(m_path.get(), m_lineStyle);
    DrawInOverlay(m_context, *ops, shape);
}

void DT_RectTool::Replay(PL_Keyboard::Flags flags)
{
    const float pressure = 1.0f;
    const UT_Point current = m_current;
    OnMouseMove(flags, &current, &pressure, 1);
}

bool DT_RectTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    // Shift and Alt both change the shape here, so any modifier key replays the move, whether
    // pressed or released.
    if (!m_path || !key.modifierKey())
        return false;
    Replay(PL_Keyboard::Flags(true));
    return true;
}

bool DT_RectTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (!m_path || !key.modifierKey())
        return false;
    Replay(PL_Keyboard::Flags(true));
    return true;
}

GR_BezierPath2d DT_RectTool::CalcBezierPath(const UT_Point& a, const UT_Point& b, float offset) const
{
    // Only an outward offset gets round corners; zero and inward offsets keep them sharp.
    if (offset > 0.0f)
        return CalcBezierPathRoundRect(a, b, offset);
    GR_Point2d p;
    GR_Point2d q;
    GR_Point2d r;
    GR_Point2d s;
    GR_BezierPath2d path;
    if (!ToModel(a, p) || !ToModel(UT_Point(a.x, b.y), q) || !ToModel(b, r) || !ToModel(UT_Point(b.x, a.y), s))
        return path;
    // h and v follow the sides in drawing units, so the offset also holds when the view is rotated
    // or mirrored. With corners at 0 and 10 on both axes and offset -2, p = (10, 10) moves to (8,
    // 8) and r = (0, 0) to (2, 2).
    const GR_Vector2d h = Scaled(p - s, offset);
    const GR_Vector2d v = Scaled(q - p, offset);
    path.Append(p + h - v, true);
    path.Append(q + h + v, true);
    path.Append(r - h + v, true);
    path.Append(s - h - v, true);
    path.Append(p + h - v, true);
    return path;
}

GR_BezierPath2d DT_RectTool::CalcBezierPathRoundRect(const UT_Point& a, const UT_Point& b, float radius) const
{
    GR_Point2d p;
    GR_Point2d q;
    GR_Point2d r;
    GR_Point2d s;
    GR_BezierPath2d path;
    if (!ToModel(a, p) || !ToModel(UT_Point(a.x, b.y), q) || !ToModel(b, r) || !ToModel(UT_Point(b.x, a.y), s))
        return path;
    const GR_Vector2d h = Scaled(p - s, radius);
    const GR_Vector2d v = Scaled(q - p, radius);
    // The constant is relative to twice the radius, hence the factor 2: radius 10 gives handles of
    // about 5.52.
    const double k = 2.0 * radius * kDT_QuarterCircleHandle;
    const GR_Vector2d hk = Scaled(p - s, k);
    const GR_Vector2d vk = Scaled(q - p, k);
    // The sides are moved out by the radius and joined by quarter circles around the original
    // corners. Each corner takes two curve points with two handles between them, and the first
    // point is repeated to close the path.
    const std::pair<GR_Point2d, bool> points[]
        = {{p + h, true}, {q + h, true}, {q + h + vk, false}, {q + v + hk, false}, {q + v, true}, {r + v, true},
            {r + v - hk, false}, {r - h + vk, false}, {r - h, true}, {s - h, true}, {s - h - vk, false},
            {s - v - hk, false}, {s - v, true}, {p - v, true}, {p - v + hk, false}, {p + h - vk, false}, {p + h, true}};
    for (const auto& [point, on] : points)
        path.Append(point, on);
    return path;
}

// Virtual like GetLayerType and CalcBezierPath, so OnLButtonUp adds a derived shape without
// knowing which it is.
UT_String DT_RectTool::GetToolName() const
{
    return UT_LoadString(UT_String(u"IDS_DT_RECTANGLE_TOOL"), "DT_Strings");
}

int DT_RectTool::GetLayerType() const
{
    return GR_Layer::kRectangle;
}

void DT_RectTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    m_current = point;
    Replay(flags);
    CGraphicOps* ops = GetCurrentGrOps();
    bool flushed = false;
    if (m_path && point != m_start && !m_path->IsEmpty()) {
        DT_DrawingToolManager& manager = m_context.GetToolManager();
        flushed = !manager.GetSelection().IsEmpty();
        if (flushed)
            manager.FlushSelection();
        OwnedStrokes strokes;
        if (OutlineShapes()) {
            // The corners are worked out again because m_path was built without an offset.
            UT_Point maxCorner = m_start;
            UT_Point minCorner = point;
            FindTopLeftBottomRightPt(maxCorner, minCorner);
            const float t = m_lineStyle.GetRawThickness();
            const UT_SharedPtr<GR_Color> colour(new GR_Color(m_lineStyle.GetColorID()));
            auto* outer = new GR_StrokeData;
            strokes.list.push_back(outer);
            outer->m_path = CalcBezierPath(maxCorner, minCorner, t);
            outer->m_lineStyle = GR_LineStyle(GR_LineStyle::kType0, m_lineStyle.GetColorID(), 1.0f);
            // Both outlines run the same way round, so the ring between them lies on opposite
            // sides of the two. That is why the outer one takes the colour in m_color0 and the
            // inner one in m_color1.
            outer->m_color0 = colour;
            auto* inner = new GR_StrokeData;
            strokes.list.push_back(inner);
            inner->m_path = CalcBezierPath(maxCorner, minCorner, -t);
            inner->m_lineStyle = outer->m_lineStyle;
            inner->m_color1 = colour;
        } else {
            auto* stroke = new GR_StrokeData;
            strokes.list.push_back(stroke);
            stroke->m_path = *m_path;
            stroke->m_lineStyle = m_lineStyle;
        }
        AddLayer(*this, m_context, strokes.list, GetLayerType(), nullptr, GetToolName());
    }
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    // Comes after the layer is added, since it drops the path and the style used above.
    ResetTool();
    if (flushed && ops && m_context.m_canvas)
        m_context.m_canvas->Draw(*ops);
}

void DT_RectTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_RectTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(13);
}

// ---- ellipse ----

CEllipseTool::CEllipseTool(DT_ToolContext& context)
    : DT_RectTool(context)
{ }

GR_BezierPath2d CEllipseTool::CalcBezierPath(const UT_Point& a, const UT_Point& b, float offset) const
{
    // Whole-number division: for 0 and 5 the centre is 2. The four extreme points still lie on the
    // rectangle's edges.
    const UT_Point c((a.x + b.x) / 2, (a.y + b.y) / 2);
    GR_Point2d t;
    GR_Point2d rt;
    GR_Point2d bt;
    GR_Point2d l;
    GR_BezierPath2d path;
    if (!ToModel(UT_Point(c.x, b.y), t) || !ToModel(UT_Point(a.x, c.y), rt) || !ToModel(UT_Point(c.x, a.y), bt)
        || !ToModel(UT_Point(b.x, c.y), l))
        return path;
    // Both offsets are taken before the points move; the handles below are taken afterwards, so
    // that they fit the enlarged or reduced ellipse.
    const GR_Vector2d u = Scaled(rt - l, offset);
    const GR_Vector2d w = Scaled(t - bt, offset);
    t += w;
    rt += u;
    bt -= w;
    l -= u;
    // rt - l is the full width, twice the radius, as the constant expects. A width of 100 gives
    // handles of about 27.6.
    const GR_Vector2d cu = (rt - l) * kDT_QuarterCircleHandle;
    const GR_Vector2d cw = (t - bt) * kDT_QuarterCircleHandle;
    // Four quarter arcs through t, rt, bt and l, and back to t.
    const std::pair<GR_Point2d, bool> points[]
        = {{t, true}, {t + cu, false}, {rt + cw, false}, {rt, true}, {rt - cw, false}, {bt + cu, false}, {bt, true},
            {bt - cu, false}, {l - cw, false}, {l, true}, {l + cw, false}, {t - cu, false}, {t, true}};
    for (const auto& [point, on] : points)
        path.Append(point, on);
    return path;
}

UT_String CEllipseTool::GetToolName() const
{
    return UT_LoadString(UT_String(u"IDS_DT_ELLIPSE_TOOL"), "DT_Strings");
}

int CEllipseTool::GetLayerType() const
{
    return GR_Layer::kEllipse;
}

RM_CursorManagerInterface::Cursor CEllipseTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(16);
}

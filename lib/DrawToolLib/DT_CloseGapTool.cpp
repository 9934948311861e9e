/*
 * Turns a freehand sweep into short straight strokes that bridge the gaps between the strokes it
 * passes. Press and move feed a lasso recorder; the release flattens its path into samples, finds
 * the stroke point near each, splits these into runs and picks one closest pair for each two
 * successive runs. The drawing is edited after that, because the edit replaces the very strokes
 * that the near points refer to. The strokes at both ends of a gap first get a point of their own
 * where the joining line lands, then the lines go together onto a gap layer.
 */
#include "DT_CloseGapTool.h"

#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "DT_BrushTool.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorStroke.h"
#include "UT_AnnoyingMessage.h"
#include "UT_LoadString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace {

// Counted in screen pixels and converted to model units at the release, so the reach looks the
// same at each zoom level.
constexpr double kSweepTolerancePixels = 20.0;

double DistanceSq(const GR_Point2d& a, const GR_Point2d& b)
{
    const double dx = a.m_x - b.m_x, dy = a.m_y - b.m_y;
    return dx * dx + dy * dy;
}

GR_Point2d PointOf(const DT_CloseGapTool::NearPoint& p)
{
    return p.first->GetPath().Evaluate(p.second);
}

} // namespace

DT_CloseGapTool::DT_CloseGapTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_CloseGapTool::~DT_CloseGapTool() = default;

void DT_CloseGapTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    // A new press replaces the recorder, so nothing of an earlier sweep can leak into this one.
    m_recorder = std::make_unique<DT_LassoRecorder>();
    m_recorder->OnLButtonDown(point);
}

void DT_CloseGapTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!m_recorder)
        return;
    m_recorder->OnMouseMove(points, count);
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    CGraphicOps* ops = GetCurrentGrOps();
    DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
    if (overlay && ops)
        m_recorder->Draw(*ops, *overlay);
}

void DT_CloseGapTool::GetNearStrokePoints(double tolerance, const GR_BezierPath2d& sweep, std::vector<NearPoint>& out)
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops || !m_context.GetDrawingObj())
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    std::vector<GR_Point2d> flat;
    GR_BezierPathDiscretizer(ops->GetDiscretizationScale(), nullptr).Discretize(sweep, flat);
    // A straight sweep flattens to its ends only: the samples are kept a
    // pixel apart at most, so that no stroke it passes is skipped.
    const double step = std::max(ops->DeviceToModel(1.0), 1e-9);
    std::vector<GR_Point2d> samples;
    for (size_t i = 0; i < flat.size(); ++i) {
        if (i > 0) {
            const double length = std::sqrt(DistanceSq(flat[i - 1], flat[i]));
            // With a step of 1, a segment 3.5 long gives 4 pieces: three samples between its ends,
            // and the end itself is added after the loop. The cap bounds the work on a very long
            // segment; a zero length adds nothing in between.
            const int pieces = int(std::min(std::ceil(length / step), 10000.0));
            for (int k = 1; k < pieces; ++k) {
                const double t = double(k) / pieces;
                samples.emplace_back(flat[i - 1].m_x + t * (flat[i].m_x - flat[i - 1].m_x),
                    flat[i - 1].m_y + t * (flat[i].m_y - flat[i - 1].m_y));
            }
        }
        samples.push_back(flat[i]);
    }
    for (const GR_Point2d& sample : samples) {
        NearPoint near {nullptr, 0.0};
        // The search takes a squared distance. A sample with no stroke in reach adds nothing, so a
        // gap shows up just as a change between successive entries.
        if (access.GetClosestPoint(sample, tolerance * tolerance, near) && near.first)
            out.push_back(near);
    }
}

bool DT_CloseGapTool::IsABreak(const NearPoint& a, const NearPoint& b)
{
    if (a.first != b.first)
        return true;
    const double d = std::fabs(a.second - b.second);
    // The parameter grows by one for each segment of the path, so two hits less than a segment
    // apart still follow the outline.
    if (d < 1.0)
        return false;
    // A closed path with 5 points on the curve has parameters 0 to 4: a jump from 3.9 to 0.1 is
    // 3.8, above 5 - 2 = 3, and keeps the run together, while a jump of 2.5 splits it.
    const GR_BezierPath2d& path = a.first->GetPath();
    const unsigned count = path.GetNumPoints();
    if (count == 0 || !(path.GetPoint(0) == path.GetPoint(count - 1)))
        return true;
    // Along a closed path a jump of nearly the whole path is the sweep
    // passing the closing point.
    return d <= double(path.GetNumPointsOnCurve()) - 2.0;
}

void DT_CloseGapTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    // Runs on each way out of the release. Being declared first it is destroyed last, so the
    // canvas is invalidated after the undo bracket below has ended.
    struct Finish
    {
        DT_CloseGapTool& tool;
        ~Finish()
        {
            tool.ResetTool();
            if (CCanvasViewInterface* view = tool.m_context.GetToolManager().GetDrawingView())
                view->InvalidateCanvas();
        }
    } finish {*this};
    CGraphicOps* ops = GetCurrentGrOps();
    if (!m_recorder || !ops)
        return;
    m_recorder->OnLButtonUp(point);
    GR_BezierPath2d sweep;
    m_recorder->GetPath(*ops, sweep);
    std::vector<NearPoint> near;
    GetNearStrokePoints(ops->DeviceToModel(kSweepTolerancePixels), sweep, near);
    if (near.size() < 2)
        return;
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    if (!manager.IsSelectionEmpty())
        manager.FlushSelection();

    // Starts with one empty run that takes the first point; each later run is opened right before
    // a point goes in. No run is therefore empty, which the front() calls below rely on.
    std::vector<std::vector<NearPoint>> runs(1);
    for (size_t i = 0; i < near.size(); ++i) {
        if (i > 0 && IsABreak(near[i - 1], near[i]))
            runs.emplace_back();
        runs.back().push_back(near[i]);
    }
    if (runs.size() < 2)
        return;

    // Each gap joins the closest pair of points of two successive runs;
    // its ends are kept as indices into their stroke's parameter list.
    struct GapEnd
    {
        GR_VectorStroke* stroke;
        size_t index;
    };
    std::vector<std::pair<GapEnd, GapEnd>> gaps;
    // Lists are filled in the order in which gaps are found, not sorted. A stroke lying between
    // two gaps gets two entries, and each gap end remembers its own index.
    std::map<GR_VectorStroke*, std::vector<double>> parameters;
    for (size_t r = 0; r + 1 < runs.size(); ++r) {
        const NearPoint* bestA = &runs[r].front();
        const NearPoint* bestB = &runs[r + 1].front();
        double best = DistanceSq(PointOf(*bestA), PointOf(*bestB));
        for (const NearPoint& a : runs[r]) {
            const GR_Point2d pa = PointOf(a);
            for (const NearPoint& b : runs[r + 1]) {
                const double d = DistanceSq(pa, PointOf(b));
                if (d < best) {
                    best = d;
                    bestA = &a;
                    bestB = &b;
                }
            }
        }
        std::vector<double>& listA = parameters[bestA->first];
        listA.push_back(bestA->second);
        const GapEnd endA {bestA->first, listA.size() - 1};
        std::vector<double>& listB = parameters[bestB->first];
        listB.push_back(bestB->second);
        gaps.push_back({endA, GapEnd {bestB->first, listB.size() - 1}});
    }

    bool existed = false;
    m_context.LoadDrawingObj(&existed);
    DT_UndoRedo* bracket = nullptr;
    // The bracket is opened just for a drawing that existed before this call; otherwise it stays
    // null and Close does nothing.
    if (existed) {
        bracket = SafeUndoRedo(m_context);
        bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_CLOSE_GAP_TOOL"), "DT_Strings"));
    }
    struct Close
    {
        DT_UndoRedo* bracket;
        ~Close()
        {
            if (bracket)
                bracket->EndUndo();
        }
    } close {bracket};

    GR_DrawingAccess& access = SafeCurrentDrawingAccess(m_context);
    std::map<GR_VectorStroke*, GR_VectorStroke*> replaced;
    std::set<GR_VectorStroke*> erased;
    access.BeginOperations(GR_DrawingAccess::kTopological);
    for (auto& [stroke, params] : parameters) {
        // An earlier round may have erased this stroke as a sharer of another one's path, so it
        // must not be read again.
        if (erased.count(stroke))
            continue;
        GR_BezierPath2d path = stroke->GetPath();
        path.InsertPoints(params);
        std::set<GR_VectorStroke*> sharing;
        stroke->GetSharingStrokes(sharing);
        sharing.insert(stroke);
        GR_VectorStroke* first = nullptr;
        // Strokes that share the path are replaced by copies with the same inserted points, so
        // their geometry stays equal. The attributes are read before the old stroke is erased.
        for (GR_VectorStroke* each : sharing) {
            if (erased.count(each))
                continue;
            GR_StrokeData data;
            each->CopyAttributes(data);
            data.m_path = path;
            GR_VectorStroke* made = access.Insert(data, each->GetLayer());
            if (!first)
                first = made;
            access.Erase(each);
            erased.insert(each);
        }
        replaced[stroke] = first;
    }
    access.EndOperations(true);

    std::vector<GR_StrokeData*> strokes;
    // The new stroke data belongs to this function and is released on leaving, whether or not the
    // layer was made.
    struct Owned
    {
        std::vector<GR_StrokeData*>& list;
        ~Owned() { DT_DeleteStrokes(list); }
    } owned {strokes};
    for (auto gap = gaps.rbegin(); gap != gaps.rend(); ++gap) {
        // The replacement's path is evaluated, not the old stroke's, which is erased by now. A gap
        // without a replacement at either end is left out.
        GR_VectorStroke* a = replaced[gap->first.stroke];
        GR_VectorStroke* b = replaced[gap->second.stroke];
        if (!a || !b)
            continue;
        auto* line = new GR_StrokeData;
        strokes.push_back(line);
        line->m_path.Append(a->GetPath().EvaluateAndRound(parameters[gap->first.stroke][gap->first.index]), true);
        line->m_path.Append(b->GetPath().EvaluateAndRound(parameters[gap->second.stroke][gap->second.index]), true);
        line->m_lineStyle = GR_LineStyle(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    }
    if (!strokes.empty())
        access.CreateLayerAbove(strokes, GR_Layer::kGapClosing, nullptr);
    if (!manager.GetShowStroke())
        UT_AnnoyingInfoMessage("IDS_DT_ADDED_STROKE_NOT_VISIBLE_WITHOUT_SHOW_STROKE\0DT_Strings");
}

void DT_CloseGapTool::ResetTool()
{
    m_recorder.reset();
}

void DT_CloseGapTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_CloseGapTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::Cursor(18);
}

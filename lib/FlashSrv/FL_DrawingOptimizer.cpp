/*
 * Rewrites a drawing's strokes through a GR_DrawingAccess and then puts the strokes of a layer in
 * a cheap writing order. SetCurrentDrawing comes first. ReduceDegreeAndCopyToSimplifiedMap then
 * fills m_simplified, the two filters edit those paths in place, and Merge replaces the drawing's
 * strokes with copies that carry them. FindOptimalTraversalOrder works on one layer at a time: it
 * counts styles to set the bit widths used by Cost, then goes greedily from stroke to stroke, by a
 * linear scan or by a grid. Both searches must break ties alike, so a change to one needs the same
 * change in the other.
 */
#include "FL_DrawingOptimizer.h"

#include "DT_PencilToBrush.h"
#include "GR_Bezier2d.h"
#include "GR_BezierDiscretizer.h"
#include "GR_BezierPath2dOperator.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Matrix2x3.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "UT_Node.h"
#include "VS_Matrix.h"

#include "DB_CopyObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace {
// Collects the layers from the bottom node upwards, passing over nodes that hold none. Callers
// walk this list rather than the nodes, so a layer created later, as in Merge, is not part of the
// walk.
std::vector<GR_Layer*> fldoLayersOf(const GR_VectorDrawingObj& drawing)
{
    std::vector<GR_Layer*> layers;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            layers.push_back(node->m_layer);
    return layers;
}

// Gives the bits needed to write any index from 0 up to and including count, with a minimum of 1.
// For 4 the loop halves twice, 4 to 2 to 1, and returns 3, since index 4 is binary 100.
int fldoBitsFor(size_t count)
{
    if (count <= 1)
        return 1;
    int bits = 1;
    while (count > 1) {
        count >>= 1;
        ++bits;
    }
    return bits;
}

// Zero has no digits here, so an axis that does not move adds nothing; 20 (binary 10100) gives 5.
int fldoBinaryDigits(uint64_t v)
{
    return int(std::bit_width(v));
}

// Adds the half before taking the absolute value, so the sign matters: 4.0 gives 4 but -4.0 gives
// 3. The lower bound in GridSearch allows for that half, so both must change together.
uint64_t fldoRoundedDelta(double v)
{
    const double a = std::fabs(v + 0.5);
    // Converting a double beyond the range of uint64_t is undefined, so values are stopped just
    // under 2^64. The test is negated so that NaN fails it too and ends up as 0.
    if (!(a < 1.8e19))
        return std::isnan(a) ? 0 : UINT64_MAX;
    return uint64_t(a);
}

// The curves of a path as their control points, first to last.
std::vector<std::vector<GR_Point2d>> fldoCurves(const GR_BezierPath2d& path)
{
    std::vector<std::vector<GR_Point2d>> curves;
    const unsigned segments = path.GetNumSegments();
    curves.reserve(segments);
    for (unsigned k = 0; k < segments; ++k) {
        // Both ends are included, so neighbouring curves repeat the on-curve point they share. A
        // curve of 2 points is a line and one of 3 is quadratic; the filters tell them apart by
        // that size.
        const unsigned from = path.GetOnCurveIndex(k), to = path.GetOnCurveIndex(k + 1);
        std::vector<GR_Point2d> points;
        for (unsigned i = from; i <= to; ++i)
            points.push_back(path.GetPoint(i));
        curves.push_back(std::move(points));
    }
    return curves;
}

// Only the first curve contributes its start point; later ones are taken to begin where the path
// ends, so a caller must leave no gap between curves. The last point goes in as on-curve, those
// between as control points.
void fldoAppendCurve(GR_BezierPath2d& out, const std::vector<GR_Point2d>& curve)
{
    if (out.IsEmpty())
        out.Append(curve.front(), true);
    for (size_t i = 1; i < curve.size(); ++i)
        out.Append(curve[i], i + 1 == curve.size());
}
} // namespace

// Two styles that agree in colour id, type and raw thickness count as one key, so m_lineStyles
// ends up holding the distinct styles of a layer and its size gives m_lineBits.
bool FL_DrawingOptimizer::LineStyleComp::operator()(const GR_LineStyle& a, const GR_LineStyle& b) const
{
    const CM_ColorId_t& ia = a.GetColorID();
    const CM_ColorId_t& ib = b.GetColorID();
    if (ia != ib) {
        if (ia.GetHigh() != ib.GetHigh())
            return ia.GetHigh() < ib.GetHigh();
        return ia.GetLow() < ib.GetLow();
    }
    if (a.GetLineType() == b.GetLineType())
        return a.GetRawThickness() < b.GetRawThickness();
    return a.GetLineType() < b.GetLineType();
}

GR_StrokeData FL_DrawingOptimizer::StrokeMap::Convert(GR_VectorStroke* stroke)
{
    // Recorded whether or not simplified data exists, because Merge later hands the whole set to
    // DropErasedStrokes.
    m_consumed.insert(stroke);
    const auto found = m_map.find(stroke);
    if (found != m_map.end())
        return found->second;
    GR_StrokeData data;
    stroke->GetStrokeData(data);
    return data;
}

FL_DrawingOptimizer::FL_DrawingOptimizer(const CM_PaletteList& palettes, const AS_DopeSheetId& scene)
    : m_graphicOps(CGraphicOps::DefaultRenderer())
    , m_access(&m_graphicOps)
{
    m_graphicOps.AttachPalettes(&palettes, scene);
}

FL_DrawingOptimizer::~FL_DrawingOptimizer()
{
    // Runs before the members are destroyed, so the access lets go of the drawing while the
    // graphic context it was built on still exists.
    m_access.SetCurrentDrawing(nullptr);
}

void FL_DrawingOptimizer::SetPaletteList(const CM_PaletteList& palettes, const AS_DopeSheetId& scene)
{
    m_graphicOps.AttachPalettes(&palettes, scene);
}

void FL_DrawingOptimizer::SetCurrentDrawing(GR_VectorDrawingObj* drawing, double scale)
{
    m_access.SetCurrentDrawing(drawing);
    // The keys are strokes of the drawing set before, so their entries mean nothing for the new
    // one. The scale is kept for the tolerance and the step used by later passes.
    m_simplified.clear();
    m_drawingScale = scale;
}

// Multiplies by the frame size and the pixel scale of each axis. With the default values one
// drawing unit is 500 x 0.0002 = 0.1 pixel, so the pixel limits in the filters depend on
// SetFrameSize and SetPixelScale.
void FL_DrawingOptimizer::ToPixels(const GR_Point2d& p, double& x, double& y) const
{
    x = p.m_x * m_frameWidth * m_xPixelScale;
    y = p.m_y * m_frameHeight * m_yPixelScale;
}

// Call this before ReduceDegreeAndCopyToSimplifiedMap: m_simplified is not updated here, so
// strokes erased afterwards would remain as its keys.
void FL_DrawingOptimizer::CleanUpInvisibleStrokes()
{
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (!drawing)
        return;
    // The fills stay as drawn: only strokes change here.
    m_access.BeginOperations(GR_DrawingAccess::kNoFill);
    const GR_LineStyle none(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
    for (GR_Layer* layer : fldoLayersOf(*drawing)) {
        // Walks a copy of the stroke list, since Erase changes the layer during the loop.
        std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
        for (GR_VectorStroke* stroke : strokes) {
            // The fills of a type 2 line are compared as pointers, so a line with no fill on
            // either side counts as having the same fill on both and is erased too.
            const GR_LineStyle::LineType type = stroke->GetLineStyle().GetLineType();
            if (type == GR_LineStyle::kType1)
                m_access.SetLineStyle(stroke, none);
            else if (type == GR_LineStyle::kType2
                && stroke->GetColor(GR_VectorStroke::Side0).Get() == stroke->GetColor(GR_VectorStroke::Side1).Get())
                m_access.Erase(stroke);
        }
    }
    m_access.EndOperations(false);
}

// Fills m_simplified with one entry per stroke and leaves the drawing itself alone; the new
// geometry reaches it only through Merge. Each entry takes the stroke's attributes first, then a
// path built by discretizing or by degree reduction.
void FL_DrawingOptimizer::ReduceDegreeAndCopyToSimplifiedMap(int kind, bool wholeStage)
{
    m_simplified.clear();
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (!drawing)
        return;
    // Larger scales get a tighter tolerance. Up to 10 it is 100; at 100 it is 100 / ln(100), about
    // 21.7. The limit of 10 also keeps the logarithm well above zero.
    const double tolerance = m_drawingScale > 10.0 ? 100.0 / std::log(m_drawingScale) : 100.0;
    const GR_BezierPath2dOperator::DegreeReducer reducer(2, tolerance);
    double step = 1.0;
    if (kind == 1) {
        // The step is the frame's mean side divided by a size: a 500 x 500 frame over 5000 gives
        // 0.1. Without wholeStage the longer side of the drawing's own box is used, and a box of
        // no size counts as 1 to avoid dividing by zero.
        double size = 5000.0;
        if (!wholeStage) {
            const GR_Box2d box = drawing->GetBox();
            size = std::max(box.GetWidth(), box.GetHeight());
            if (size == 0.0)
                size = 1.0;
        }
        step = std::sqrt(double(m_frameWidth) * m_frameHeight) / size;
    }
    for (GR_Layer* layer : fldoLayersOf(*drawing)) {
        for (GR_VectorStroke* stroke : *layer) {
            GR_StrokeData data;
            stroke->CopyAttributes(data);
            if (kind == 1) {
                const GR_BezierPathDiscretizer discretizer(step, GR_BezierDiscretizer::DefaultTuning);
                std::vector<GR_Point2d> points;
                discretizer.Discretize(stroke->GetPath(), points);
                for (GR_Point2d& p : points) {
                    // Snaps to the nearest 1/1024: 0.3 becomes 307/1024, about 0.2998.
                    p.m_x = std::round(p.m_x * 1024.0) / 1024.0;
                    p.m_y = std::round(p.m_y * 1024.0) / 1024.0;
                }
                if (points.size() > GR_BezierPath2d::MaxPoints)
                    points.resize(GR_BezierPath2d::MaxPoints);
                std::vector<GR_BezierPath2d::Point> stored(points.begin(), points.end());
                data.m_path.AssignPolyline(stored.begin(), stored.end());
            } else {
                reducer.ComputeApproximation(stroke->GetPath(), data.m_path);
            }
            m_simplified.emplace(stroke, std::move(data));
        }
    }
}

// Rebuilds the path curve by curve: a quadratic becomes one line, several lines, or stays as it
// is, while curves of other degrees are copied unchanged. Each replacement starts and ends at the
// curve's own end points, which keeps the path connected.
void FL_DrawingOptimizer::FilterLinearPath(GR_BezierPath2d& path) const
{
    // Turns squared drawing units into squared pixels, 0.01 with the default values.
    const double area = double(m_frameWidth) * m_frameHeight * m_xPixelScale * m_yPixelScale;
    const double step = std::sqrt(double(m_frameWidth) * m_frameHeight / 5000.0) * m_drawingScale;
    GR_BezierPath2d out;
    for (const std::vector<GR_Point2d>& curve : fldoCurves(path)) {
        if (curve.size() != 3) {
            fldoAppendCurve(out, curve);
            continue;
        }
        double p0x, p0y, cx, cy, p1x, p1y;
        ToPixels(curve[0], p0x, p0y);
        ToPixels(curve[1], cx, cy);
        ToPixels(curve[2], p1x, p1y);
        // The straightness test works on whole pixels, so bends that vanish in rounding count as
        // straight.
        p0x = std::round(p0x), p0y = std::round(p0y), cx = std::round(cx), cy = std::round(cy);
        p1x = std::round(p1x), p1y = std::round(p1y);
        const double ex = p1x - p0x, ey = p1y - p0y;
        const double length2 = ex * ex + ey * ey;
        // Position of the control point's foot along the chord, 0 at the start and 1 at the end.
        // When both ends round to the same pixel there is no chord, and the distance is simply
        // taken from the start point.
        const double r = length2 > 0.0 ? ((cx - p0x) * ex + (cy - p0y) * ey) / length2 : 0.0;
        const double qx = p0x + r * ex - cx, qy = p0y + r * ey - cy;
        const double distance = std::sqrt(qx * qx + qy * qy);
        const GR_Vector2d da = curve[0] - curve[1], db = curve[1] - curve[2];
        // Squared lengths of the two control legs in pixels. The ratio limit of 7 further down
        // therefore means that one leg is about 2.65 times as long as the other.
        const double a = (da.m_x * da.m_x + da.m_y * da.m_y) * area;
        const double b = (db.m_x * db.m_x + db.m_y * db.m_y) * area;
        // For a chord from (0,0) to (10,1), a control point at (2,0) lies about 0.2 from it and
        // gives a line, while one at (5,0) lies about 0.5 away and does not. A foot outside the
        // chord means the curve runs past an end and turns back, so nearness alone is not enough
        // there. Testing b here also keeps the divisions below from dividing by zero.
        if ((r >= 0.0 && r <= 1.0 && distance < 0.3) || a < 1.0 || b < 1.0) {
            fldoAppendCurve(out, {curve[0], curve[2]});
        } else if (a / b < 1.0 / 7.0 || a / b > 7.0) {
            // Lopsided curves are poorly held by one quadratic record.
            GR_Bezier2d bezier(2, GR_Constants::Closed, GR_Constants::Closed);
            for (unsigned i = 0; i < 3; ++i)
                bezier.SetPoint(i, curve[i]);
            const GR_BezierDiscretizer discretizer(step, GR_BezierDiscretizer::DefaultTuning);
            std::vector<GR_Point2d> points;
            discretizer.Discretize(bezier, points);
            // Points equal to the previous one are skipped so that no zero-length line is written.
            GR_Point2d last = curve[0];
            for (const GR_Point2d& p : points) {
                if (p == last)
                    continue;
                fldoAppendCurve(out, {last, p});
                last = p;
            }
            // Closes the gap if the discretizer stopped short of the end point, because the next
            // curve is appended as if this one had reached it.
            if (!(last == curve[2]))
                fldoAppendCurve(out, {last, curve[2]});
        } else {
            fldoAppendCurve(out, curve);
        }
    }
    // Splitting can add points; if the result would exceed the limit, the path keeps all its
    // original curves.
    if (out.GetNumPoints() <= GR_BezierPath2d::MaxPoints)
        path = std::move(out);
}

// Needs a filled m_simplified and has no effect on an empty one. Run it before
// FilterColinearities, so that lines made here can join the runs that pass shortens.
void FL_DrawingOptimizer::FilterLinearBeziers()
{
    for (auto& entry : m_simplified)
        FilterLinearPath(entry.second.m_path);
}

// Shortens each run of consecutive lines by dropping points that continue the current direction;
// any curve ends the run and is copied. With the default scales (0,0), (100,0), (200,0), (200,100)
// becomes (0,0), (200,0), (200,100).
void FL_DrawingOptimizer::FilterColinearPath(GR_BezierPath2d& path) const
{
    const std::vector<std::vector<GR_Point2d>> curves = fldoCurves(path);
    GR_BezierPath2d out;
    size_t i = 0;
    while (i < curves.size()) {
        if (curves[i].size() != 2) {
            fldoAppendCurve(out, curves[i]);
            ++i;
            continue;
        }
        // A maximal run of lines as its points.
        std::vector<GR_Point2d> run {curves[i][0]};
        while (i < curves.size() && curves[i].size() == 2)
            run.push_back(curves[i++][1]);
        std::vector<GR_Point2d> kept {run[0]};
        if (run.size() >= 3) {
            size_t candidate = 1;
            // The direction is fixed by the first line of a stretch and is not moved as the
            // candidate advances. Every dropped point is thus measured against the same line, and
            // small deviations cannot add up along a slow bend.
            GR_Point2d segmentFrom = run[0], segmentTo = run[1];
            for (size_t k = 2; k < run.size(); ++k) {
                double ax, ay, bx, by, px, py;
                ToPixels(segmentFrom, ax, ay);
                ToPixels(segmentTo, bx, by);
                ToPixels(run[k], px, py);
                const double ex = bx - ax, ey = by - ay;
                const double length2 = ex * ex + ey * ey;
                bool onLine = false;
                // Two coinciding points give no direction, so the next point starts a new stretch.
                if (length2 > 0.0) {
                    const double r = ((px - ax) * ex + (py - ay) * ey) / length2;
                    const double distance = std::fabs((px - ax) * ey - (py - ay) * ex) / std::sqrt(length2);
                    // The projection must reach the end of the reference line, with 1% of slack,
                    // so a point that doubles back before it is kept. The distance limit is a
                    // tenth of a pixel.
                    onLine = r >= 0.99 && distance < 0.1;
                }
                if (onLine) {
                    candidate = k;
                } else {
                    // The direction changed: the last point still on the line becomes a corner,
                    // and the new stretch runs from it to the current point.
                    kept.push_back(run[candidate]);
                    segmentFrom = run[candidate];
                    segmentTo = run[k];
                    candidate = k;
                }
            }
            kept.push_back(run[candidate]);
        } else {
            kept.assign(run.begin(), run.end());
        }
        for (size_t k = 1; k < kept.size(); ++k)
            fldoAppendCurve(out, {kept[k - 1], kept[k]});
    }
    // No size check is needed, as the result holds only points already in the path.
    path = std::move(out);
}

void FL_DrawingOptimizer::FilterColinearities()
{
    for (auto& entry : m_simplified)
        FilterColinearPath(entry.second.m_path);
}

// Replaces the strokes by their simplified copies, either through GR_Merge or by moving them all
// to one new layer. Both ways finish by removing the replaced strokes from m_simplified, so the
// map must be filled before and not relied on for those strokes after.
void FL_DrawingOptimizer::Merge(bool allInOneLayer)
{
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (!drawing)
        return;
    StrokeMap map(m_simplified);
    if (!allInOneLayer) {
        GR_Merge(m_access).Merge(&map);
        DropErasedStrokes(map.Consumed());
        return;
    }
    // Listed before the new layer exists, so the loop covers the original layers, bottom first.
    const std::vector<GR_Layer*> layers = fldoLayersOf(*drawing);
    // Moving strokes between layers changes no fill: none is resolved again.
    m_access.BeginOperations(GR_DrawingAccess::kNoFill);
    GR_Layer* top = m_access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
    for (GR_Layer* layer : layers) {
        if (layer == top)
            continue;
        // Insert and Erase both change this layer, so the loop needs its own list.
        std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
        for (GR_VectorStroke* stroke : strokes) {
            // Convert reads the stroke, so it has to come before the Erase below.
            GR_VectorStroke* copy = m_access.Insert(map.Convert(stroke), layer);
            if (copy)
                m_access.Move(copy, top);
            m_access.Erase(stroke);
        }
    }
    m_access.EndOperations(false);
    DropErasedStrokes(map.Consumed());
}

void FL_DrawingOptimizer::DropErasedStrokes(const std::unordered_set<GR_VectorStroke*>& erased)
{
    // The map orders its keys by reading them, so an erased stroke may not
    // stay a key: rebuild from the live ones without looking any up. Their
    // copies carry the simplified data already.
    if (erased.empty())
        return;
    SimplifiedMap live;
    // The test hashes the pointer alone and does not read the erased stroke; only live strokes are
    // then compared as they enter the new map.
    for (auto& entry : m_simplified)
        if (!erased.count(entry.first))
            live.emplace(entry.first, std::move(entry.second));
    // Neither clearing nor swapping compares keys, so the erased strokes are not read here either.
    m_simplified.clear();
    m_simplified.swap(live);
}

// Expects the extremity where the last stroke ended and the one where the next begins. The style
// part uses m_lineBits, which FindOptimalTraversalOrder sets for its layer; until then it is 4.
int FL_DrawingOptimizer::Cost(const GR_StrokeAccess& from, const GR_StrokeAccess& to) const
{
    return CostBetween(from.GetStroke()->GetLineStyle(), from.GetJointPosition(), to.GetStroke()->GetLineStyle(),
        to.GetJointPosition());
}

int FL_DrawingOptimizer::CostBetween(
    const GR_LineStyle& fromStyle, const GR_Point2d& a, const GR_LineStyle& toStyle, const GR_Point2d& b) const
{
    return (fromStyle != toStyle ? m_lineBits : 0) + MoveBits(a, b);
}

// The same place costs nothing; otherwise the larger axis sets the width. With the default values
// a unit is 500 x 20 x 0.0002 = 2 twips, so a move of 10 units in x is 20 twips, 5 digits, and
// costs 10.
int FL_DrawingOptimizer::MoveBits(const GR_Point2d& a, const GR_Point2d& b) const
{
    if (a.m_x == b.m_x && a.m_y == b.m_y)
        return 0;
    // The x scale serves both axes, as the shape writer's twips do.
    const uint64_t dx = fldoRoundedDelta((a.m_x - b.m_x) * m_frameWidth * 20.0 * m_xPixelScale);
    const uint64_t dy = fldoRoundedDelta((a.m_y - b.m_y) * m_frameHeight * 20.0 * m_xPixelScale);
    return 5 + std::max(fldoBinaryDigits(dx), fldoBinaryDigits(dy));
}

// Returns the size of the table when the style is absent. FindOptimalTraversalOrder uses that to
// add new styles, and in the searches such an index matches no pending stroke.
uint32_t FL_DrawingOptimizer::StyleIndex(const GR_LineStyle& style) const
{
    const auto found = std::find(m_styleTable.begin(), m_styleTable.end(), style);
    return uint32_t(found - m_styleTable.begin());
}

// Prefers a stroke that starts at the joint just reached, and looks elsewhere only when the joint
// has none left. What it returns is the far end of the chosen stroke, because that is where the
// following search begins.
GR_StrokeAccess FL_DrawingOptimizer::GetBestNextStrokeAccess(const GR_Layer* layer, const GR_StrokeAccess& from)
{
    GR_StrokeAccess best;
    int bestCost = 0;
    // Around the joint where the last stroke ended.
    size_t guard = 0;
    // The guard bounds the walk in case the turns around the joint do not lead back to the start.
    for (GR_StrokeAccess turn = from.GetRightTurn(); !turn.IsEmpty() && !(turn == from) && guard < 1000000;
         turn = turn.GetRightTurn(), ++guard) {
        if (m_visited.count(turn.GetStroke()))
            continue;
        // At a shared position only a style change costs anything, so 0 cannot be beaten and ends
        // the walk. On equal costs the earlier turn is kept.
        const int cost = Cost(from, turn);
        if (best.IsEmpty() || cost < bestCost) {
            best = turn.GetOtherExtremity();
            bestCost = cost;
            if (cost == 0)
                return best;
        }
    }
    if (!best.IsEmpty())
        return best;
    if (m_gridActive)
        return GridSearch(from);

    // The joint is exhausted: every stroke still to write, both ways. The
    // tangents are only needed to part starts at one place, so they are
    // taken then.
    GR_StrokeAccess bestStartAccess;
    GR_Point2d bestStart;
    const uint32_t fromStyle = StyleIndex(from.GetStroke()->GetLineStyle());
    const GR_Point2d fromEnd = from.GetJointPosition();
    for (const Pending& pending : m_pending) {
        if (pending.written)
            continue;
        const int style = pending.style != fromStyle ? m_lineBits : 0;
        // Tail comes before head, and only a strictly better start replaces the best, so full ties
        // go to the earlier stroke and to its tail. The keys of the grid encode this same order.
        for (GR_StrokeAccess::StrokeExtremity e : {GR_StrokeAccess::Tail, GR_StrokeAccess::Head}) {
            const GR_Point2d& position = pending.ends[e];
            const int cost = style + MoveBits(fromEnd, position);
            if (!best.IsEmpty() && cost > bestCost)
                continue;
            const GR_StrokeAccess start(pending.stroke, e);
            bool better = best.IsEmpty() || cost < bestCost;
            if (!better) {
                if (GR_Point2d::PointLessYX()(position, bestStart))
                    better = true;
                else if (position.m_x == bestStart.m_x && position.m_y == bestStart.m_y)
                    better = GR_Vector2d::VectorLessSignedAngle()(start.GetTangent(), bestStartAccess.GetTangent());
            }
            if (better) {
                best = start.GetOtherExtremity();
                bestCost = cost;
                bestStart = position;
                bestStartAccess = start;
            }
        }
    }
    (void)layer;
    // Returning the start itself tells FindOptimalTraversalOrder that nothing is left: that stroke
    // is already visited and the loop stops.
    return best.IsEmpty() ? from : best;
}

// Relies on being called once per stroke, as FindOptimalTraversalOrder does: after a compaction
// the index entries of dropped strokes no longer match m_pending.
void FL_DrawingOptimizer::MarkWritten(const GR_VectorStroke* stroke)
{
    const auto found = m_pendingIndex.find(stroke);
    if (found == m_pendingIndex.end() || m_pending[found->second].written)
        return;
    m_pending[found->second].written = true;
    // The grid is addressed by the stroke's place in the layer, since positions in m_pending shift
    // when it is compacted.
    if (m_gridActive)
        GridErase(m_pending[found->second].order);
    // Written strokes are dropped once they are the majority, keeping the
    // layer order of the rest: the scan then reads only what is left.
    if (++m_pendingWritten * 2 <= m_pending.size())
        return;
    // Compacts in place; the write position cannot overtake the read position, so no unread entry
    // is lost. With 4 strokes this first happens at the third one written, which leaves 1.
    size_t write = 0;
    for (const Pending& pending : m_pending)
        if (!pending.written) {
            m_pendingIndex[pending.stroke] = uint32_t(write);
            m_pending[write++] = pending;
        }
    m_pending.resize(write);
    m_pendingWritten = 0;
}

// Fills order with one access per stroke, each being the extremity where that stroke ends. An
// empty layer gives an empty order and leaves the bit widths of the previous layer in place.
void FL_DrawingOptimizer::FindOptimalTraversalOrder(const GR_Layer* layer, std::vector<GR_StrokeAccess>& order)
{
    m_visited.clear();
    order.clear();
    m_pending.clear();
    m_pendingIndex.clear();
    m_pendingWritten = 0;
    m_styleTable.clear();
    if (!layer || layer->GetNumStrokes() == 0)
        return;

    m_lineStyles.clear();
    m_fillColors.clear();
    for (GR_VectorStroke* stroke : *layer) {
        // The index is taken before the push, so it matches both the entry's position and its
        // order field.
        m_pendingIndex[stroke] = uint32_t(m_pending.size());
        uint32_t style = StyleIndex(stroke->GetLineStyle());
        if (style == m_styleTable.size())
            m_styleTable.push_back(stroke->GetLineStyle());
        m_pending.push_back({stroke,
            {GR_StrokeAccess(stroke, GR_StrokeAccess::Head).GetJointPosition(),
                GR_StrokeAccess(stroke, GR_StrokeAccess::Tail).GetJointPosition()},
            style, false, uint32_t(m_pending.size())});
        m_lineStyles.insert(stroke->GetLineStyle());
        for (GR_VectorStroke::StrokeSide side : {GR_VectorStroke::Side0, GR_VectorStroke::Side1})
            if (const GR_Color* colour = stroke->GetColor(side).Get())
                m_fillColors.insert(colour);
    }
    m_fillBits = fldoBitsFor(m_fillColors.size());
    m_lineBits = fldoBitsFor(m_lineStyles.size());
    // The grid is built once all strokes are pending and before the first is marked written,
    // because MarkWritten erases from it.
    m_gridActive = m_pending.size() >= m_gridFrom;
    if (m_gridActive)
        BuildGrid();

    // Start at a free end: the first joint of degree 1 in position order,
    // else the last of odd degree, else the first joint.
    std::vector<const GR_Joint*> joints;
    for (const auto& entry : layer->GetJoints())
        joints.push_back(&entry.second);
    // Sorting makes the starting point depend on joint positions rather than on the order in which
    // the layer stores them.
    std::sort(joints.begin(), joints.end(),
        [](const GR_Joint* a, const GR_Joint* b) { return GR_Layer::JointLessXY()(*a, *b); });
    GR_StrokeAccess current;
    for (const GR_Joint* joint : joints) {
        // A line drawn without lifting through every stroke can only start or end at joints of odd
        // degree, so starting there avoids needless moves. The other extremity is taken because
        // the stroke is drawn away from this joint.
        const unsigned degree = joint->GetJointDegree();
        if (degree == 1) {
            current = joint->GetFirstAccess().GetOtherExtremity();
            break;
        }
        if (degree % 2 == 1)
            current = joint->GetFirstAccess().GetOtherExtremity();
    }
    if (current.IsEmpty() && !joints.empty())
        current = joints.front()->GetFirstAccess();
    if (current.IsEmpty())
        current = GR_StrokeAccess(*layer->begin(), GR_StrokeAccess::Tail);

    const size_t total = layer->GetNumStrokes();
    // Each pass marks the stroke as visited before searching, so no stroke enters the order twice.
    // The count check skips a last search that would find nothing.
    while (!current.IsEmpty() && !m_visited.count(current.GetStroke())) {
        m_visited.insert(current.GetStroke());
        MarkWritten(current.GetStroke());
        order.push_back(current);
        if (m_visited.size() >= total)
            break;
        current = GetBestNextStrokeAccess(layer, current);
    }
}

// A completed merge leaves m_access without a drawing, so call SetCurrentDrawing again before the
// other passes; those that need a drawing return at once without one.
void FL_DrawingOptimizer::MergeDrawings(
    GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix)
{
    MergeDrawingsIntoSingleOne(source, target, matrix, m_graphicOps, m_access);
}

void MergeDrawingsIntoSingleOne(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix,
    CGraphicOps& ops, GR_DrawingAccess& access)
{
    if (!source || !target)
        return;
    // A homogeneous factor of zero is treated as 1 to avoid a division by zero. The translation is
    // read from the fourth row of the matrix.
    const float w = matrix.m[3][3] != 0.0f ? matrix.m[3][3] : 1.0f;
    const GR_Matrix2x3 transform(GR_Vector2d(matrix.m[0][0] / w, matrix.m[0][1] / w),
        GR_Vector2d(matrix.m[1][0] / w, matrix.m[1][1] / w), GR_Point2d(matrix.m[3][0] / w, matrix.m[3][1] / w));

    GR_VectorDrawingObj* raw = nullptr;
    // All changes are made on this copy, which is freed on return, so the source keeps its
    // strokes.
    DB_CopyObject(source, raw, const_cast<CM_PaletteList*>(ops.GetPaletteList()), ops.GetScene());
    std::unique_ptr<GR_VectorDrawingObj> copy(raw);
    if (!copy)
        return;
    access.SetCurrentDrawing(copy.get());
    // Done before the transform, which touches only paths: the thickness of a pencil line is not
    // part of its path, while a brush outline scales with the rest.
    if (copy->HasAnyLayer())
        DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(copy.get(), &ops, &access);

    // A transform keeps every fill on its side: nothing is resolved again.
    access.BeginOperations(GR_DrawingAccess::kNoFill);
    for (GR_Layer* layer : fldoLayersOf(*copy)) {
        std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
        for (GR_VectorStroke* stroke : strokes) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            data.m_path *= transform;
            access.Insert(data, layer);
            access.Erase(stroke);
        }
    }
    access.EndOperations(false);

    // From here the access works on the target; the copy must stay alive until its strokes are
    // pasted and its text layers read.
    access.SetCurrentDrawing(target);
    access.Paste(copy.get());
    std::vector<GR_TextLayer*> texts;
    if (const UT_Node* root = copy->GetTextRootnode())
        for (const UT_Node* node = root->GetFirstChild(); node; node = node->GetNextSibling())
            if (auto* text = dynamic_cast<const GR_TextNode*>(node); text && text->m_textLayer)
                texts.push_back(text->m_textLayer);
    for (const GR_TextLayer* text : texts) {
        if (GR_TextLayer* created = access.CreateTextLayerAbove(text)) {
            *created = *text;
            // The assignment above brings the source's own transform along, so the combined one
            // must be set after it.
            GR_Matrix2x3 moved;
            moved.Multiply(text->getTransform(), transform);
            created->setTransform(moved);
        }
    }
    access.SetCurrentDrawing(nullptr);
}

// Best start found so far by GridSearch. The empty flag stands in for a special cost value, and
// the key settles full ties by layer order.
struct FL_DrawingOptimizer::Candidate
{
    int cost = 0;
    GR_Point2d position;
    GR_StrokeAccess start;
    uint32_t key = 0;
    bool empty = true;
};

// Cells are numbered row by row: with 4 columns, column 2 of row 1 is cell 6. The condition is
// negated so that NaN, like any point outside, gives SIZE_MAX and goes to the loose list.
size_t FL_DrawingOptimizer::GridCell(const GR_Point2d& p) const
{
    const double cx = std::floor((p.m_x - m_gridX0) / m_gridCell);
    const double cy = std::floor((p.m_y - m_gridY0) / m_gridCell);
    if (!(cx >= 0 && cy >= 0 && cx < double(m_gridColumns) && cy < double(m_gridRows)))
        return SIZE_MAX;
    return size_t(cy) * m_gridColumns + size_t(cx);
}

void FL_DrawingOptimizer::BuildGrid()
{
    // A fixed copy indexed by place in the layer, which stays valid while m_pending is compacted.
    m_byOrder = m_pending;
    // Only finite ends shape the box, as one infinite value would spoil the cell size.
    GR_Box2d box;
    for (const Pending& p : m_byOrder)
        for (const GR_Point2d& end : p.ends)
            if (std::isfinite(end.m_x) && std::isfinite(end.m_y))
                box.AddClosed(end);
    const size_t ends = m_byOrder.size() * 2;
    const double width = box.IsEmpty() ? 0.0 : box.GetWidth(), height = box.IsEmpty() ? 0.0 : box.GetHeight();
    // About two ends a cell, never more cells than ends.
    m_gridCell = std::max({width, height, 1e-9}) / std::max(1.0, std::sqrt(double(ends) / 2.0));
    if (width > 0 && height > 0)
        m_gridCell = std::max(m_gridCell, std::sqrt(width * height / double(ends) * 2.0));
    m_gridX0 = box.IsEmpty() ? 0.0 : box.m_min.m_x;
    m_gridY0 = box.IsEmpty() ? 0.0 : box.m_min.m_y;
    // The extra column, like the extra row, takes the ends that lie on the far edge of the box.
    m_gridColumns = size_t(std::min(width / m_gridCell + 1.0, double(ends) + 1.0));
    m_gridRows = size_t(std::min(height / m_gridCell + 1.0, double(ends) + 1.0));
    m_grid.assign(m_gridColumns * m_gridRows, {});
    m_gridLoose.clear();
    for (const Pending& p : m_byOrder)
        for (int e = 0; e < 2; ++e) {
            const uint32_t key = 2 * p.order + (e == GR_StrokeAccess::Tail ? 0u : 1u);
            const size_t cell = GridCell(p.ends[e]);
            (cell == SIZE_MAX ? m_gridLoose : m_grid[cell]).push_back(key);
        }
}

void FL_DrawingOptimizer::GridErase(uint32_t order)
{
    const Pending& p = m_byOrder[order];
    for (int e = 0; e < 2; ++e) {
        const uint32_t key = 2 * order + (e == GR_StrokeAccess::Tail ? 0u : 1u);
        // The origin, cell size and m_byOrder do not change after BuildGrid, so this finds the
        // list the end was put in. Removal by swapping with the last key disturbs the order within
        // the cell, which is fine because GridSearch breaks ties by key.
        const size_t cell = GridCell(p.ends[e]);
        std::vector<uint32_t>& list = cell == SIZE_MAX ? m_gridLoose : m_grid[cell];
        const auto found = std::find(list.begin(), list.end(), key);
        if (found != list.end()) {
            *found = list.back();
            list.pop_back();
        }
    }
}

GR_StrokeAccess FL_DrawingOptimizer::GridSearch(const GR_StrokeAccess& from)
{
    const uint32_t fromStyle = StyleIndex(from.GetStroke()->GetLineStyle());
    const GR_Point2d fromEnd = from.GetJointPosition();
    Candidate best;
    // The order of the linear scan: cost, then the lowest start, then the
    // smallest tangent, then layer order (tail before head).
    auto consider = [&](uint32_t key) {
        const Pending& p = m_byOrder[key / 2];
        const GR_StrokeAccess::StrokeExtremity e = key % 2 == 0 ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head;
        const GR_Point2d& position = p.ends[e];
        const int cost = (p.style != fromStyle ? m_lineBits : 0) + MoveBits(fromEnd, position);
        if (!best.empty && cost > best.cost)
            return;
        const GR_StrokeAccess start(p.stroke, e);
        bool better = best.empty || cost < best.cost;
        if (!better) {
            if (GR_Point2d::PointLessYX()(position, best.position)) {
                better = true;
            } else if (position.m_x == best.position.m_x && position.m_y == best.position.m_y) {
                const GR_Vector2d::VectorLessSignedAngle less;
                const GR_Vector2d t = start.GetTangent(), bt = best.start.GetTangent();
                // Cells are not visited in layer order, so the key comparison restores what the
                // linear scan gets from its loop order.
                better = less(t, bt) || (!less(bt, t) && key < best.key);
            }
        }
        if (better)
            best = Candidate {cost, position, start, key, false};
    };
    // Loose ends have no cell and no ring bound could cover them, so they are weighed on every
    // search.
    for (uint32_t key : m_gridLoose)
        consider(key);
    const double fromCx = std::floor((fromEnd.m_x - m_gridX0) / m_gridCell);
    const double fromCy = std::floor((fromEnd.m_y - m_gridY0) / m_gridCell);
    // Twips per drawing unit on the axis with fewer of them, so that the bound below holds
    // whichever axis separates the ends.
    const double scale = std::min(m_frameWidth, m_frameHeight) * 20.0 * std::fabs(m_xPixelScale);
    const double lastColumn0 = double(m_gridColumns) - 1, lastRow0 = double(m_gridRows) - 1;
    // Far off the grid every ring is as good as the whole grid.
    const bool far = !(std::fabs(fromCx) < 1e12 && std::fabs(fromCy) < 1e12);
    if (!std::isfinite(fromCx) || !std::isfinite(fromCy) || far || lastColumn0 < 0 || lastRow0 < 0) {
        for (const auto& cell : m_grid)
            for (uint32_t key : cell)
                consider(key);
        return best.empty ? from : best.start.GetOtherExtremity();
    }
    const double lastColumn = double(m_gridColumns) - 1, lastRow = double(m_gridRows) - 1;
    auto visit = [&](double x, double y) {
        if (x >= 0 && y >= 0 && x <= lastColumn && y <= lastRow)
            for (uint32_t key : m_grid[size_t(y) * m_gridColumns + size_t(x)])
                consider(key);
    };
    // Only the rings that meet the grid, nearest first.
    const double firstRing = std::max({0.0, -fromCx, fromCx - lastColumn, -fromCy, fromCy - lastRow});
    const double lastRing
        = std::max({std::fabs(fromCx), std::fabs(fromCx - lastColumn), std::fabs(fromCy), std::fabs(fromCy - lastRow)});
    for (double ring = firstRing; ring <= lastRing; ++ring) {
        if (!best.empty && ring >= 1) {
            // Every end in this ring lies at least ring - 1 cells away on
            // one axis, so it costs at least this much.
            const double gap = (ring - 1) * m_gridCell * scale - 0.5;
            // With cells of 70.7 units and 2 twips a unit, ring 2 has a gap of about 140.9, hence
            // 8 digits and a lowest cost of 13. The search stops only when that exceeds the best
            // cost, as an equal cost further out could still win on position.
            const int lowest = gap >= 1.0 ? 5 + fldoBinaryDigits(fldoRoundedDelta(gap - 0.5)) : 5;
            if (lowest > best.cost)
                break;
        }
        const double x0 = fromCx - ring, x1 = fromCx + ring, y0 = fromCy - ring, y1 = fromCy + ring;
        const double xa = std::max(x0, 0.0), xb = std::min(x1, lastColumn);
        // The two full rows of the ring include its corners, so the columns below leave them out.
        // Ring 0 is a single cell, visited once.
        for (double x = xa; x <= xb; ++x) {
            visit(x, y0);
            if (ring > 0)
                visit(x, y1);
        }
        const double ya = std::max(y0 + 1, 0.0), yb = std::min(y1 - 1, lastRow);
        for (double y = ya; y <= yb; ++y) {
            visit(x0, y);
            visit(x1, y);
        }
    }
    return best.empty ? from : best.start.GetOtherExtremity();
}

/*
 * Records a layer's fills and lines once as a canvas object, caches it by layer id and sampling
 * scale, and replays it for display or picking. Contours and groups of joined lines carry numbers
 * in the recording; colours are changed later by number, so NumberPieces must repeat the numbering
 * of BuildCanvasObj exactly. Strokes are sampled into the shared m_points, and the stroke cache
 * holds index ranges into it, so both are emptied together. Picking in a limited area goes through
 * a separate index of the recording and leaves the recorded colours alone.
 */
#include "GR_LayerRenderer.h"

#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Texture.h"
#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_Layer.h"
#include "GR_LineStyle.h"
#include "GR_Matrix2x3.h"
#include "GR_PickingColorTransform.h"
#include "GR_ReplayColorTransform.h"
#include "GR_SolidContourData.h"
#include "GR_StyledStrokeData.h"
#include "GR_TextLayer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "VS_Canvas.h"
#include "VS_CanvasObj.h"
#include "VS_CanvasObjManager.h"
#include "VS_ColorTransform.h"
#include "VS_Matrix.h"
#include "VS_PickingCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>

namespace {

// Two to the power of minus 16, itself a power of two like the other results of
// GetDiscretizationScale.
constexpr float kMinimumScale = 1.0f / 65536.0f;

VS_Vector V(const GR_Point2d& p)
{
    return VS_Vector(float(p.m_x), float(p.m_y), 0.0f);
}

// GR_Vector2d::GetLength, inline: it runs for every segment of a line.
double Length(const GR_Vector2d& v)
{
    return std::sqrt(v.Dot(v));
}

// The box of n points, as GR_Box2d::AddClosed gives it point by point
// (same comparisons, same order), without a call per point.
GR_Box2d BoxOfPoints(const GR_Point2d* p, size_t n)
{
    // No points give the default box. The first point goes through AddClosed to set both corners;
    // after that a coordinate that is not a number fails all four comparisons and leaves the box
    // as it is.
    GR_Box2d box;
    if (n == 0)
        return box;
    box.AddClosed(p[0]);
    GR_Point2d lo = box.m_min, hi = box.m_max;
    for (size_t i = 1; i < n; ++i) {
        if (p[i].m_x <= lo.m_x)
            lo.m_x = p[i].m_x;
        if (p[i].m_y <= lo.m_y)
            lo.m_y = p[i].m_y;
        if (p[i].m_x >= hi.m_x)
            hi.m_x = p[i].m_x;
        if (p[i].m_y >= hi.m_y)
            hi.m_y = p[i].m_y;
    }
    box.m_min = lo;
    box.m_max = hi;
    return box;
}

// Fans test every direction with it; it is inline.
constexpr GR_Vector2d::VectorInBetweenAngle InBetween {};

// Restores the context's colour transform and render purpose at the end of
// a scope.
class PlainColours
{
public:
    // Members are initialised in the order of their declaration: m_normal exists before its
    // address is installed, and the old purpose is read before the body replaces it.
    explicit PlainColours(CGraphicOps& ops)
        : m_ops(ops)
        , m_transform(ops.SetColorTransform(&m_normal))
        , m_purpose(ops.GetRenderPurpose())
    {
        ops.SetRenderPurpose(CGraphicOps::kDisplay);
    }
    // The body runs before the members are destroyed, so the context no longer points at m_normal
    // when that goes away.
    ~PlainColours()
    {
        m_ops.SetColorTransform(m_transform);
        m_ops.SetRenderPurpose(m_purpose);
    }

private:
    GR_GraphicNormalColorTransform m_normal;
    CGraphicOps& m_ops;
    GR_GraphicOpsColorTransform* m_transform;
    int32_t m_purpose;
};

// The fill of a contour's colour: the canvas-object id of its gradient or
// texture (0 for a plain colour) and the plain colour (none for a texture).
struct Fill
{
    VS_CanvasObjId m_id = 0;
    VS_RGBA m_base {0, 0, 0, 255};
};

// A solid colour keeps id 0 and a gradient gets both an id and a base colour. A texture has a
// fully transparent base. When the entry is neither, or null, both casts give null and the fill
// stays opaque black.
Fill FillOf(const CM_StylizedColor& found)
{
    Fill fill;
    if (const auto* colour = dynamic_cast<const CM_Color*>(found.m_color)) {
        if (colour->GetColorType() != CM_Color::kSolid)
            fill.m_id = colour->GetCanvasObjId();
        fill.m_base = VS_RGBA(colour->GetColor(found.m_style));
    } else if (const auto* texture = dynamic_cast<const CM_Texture*>(found.m_color)) {
        fill.m_id = texture->GetCanvasObjId(found.m_style);
        fill.m_base = VS_RGBA(0, 0, 0, 0);
    }
    return fill;
}

} // namespace

// Both contours must have an inside colour, since the pointers are dereferenced unchecked;
// GetSortedDrawableContours drops those without one before it sorts by the same key.
bool GR_LayerRenderer::ContourPred::operator()(const ContourElem& a, const ContourElem& b) const
{
    const UT_SharedPtr<GR_Color> ca = a.m_contour->GetInsideColor();
    const UT_SharedPtr<GR_Color> cb = b.m_contour->GetInsideColor();
    return int64_t(ca->GetColorID().GetValue()) < int64_t(cb->GetColorID().GetValue());
}

GR_LayerRenderer::GR_LayerRenderer()
    : m_discretizer(0.1, nullptr)
{ }

// What a picking pass over a limited area needs of one recording: its flat objects, the layer
// pieces behind their numbers, and a grid to find the objects near the area. IndexForPicking
// builds it and DrawForPickingInArea searches it. It holds plain pointers to contours and strokes,
// so it must not be used past a change of the layer's strokes.
struct GR_LayerRenderer::PickingIndex
{
    // The recording indexed, as a weak handle: null once the recording is
    // gone, so that a new recording at its address is not taken for it.
    SmPtr<VS_Shader> m_recording;
    // Set as the last step of a full build. An index given up halfway keeps false and stays in the
    // map, so later passes over the same recording go straight to the whole replay without trying
    // again.
    bool m_replayable = false;
    Pieces m_pieces;
    // By number: the listed contour, or null.
    std::vector<const GR_Contour*> m_contourOfNumber;
    std::vector<uint32_t> m_states;
    // In stream order. The cells, m_wide and m_candidates hold positions in this vector, so it
    // must not be reordered once the grid is built.
    std::vector<VS_PickingCanvas::FlatObject> m_flats;
    // A grid over the union of the flat objects' boxes; each cell lists the
    // flat objects whose box meets it, cell c in m_cellFlats from
    // m_cellStart[c] to m_cellStart[c + 1]. A box too wide or not finite
    // is on no cell but in m_wide, met by every search.
    VS_Vector m_min;
    VS_Vector m_max;
    double m_cellWidth = 1.0;
    double m_cellHeight = 1.0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellFlats;
    std::vector<uint32_t> m_wide;
    // The colour each number got in the pass m_passOfNumber names.
    std::vector<uint32_t> m_passOfNumber;
    std::vector<VS_RGBA> m_colourOfNumber;
    // Raised before each use, so the first pass is 1 and a 0 in m_passOfNumber means the number
    // has no colour yet.
    uint32_t m_pass = 0;
    // Scratch lists of DrawForPickingInArea, refilled by each pass; they are kept here for their
    // allocated memory, not for their contents.
    std::vector<uint32_t> m_candidates;
    std::vector<VS_PickingCanvas::FlatObjectDraw> m_draws;
};

namespace {

// Layers whose recordings a renderer keeps indexed for picking; past it the
// indices are dropped.
constexpr size_t kMaxPickingIndices = 64;

bool IsFinite(const VS_Vector& v)
{
    return std::isfinite(v.m_x) && std::isfinite(v.m_y);
}

} // namespace

// Defined here because destroying the map's unique pointers needs the complete PickingIndex, which
// is defined in this file.
GR_LayerRenderer::~GR_LayerRenderer() = default;

// Recording ----------------------------------------------------------------

void GR_LayerRenderer::Draw(CGraphicOps& ops, const GR_Layer* layer)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !layer)
        return;
    // A layer outside the depth range leaves before anything is recorded or cached. A depth that
    // is not a number fails both comparisons and is drawn.
    const float depth = canvas->GetZProjected();
    if (depth < -1.0f || depth > 1.0f)
        return;
    if (ops.GetPassKind() == CGraphicOps::kClipMaskPass && layer->GetLayerType() == GR_Layer::kPen)
        return;

    const VS_CanvasObjId id = layer->GetCanvasObjId();
    const float scale = GetDiscretizationScale(ops);
    const float tolerance = ops.IsInDrawingMode() ? 1.0f : 3.0f;
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    SmPtr<VS_Shader> object = cache.GetCanvasObj(id, scale, tolerance);
    // Dirty means the recording no longer serves at all: those of this id at other scales go too,
    // and the handle is emptied so that the build below runs. A recording that is merely colour
    // dirty is kept and gets new colours further down.
    if (object.Get() && object->IsDirty()) {
        cache.DestroyAllCanvasObj(id);
        object = SmPtr<VS_Shader>();
    }
    if (!object.Get()) {
        // Fills and lines go into one recording, with 2.0 as the smallest box area in square
        // device units for nested contours. When nothing comes back, nothing is cached, so the
        // next Draw tries again.
        object = SmPtr<VS_Shader>(BuildCanvasObj(ops, layer, true, true, 2.0));
        if (!object.Get())
            return;
        cache.AddCanvasObj(id, object, scale);
    }
    // This stands before the colour refresh because the area pass hands its pick colours to the
    // replay directly and does not write them into the recording. When it returns false nothing
    // has been drawn, and the whole recording is replayed below.
    if (ops.GetRenderPurpose() == CGraphicOps::kDrawingPicking) {
        auto* software = dynamic_cast<VS_PickingCanvas*>(canvas);
        if (software && software->IsDrawAreaLimited() && DrawForPickingInArea(ops, layer, id, object, *software))
            return;
    }
    // A whole picking pass leaves its pick colours in the recording and marks it, so the next
    // Draw, whatever its purpose, first puts the display colours back here.
    if (object->IsColorDirty())
        RefreshColors(ops, layer, object.Get());

    const VS_Vector none;
    switch (ops.GetRenderPurpose()) {
    case CGraphicOps::kDrawingPicking:
        ApplyDrawingPicking(ops, layer, object.Get());
        // UpdateColors clears this mark and the picking colours have just replaced its work;
        // without setting it again the next display would show pick colours.
        object->SetColorDirty(true);
        object->Draw(ops, nullptr, false, none, none, 2);
        return;
    case CGraphicOps::kScenePlanningPicking:
        ApplySPPicking(ops, layer, object.Get());
        object->SetColorDirty(true);
        object->Draw(ops, nullptr, false, none, none, 2);
        return;
    default:
        break;
    }
    ReplayForDisplay(ops, layer, object.Get());
}

void GR_LayerRenderer::RefreshColors(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object)
{
    // Without the plain transform and display purpose, a refresh during a drawing picking pass
    // would fetch pick colours: GetStrokeRenderingParameter looks at the render purpose, and
    // ApplyColor goes through the context's transform.
    PlainColours plain(ops);
    UpdateColors(ops, layer, object);
}

void GR_LayerRenderer::ReplayForDisplay(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object)
{
    // The recorded colours are used as they stand under an identity transform. Otherwise an
    // adapter on the stack converts them during the replay, and it lives just for that call. The
    // four flag values 1, 17, 5 and 21 all contain bit 1 and none contains bit 2, the value the
    // picking replays pass.
    const VS_Vector none;
    GR_GraphicOpsColorTransform* transform = ops.GetColorTransform();
    if (transform->IsIdentityColorTransform()) {
        object->Draw(ops, nullptr, false, none, none, ops.IsDropShadowPass() ? 1 : 17);
        return;
    }
    const unsigned char flags = ops.IsDropShadowPass() ? 5 : 21;
    // Such a transform needs to know the colour id behind each number, which the table collected
    // here supplies; it is rebuilt from the layer at each replay.
    if (transform->NeedColorId()) {
        GR_LayerRendererColorRefData data;
        InitColorRefDataForLayer(ops, data, layer);
        ColorTransformWithColorId adapter(transform, data);
        object->Draw(ops, &adapter, false, none, none, flags);
    } else {
        ColorTransform adapter(transform);
        object->Draw(ops, &adapter, false, none, none, flags);
    }
}

// Records between Begin and End and returns the canvas's new object, which Draw puts into a smart
// pointer at once; null without a canvas or a layer. The contours and strokes flags choose what is
// recorded but do not change the numbers.
VS_CanvasObj* GR_LayerRenderer::BuildCanvasObj(
    CGraphicOps& ops, const GR_Layer* layer, bool contours, bool strokes, double minArea)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !layer)
        return nullptr;
    PlainColours plain(ops);
    canvas->Begin(false);
    // Init must come first: it resets the stroke cache to no rank slots, and the next call then
    // makes one slot for each stroke. In the reverse order each stroke would fall back to the hash
    // map.
    Init(ops);
    ClearStrokeCache(layer->GetNumStrokes());
    unsigned int counter = 0;
    ContourCol list;
    // Runs even when contours are not wanted, since it moves the counter on: with five drawable
    // contours the first line group is number 6 in either case.
    GetSortedDrawableContours(layer, list, counter);

    if (contours) {
        canvas->SetBlendMode(VS_CanvasObjBuilder::kSourceOver);
        if (canvas->SupportHighLevelContour()) {
            for (const ContourElem& e : list)
                DrawHighLevelContour(ops, e.m_contour, e.m_number, false, minArea);
        } else {
            // Each contour adds triangle indices into m_points, which goes on growing as later
            // contours are sampled and triangulated. The vertices are therefore handed over once,
            // after the last contour and before the group is closed.
            canvas->BeginGroupOfIndexedPrimitives();
            for (const ContourElem& e : list)
                DrawContour(ops, e.m_contour, e.m_number, false, minArea);
            if (!m_points.empty())
                canvas->AddVertices(m_points.data(), int(m_points.size()));
            canvas->EndGroupOfIndexedPrimitives();
        }
    }

    if (strokes) {
        // DrawStroke adds the box of each line to these bounds, and the clipping mask is cleared
        // over them at the end.
        m_strokeBounds = GR_Box2d();
        StrokeGroups groups;
        FillAndSortStrokeCol(groups, layer);
        if (canvas->SupportHighLevelContour()) {
            for (const auto& group : groups) {
                // On a canvas that strokes paths itself, a group becomes one flat object with one
                // sub-path per line. The strokes of a group have equal line styles, so the first
                // one supplies colour and width for all.
                const unsigned int number = ++counter;
                VS_RGBA colour;
                bool hairline = false;
                float width = 0.0f;
                const GR_LineStyle& style = group.front()->GetLineStyle();
                GetStrokeRenderingParameter(ops, style, colour, hairline, width);
                // A line of type 2 is recorded for picking but not for display, hence mask 2
                // instead of 3.
                const unsigned char mask = style.GetLineType() == GR_LineStyle::kType2 ? 2 : 3;
                float lineWidth = 1.0f;
                if (hairline)
                    width = 1.0f;
                else
                    lineWidth = std::fabs(float(m_scale) * width * 2.0f);
                GR_Box2d box;
                // Index ranges are kept rather than pointers, because sampling the next stroke may
                // move the storage of m_points.
                std::vector<DiscretizedVectorStrokeInfo> infos;
                for (GR_VectorStroke* stroke : group) {
                    infos.push_back(GetDiscretizedStrokeInfo(stroke));
                    for (uint32_t i = 0; i < infos.back().m_count; ++i)
                        box.AddClosed(m_points[infos.back().m_first + i]);
                }
                // The number has been taken already, so a group without points leaves a gap and
                // the groups after it keep the numbers NumberPieces gives them.
                if (box.IsEmpty())
                    continue;
                // The box was taken from centre points alone; the margin makes room for the
                // thickness around them.
                box.Enlarge(2.0 * width);
                canvas->BeginFlatObject(V(box.m_min), V(box.m_max), number, mask);
                canvas->AddColor(colour);
                canvas->SetLineWidth(lineWidth);
                for (size_t s = 0; s < infos.size(); ++s) {
                    if (s == 0)
                        canvas->BeginPath();
                    else
                        canvas->BeginSubPath();
                    canvas->AddVertices(m_points.data() + infos[s].m_first, int(infos[s].m_count));
                    canvas->EndObject();
                }
                canvas->SetStrokeColor(colour);
                canvas->StrokePath();
                canvas->EndFlatObject();
                // The width stays set on the canvas after the object ends, so it is put back for
                // whatever is drawn next.
                canvas->SetLineWidth(1.0f);
            }
        } else {
            bool maskOpen = false;
            for (const auto& group : groups) {
                // On this path each line is a flat object of its own, but the lines of one group
                // share the number, so a colour change by number reaches them all.
                const unsigned int number = ++counter;
                for (GR_VectorStroke* stroke : group) {
                    VS_RGBA colour;
                    bool hairline = false;
                    float width = 0.0f;
                    const GR_LineStyle& style = stroke->GetLineStyle();
                    if (GetStrokeRenderingParameter(ops, style, colour, hairline, width)) {
                        if (style.GetLineType() == GR_LineStyle::kThickLine && !maskOpen) {
                            // Overlapping fans of thick lines must not blend
                            // twice: everything from here on lies in one mask.
                            canvas->BeginClippingMask(false);
                            maskOpen = true;
                        }
                        DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(stroke);
                        DrawStroke(ops, info, colour, hairline, width, number, 3);
                    } else if (style.GetLineType() == GR_LineStyle::kType2) {
                        DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(stroke);
                        DrawStroke(ops, info, colour, hairline, width, number, 2);
                    }
                }
            }
            // Closed after the last group rather than per line, and cleared over the union of the
            // boxes of the lines drawn.
            if (maskOpen) {
                canvas->EndClippingMask();
                canvas->ClearClippingMask(V(m_strokeBounds.m_min), V(m_strokeBounds.m_max));
            }
        }
    }
    return canvas->End();
}

void GR_LayerRenderer::Init(CGraphicOps& ops)
{
    // The points and the cache must go together: a cached range would otherwise point into samples
    // that no longer exist.
    m_triangulator.GetPointCollection().Clear();
    m_points.clear();
    ClearStrokeCache(0);
    m_scale = GetDiscretizationScale(ops);
}

void GR_LayerRenderer::ClearStrokeCache(size_t strokes)
{
    // The argument is the number of rank slots. With 0 no stroke has a slot and
    // GetDiscretizedStrokeInfo uses the map alone, which suits callers that draw a single path.
    m_rankedStrokes.assign(strokes, RankedStroke());
    m_strokeCache.clear();
    m_sampledStrokes = 0;
}

void GR_LayerRenderer::GetSortedDrawableContours(const GR_Layer* layer, ContourCol& contours, unsigned int& counter)
{
    contours.clear();
    // Each contour's colour id is looked up once, not at every comparison.
    std::vector<std::pair<int64_t, ContourElem>> keyed;
    // GetContourByNdx does not update the topology, so the count is asked before any contour is
    // fetched.
    const unsigned int n = layer->GetNumContours();
    for (unsigned int i = 0; i < n; ++i) {
        const GR_Contour* contour = layer->GetContourByNdx(i);
        if (!contour || contour->IsOutlineContour())
            continue;
        const UT_SharedPtr<GR_Color> colour = contour->GetInsideColor();
        if (!colour)
            continue;
        // The number is given in the layer's order, before sorting, and skipped contours use none.
        // Contours with colour ids 9, 4 and 9 are numbered 1, 2 and 3 but listed as 2, 1, 3, so a
        // position in the list must not be taken for a number.
        keyed.push_back({int64_t(colour->GetColorID().GetValue()), {contour, ++counter}});
    }
    // Contours of one colour follow each other (ContourPred's order); among
    // them the layer's order stays, so that a build is the same every time.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    contours.reserve(keyed.size());
    for (const auto& k : keyed)
        contours.push_back(k.second);
}

bool GR_LayerRenderer::ContourIsInteresting(CGraphicOps& ops, const GR_Contour* contour, double minArea)
{
    if (!contour)
        return false;
    // A filled contour that lies in no other contour is kept however small it is. Nested contours
    // and the outlines that cut holes have to pass the size test below.
    if (!contour->IsOutlineContour() && (!contour->GetComponent() || !contour->GetComponent()->GetParentContour()))
        return true;
    // The area of the box, not of the shape, is compared in square device units. With one model
    // unit at 0.5 pixels and a limit of 2, a box of area 12 counts as 3 and is kept; one of area 8
    // counts as 2 and is dropped.
    const double s = ops.ModelToDevice(1.0);
    return contour->GetBox().GetArea() * s * s > minArea;
}

bool GR_LayerRenderer::FeedContourPointsToCollection(const GR_Contour* contour)
{
    // A broken ring must not walk for ever: no boundary has more arrivals
    // than twice the strokes it could meet.
    const size_t limit = 2 * (m_sampledStrokes + 1) + 1000000;
    // The last point of a stroke is the first of the next one, so each arrival adds one point less
    // than it has. Three straight strokes of two points give 3 and pass; two give 2 and are
    // refused. The signed type matters, as a stroke without points adds -1. This walk also samples
    // the strokes, so the second one reads them from the cache.
    int64_t sum = 0;
    size_t steps = 0;
    contour->ForEachArrival([&](const GR_StrokeAccess& e) {
        sum += int64_t(GetDiscretizedStrokeInfo(e.GetStroke()).m_count) - 1;
        return ++steps < limit;
    });
    if (sum <= 2)
        return false;
    GR_TriangulationPointCollection& collection = m_triangulator.GetPointCollection();
    collection.BeginPath();
    steps = 0;
    contour->ForEachArrival([&](const GR_StrokeAccess& e) {
        const DiscretizedVectorStrokeInfo info = GetDiscretizedStrokeInfo(e.GetStroke());
        // Besides having nothing to add, an empty stroke would make the unsigned count - 1 below
        // wrap around.
        if (info.m_count == 0)
            return ++steps < limit;
        // Entry i of m_indices must name the place in m_points of collection point i, as
        // RenderTriangles looks corners up that way. AddPoint may leave a point out, so an index
        // is stored just when the collection has grown.
        auto add = [&](uint32_t index) {
            GR_TriangulationPoint point(m_points[index]);
            const int32_t before = collection.GetNumPoints();
            collection.AddPoint(point);
            if (collection.GetNumPoints() > before)
                m_indices.push_back(int32_t(index));
        };
        // A boundary that arrives at the tail runs along the samples, one that arrives at the head
        // runs against them, and both leave out the point arrived at. Four samples starting at
        // index 10 give 10, 11, 12 for a tail and 13, 12, 11 for a head.
        if (e.GetExtremity() == GR_StrokeAccess::Tail) {
            for (uint32_t i = 0; i + 1 < info.m_count; ++i)
                add(info.m_first + i);
        } else {
            for (uint32_t i = info.m_count - 1; i >= 1; --i)
                add(info.m_first + i);
        }
        return ++steps < limit;
    });
    collection.EndPath();
    return true;
}

// Fills the collection and m_indices with the contour's ring, then with its holes, and sets the
// mask for the flat object. False means nothing is to be drawn; the collection may then hold an
// unfinished contour, which the next call clears.
bool GR_LayerRenderer::CollectContour(CGraphicOps& ops, const GR_Contour* contour, double minArea, unsigned char& mask)
{
    if (!ContourIsInteresting(ops, contour, minArea))
        return false;
    const UT_SharedPtr<GR_Color> colour = contour->GetInsideColor();
    if (!colour)
        return false;
    // Contours without a colour of their own are seen by picking passes only.
    mask = colour->GetColorID() == UT_Id(-1) ? 2 : 7;
    // Emptied together with the collection, since the two are matched entry by entry.
    m_indices.clear();
    GR_TriangulationPointCollection& collection = m_triangulator.GetPointCollection();
    collection.Clear();
    if (!FeedContourPointsToCollection(contour) || collection.GetNumPoints() <= 2)
        return false;
    // The outline of each component inside the contour is a hole. One under the area limit is left
    // out, so the fill covers it; one with too few points adds no path at all.
    for (const GR_Component* component : contour->GetChildren()) {
        const GR_Contour* hole = component ? component->GetOutlineContour() : nullptr;
        if (hole && ContourIsInteresting(ops, hole, minArea))
            FeedContourPointsToCollection(hole);
    }
    return true;
}

GR_Matrix2x3 GR_LayerRenderer::FillMatrix(const GR_Color& colour, const GR_Box2d& box)
{
    // A colour's own matrix wins. Any other colour gets a fixed scale moved by the minimum corner
    // of the contour's box, so its gradient or texture follows the place of the shape.
    if (colour.IsMatrixInitialized())
        return colour.GetMatrix();
    GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(5000.0, 3500.0));
    m.Translate(GR_Vector2d(box.m_min.m_x, box.m_min.m_y));
    return m;
}

void GR_LayerRenderer::DrawContour(
    CGraphicOps& ops, const GR_Contour* contour, unsigned int number, bool, double minArea)
{
    unsigned char mask = 0;
    if (!CollectContour(ops, contour, minArea, mask))
        return;
    m_triangulator.Triangulate();
    GR_TriangulationPointCollection& collection = m_triangulator.GetPointCollection();
    const int32_t total = collection.GetNumPoints();
    // Points the triangulation added stand at the end of the collection and have no entry in
    // m_points yet. With 12 points of which 2 were added, points 10 and 11 are appended here, so
    // that triangle corners 10 and 11 can be looked up.
    for (int32_t i = total - m_triangulator.GetAddedPointCount(); i < total; ++i) {
        m_indices.push_back(int32_t(m_points.size()));
        m_points.push_back(collection.GetPosition(i));
    }
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const GR_Box2d& box = contour->GetBox();
    // When the canvas declines the object, neither its contents nor its end may be recorded.
    if (canvas->BeginFlatObject(V(box.m_min), V(box.m_max), number, mask)) {
        DrawTrianglesOfTheContour(ops, contour->GetInsideColor().Get(), box, m_triangulator.GetTriangles());
        canvas->EndFlatObject();
    }
}

void GR_LayerRenderer::DrawTrianglesOfTheContour(
    CGraphicOps& ops, GR_Color* colour, const GR_Box2d& box, const std::vector<GR_ZVTriangulation::Triangle>& triangles)
{
    if (m_triangulator.GetPointCollection().GetNumPoints() == 0 || !colour)
        return;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const Fill fill = FillOf(ops.GetColor(colour->GetColorID()));
    const GR_Matrix2x3 m = FillMatrix(*colour, box);
    GR_Box2d textureBox;
    GR_Matrix2x3 inverse;
    GR_Box2d enlarged = box;
    enlarged.Enlarge(0.1);
    // The box is carried into the fill's own space to bound the part of the gradient or texture in
    // use. All four corners are needed, since under a rotation two opposite ones do not bound the
    // rest. With a scale of 5000 a box 10000 wide becomes about 2 wide. A matrix without an
    // inverse, or an empty box, leaves the origin alone.
    if (inverse.MatrixInverse(m) && !enlarged.IsEmpty()) {
        textureBox.AddClosed(inverse.Transform(enlarged.m_min));
        textureBox.AddClosed(inverse.Transform(enlarged.m_max));
        textureBox.AddClosed(inverse.Transform(GR_Point2d(enlarged.m_min.m_x, enlarged.m_max.m_y)));
        textureBox.AddClosed(inverse.Transform(GR_Point2d(enlarged.m_max.m_x, enlarged.m_min.m_y)));
    } else {
        textureBox.AddClosed(GR_Point2d());
    }
    canvas->AddColor(fill.m_base);
    canvas->BeginColorRef(
        V(textureBox.m_min), V(textureBox.m_max), fill.m_id, fill.m_base, CGraphicOps::AffineToMatrix(m));
    RenderTriangles(canvas, triangles, fill.m_base);
    canvas->EndColorRef();
}

void GR_LayerRenderer::RenderTriangles(
    VS_CanvasObjBuilder* builder, const std::vector<GR_ZVTriangulation::Triangle>& triangles, VS_RGBA colour)
{
    builder->BeginIndexedTriangleSet();
    builder->ReserveVerticeSpace(m_triangulator.GetPointCollection().GetNumPoints());
    builder->AddColor(colour);
    const auto count = int32_t(m_indices.size());
    for (const GR_ZVTriangulation::Triangle& t : triangles) {
        // Corners count within the collection and are translated through m_indices to places in
        // m_points. A triangle with a corner outside that table is dropped whole, as a partial one
        // would shift the grouping of all indices after it into threes.
        if (t.m_points[0] < 0 || t.m_points[1] < 0 || t.m_points[2] < 0 || t.m_points[0] >= count
            || t.m_points[1] >= count || t.m_points[2] >= count)
            continue;
        for (int32_t corner : t.m_points)
            builder->AddIndex(m_indices[size_t(corner)]);
    }
    builder->EndObject();
}

void GR_LayerRenderer::DrawHighLevelContour(
    CGraphicOps& ops, const GR_Contour* contour, unsigned int number, bool, double minArea)
{
    unsigned char mask = 0;
    if (!CollectContour(ops, contour, minArea, mask))
        return;
    // The counterpart of DrawContour for canvases that fill paths themselves: the collected rings
    // are passed on as sub-paths, without triangles or shared vertices, and the contour's own box
    // serves as texture box.
    const UT_SharedPtr<GR_Color> colour = contour->GetInsideColor();
    GR_TriangulationPointCollection& collection = m_triangulator.GetPointCollection();
    VS_Canvas* canvas = ops.GetVisualBuilder();
    const GR_Box2d& box = contour->GetBox();
    canvas->BeginFlatObject(V(box.m_min), V(box.m_max), number, mask);
    const Fill fill = FillOf(ops.GetColor(colour->GetColorID()));
    const GR_Matrix2x3 m = FillMatrix(*colour, box);
    canvas->AddColor(fill.m_base);
    canvas->BeginColorRef(V(box.m_min), V(box.m_max), fill.m_id, fill.m_base, CGraphicOps::AffineToMatrix(m));
    canvas->BeginPath();
    const int32_t n = collection.GetNumPoints();
    for (int32_t i = 0; i < n; ++i) {
        canvas->AddVertice(V(collection.GetPosition(i)));
        // A point whose successor has a smaller index closes its ring. With an outer ring of
        // points 0 to 3 and a hole of 4 to 6, point 3 leads back to 0 and a new sub-path starts;
        // point 6 leads back to 4 but is the last, so no empty sub-path is opened.
        const int32_t next = collection.GetPoint(i).m_next;
        if (next >= 0 && next < i && i + 1 < n) {
            canvas->EndObject();
            canvas->BeginSubPath();
        }
    }
    canvas->EndObject();
    canvas->SetFillColor(fill.m_base);
    canvas->FillPath();
    canvas->EndColorRef();
    canvas->EndFlatObject();
}

// Colour references ---------------------------------------------------------

GR_LayerRenderer::Pieces GR_LayerRenderer::NumberPieces(const GR_Layer* layer)
{
    // Repeats the two collecting calls of BuildCanvasObj in the same order, which is what makes
    // the numbers agree. That holds while the layer is as it was when recorded. Contours too small
    // to have been recorded keep their numbers here too.
    Pieces pieces;
    unsigned int counter = 0;
    GetSortedDrawableContours(layer, pieces.m_contours, counter);
    FillAndSortStrokeCol(pieces.m_groups, layer);
    pieces.m_firstGroup = counter + 1;
    return pieces;
}

// True for the lines that are recorded: those with a visible style and those of type 2. The colour
// follows the context's current transform and purpose, so callers that want display colours set
// these first.
bool GR_LayerRenderer::StrokeColour(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA& colour)
{
    bool hairline = false;
    float width = 0.0f;
    const GR_LineStyle& style = stroke->GetLineStyle();
    return GetStrokeRenderingParameter(ops, style, colour, hairline, width)
        || style.GetLineType() == GR_LineStyle::kType2;
}

void GR_LayerRenderer::UpdateColors(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object)
{
    auto* recording = dynamic_cast<VS_CanvasObj*>(object);
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!recording || !canvas)
        return;
    // Expects the plain colours RefreshColors sets up. Each line of a group adds a reference with
    // the same number; as their styles are equal, so are the colours.
    Pieces pieces = NumberPieces(layer);
    unsigned int number = pieces.m_firstGroup;
    VS_ArrayType<VS_ColorRef> refs;
    for (const ContourElem& e : pieces.m_contours) {
        const Fill fill = FillOf(ops.GetColor(e.m_contour->GetInsideColor()->GetColorID()));
        refs.emplace_back(e.m_number, fill.m_base, fill.m_id);
    }
    for (const auto& group : pieces.m_groups) {
        for (const GR_VectorStroke* stroke : group) {
            VS_RGBA colour;
            if (StrokeColour(ops, stroke, colour))
                refs.emplace_back(number, colour, 0);
        }
        ++number;
    }
    canvas->ChangeColors(recording, refs);
    // Cleared after the colours are in place. When the object or canvas cannot be used, the early
    // return leaves it dirty.
    object->SetColorDirty(false);
}

void GR_LayerRenderer::ApplyDrawingPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object)
{
    auto* recording = dynamic_cast<VS_CanvasObj*>(object);
    VS_Canvas* canvas = ops.GetVisualBuilder();
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    if (!recording || !canvas || !picking)
        return;
    Pieces pieces = NumberPieces(layer);
    unsigned int number = pieces.m_firstGroup;
    auto* editable = const_cast<GR_Layer*>(layer);
    VS_ArrayType<VS_ColorRef> refs;
    for (const ContourElem& e : pieces.m_contours) {
        // The pick colour belongs to the object being registered, so ApplyColor has to be called
        // between the begin and the end, and the saved context is put back before the next piece.
        GR_PickingColorTransform::Context saved
            = picking->BeginPickableObj(new GR_SolidContourData(const_cast<GR_Contour*>(e.m_contour), editable));
        refs.emplace_back(e.m_number, ops.ApplyColor(0ul), 0);
        picking->EndPickableObj(saved);
    }
    for (const auto& group : pieces.m_groups) {
        // The lines of a group are one recorded object: it takes the colour
        // of its first line, whatever order the references are sorted in.
        bool coloured = false;
        for (GR_VectorStroke* stroke : group) {
            VS_RGBA colour;
            // Asked just to learn whether the line was recorded. The colour it gives was taken
            // before the stroke is registered, so it is not the stroke's pick colour and is
            // ignored.
            if (!StrokeColour(ops, stroke, colour))
                continue;
            GR_PickingColorTransform::Context saved
                = picking->BeginPickableObj(new GR_StyledStrokeData(stroke, editable));
            const VS_RGBA pick = ops.ApplyColor(0ul);
            if (!coloured)
                refs.emplace_back(number, pick, 0);
            coloured = true;
            picking->EndPickableObj(saved);
        }
        ++number;
    }
    canvas->ChangeColors(recording, refs);
}

// Returns the index kept for this layer id, or builds a new one when the recording has changed.
// Callers must check m_replayable. The reference holds until a later call replaces this index or
// empties the map.
GR_LayerRenderer::PickingIndex& GR_LayerRenderer::IndexForPicking(
    const GR_Layer* layer, VS_CanvasObjId id, const SmPtr<VS_Shader>& object)
{
    // With 64 layers indexed, a 65th id empties the map before it gets its own place. An id
    // already present does not, or drawing at the limit would throw away all indices again and
    // again.
    if (m_pickingIndices.size() >= kMaxPickingIndices && !m_pickingIndices.count(id))
        m_pickingIndices.clear();
    std::unique_ptr<PickingIndex>& slot = m_pickingIndices[id];
    if (slot && slot->m_recording.Get() == object.Get())
        return *slot;
    slot = std::make_unique<PickingIndex>();
    PickingIndex& index = *slot;
    index.m_recording.Assign(object, false);
    auto* recording = dynamic_cast<VS_CanvasObj*>(object.Get());
    if (!recording || !VS_PickingCanvas::ListFlatObjects(*recording, index.m_states, index.m_flats))
        return index;

    index.m_pieces = NumberPieces(layer);
    // One more than the highest number, so that numbers serve as indices and 0 stays unused: 5
    // contours and 3 groups take 1 to 8 and give a size of 9.
    const size_t numbers = size_t(index.m_pieces.m_firstGroup) + index.m_pieces.m_groups.size();
    index.m_contourOfNumber.assign(numbers, nullptr);
    for (const ContourElem& e : index.m_pieces.m_contours)
        if (e.m_number < numbers)
            index.m_contourOfNumber[e.m_number] = e.m_contour;
    for (const VS_PickingCanvas::FlatObject& flat : index.m_flats)
        if (flat.m_id == 0 || flat.m_id >= numbers)
            return index; // numbered otherwise than the layer's pieces
    index.m_passOfNumber.assign(numbers, 0);
    index.m_colourOfNumber.assign(numbers, VS_RGBA());

    // The grid: about one cell a flat object.
    bool any = false;
    // Boxes with infinite or undefined corners are left out of the union, as one of them would
    // stretch the grid until its cells were useless.
    for (const VS_PickingCanvas::FlatObject& flat : index.m_flats) {
        if (!IsFinite(flat.m_min) || !IsFinite(flat.m_max))
            continue;
        if (!any) {
            index.m_min = flat.m_min;
            index.m_max = flat.m_max;
            any = true;
        }
        index.m_min
            = VS_Vector(std::min(index.m_min.m_x, flat.m_min.m_x), std::min(index.m_min.m_y, flat.m_min.m_y), 0.0f);
        index.m_max
            = VS_Vector(std::max(index.m_max.m_x, flat.m_max.m_x), std::max(index.m_max.m_y, flat.m_max.m_y), 0.0f);
    }
    // 100 flat objects give a grid of 10 by 10. The limits keep at least one cell and at most 256
    // on a side.
    const int side = std::clamp(int(std::sqrt(double(index.m_flats.size()))), 1, 256);
    index.m_columns = any ? side : 0;
    index.m_rows = any ? side : 0;
    // The tiny lower bound keeps the cell size above zero when all boxes share one x or one y, so
    // the divisions below stay defined.
    index.m_cellWidth = std::max(double(index.m_max.m_x) - index.m_min.m_x, 1e-30) / side;
    index.m_cellHeight = std::max(double(index.m_max.m_y) - index.m_min.m_y, 1e-30) / side;
    // Clamped because a box that ends on the far edge of the grid falls one past the last cell: on
    // 10 cells the edge gives 10 and becomes 9.
    const auto cellsOf = [&](const VS_Vector& min, const VS_Vector& max, int& c0, int& r0, int& c1, int& r1) {
        c0 = std::clamp(int(std::floor((min.m_x - index.m_min.m_x) / index.m_cellWidth)), 0, index.m_columns - 1);
        c1 = std::clamp(int(std::floor((max.m_x - index.m_min.m_x) / index.m_cellWidth)), 0, index.m_columns - 1);
        r0 = std::clamp(int(std::floor((min.m_y - index.m_min.m_y) / index.m_cellHeight)), 0, index.m_rows - 1);
        r1 = std::clamp(int(std::floor((max.m_y - index.m_min.m_y) / index.m_cellHeight)), 0, index.m_rows - 1);
    };
    // A box over more than an eighth of the cells is searched always.
    const int64_t wide = std::max<int64_t>(int64_t(side) * side / 8, 4);
    // Each cell's count is stored one place further on, so that the running sums below turn the
    // array into start positions. Cells holding 2, 0 and 1 objects give 0, 2, 0, 1 and then 0, 2,
    // 2, 3.
    std::vector<uint32_t> count(size_t(side) * side + 1, 0);
    std::vector<char> onGrid(index.m_flats.size(), 0);
    for (size_t i = 0; i < index.m_flats.size(); ++i) {
        const VS_PickingCanvas::FlatObject& flat = index.m_flats[i];
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        if (!any || !IsFinite(flat.m_min) || !IsFinite(flat.m_max)) {
            index.m_wide.push_back(uint32_t(i));
            continue;
        }
        cellsOf(flat.m_min, flat.m_max, c0, r0, c1, r1);
        if (int64_t(c1 - c0 + 1) * (r1 - r0 + 1) > wide) {
            index.m_wide.push_back(uint32_t(i));
            continue;
        }
        onGrid[i] = 1;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++count[size_t(r) * side + c + 1];
    }
    if (any) {
        for (size_t c = 1; c < count.size(); ++c)
            count[c] += count[c - 1];
        // Copied before the filling, which moves each entry of count forward as the cell's write
        // position.
        index.m_cellStart = count;
        index.m_cellFlats.resize(count.back());
        for (size_t i = 0; i < index.m_flats.size(); ++i) {
            if (!onGrid[i])
                continue;
            int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
            // Must yield the same cells as in the counting round, or a cell would write into its
            // neighbour's part.
            cellsOf(index.m_flats[i].m_min, index.m_flats[i].m_max, c0, r0, c1, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    index.m_cellFlats[count[size_t(r) * side + c]++] = uint32_t(i);
        }
    }
    index.m_replayable = true;
    return index;
}

// Draws for picking just the flat objects that meet the canvas's draw area, and registers just
// those. False means nothing was drawn and the caller has to replay the whole recording; true also
// covers an area with nothing in it.
bool GR_LayerRenderer::DrawForPickingInArea(CGraphicOps& ops, const GR_Layer* layer, VS_CanvasObjId id,
    const SmPtr<VS_Shader>& object, VS_PickingCanvas& canvas)
{
    GR_PickingColorTransform* picking = ops.GetPickingTransform();
    if (!picking)
        return false;
    PickingIndex& index = IndexForPicking(layer, id, object);
    if (!index.m_replayable)
        return false;
    // After the counter has run through all its values, old marks could equal the new pass, so
    // they are wiped and counting starts again at 1.
    if (++index.m_pass == 0) {
        std::fill(index.m_passOfNumber.begin(), index.m_passOfNumber.end(), 0u);
        index.m_pass = 1;
    }

    // The flat objects the area may meet, in stream order.
    std::vector<uint32_t>& candidates = index.m_candidates;
    candidates.clear();
    VS_Vector lo, hi;
    // Without a usable grid, or when the area cannot be expressed in the layer's space, all flat
    // objects become candidates. The result is the same, since each is still tested on its own
    // below; the grid just shortens the list.
    if (index.m_columns > 0 && canvas.BoxWithinPixelRange(index.m_min, index.m_max) && canvas.DrawAreaInWorld(lo, hi)) {
        // Taken even when the area misses the grid: boxes that are not finite were not part of the
        // grid's bounds.
        candidates = index.m_wide;
        if (lo.m_x <= index.m_max.m_x && hi.m_x >= index.m_min.m_x && lo.m_y <= index.m_max.m_y
            && hi.m_y >= index.m_min.m_y) {
            const auto cell = [&](float v, float origin, double size, int cells) {
                return std::clamp(int(std::floor((double(v) - origin) / size)), 0, cells - 1);
            };
            const int c0 = cell(lo.m_x, index.m_min.m_x, index.m_cellWidth, index.m_columns);
            const int c1 = cell(hi.m_x, index.m_min.m_x, index.m_cellWidth, index.m_columns);
            const int r0 = cell(lo.m_y, index.m_min.m_y, index.m_cellHeight, index.m_rows);
            const int r1 = cell(hi.m_y, index.m_min.m_y, index.m_cellHeight, index.m_rows);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    const size_t at = size_t(r) * index.m_columns + c;
                    candidates.insert(candidates.end(), index.m_cellFlats.begin() + index.m_cellStart[at],
                        index.m_cellFlats.begin() + index.m_cellStart[at + 1]);
                }
        }
        // An object over several cells is listed once for each. Sorting brings equal entries
        // together for unique and restores stream order, so that overlapping pieces are replayed
        // in the order they were recorded.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    } else {
        candidates.resize(index.m_flats.size());
        for (size_t i = 0; i < candidates.size(); ++i)
            candidates[i] = uint32_t(i);
    }

    // Each piece drawn is registered once, as a whole pass registers it.
    auto* editable = const_cast<GR_Layer*>(layer);
    // Several flat objects can share a number, as the lines of a group do. The first one met
    // registers the piece and stores its colour under the current pass; the others get the stored
    // colour.
    const auto colourOf = [&](uint32_t number) {
        if (index.m_passOfNumber[number] == index.m_pass)
            return index.m_colourOfNumber[number];
        VS_RGBA colour(0, 0, 0, 255);
        if (const GR_Contour* contour = index.m_contourOfNumber[number]) {
            GR_PickingColorTransform::Context saved
                = picking->BeginPickableObj(new GR_SolidContourData(const_cast<GR_Contour*>(contour), editable));
            colour = ops.ApplyColor(0ul);
            picking->EndPickableObj(saved);
        } else if (number >= index.m_pieces.m_firstGroup) {
            // The first recorded line stands for the group, the same choice ApplyDrawingPicking
            // makes, so both ways of picking name the same stroke.
            for (GR_VectorStroke* stroke : index.m_pieces.m_groups[number - index.m_pieces.m_firstGroup]) {
                VS_RGBA display;
                if (!StrokeColour(ops, stroke, display))
                    continue;
                GR_PickingColorTransform::Context saved
                    = picking->BeginPickableObj(new GR_StyledStrokeData(stroke, editable));
                colour = ops.ApplyColor(0ul);
                picking->EndPickableObj(saved);
                break;
            }
        }
        index.m_passOfNumber[number] = index.m_pass;
        index.m_colourOfNumber[number] = colour;
        return colour;
    };
    std::vector<VS_PickingCanvas::FlatObjectDraw>& draws = index.m_draws;
    draws.clear();
    for (const uint32_t i : candidates) {
        const VS_PickingCanvas::FlatObject& flat = index.m_flats[i];
        // The colour is asked for after the tests, so a piece outside the area is not registered.
        if ((flat.m_mask & 2) && canvas.FlatBoxMeetsDrawArea(flat.m_min, flat.m_max))
            draws.push_back(VS_PickingCanvas::FlatObjectDraw {flat.m_offset, colourOf(flat.m_id)});
    }
    // The cast needs no check: m_replayable is set just for recordings that passed the dynamic
    // cast in IndexForPicking.
    canvas.ReplayFlatObjects(*static_cast<VS_CanvasObj*>(object.Get()), index.m_states, draws, 2);
    return true;
}

void GR_LayerRenderer::ApplySPPicking(CGraphicOps& ops, const GR_Layer* layer, VS_Shader* object)
{
    auto* recording = dynamic_cast<VS_CanvasObj*>(object);
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!recording || !canvas)
        return;
    // Here the pieces are not registered one by one: each takes the colour the current transform
    // gives, so picking does not tell them apart. One reference per group is enough.
    Pieces pieces = NumberPieces(layer);
    unsigned int number = pieces.m_firstGroup;
    VS_ArrayType<VS_ColorRef> refs;
    for (const ContourElem& e : pieces.m_contours)
        refs.emplace_back(e.m_number, ops.ApplyColor(0ul), 0);
    for (const auto& group : pieces.m_groups) {
        for (const GR_VectorStroke* stroke : group) {
            VS_RGBA colour;
            if (StrokeColour(ops, stroke, colour)) {
                refs.emplace_back(number, ops.ApplyColor(0ul), 0);
                break;
            }
        }
        ++number;
    }
    canvas->ChangeColors(recording, refs);
}

void GR_LayerRenderer::InitColorRefDataForLayer(
    CGraphicOps& ops, GR_LayerRendererColorRefData& data, const GR_Layer* layer)
{
    // Appends to three parallel lists, where equal positions describe the same piece, so each step
    // has to push to all three. A group adds one entry per recorded line under a shared number,
    // with canvas object id 0 because lines have no gradient or texture object.
    Pieces pieces = NumberPieces(layer);
    unsigned int number = pieces.m_firstGroup;
    for (const ContourElem& e : pieces.m_contours) {
        const CM_ColorId_t id = e.m_contour->GetInsideColor()->GetColorID();
        data.m_numbers.push_back(e.m_number);
        data.m_colorIds.push_back(id);
        data.m_canvasObjIds.push_back(FillOf(ops.GetColor(id)).m_id);
    }
    for (const auto& group : pieces.m_groups) {
        for (const GR_VectorStroke* stroke : group) {
            VS_RGBA colour;
            if (!StrokeColour(ops, stroke, colour))
                continue;
            data.m_numbers.push_back(number);
            data.m_colorIds.push_back(stroke->GetLineStyle().GetColorID());
            data.m_canvasObjIds.push_back(0);
        }
        ++number;
    }
}

// Lines ----------------------------------------------------------------------

float GR_LayerRenderer::GetDiscretizationScale(CGraphicOps& ops)
{
    float s = float(ops.GetDiscretizationScale());
    if (!ops.IsInDrawingMode())
        s *= 0.8f;
    // A view scale of zero or not a number still samples, coarsely.
    if (!(s >= kMinimumScale))
        return kMinimumScale;
    s = std::min(s, 4.0f);
    int exponent = 0;
    // Rounds down to a power of two, so that nearby zoom levels share one recording. A scale of 3
    // is 0.75 times 2 to the power 2 and gives 2; 0.8 gives 0.5; 1 and 4 stay as they are.
    // Together with the limits above, results run from 1/65536 to 4.
    std::frexp(s, &exponent);
    return std::ldexp(1.0f, exponent - 1);
}

void GR_LayerRenderer::DiscretizeBezierPath(double scale, std::vector<GR_Point2d>& points, const GR_BezierPath2d& path)
{
    // The samples are added behind those already in the vector; GetDiscretizedStrokeInfo counts on
    // that when it samples stroke after stroke into m_points.
    GR_BezierPathDiscretizer discretizer(scale, nullptr);
    discretizer.Discretize(path, points);
}

// Samples a stroke at m_scale the first time it is asked for and returns the same range
// afterwards, so fills and lines share their points. The range is valid until m_points is cleared.
// A null stroke gives an empty range.
GR_LayerRenderer::DiscretizedVectorStrokeInfo GR_LayerRenderer::GetDiscretizedStrokeInfo(GR_VectorStroke* stroke)
{
    RankedStroke* slot = nullptr;
    // The topology rank serves as a direct index that avoids hashing. Ranks may be out of range or
    // shared, so the slot also records its stroke; a stroke that finds another one there goes to
    // the map instead. An empty slot means the stroke has not been sampled yet.
    if (stroke && stroke->GetTopologyRank() < m_rankedStrokes.size()) {
        slot = &m_rankedStrokes[stroke->GetTopologyRank()];
        if (slot->m_stroke == stroke)
            return slot->m_info;
        if (slot->m_stroke)
            slot = nullptr;
    }
    if (!slot) {
        const auto found = m_strokeCache.find(stroke);
        if (found != m_strokeCache.end())
            return found->second;
    }
    DiscretizedVectorStrokeInfo info;
    info.m_first = uint32_t(m_points.size());
    if (stroke)
        DiscretizeBezierPath(m_scale, m_points, stroke->GetPath());
    info.m_count = uint32_t(m_points.size() - info.m_first);
    ++m_sampledStrokes;
    if (slot)
        *slot = {stroke, info};
    else
        m_strokeCache.emplace(stroke, info);
    return info;
}

bool GR_LayerRenderer::GetStrokeRenderingParameter(
    CGraphicOps& ops, const GR_LineStyle& style, VS_RGBA& colour, bool& hairline, float& width)
{
    hairline = false;
    // One device pixel in model units, which stays in force for all styles but the thick line.
    // Colour and width are filled in even when the result is false, as lines of type 2 are still
    // recorded with them.
    width = float(ops.DeviceToModel(1.0));
    bool visible = false;
    if (style.GetLineType() == GR_LineStyle::kColoredLine) {
        hairline = true;
        visible = true;
    } else if (style.GetLineType() == GR_LineStyle::kThickLine) {
        width = style.GetThickness();
        visible = true;
    }
    colour = VS_RGBA(64, 128, 255, 255);
    if (ops.GetRenderPurpose() == CGraphicOps::kDrawingPicking) {
        colour = ops.ApplyColor(0ul);
    } else if (visible) {
        const CM_StylizedColor found = ops.GetColor(style.GetColorID());
        const auto* plain = dynamic_cast<const CM_Color*>(found.m_color);
        if (found.m_color && found.m_color->GetKindOfColor() != 0) {
            colour = ops.ApplyColor(0ul);
        } else if (plain && plain->GetColorType() != CM_Color::kSolid) {
            const CM_Rgba start = plain->GetColor(found.m_style, 0.0);
            // A gradient line is drawn in the colour at the gradient's start. The transform gets
            // the low 24 bits of the packed value, and the alpha is then taken from the gradient
            // itself, replacing whatever alpha the transform returned.
            colour = ops.ApplyColor((unsigned long)(start.Packed() & 0xffffffu));
            colour.m_alpha = start.m_alpha;
        } else {
            colour = ops.ApplyColor(style.GetColorID());
        }
    }
    return visible;
}

// Entry k holds k + 3 unit vectors at equal angles, counterclockwise from (1, 0), so the clamped
// range gives 3 to 27. DrawStrokeSegment relies on this order. The table is built once, on the
// first call.
const std::vector<GR_Vector2d>& GR_LayerRenderer::GetDirections(int k)
{
    static const std::vector<std::vector<GR_Vector2d>> s_table = [] {
        std::vector<std::vector<GR_Vector2d>> table(25);
        for (int t = 0; t < 25; ++t) {
            const int n = t + 3;
            for (int j = 0; j < n; ++j) {
                const double angle = 2.0 * M_PI * j / n;
                table[size_t(t)].emplace_back(std::cos(angle), std::sin(angle));
            }
        }
        return table;
    }();
    return s_table[size_t(std::clamp(k, 0, 24))];
}

void GR_LayerRenderer::DrawStroke(CGraphicOps& ops, DiscretizedVectorStrokeInfo& info, VS_RGBA colour, bool hairline,
    float width, unsigned int number, unsigned int mask)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || info.m_count == 0 || size_t(info.m_first) + info.m_count > m_points.size())
        return;
    float pixelWidth = 1.0f;
    if (hairline)
        width = 1.0f;
    else
        pixelWidth = std::fabs(float(m_scale) * width * 2.0f);
    const GR_Point2d* p = m_points.data() + info.m_first;
    const size_t n = info.m_count;
    GR_Box2d box = BoxOfPoints(p, n);
    box.Enlarge(2.0 * width);
    m_strokeBounds.Add(box);
    canvas->BeginFlatObject(V(box.m_min), V(box.m_max), number, (unsigned char)mask);
    canvas->AddColor(colour);
    if (pixelWidth > 1.2f) {
        // Not a number fails the test above and draws a polyline.
        const int k = int(std::min(pixelWidth * 0.25f, 24.0f));
        const std::vector<GR_Vector2d>& directions = GetDirections(k);
        // Neighbouring segments share the work at each joint. With four points, 0-1 is drawn round
        // at both ends, 1-2 as an inner segment that fills the bend at point 2, and 2-3 with a
        // flat start. Two points give one segment round at both ends; a single point gives an
        // empty object.
        if (n >= 2)
            DrawStrokeSegment(canvas, directions, p[0], p[1], width, 0.0f, false);
        for (size_t i = 2; i + 1 < n; ++i)
            DrawInnerStrokeSegment(canvas, directions, p[i - 1], p[i], p[i + 1], width, 0.0f);
        if (n >= 3)
            DrawStrokeSegment(canvas, directions, p[n - 2], p[n - 1], width, 0.0f, true);
    } else {
        canvas->BeginPolyline();
        canvas->AddVertices(p, int(n));
        canvas->EndObject();
    }
    canvas->EndFlatObject();
}

void GR_LayerRenderer::DrawStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& c,
    const GR_Point2d& a, const GR_Point2d& b, float radius, float z, bool flatStart)
{
    const double r = radius;
    // Inlined whatever the compiler's estimate: it runs for every vertex.
    auto add = [&](const GR_Point2d& p) __attribute__((always_inline))
    {
        builder->AddVertice(VS_Vector(float(p.m_x), float(p.m_y), z));
    };
    builder->BeginTriangleFan();
    const GR_Vector2d d = b - a;
    const double length = Length(d);
    const size_t count = c.size();
    // Two equal points have no direction to divide by, so a full disc is drawn.
    if (length == 0.0) {
        for (const GR_Vector2d& dir : c)
            add(b + r * dir);
        builder->EndObject();
        return;
    }
    // The left normal of the segment; the right one is its opposite. Going counterclockwise, the
    // half circle at b runs from nR to nL and the one at a from nL to nR.
    const GR_Vector2d nL(-d.m_y / length, d.m_x / length);
    const GR_Vector2d nR = -nL;
    size_t i = 0;
    // The outline is convex, so the fan may start anywhere on it. It starts on the arc that
    // contains c[0], which lets one pass over the directions serve both arcs. For a segment to the
    // right, nR is (0, -1) and nL is (0, 1), so (1, 0) lies at b and this branch runs; for one to
    // the left the other does.
    if (InBetween(nR, c[0], nL)) {
        for (; i < count && InBetween(nR, c[i], nL); ++i)
            add(b + r * c[i]);
        add(b + r * nL);
        add(a + r * nL);
        // The index moves on even when a flat start adds no vertices, so that the last loop
        // resumes with the directions behind nR.
        for (; i < count && InBetween(nL, c[i], nR); ++i)
            if (!flatStart)
                add(a + r * c[i]);
        add(a + r * nR);
        add(b + r * nR);
        for (; i < count; ++i)
            add(b + r * c[i]);
    } else {
        for (; i < count && InBetween(nL, c[i], nR); ++i)
            if (!flatStart)
                add(a + r * c[i]);
        add(a + r * nR);
        add(b + r * nR);
        for (; i < count && InBetween(nR, c[i], nL); ++i)
            add(b + r * c[i]);
        add(b + r * nL);
        add(a + r * nL);
        for (; i < count; ++i)
            if (!flatStart)
                add(a + r * c[i]);
    }
    builder->EndObject();
}

void GR_LayerRenderer::DrawInnerStrokeSegment(VS_CanvasObjBuilder* builder, const std::vector<GR_Vector2d>& c,
    const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& next, float radius, float z)
{
    const double r = radius;
    const GR_Vector2d d = b - a;
    const double length = Length(d);
    if (length == 0.0)
        return DrawStrokeSegment(builder, c, a, b, radius, z, false);
    // Inlined whatever the compiler's estimate: it runs for every vertex.
    auto add = [&](const GR_Point2d& p) __attribute__((always_inline))
    {
        builder->AddVertice(VS_Vector(float(p.m_x), float(p.m_y), z));
    };
    const GR_Vector2d u = a - b;
    const GR_Vector2d v = next - b;
    // The sign tells the side of the bend: positive when the line turns right at b, negative when
    // it turns left. For a = (-1, 0), b = (0, 0) and next = (0, -1) it is 1, a right turn.
    const double cross = u.m_x * v.m_y - u.m_y * v.m_x;
    const GR_Vector2d nR(d.m_y / length, -d.m_x / length);
    const GR_Vector2d nL = -nR;
    if (cross == 0.0) {
        if (u.Dot(v) < 0.0)
            return DrawStrokeSegment(builder, c, a, b, radius, z, true);
        builder->BeginTriangleFan();
        add(b + r * nR);
        add(a + r * nR);
        add(a - r * nR);
        add(b - r * nR);
        builder->EndObject();
        return;
    }
    // A product other than zero means that next is not b, so this length can be divided by.
    const double vLength = Length(v);
    const GR_Vector2d mL(-v.m_y / vLength, v.m_x / vLength);
    const GR_Vector2d mR = -mL;
    // The second direction is also the rotation by one step of the circle. Turning a normal by it
    // starts the arc exactly at the segment's edge instead of at the nearest table direction; with
    // 12 directions the step is 30 degrees.
    const GR_Vector2d step = c.size() > 1 ? c[1] : GR_Vector2d(1.0, 0.0);
    auto rotate = [&](const GR_Vector2d& w) {
        return GR_Vector2d(w.m_x * step.m_x - w.m_y * step.m_y, w.m_x * step.m_y + w.m_y * step.m_x);
    };
    builder->BeginTriangleFan();
    GR_Vector2d from, to;
    // On a right turn the gap opens on the left and the arc runs counterclockwise from mL to nL.
    // In the example above that is from (1, 0) to (0, 1), the quarter outside the bend. On a left
    // turn it lies on the right, from nR to mR.
    if (cross > 0.0) {
        add(b + r * nL);
        add(a + r * nL);
        add(a + r * nR);
        add(b + r * nR);
        add(b + r * mL);
        from = mL;
        to = nL;
    } else {
        add(b + r * mR);
        add(b + r * nL);
        add(a + r * nL);
        add(a + r * nR);
        add(b + r * nR);
        from = nR;
        to = mR;
    }
    GR_Vector2d w = rotate(from);
    // The ends of the arc are already vertices of the fan, so the loop adds those between them.
    // The count keeps it within one full circle if rounding hides the end.
    for (size_t k = 0; k < c.size() && InBetween(from, w, to); ++k, w = rotate(w))
        add(b + r * w);
    builder->EndObject();
}

void FillAndSortStrokeCol(GR_LayerRenderer::StrokeGroups& groups, const GR_Layer* layer)
{
    // Groups come out in the layer's order of their first strokes, which fixes their numbers; a
    // different order here would have to apply to recordings already made as well.
    groups.clear();
    std::vector<GR_VectorStroke*> work;
    for (GR_VectorStroke* stroke : *layer)
        if (stroke && stroke->GetLineStyle().IsLine())
            work.push_back(stroke);
    // Marks by topology rank where each rank leads to its own stroke, by
    // address otherwise.
    const size_t n = layer->GetNumStrokes();
    std::vector<const GR_VectorStroke*> byRank(n, nullptr);
    const std::unique_ptr<bool[]> marks(new bool[n]());
    // The first stroke with a rank keeps it; any other with the same rank, or with one out of
    // range, is marked in the map.
    for (const GR_VectorStroke* stroke : work) {
        const uint32_t rank = stroke->GetTopologyRank();
        if (rank < n && !byRank[rank])
            byRank[rank] = stroke;
    }
    std::unordered_map<const GR_VectorStroke*, bool> others;
    const auto seen = [&](const GR_VectorStroke* stroke) -> bool& {
        const uint32_t rank = stroke->GetTopologyRank();
        if (rank < n && byRank[rank] == stroke)
            return marks[rank];
        return others[stroke];
    };
    // Strokes connected through joints with one line style form a group;
    // the walk visits each stroke's two joints, turning around each.
    for (GR_VectorStroke* first : work) {
        bool& firstSeen = seen(first);
        if (firstSeen)
            continue;
        std::vector<GR_VectorStroke*> group {first};
        firstSeen = true;
        const GR_LineStyle& style = first->GetLineStyle();
        // The group is its own work queue and grows during the loop, so it is walked by index; an
        // iterator would not survive push_back.
        for (size_t at = 0; at < group.size(); ++at) {
            for (GR_StrokeAccess::StrokeExtremity end : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
                const GR_StrokeAccess start(group[at], end);
                GR_StrokeAccess e = start.GetRightTurn();
                // Goes once around the joint, past strokes that are no lines or have another
                // style, until it is back at the start. The guard ends the walk on a ring that
                // does not close.
                for (size_t guard = 0; !e.IsEmpty() && e != start && guard < work.size() + 2; ++guard) {
                    GR_VectorStroke* other = e.GetStroke();
                    if (other->GetLineStyle().IsLine() && other->GetLineStyle() == style) {
                        bool& otherSeen = seen(other);
                        if (!otherSeen) {
                            otherSeen = true;
                            group.push_back(other);
                        }
                    }
                    e = e.GetRightTurn();
                }
            }
        }
        groups.push_back(std::move(group));
    }
}

// Tool feedback -------------------------------------------------------------

void GR_LayerRenderer::DrawBezierPath(
    CGraphicOps& ops, const GR_BezierPath2d& path, VS_RGBA colour, bool hairline, float width, float factor)
{
    // Uses the shared buffers, so ranges from an earlier recording are invalid afterwards.
    m_points.clear();
    ClearStrokeCache(0);
    m_scale = GetDiscretizationScale(ops);
    // The factor refines the sampling alone; DrawStroke still works out the thickness in pixels
    // from m_scale.
    DiscretizeBezierPath(m_scale * factor, m_points, path);
    DiscretizedVectorStrokeInfo info {0, uint32_t(m_points.size())};
    DrawStroke(ops, info, colour, hairline, width, 0, 1);
}

void GR_LayerRenderer::DrawBezierPath(
    CGraphicOps& ops, const GR_BezierPath2d& path, const GR_LineStyle& style, float factor)
{
    VS_RGBA colour;
    bool hairline = false;
    float width = 0.0f;
    GetStrokeRenderingParameter(ops, style, colour, hairline, width);
    // Feedback is drawn opaque even where the style's colour is translucent.
    colour.m_alpha = 255;
    DrawBezierPath(ops, path, colour, hairline, width, factor);
}

void GR_LayerRenderer::DrawPolylineOfPoints(
    CGraphicOps& ops, const std::vector<GR_Point2d>& points, size_t first, size_t count)
{
    // The caller has checked the canvas and guarantees that the range lies within the points.
    VS_Canvas* canvas = ops.GetVisualBuilder();
    canvas->BeginPolyline();
    canvas->AddVertices(points.data() + first, int(count));
    canvas->EndObject();
}

void GR_LayerRenderer::DrawVectorStrokeCenterLine(CGraphicOps& ops, const GR_VectorStroke* stroke, VS_RGBA colour)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !stroke)
        return;
    canvas->SetLineWidth(1.0f);
    canvas->AddColor(colour);
    m_points.clear();
    ClearStrokeCache(0);
    m_scale = GetDiscretizationScale(ops);
    DiscretizeBezierPath(m_scale, m_points, stroke->GetPath());
    DrawPolylineOfPoints(ops, m_points, 0, m_points.size());
}

void GR_LayerRenderer::DrawSingleContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !contour)
        return;
    canvas->SetLineWidth(1.0f);
    // Here the colour goes through the context's transform, without its upper 8 bits, whereas
    // DrawVectorStrokeCenterLine uses the colour as given.
    canvas->AddColor(ops.ApplyColor((unsigned long)(colour.Packed() & 0xffffffu)));
    m_scale = GetDiscretizationScale(ops);
    size_t steps = 0;
    contour->ForEachArrival([&](const GR_StrokeAccess& e) {
        // Each stroke is a polyline of its own, so its samples can be dropped before the next one.
        // The step limit ends the walk on a ring that does not close.
        m_points.clear();
        ClearStrokeCache(0);
        DiscretizeBezierPath(m_scale, m_points, e.GetStroke()->GetPath());
        DrawPolylineOfPoints(ops, m_points, 0, m_points.size());
        return ++steps < 1000000;
    });
}

void GR_LayerRenderer::DrawContourOutline(CGraphicOps& ops, const GR_Contour* contour, VS_RGBA colour)
{
    if (!contour)
        return;
    DrawSingleContourOutline(ops, contour, colour);
    // The outlines of the holes are drawn as well, without the size test that applies to fills.
    for (const GR_Component* component : contour->GetChildren())
        if (component && component->GetOutlineContour())
            DrawSingleContourOutline(ops, component->GetOutlineContour(), colour);
}

void GR_LayerRenderer::DrawTextLayerOutline(CGraphicOps& ops, const GR_TextLayer* textLayer, VS_RGBA colour)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !textLayer)
        return;
    // The glyphs in the text's own space, then the box the text is placed in.
    const VS_Matrix model = ops.GetModelMatrix();
    ops.TransformModel(textLayer->getTransform());
    // Drawing an outline changes nothing in the glyph drawing the text keeps.
    const_cast<GR_VectorDrawingObj&>(textLayer->getDrawing(nullptr)).DrawOutline(ops, colour);
    // Put back before the box is drawn, so that the corners are not transformed along with the
    // glyphs.
    ops.SetModelMatrix(model);
    GR_Point2d corners[4];
    textLayer->getTransfoBox(corners);
    canvas->SetLineWidth(1.0f);
    canvas->AddColor(colour);
    canvas->BeginPolyline();
    // The first corner is repeated to close the polyline.
    for (int i : {0, 1, 2, 3, 0})
        canvas->AddVertice(V(corners[i]));
    canvas->EndObject();
}

/*
 * Turns vector drawings into SWF shapes and places them in frames. On a cell's first export
 * DefineShape copies its drawing, lets m_optimizer simplify the copy and walks the layers, where
 * WriteStroke gathers edges of like kind and style into runs; later exports just place the stored
 * shape. A drawing beyond the coordinate limit is written smaller and its factor kept, so that the
 * placement can enlarge it. The open run, the colour caches, m_costCode and m_lineFactor are
 * working state of one definition and depend on its order of calls.
 */
#include "FL_ExportDrawing.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "BM_Bitmap.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_StylizedColor.h"
#include "CM_Texture.h"
#include "DB_CopyObject.h"
#include "FL_ExportBitmap.h"
#include "FL_SizeReporter.h"
#include "GR_Box2d.h"
#include "GR_Color.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_Matrix2x3.h"
#include "GR_VectorDrawingObj.h"
#include "flaCharacterInfo.h"
#include "flaColorXForm.h"
#include "flaFrame.h"
#include "flaGeometry.h"
#include "flaMatrix.h"
#include "flaMovie.h"
#include "flaPalette.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
bool fledFinite(const flaMatrix& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.tx)
        && std::isfinite(m.ty);
}

flaRGBA fledRgba(const CM_Rgba& c)
{
    flaRGBA out;
    out.red = c.m_red;
    out.green = c.m_green;
    out.blue = c.m_blue;
    out.alpha = c.m_alpha;
    return out;
}

// A point of a cubic at t, by its Bernstein form.
GR_Point2d fledCubicAt(const GR_Point2d* p, double t)
{
    // The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At t = 1 only d is left,
    // so the last control point comes out exactly and the next curve can join it.
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return GR_Point2d(a * p[0].m_x + b * p[1].m_x + c * p[2].m_x + d * p[3].m_x,
        a * p[0].m_y + b * p[1].m_y + c * p[2].m_y + d * p[3].m_y);
}
} // namespace

FL_ExportDrawing::FL_ExportDrawing(flaMovie& movie, FL_ExportBitmap& bitmaps, const CM_PaletteList& palettes,
    const VS_Matrix& stageMatrix, FL_SizeReporter& reporter, const AS_DopeSheetId& scene)
    : m_movie(&movie)
    , m_bitmaps(&bitmaps)
    , m_palettes(&palettes)
    , m_scene(scene)
    , m_stageMatrix(stageMatrix)
    , m_sizeReporter(&reporter)
    , m_optimizer(palettes, scene)
{ }

FL_ExportDrawing::~FL_ExportDrawing() = default;

// A null list leaves both the old palettes and the old scene in place. The optimizer holds its own
// setting and must follow. Shapes already defined keep the colours they were written with.
void FL_ExportDrawing::SetColorContext(const CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    if (!palettes)
        return;
    m_palettes = palettes;
    m_scene = scene;
    m_optimizer.SetPaletteList(*palettes, scene);
}

// Null means either that the cell was never exported or that its export gave no shape.
flaGeometry* FL_ExportDrawing::GetShape(const AS_DopeSheetDrawingObj* cell) const
{
    const auto found = m_shapes.find(cell);
    return found == m_shapes.end() ? nullptr : found->second;
}

void FL_ExportDrawing::MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix)
{
    m_optimizer.MergeDrawings(source, target, matrix);
}

bool FL_ExportDrawing::ExportLevel(flaFrame& frame, int& depth, unsigned frameIndex, const flaMatrix& matrix,
    AS_DrawingLevelObj& level, unsigned costCode, const flaColorXForm& colour, int maskCount, float scale, bool isMask)
{
    AS_DopeSheetDrawingObj* cell = level.GetDrawing(frameIndex);
    if (!cell)
        return false;
    return ExportDrawing(frame, depth, cell, matrix, costCode, colour, maskCount, scale, isMask);
}

// On false nothing has been placed and depth is untouched. Scale and isMask count only at the
// first export of a cell, since later ones reuse the stored geometry.
bool FL_ExportDrawing::ExportDrawing(flaFrame& frame, int& depth, AS_DopeSheetDrawingObj* cell, const flaMatrix& matrix,
    unsigned costCode, const flaColorXForm& colour, int maskCount, float scale, bool isMask)
{
    if (!cell || !fledFinite(matrix))
        return false;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    if (!drawing || !drawing->HasAnyLayer())
        return false;
    double factor = 1.0;
    flaGeometry* shape = nullptr;
    const auto known = m_shapes.find(cell);
    if (known != m_shapes.end()) {
        shape = known->second;
        const auto stored = m_factors.find(drawing);
        factor = stored == m_factors.end() ? 1.0 : stored->second;
    } else {
        shape = DefineShape(cell, *drawing, costCode, scale, isMask, factor);
        // A null result is stored as well, so an empty drawing is not processed again each time
        // its cell comes up.
        m_shapes[cell] = shape;
    }
    if (!shape)
        return false;

    flaMatrix placement = matrix;
    if (factor != 1.0) {
        // Enlarge about the scene origin: stage^-1 x scale x stage.
        VS_Matrix inverse;
        if (inverse.MatrixInverse(m_stageMatrix)) {
            // With a factor of 2 and a stage of x' = 10x + 100, the scene point 4 was written as 2
            // and staged at 120; this product gives 2x' - 100 and moves it to 140, where 4
            // belongs.
            VS_Matrix enlarge = inverse;
            enlarge.Scale(float(factor), float(factor), 1.0f);
            enlarge.MatrixMult(enlarge, m_stageMatrix);
            const float w = enlarge.m[3][3] != 0.0f ? enlarge.m[3][3] : 1.0f;
            const flaMatrix grow(enlarge.m[0][0] / w, enlarge.m[0][1] / w, enlarge.m[1][0] / w, enlarge.m[1][1] / w,
                enlarge.m[3][0] / w, enlarge.m[3][1] / w);
            placement.Multiply(grow, matrix);
        }
    }
    flaCharacterInfo info(shape, depth, placement, 0);
    info.SetColorTransform(colour);
    // Depth is still the mask's own here: depth 5 with a mask count of 3 gives clip depth 7.
    if (maskCount != 0)
        info.SetClipDepth(depth + maskCount - 1);
    frame.PlaceNewCharacterInFrame(info);
    ++depth;
    return true;
}

// The finished shape goes to the movie only when a layer had strokes to visit; otherwise it is
// freed and null returned. Factor tells the caller how much the placement has to enlarge.
flaGeometry* FL_ExportDrawing::DefineShape(AS_DopeSheetDrawingObj* cell, GR_VectorDrawingObj& drawing,
    unsigned costCode, float scale, bool isMask, double& factor)
{
    factor = 1.0;
    if (!drawing.GetBottomLayerNode())
        return nullptr;
    int frameWidth = 0, frameHeight = 0;
    m_movie->GetFrameSize(frameWidth, frameHeight);

    auto shape = std::make_unique<flaGeometry>(m_movie->GetNewCharacterId());
    // Held in a member until the layers are done, so that textures met in ConvertBitmapColor are
    // charged to this drawing's item.
    m_costCode = m_sizeReporter->AddItem(cell->GetName(), costCode);
    shape->SetCostCode(m_costCode);

    GR_VectorDrawingObj* raw = nullptr;
    DB_CopyObject(&drawing, raw, const_cast<CM_PaletteList*>(m_palettes), m_scene);
    std::unique_ptr<GR_VectorDrawingObj> copy(raw);
    if (!copy) {
        m_costCode = 0;
        return nullptr;
    }
    m_optimizer.SetCurrentDrawing(copy.get(), scale);
    m_optimizer.SetFrameSize(frameWidth, frameHeight);
    m_optimizer.CleanUpInvisibleStrokes();
    // SWF edges are lines or quadratic curves, hence the degree of 2. WriteStroke reads its paths
    // from the simplified map.
    m_optimizer.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    const double pixelScale = std::fabs(double(scale));
    m_optimizer.SetPixelScale(pixelScale, pixelScale);
    m_optimizer.FilterLinearBeziers();
    m_optimizer.FilterColinearities();

    // The unit limit: measured in floating point with a floor of 1, so a
    // stage under 250 pixels still has its guard.
    m_lineFactor = 1.0;
    const auto stored = m_factors.find(&drawing);
    if (stored == m_factors.end()) {
        GR_Box2d box = drawing.GetBox();
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        if (!box.IsEmpty()) {
            // The box is stretched to take in the origin, because coordinates count and not only
            // size: a box from 900 to 1000 measures 1000, not 100.
            xMin = std::min(0.0, double(box.m_min.m_x));
            yMin = std::min(0.0, double(box.m_min.m_y));
            xMax = std::max(0.0, double(box.m_max.m_x));
            yMax = std::max(0.0, double(box.m_max.m_y));
        }
        const double unitsPerPixel = std::max(1.0, frameWidth / 250.0);
        const double extent = unitsPerPixel * std::max(xMax - xMin, yMax - yMin);
        if (extent > kCoordinateLimit) {
            // An extent of twice the limit gives a shrink of 0.5 and a factor of 2. The factor is
            // filed under the original drawing, because the copy does not outlive this call.
            const double shrink = kCoordinateLimit / extent;
            const GR_Matrix2x3 scaleDown(GR_Vector2d(shrink, 0), GR_Vector2d(0, shrink), GR_Point2d(0, 0));
            auto& simplified = const_cast<FL_DrawingOptimizer::SimplifiedMap&>(m_optimizer.GetSimplifiedMap());
            for (auto& entry : simplified)
                entry.second.m_path *= scaleDown;
            m_lineFactor = shrink;
            factor = 1.0 / shrink;
            m_factors[&drawing] = factor;
        }
    } else {
        factor = stored->second;
        m_lineFactor = 1.0 / factor;
    }

    m_optimizer.Merge(isMask);
    bool wrote = false;
    for (GR_LayerNode* node = copy->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer && ExportLayer(*shape, node->m_layer))
            wrote = true;
    // The optimizer has to let go of the copy before it is freed, or it would keep a dangling
    // pointer.
    m_optimizer.SetCurrentDrawing(nullptr, 1.0);
    copy.reset();
    m_costCode = 0;
    m_lineFactor = 1.0;
    if (!wrote)
        return nullptr;
    flaGeometry* result = shape.get();
    m_movie->AddNewCharacter(shape.release());
    return result;
}

bool FL_ExportDrawing::ExportLayer(flaGeometry& shape, const GR_Layer* layer)
{
    flaSubGeometry* sub = shape.AddChildGeometry();
    std::vector<GR_StrokeAccess> order;
    m_optimizer.FindOptimalTraversalOrder(layer, order);
    for (const GR_StrokeAccess& entry : order)
        WriteStroke(*sub, entry.GetStroke(), entry.GetExtremity() == GR_StrokeAccess::Head,
            entry.GetOutsideColor().Get(), entry.GetInsideColor().Get());
    // The last run is still open after the loop and belongs to this sub-geometry. The caches must
    // be emptied too, because their colours were created in it and cannot serve the next layer's
    // edges.
    CloseRun(*sub);
    m_lineCache.clear();
    m_fillCache.clear();
    return !order.empty();
}

// Ends the current run, if there is one: two or more points are handed to the sub-geometry with
// their style, and a shorter run is deleted. Kind -1 afterwards matches no curve.
void FL_ExportDrawing::CloseRun(flaSubGeometry& sub)
{
    if (!m_run)
        return;
    if (m_run->size() >= 2) {
        auto style = std::make_unique<flaStyle>();
        style->edgeKind = m_runKind == 0 ? flaStyle::curved : flaStyle::straight;
        style->fill0 = m_runFill0;
        style->fill1 = m_runFill1;
        style->line = m_runLine;
        sub.AddStroke(m_run, style.release());
    } else {
        delete m_run;
    }
    m_run = nullptr;
    m_runKind = -1;
}

void FL_ExportDrawing::WriteStroke(
    flaSubGeometry& sub, GR_VectorStroke* stroke, bool reverse, const GR_Color* outside, const GR_Color* inside)
{
    const auto& simplified = m_optimizer.GetSimplifiedMap();
    const auto found = simplified.find(stroke);
    GR_BezierPath2d path = found != simplified.end() ? found->second.m_path : stroke->GetPath();
    if (path.GetNumPointsOnCurve() < 2)
        return;
    // The curves as control-point lists, in the order they are written.
    std::vector<std::vector<GR_Point2d>> curves;
    // Neighbouring curves both include the point they share: on-curve indices 0, 3 and 6 give the
    // lists 0 to 3 and 3 to 6.
    for (unsigned k = 0; k + 1 < path.GetNumPointsOnCurve(); ++k) {
        std::vector<GR_Point2d> points;
        for (unsigned i = path.GetOnCurveIndex(k); i <= path.GetOnCurveIndex(k + 1); ++i)
            points.push_back(path.GetPoint(i));
        curves.push_back(std::move(points));
    }
    // Turning a path round takes both steps: A-B, B-C becomes B-C, A-B and then C-B, B-A.
    if (reverse) {
        std::reverse(curves.begin(), curves.end());
        for (auto& c : curves)
            std::reverse(c.begin(), c.end());
    }
    flaColor* line = GetLineColor(sub, *stroke);
    flaColor* fill0 = GetContourColor(sub, outside);
    flaColor* fill1 = GetContourColor(sub, inside);
    auto staged = [this](const GR_Point2d& p) {
        return m_stageMatrix.TransformVector(VS_Vector(float(p.m_x), float(p.m_y), 0.0f));
    };
    for (const auto& curve : curves) {
        const int degree = int(curve.size()) - 1;
        if (degree < 1 || degree > 3)
            continue;
        // Lines and cubics share kind 1, as a cubic is written as short lines; only quadratics are
        // stored as curves.
        const int kind = degree == 2 ? 0 : 1;
        const VS_Vector start = staged(curve.front());
        // The exact comparison works because a shared point goes through the same transform twice
        // and gives the same floats.
        const bool joined = m_run && !m_run->empty() && m_run->back().x == start.m_x && m_run->back().y == start.m_y;
        // Colours can be compared by address, since the caches return the same object for a
        // repeated key within a layer.
        if (!joined || kind != m_runKind || line != m_runLine || fill0 != m_runFill0 || fill1 != m_runFill1) {
            CloseRun(sub);
            m_run = new flaStroke;
            m_runKind = kind;
            m_runLine = line;
            m_runFill0 = fill0;
            m_runFill1 = fill1;
            // A straight run stores its start once and then only further points, while a curved
            // run takes all three points of each curve: two lines make 3 points, two quadratics 6.
            if (kind == 1)
                m_run->AddPoint(start.m_x, start.m_y);
        }
        if (degree == 1) {
            const VS_Vector end = staged(curve.back());
            m_run->AddPoint(end.m_x, end.m_y);
        } else if (degree == 2) {
            for (const GR_Point2d& p : curve) {
                const VS_Vector v = staged(p);
                m_run->AddPoint(v.m_x, v.m_y);
            }
        } else {
            // A cubic left by the simplification goes as a short polyline.
            for (int i = 1; i <= 8; ++i) {
                const VS_Vector v = staged(fledCubicAt(curve.data(), i / 8.0));
                m_run->AddPoint(v.m_x, v.m_y);
            }
        }
    }
}

flaColor* FL_ExportDrawing::GetLineColor(flaSubGeometry& sub, const GR_VectorStroke& stroke)
{
    const GR_LineStyle& style = stroke.GetLineStyle();
    if (style.GetLineType() < GR_LineStyle::kColoredLine)
        return nullptr;
    float width = 0.0f;
    if (style.GetLineType() == GR_LineStyle::kThickLine) {
        // The stage scale is the geometric mean of the two axis terms, with the sign dropped
        // because an axis may be flipped. Terms of 4 and -9 give 6; a thickness of 0.5 then makes
        // a width of 6, or 3 when m_lineFactor is 0.5.
        const double stage = std::sqrt(std::fabs(double(m_stageMatrix.m[0][0]) * m_stageMatrix.m[1][1]));
        width = float(stage * style.GetThickness() * 2.0 * m_lineFactor);
    }
    // Width belongs in the key, as one colour drawn at two widths needs two line styles.
    const std::pair<int64_t, float> key(style.GetColorID().GetValue(), width);
    const auto known = m_lineCache.find(key);
    if (known != m_lineCache.end())
        return known->second;
    flaColor* colour = ConvertColor(sub, style.GetColorID(), nullptr, width);
    m_lineCache[key] = colour;
    const CM_StylizedColor found = m_palettes->GetColor(m_scene, style.GetColorID());
    const auto* solid = dynamic_cast<const CM_Color*>(found.m_color);
    if (colour && solid && solid->GetColorType() == CM_Color::kSolid)
        AddColourToPaletteInformation(colour);
    return colour;
}

// The cache goes by the GR_Color object and not its colour id, because the object's own matrix
// enters gradient and texture fills. No colour means no fill on that side.
flaColor* FL_ExportDrawing::GetContourColor(flaSubGeometry& sub, const GR_Color* colour)
{
    if (!colour)
        return nullptr;
    const auto known = m_fillCache.find(colour);
    if (known != m_fillCache.end())
        return known->second;
    flaColor* converted = ConvertColor(sub, colour->GetColorID(), colour, 0.0f);
    m_fillCache[colour] = converted;
    if (converted)
        AddColourToPaletteInformation(converted);
    return converted;
}

// Points pass through the base, then the colour's own matrix, then the stage. The translation sits
// in row 3, so the factors apply from left to right.
flaMatrix FL_ExportDrawing::GetMatrix(const VS_Matrix& base, const GR_Color* reference) const
{
    VS_Matrix product = base;
    if (reference)
        product.MatrixMult(product, CGraphicOps::AffineToMatrix(reference->GetMatrix()));
    VS_Matrix stage;
    stage.PlanarMatrix(m_stageMatrix.m[0][0], m_stageMatrix.m[0][1], m_stageMatrix.m[1][0], m_stageMatrix.m[1][1],
        m_stageMatrix.m[3][0], m_stageMatrix.m[3][1], 0.0f);
    product.MatrixMult(product, stage);
    return flaMatrix(
        product.m[0][0], product.m[0][1], product.m[1][0], product.m[1][1], product.m[3][0], product.m[3][1]);
}

// A null reference marks a line, which takes one plain colour even if the palette entry is a
// gradient. An id without a palette colour gives null.
flaColor* FL_ExportDrawing::ConvertColor(
    flaSubGeometry& sub, const CM_ColorId_t& id, const GR_Color* reference, float width)
{
    const CM_StylizedColor found = m_palettes->GetColor(m_scene, id);
    if (!found.m_color)
        return nullptr;
    const long long colourId = id.GetValue();
    int frameWidth = 0, frameHeight = 0;
    m_movie->GetFrameSize(frameWidth, frameHeight);
    if (found.m_color->GetKindOfColor() == 1)
        return ConvertBitmapColor(sub, *found.m_color, found.m_style, reference, width, colourId);
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour)
        return nullptr;
    if (!reference)
        return sub.CreateLineColour(width, fledRgba(colour->GetColor(found.m_style)), colourId);
    switch (colour->GetColorType()) {
    case CM_Color::kSolid:
        return sub.CreateSolidColour(fledRgba(colour->GetColor(found.m_style)), colourId);
    case CM_Color::kLinearGradient:
    case CM_Color::kRadialGradient: {
        const bool linear = colour->GetColorType() == CM_Color::kLinearGradient;
        // In a frame 512 wide, span is 3.2 for a linear gradient and 1.6 for a radial one, so the
        // base scales are 0.3125 and 0.625, negative on y. The floor of 1 avoids dividing by zero.
        const double span = (linear ? 1638.4 : 819.2) / std::max(1, frameWidth);
        VS_Matrix base;
        base.PlanarMatrix(
            float(1.0 / span), 0.0f, 0.0f, float(1.0 / -span), linear ? 0.5f : 0.0f, linear ? 0.5f : 0.0f, 0.0f);
        flaGradientSteps steps;
        for (auto it = colour->Begin(found.m_style);
             it != colour->End(found.m_style) && steps.count < flaGradientSteps::kMaxSteps; ++it) {
            const double position = std::clamp(it->m_position, 0.0, 1.0);
            // The factor just under 256 makes 1.0 come out as 255 and 0.5 as 127; with 256 the end
            // stop would wrap to 0 in a byte.
            steps.ratios[steps.count] = uint8_t(255.9999 * position);
            steps.colours[steps.count] = fledRgba(it->m_color);
            ++steps.count;
        }
        return sub.CreateGradientColour(
            linear ? flaColor::linearGradient : flaColor::radialGradient, GetMatrix(base, reference), steps, colourId);
    }
    }
    return nullptr;
}

flaColor* FL_ExportDrawing::ConvertBitmapColor(flaSubGeometry& sub, const CM_BaseColorObj& texture,
    const CM_StyleId& style, const GR_Color* reference, float width, long long colourId)
{
    if (!reference)
        return sub.CreateLineColour(width, flaRGBA {0, 0, 0, 255}, colourId);
    const auto* pattern = dynamic_cast<const CM_Texture*>(&texture);
    const BM_Bitmap* bitmap = pattern ? pattern->GetBitmap(style) : nullptr;
    const int id = bitmap ? m_bitmaps->AddBitmapToMovie(*bitmap, m_costCode) : -1;
    // Without a usable bitmap the area stays visible as half-transparent black instead of losing
    // its fill.
    if (id < 0 || !bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return sub.CreateSolidColour(flaRGBA {0, 0, 0, 128}, colourId);
    int frameWidth = 0, frameHeight = 0;
    m_movie->GetFrameSize(frameWidth, frameHeight);
    const double fw = std::max(1, frameWidth);
    VS_Matrix base;
    // The scales work out as 20 x fw / size: with a frame 500 wide, a 100 x 50 bitmap gives 100 on
    // x and -200 on y.
    base.PlanarMatrix(float(1.0 / (bitmap->GetWidth() / fw / 20.0)), 0.0f, 0.0f,
        float(1.0 / (-double(bitmap->GetHeight()) / fw / 20.0)), 0.0f, 0.0f, 0.0f);
    return sub.CreateBitmapColour(true, id, GetMatrix(base, reference), colourId);
}

// Records the colour and palette names of a style once. The first palette that knows the id wins;
// an id of 0, or one found in no palette, adds nothing.
void FL_ExportDrawing::AddColourToPaletteInformation(const flaColor* colour)
{
    flaPalette* palette = m_movie->GetPaletteInformation();
    if (!palette || !colour || colour->m_colourId == 0 || palette->IsColourPresent(colour->m_styleKey))
        return;
    const CM_ColorId_t id = CM_ColorId_t::FromValue(colour->m_colourId);
    for (size_t i = 0; i < m_palettes->GetPaletteCount(); ++i) {
        const CM_Palette* entry = m_palettes->GetPalette(i);
        const CM_BaseColorObj* found = entry ? entry->GetColor(id) : nullptr;
        if (found) {
            palette->AddColourIndex(colour->m_styleKey, colour->m_colourId, found->GetName(), entry->GetName());
            return;
        }
    }
}

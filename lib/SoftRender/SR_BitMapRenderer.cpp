/*
 * Collects vector layers and images as software layers, then shades them row by row into the
 * canvas. The stack m_layers holds the state: StartNewImage pushes a container, the draw calls add
 * to whatever is on top, and stencil or flatten groups are pushed, then popped into the container
 * beneath. FinishImage prepares the top entry, shades it for each row, hands the row to the canvas
 * and deletes the stack. The free functions at the end work out the matrix, the outlines and the
 * shaders; texture shaders share the renderer's texture cache.
 */
#include "SR_BitMapRenderer.h"

#include "BM_QYRBitmap.h"
#include "BM_UncompressedBitmap.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_Texture.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_Layer.h"
#include "GR_LineStyle.h"
#include "GR_StrokeAccess.h"
#include "GR_TextLayer.h"
#include "GR_VectorStroke.h"
#include "PR_Preferences.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapShader.h"
#include "SR_GradientShader.h"
#include "SR_Layer.h"
#include "SR_Options.h"
#include "SR_Sampling.h"
#include "UT_Coordinate.h"
#include "VL_View.h"
#include "VS_QYRBitmapHook.h"

#include <cmath>

namespace {

bool DefaultTextureUseAA()
{
    return true;
}

SR_BitMapRenderer::OptionFunction g_textureUseAA = &DefaultTextureUseAA;

// The finest tolerance strokes are discretised with: a scale of zero or not
// a number still samples, coarsely.
constexpr float kMinimumTolerance = 1.0f / 65536.0f;

// Colour channels stay on the 0 to 255 scale while alpha is brought to 0..1, so an alpha of 51
// becomes 0.2.
SR_Colour PremultipliedOf(const CM_Rgba& c)
{
    return SR_Colour(SR_ColourNonPreMul(c.m_red, c.m_green, c.m_blue, c.m_alpha / 255.0f));
}

SR_Colour PremultipliedOf(const VS_RGBA& c)
{
    return SR_Colour(c);
}

double Distance(const SR_Vector3D& a, const SR_Vector3D& b)
{
    const SR_Vector3D d = a - b;
    return std::sqrt(d.m_x * d.m_x + d.m_y * d.m_y + d.m_z * d.m_z);
}

SR_Shader* GradientShader(
    const CM_Color& colour, const CM_StyleId& style, const GR_Matrix2x3& texture, const SR_Matrix& inverse)
{
    std::vector<SR_GradientShader::ColourPos> stops;
    for (auto entry = colour.Begin(style); entry != colour.End(style); ++entry) {
        const CM_Rgba& c = entry->m_color;
        stops.push_back(
            {SR_ColourNonPreMul(c.m_red, c.m_green, c.m_blue, c.m_alpha / 255.0f), float(entry->m_position)});
    }
    // A gradient needs two stops: one paints its own colour, none the
    // colour's plain value.
    if (stops.empty())
        return new SR_ConstantShader(PremultipliedOf(colour.GetColor(style)));
    if (stops.size() == 1)
        return new SR_ConstantShader(SR_Colour(stops.front().m_colour));
    const bool radial = colour.GetColorType() == CM_Color::kRadialGradient;
    if (stops.size() < 3)
        return new SR_GradientShaderDual(texture, inverse, stops, radial);
    return new SR_GradientShaderMultiple(texture, inverse, stops, radial);
}

// Strokes of the layer into one array, in the layer's order.
void DiscretizeStrokes(CGraphicOps& ops, const GR_Layer& layer, SR_StrokeInfoMap& map, std::vector<GR_Point2d>& points)
{
    float tolerance = float(ops.GetDiscretizationScale());
    // Drawing mode uses the largest power of two not above twice the tolerance, so nearby scales
    // share one value: 0.3 doubles to 0.6 and gives 0.5, and 0.25 gives 0.5 as well.
    if (ops.IsInDrawingMode()) {
        int exponent = 0;
        std::frexp(tolerance * 2.0f, &exponent);
        tolerance = std::ldexp(1.0f, exponent - 1);
    }
    // Written as a negation so that a value that is not a number, which fails the comparison, also
    // takes the minimum.
    if (!(tolerance >= kMinimumTolerance))
        tolerance = kMinimumTolerance;
    const GR_BezierPathDiscretizer discretizer(tolerance, nullptr);
    for (GR_VectorStroke* stroke : layer) {
        // A stroke listed twice is discretised once; both uses then share its range of points.
        if (!stroke || map.count(stroke))
            continue;
        SR_DiscretizedVectorStrokeInfo info;
        // Keeps an index and not a pointer, because the array may move as later strokes are
        // appended.
        info.m_start = int32_t(points.size());
        discretizer.Discretize(stroke->GetPath(), points);
        info.m_count = int32_t(points.size()) - info.m_start;
        map[stroke] = info;
    }
}

// The colour of a visible stroke's line style.
VS_RGBA StrokeColour(CGraphicOps& ops, const GR_LineStyle& style)
{
    const CM_StylizedColor found = ops.GetColor(style.GetColorID());
    // A texture does not colour a line: packed colour 0 goes through ApplyColor and is made
    // opaque.
    if (found.m_color && found.m_color->GetKindOfColor() != 0) {
        VS_RGBA colour = ops.ApplyColor(0ul);
        colour.m_alpha = 255;
        return colour;
    }
    const auto* plain = dynamic_cast<const CM_Color*>(found.m_color);
    // A gradient line takes the gradient's colour at position 0. Its alpha is masked off for
    // ApplyColor and put back afterwards.
    if (plain && plain->GetColorType() != CM_Color::kSolid) {
        const CM_Rgba start = plain->GetColor(found.m_style, 0.0);
        VS_RGBA colour = ops.ApplyColor((unsigned long)(start.Packed() & 0xFFFFFFu));
        colour.m_alpha = start.m_alpha;
        return colour;
    }
    return ops.ApplyColor(style.GetColorID());
}

} // namespace

void SR_BitMapRenderer::SetTextureUseAAOption(OptionFunction option)
{
    g_textureUseAA = option ? option : &DefaultTextureUseAA;
}

SR_BitMapRenderer::SR_BitMapRenderer(bool textureAntiAliasing, bool exactTransparency, bool, bool,
    bool coverageAntiAliasing, bool edgeAntiAliasing, bool alphaOutput)
    : m_textureAntiAliasing(textureAntiAliasing)
    , m_exactTransparency(exactTransparency)
    , m_coverageAntiAliasing(coverageAntiAliasing)
    , m_edgeAntiAliasing(edgeAntiAliasing)
    , m_alphaOutput(alphaOutput)
{ }

SR_BitMapRenderer::~SR_BitMapRenderer()
{
    // The layers go first, since their shaders were given a pointer to the texture cache.
    DeleteStack();
    m_textures.Purge();
}

void SR_BitMapRenderer::DeleteStack()
{
    for (SR_LayerContainer* container : m_layers) {
        // An entry that is also an SR_Layer, such as a stencil or flatten group, is deleted
        // through that type, a plain container through its own.
        if (auto* layer = dynamic_cast<SR_Layer*>(container))
            delete layer;
        else
            delete container;
    }
    m_layers.clear();
}

SR_LayerContainer* SR_BitMapRenderer::Top()
{
    // Drawing without StartNewImage starts an image.
    if (m_layers.empty())
        m_layers.push_back(new SR_LayerContainer);
    return m_layers.back();
}

void SR_BitMapRenderer::AddToTop(SR_Layer* layer)
{
    Top()->Add(layer);
}

void SR_BitMapRenderer::StartNewImage()
{
    if (m_textureAntiAliasing && g_textureUseAA()) {
        // A negative preference counts as 0, and a budget of 0 turns filtered textures off in the
        // draw calls and in FinishImage.
        const int32_t budget = PR_Preferences::GetInstance().GetTextureMemoryBufferSize();
        m_textures.AdjustMemory(budget > 0 ? uint64_t(budget) : 0u);
    }
    m_layers.push_back(new SR_LayerContainer);
}

void SR_BitMapRenderer::FinishImage()
{
    if (auto* canvas = dynamic_cast<SR_BitMapCanvas*>(GetCanvas()); canvas && !m_layers.empty()) {
        SR_Options options;
        options.m_edgeAntiAliasing = m_edgeAntiAliasing;
        options.m_filteredTextures = m_textures.GetBudget() > 0;
        options.m_alphaOutput = m_alphaOutput;
        SR_LayerContainer* top = m_layers.back();
        top->Prepare(canvas, options);
        const int width = int(std::min(canvas->Width(), unsigned(INT32_MAX)));
        SR_TSP_MemoryPool* pool = m_exactTransparency ? SR_Sampling::CreatePool(width) : nullptr;
        {
            // The pool exists just for exact transparency, and the scope ends the sampling before
            // that pool is deleted.
            SR_Sampling sampling(width, 0, m_exactTransparency, m_coverageAntiAliasing, pool);
            for (int row = 0; row < int(canvas->Height()); ++row) {
                sampling.Reset(row);
                top->Shade(sampling);
                canvas->Compose(options, row, sampling);
            }
        }
        SR_Sampling::DeletePool(pool);
    }
    DeleteStack();
    m_textures.ClearUnused();
}

void SR_BitMapRenderer::BeginStencil(bool)
{
    // Makes sure a container lies beneath, into which ClearStencil can later put the group.
    Top();
    m_layers.push_back(new SR_StencilLayer);
}

void SR_BitMapRenderer::EndStencil()
{
    // The group stays on the stack: what is drawn after this still goes into it, until
    // ClearStencil moves it down.
    if (auto* stencil = dynamic_cast<SR_StencilLayer*>(Top()))
        stencil->EndStencil();
}

void SR_BitMapRenderer::ClearStencil()
{
    // With a single entry there is nothing beneath to receive the group. A top entry of another
    // kind, as when calls are not paired, is left alone.
    if (m_layers.size() < 2)
        return;
    if (auto* stencil = dynamic_cast<SR_StencilLayer*>(m_layers.back())) {
        m_layers.pop_back();
        m_layers.back()->Add(stencil);
    }
}

void SR_BitMapRenderer::BeginFlatten(CGraphicOps&, bool)
{
    Top();
    m_layers.push_back(new SR_FlattenLayer);
}

void SR_BitMapRenderer::EndFlatten(CGraphicOps&, bool, const VS_RGBA&)
{
    if (m_layers.size() < 2)
        return;
    if (auto* flatten = dynamic_cast<SR_FlattenLayer*>(m_layers.back())) {
        m_layers.pop_back();
        m_layers.back()->Add(flatten);
    }
}

void SR_BitMapRenderer::DrawImageBoundingBox(CGraphicOps&, BM_QYRBitmap*, VS_RGBA) { }

void SR_BitMapRenderer::DrawText(CGraphicOps& ops, const GR_TextLayer* textLayer)
{
    if (textLayer)
        textLayer->DrawImage(ops);
}

void SR_BitMapRenderer::DrawVector(CGraphicOps& ops, const GR_Layer* layer)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !layer)
        return;
    VS_Matrix model;
    canvas->GetModelMatrix(model);
    SR_Matrix m;
    if (!SetTransformation(ops, model, m))
        return;
    SR_Matrix inverse;
    inverse.MatrixInverse(m);
    const SR_Vector3D x = m.TransformFloatingVector({1.0, 0.0, 0.0});
    const SR_Vector3D y = m.TransformFloatingVector({0.0, 1.0, 0.0});
    // Canvas y grows downwards, so a plain upright layer has x = (1, 0) and y = (0, -1), whose
    // cross product is -1; a positive one means the layer is flipped.
    const bool mirrored = SR_Vector3D::CrossProduct(x, y).m_z > 0.0;

    SR_StrokeInfoMap map;
    std::vector<GR_Point2d> points;
    DiscretizeStrokes(ops, *layer, map, points);

    auto drawing = std::make_unique<SR_DrawingLayer>();
    const bool filtered = m_textures.GetBudget() > 0;
    for (auto contour = layer->GetContourBegin(); contour != layer->GetContourEnd(); ++contour)
        if (SR_Polygon* polygon
            = CreatePolygon(ops, *contour, map, points, m, inverse, filtered, &m_textures, mirrored, false, true))
            drawing->Polygons().Add(polygon);

    // While a stencil's mask is being built, contours alone count and lines are left out.
    if (!Top()->IsBuildingMask()) {
        const GR_Point2d o = m.Transform2D(0.0, 0.0), unit = m.Transform2D(0.0, 1.0);
        // Length in pixels of one layer unit along y: with 2 pixels a unit, a thickness of 3 gives
        // 6, while coloured lines keep 0.5 at any scale.
        const double worldUnit = std::hypot(unit.m_x - o.m_x, unit.m_y - o.m_y);
        for (GR_VectorStroke* stroke : *layer) {
            if (!stroke)
                continue;
            const GR_LineStyle& style = stroke->GetLineStyle();
            float w;
            if (style.GetLineType() == GR_LineStyle::kColoredLine)
                w = 0.5f;
            else if (style.GetLineType() == GR_LineStyle::kThickLine)
                w = float(style.GetThickness() * worldUnit);
            else
                continue;
            const SR_DiscretizedVectorStrokeInfo& info = map[stroke];
            if (info.m_count <= 0)
                continue;
            const VS_RGBA colour = StrokeColour(ops, style);
            auto polyLine = std::make_unique<SR_PolyLine>(w, nullptr);
            for (int32_t i = 0; i < info.m_count; ++i) {
                const GR_Point2d& p = points[std::size_t(info.m_start + i)];
                const GR_Point2d q = m.Transform2D(p.m_x, p.m_y);
                polyLine->Add({float(q.m_x), float(q.m_y)});
            }
            drawing->PolyLines(colour.Packed(), PremultipliedOf(colour)).Add(polyLine.release());
        }
    }
    AddToTop(drawing.release());
}

void SR_BitMapRenderer::DrawImage(CGraphicOps& ops, BM_QYRBitmap* record)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !record)
        return;
    VS_Matrix model;
    canvas->GetModelMatrix(model);
    SR_Matrix m;
    if (!SetTransformation(ops, model, m))
        return;
    SR_Matrix inverse;
    inverse.MatrixInverse(m);
    const float w = float(UT_COORDINATE_WORLD_SIZE);
    // Height over width; a width of 0 falls back to the height and avoids dividing by zero.
    const float r
        = record->GetWidth() == 0 ? float(record->GetHeight()) : float(record->GetHeight()) / float(record->GetWidth());
    GR_Matrix2x3 texture;
    // Maps the centred rectangle to 0..1 on both axes: x = -w/2 gives -0.5 + 0.5 = 0 and w/2 gives
    // 1. A 200 by 100 picture has r = 0.5, so its height is half of w.
    texture.Multiply(GR_Matrix2x3::CreateScale(GR_Vector2d(1.0 / w, 1.0 / (r * w))),
        GR_Matrix2x3::CreateTranslate(GR_Vector2d(0.5, 0.5)));
    // The record's texture is cached under the id of its canvas hook, which
    // no other record ever gets.
    auto* hook = dynamic_cast<VS_QYRBitmapHook*>(record->GetHook());
    // Created at the first draw and kept on the record, so that later draws find the same cached
    // texture.
    if (!hook) {
        hook = new VS_QYRBitmapHook;
        record->SetHook(hook);
    }
    // Bit 32 keeps these keys apart from those of contour textures, whose first part is 0: hook id
    // 5 gives 0x100000005.
    const SR_TextureKey key {uint64_t(hook->GetCanvasObjId()) | uint64_t(1) << 32, UT_Id(0)};
    auto* shader = new SR_BitMapShader(
        texture, inverse, key, record->GetBitmap(), false, m_textures.GetBudget() > 0, &m_textures);
    if (!ops.GetColorTransform()->IsIdentityColorTransform())
        SetShaderColourTransform(ops, *shader);
    auto* polygon = new SR_Polygon(false, shader);
    const float h = r * w;
    for (const auto& [x, y] : {std::pair {-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}}) {
        const GR_Point2d p = m.Transform2D(x, y);
        polygon->Add(float(p.m_x), float(p.m_y));
    }
    auto* drawing = new SR_DrawingLayer;
    drawing->Polygons().Add(polygon);
    AddToTop(drawing);
}

// Builds the flat matrix from layer to canvas pixels. One product, a, comes from the context's
// whole matrix; the other, b, from the view and the canvas size. The result takes its shape from
// b, but its scale and its origin from a. Returns false, leaving out untouched, when the origin's
// depth in a is above 1.
bool SetTransformation(const CGraphicOps& constOps, const VS_Matrix& model, SR_Matrix& out)
{
    // The context computes its products on demand.
    CGraphicOps ops = constOps;
    SR_Matrix a;
    a.MatrixMult(model, ops.GetMatrix());
    const SR_Vector3D o = a.Transform({0.0, 0.0, 0.0});
    if (o.m_z > 1.0)
        return false;
    unsigned width = 0, height = 0;
    if (VS_Canvas* canvas = ops.GetVisualBuilder())
        canvas->GetDimension(width, height);
    // Turns -1..1 into pixels with y pointing down: at 200 by 100, (-1, 1) lands on (0, 0) and (1,
    // -1) on (200, 100).
    SR_Matrix s(SR_Matrix::SCALE, width / 2.0, -(height / 2.0), 1.0);
    s.Translate({width / 2.0, height / 2.0, 0.0});
    SR_Matrix view;
    if (VL_View* v = ops.GetView()) {
        view.MatrixMult(ops.GetViewMatrix(), v->GetGrabberMatrix());
    } else {
        VS_Matrix identity = VS_Matrix::CreateIdentity();
        view.MatrixMult(ops.GetViewMatrix(), identity);
    }
    SR_Matrix b;
    b.MatrixMult(model, view);
    b.MatrixMult(b, s);
    const double lengthA = Distance(a.Transform({1.0, 1.0, 0.0}), o);
    const double lengthB = Distance(b.Transform({1.0, 1.0, 0.0}), b.Transform({0.0, 0.0, 0.0}));
    // Compares the image of the diagonal (1, 1): 3 long in a and 1.5 in b gives a scale of 2.
    const double scale = lengthA / lengthB;
    out.MatrixMult(SR_Matrix(SR_Matrix::SCALE, scale, scale, 1.0), b);
    const SR_Vector3D p = out.Transform({0.0, 0.0, 0.0});
    // Moves the origin to where a puts it; this has to follow the scaling, since p is measured on
    // the scaled matrix.
    out.Translate({o.m_x - p.m_x, o.m_y - p.m_y, 0.0});
    return true;
}

SR_Polygon* CreatePolygon(CGraphicOps& ops, const GR_Contour* contour, SR_StrokeInfoMap& map,
    std::vector<GR_Point2d>& points, const SR_Matrix& m, const SR_Matrix& inverse, bool filtered,
    SR_TextureManager* manager, bool mirrored, bool, bool)
{
    // An outline contour is a hole, fed below through the contour that contains it.
    if (!contour || contour->IsOutlineContour())
        return nullptr;
    const UT_SharedPtr<GR_Color> inside = contour->GetInsideColor();
    if (!inside || inside->GetColorID() == UT_Id(-1))
        return nullptr;
    const CM_StylizedColor found = ops.GetColor(inside->GetColorID());
    GR_Matrix2x3 texture;
    // The fill's matrix is inverted to lead from the layer into the texture; when it has no
    // inverse, textures and gradients fall back to one constant colour.
    const bool invertible = texture.MatrixInverse(inside->GetMatrix());
    SR_Shader* shader = nullptr;
    if (found.m_color && found.m_color->GetKindOfColor() != 0) {
        const auto* textureColour = dynamic_cast<const CM_Texture*>(found.m_color);
        BM_Bitmap* bitmap = textureColour ? textureColour->GetBitmap(found.m_style) : nullptr;
        if (dynamic_cast<BM_UncompressedBitmap*>(bitmap) && invertible) {
            shader = new SR_BitMapShader(texture, inverse, SR_TextureKey {0, inside->GetColorID()}, bitmap,
                textureColour->IsTile(found.m_style), filtered, manager);
        } else {
            // A texture that cannot be shown paints the transform's black.
            VS_RGBA colour = ops.ApplyColor(0ul);
            colour.m_alpha = 255;
            shader = new SR_ConstantShader(PremultipliedOf(colour));
        }
    } else if (const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
               colour && colour->GetColorType() != CM_Color::kSolid) {
        if (invertible)
            shader = GradientShader(*colour, found.m_style, texture, inverse);
        else
            shader = new SR_ConstantShader(PremultipliedOf(colour->GetColor(found.m_style)));
    } else {
        shader = new SR_ConstantShader(PremultipliedOf(ops.ApplyColor(inside->GetColorID())));
    }
    SetShaderColourTransform(ops, *shader);
    auto polygon = std::make_unique<SR_Polygon>(mirrored, shader);
    // No boundary meets more strokes than twice those of its layer.
    const std::size_t maxSteps = 2 * map.size() + 2;
    // The result is ignored: a boundary too short to enclose an area adds no outline, and the
    // polygon is returned all the same.
    FeedContourPointsToPolygon(contour, map, points, polygon.get(), m, maxSteps);
    for (const GR_Component* component : contour->GetChildren())
        if (const GR_Contour* hole = component ? component->GetOutlineContour() : nullptr)
            FeedContourPointsToPolygon(hole, map, points, polygon.get(), m, maxSteps);
    return polygon.release();
}

// Walks the boundary twice: first to see that it has enough points, then to add them. Returns
// false when it is too short, in which case the polygon is untouched, or when the walk runs past
// maxSteps.
bool FeedContourPointsToPolygon(const GR_Contour* contour, SR_StrokeInfoMap& map, std::vector<GR_Point2d>& points,
    SR_Polygon* polygon, const SR_Matrix& m, std::size_t maxSteps)
{
    const auto infoOf = [&map](GR_VectorStroke* stroke) {
        const auto found = map.find(stroke);
        return found == map.end() ? SR_DiscretizedVectorStrokeInfo() : found->second;
    };
    int64_t sum = 0;
    std::size_t steps = 0;
    bool accepted = false;
    contour->ForEachArrival([&](const GR_StrokeAccess& e) {
        // A stroke's last point is the first of the next, so each adds its count less one. Three
        // strokes of two points give 3 and are accepted, two give 2 and are not.
        sum += int64_t(infoOf(e.GetStroke()).m_count) - 1;
        accepted = sum > 2;
        return !accepted && ++steps < maxSteps;
    });
    if (!accepted)
        return false;
    polygon->OpenOutline();
    steps = 0;
    bool closed = true;
    contour->ForEachArrival([&](const GR_StrokeAccess& e) {
        // A boundary that does not come back to its start could loop for ever without this limit.
        if (++steps > maxSteps) {
            closed = false;
            return false;
        }
        const SR_DiscretizedVectorStrokeInfo info = infoOf(e.GetStroke());
        const auto add = [&](int32_t index) {
            const GR_Point2d& p = points[std::size_t(index)];
            const GR_Point2d q = m.Transform2D(p.m_x, p.m_y);
            polygon->Add(float(q.m_x), float(q.m_y));
        };
        // Leaves out the point shared with the next stroke. With start 10 and count 4, a walk from
        // the tail adds 10, 11, 12, and the opposite way adds 13, 12, 11.
        if (e.GetExtremity() == GR_StrokeAccess::Tail) {
            for (int32_t i = info.m_start; i <= info.m_start + info.m_count - 2; ++i)
                add(i);
        } else {
            for (int32_t i = info.m_start + info.m_count - 1; i >= info.m_start + 1; --i)
                add(i);
        }
        return true;
    });
    polygon->CloseOutline();
    return closed;
}

void SetShaderColourTransform(CGraphicOps& ops, SR_Shader& shader)
{
    const GR_GraphicOpsColorTransform* transform = ops.GetColorTransform();
    if (!transform || transform->IsIdentityColorTransform())
        return;
    if (transform->m_redMult != 1.0f || transform->m_greenMult != 1.0f || transform->m_blueMult != 1.0f
        || transform->m_alphaMult != 1.0f)
        shader.SetMultiplicativeColourTransform(
            transform->m_redMult, transform->m_greenMult, transform->m_blueMult, transform->m_alphaMult);
    // Alpha's offset is brought to 0..1 while the colour offsets stay on 0 to 255, as in
    // PremultipliedOf: 51 becomes 0.2.
    if (transform->m_redAdd != 0.0f || transform->m_greenAdd != 0.0f || transform->m_blueAdd != 0.0f
        || transform->m_alphaAdd != 0.0f)
        shader.SetAdditiveColourTransform(
            transform->m_redAdd, transform->m_greenAdd, transform->m_blueAdd, transform->m_alphaAdd / 255.0f);
}

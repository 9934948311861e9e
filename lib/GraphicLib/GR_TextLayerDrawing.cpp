#include "GR_TextLayer.h"

#include "CGraphicOps.h"
#include "GR_ColorTransformAutoSetter.h"
#include "GR_DrawingAccess.h"
#include "GR_GraphicOpsColorTransform.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_PickingColorTransform.h"
#include "GR_TextGlyphLines.h"
#include "GR_TextLayerData.h"
#include "GR_TextLayerRenderer.h"
#include "GR_VectorDrawingObj.h"
#include "UT_Node.h"
#include "VS_Canvas.h"
#include "VS_CanvasObj.h"
#include "VS_Matrix.h"
#include "VS_Shader.h"

#include "FM_VectorGlyphSized.h"
#include "FM_const_StrokeIterator.h"

#include <utility>

namespace {

// A drawing with one empty layer on top, ready for glyph strokes, and not
// yet merged.
std::unique_ptr<GR_VectorDrawingObj> NewGlyphDrawing(GR_Layer*& layer)
{
    auto drawing = std::make_unique<GR_VectorDrawingObj>();
    drawing->SetMergeCode(1);
    layer = new GR_Layer(drawing.get(), GR_Layer::kDefault);
    auto* node = new GR_LayerNode(layer);
    if (!drawing->InsertNodeAt(UT_NodePosition { 0, drawing->GetLayerCount() }, *node)) {
        delete node;
        layer = nullptr;
    }
    return drawing;
}

// Glyph contours overlap and cross (an o inside a box, accents): an editor
// batch merges them and gives every face its fill. That needs a context for
// the colours; a drawing built without one keeps merge code 1 until a
// context comes.
void ResolveFills(GR_VectorDrawingObj& drawing, CGraphicOps* ops)
{
    if (!ops)
        return;
    if (drawing.IsColorCoherent()) {
        drawing.SetMergeCode(0);
        return;
    }
    GR_DrawingAccess access(ops);
    access.SetCurrentDrawing(&drawing);
}

// Puts back the model matrix of a context at the end of a scope.
class ModelRestorer
{
public:
    explicit ModelRestorer(CGraphicOps& ops)
        : m_ops(ops)
        , m_model(ops.GetModelMatrix())
    { }
    ~ModelRestorer() { m_ops.SetModelMatrix(m_model); }

private:
    CGraphicOps& m_ops;
    VS_Matrix m_model;
};

VS_Vector V(const GR_Point2d& p)
{
    return VS_Vector(float(p.m_x), float(p.m_y), 0.0f);
}

} // namespace

std::unique_ptr<GR_VectorDrawingObj> GR_TextLayer::createDrawing(CGraphicOps* ops) const
{
    GR_Layer* layer = nullptr;
    std::unique_ptr<GR_VectorDrawingObj> drawing = NewGlyphDrawing(layer);
    if (layer)
        m_selection.buildLayer(
            layer, nullptr, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing);
    ResolveFills(*drawing, ops);
    return drawing;
}

std::unique_ptr<GR_VectorDrawingObj> GR_TextLayer::createSelectionDrawing(
    std::vector<GR_Box2d>* boxes, CGraphicOps* ops) const
{
    GR_Layer* layer = nullptr;
    std::unique_ptr<GR_VectorDrawingObj> drawing = NewGlyphDrawing(layer);
    if (!layer)
        return nullptr;
    m_selection.buildSelectionLayer(
        layer, nullptr, boxes, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing);
    if (layer->GetNumStrokes() == 0)
        return nullptr;
    ResolveFills(*drawing, ops);
    return drawing;
}

const GR_VectorDrawingObj& GR_TextLayer::getDrawing(CGraphicOps* ops) const
{
    if (!m_glyphDrawing)
        m_glyphDrawing = createDrawing(ops).release();
    else if (m_glyphDrawing->GetMergeCode() != 0)
        ResolveFills(*m_glyphDrawing, ops);
    return *m_glyphDrawing;
}

std::unique_ptr<GR_VectorDrawingObj> GR_TextLayer::getTransfoDrawing() const
{
    CGraphicOps ops(CGraphicOps::DefaultRenderer());
    ops.TransformModel(m_transform);
    GR_Layer* layer = nullptr;
    std::unique_ptr<GR_VectorDrawingObj> drawing = NewGlyphDrawing(layer);
    // The outlines themselves are placed: the exporters that take this
    // drawing draw it in the drawing's space.
    if (layer)
        m_selection.buildLayer(
            layer, &m_transform, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing);
    ResolveFills(*drawing, &ops);
    return drawing;
}

const GR_TextLayout::ScaledOutline* GR_TextGlyphOutlines::Get(const GR_TextGlyph& glyph)
{
    const Key key(glyph.font, int(glyph.style), glyph.code, glyph.size);
    auto found = m_outlines.find(key);
    if (found != m_outlines.end())
        return &found->second;
    const FM_VectorGlyphSized* outline = nullptr;
    if (FontManager::getGlyph(glyph.font, glyph.style, glyph.code, outline) != 0 || !outline)
        return nullptr;
    if (m_outlines.size() >= kMaxOutlines)
        m_outlines.clear();
    GR_TextLayout::ScaledOutline& scaled = m_outlines[key];
    FM_const_StrokeIterator begin = outline->strokeBegin();
    GR_TextLayout::ScaleGlyph(glyph.size * GR_TextLayout::kFontScaleFactor, begin, outline->strokeEnd(), scaled);
    return &scaled;
}

void GR_TextLayer::updateGlyphLines(CGraphicOps& ops) const
{
    if (!m_glyphLinesStale)
        return;
    m_glyphLinesStale = false;
    if (!m_glyphOutlines)
        m_glyphOutlines = std::make_unique<GR_TextGlyphOutlines>();
    // The glyphs of the layout before stay in the lines they made; this
    // list is laid out again at every change and keeps its room.
    std::vector<GR_TextGlyph>& glyphs = m_glyphOutlines->laidOut;
    if (!m_selection.compGlyphs(
            &glyphs, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing)) {
        m_glyphLines.clear();
        return;
    }
    // The lines that draw something, in order; the k-th is kept when the
    // k-th drawn before holds the same glyphs at the same places.
    std::vector<std::unique_ptr<GR_TextGlyphLine>> lines;
    size_t k = 0;
    for (size_t first = 0; first < glyphs.size();) {
        size_t last = first + 1;
        while (last < glyphs.size() && glyphs[last].line == glyphs[first].line)
            ++last;
        std::unique_ptr<GR_TextGlyphLine> line;
        if (k < m_glyphLines.size() && m_glyphLines[k]
            && std::equal(glyphs.begin() + first, glyphs.begin() + last, m_glyphLines[k]->glyphs.begin(),
                m_glyphLines[k]->glyphs.end()))
            line = std::move(m_glyphLines[k]);
        else {
            line = std::make_unique<GR_TextGlyphLine>();
            line->glyphs.assign(glyphs.begin() + first, glyphs.begin() + last);
            GR_Layer* layer = nullptr;
            line->drawing = NewGlyphDrawing(layer);
            if (layer)
                for (const GR_TextGlyph& glyph : line->glyphs)
                    if (const GR_TextLayout::ScaledOutline* outline = m_glyphOutlines->Get(glyph))
                        GR_TextLayout::DrawScaledGlyph(*outline, glyph.pen, glyph.fillColor, *layer);
        }
        lines.push_back(std::move(line));
        ++k;
        first = last;
    }
    m_glyphLines = std::move(lines);
}

void GR_TextLayer::Draw(CGraphicOps& ops) const
{
    ModelRestorer restore(ops);
    ops.TransformModel(m_transform);
    // A glyph drawing read without a context (saving) is merged now that
    // one comes.
    if (m_glyphDrawing && m_glyphDrawing->GetMergeCode() != 0)
        ResolveFills(*m_glyphDrawing, &ops);
    updateGlyphLines(ops);
    GR_TextLayerRenderer& renderer = GR_TextLayerRenderer::Instance();
    const float scale = GR_LayerRenderer::GetDiscretizationScale(ops);
    std::vector<std::pair<const GR_Layer*, VS_Shader*>> shown;
    shown.reserve(m_glyphLines.size());
    for (const auto& line : m_glyphLines) {
        if (line->drawing->GetMergeCode() != 0)
            ResolveFills(*line->drawing, &ops);
        const GR_Layer* top = line->drawing->GetTopLayer();
        if (!top)
            continue;
        SmPtr<VS_Shader>& list = line->displayLists[scale];
        if (!list.Get())
            list = SmPtr<VS_Shader>(renderer.BuildCanvasObj(ops, top, true, true, 2.0));
        VS_Shader* shader = list.Get();
        if (!shader) {
            line->displayLists.erase(scale);
            continue;
        }
        if (shader->IsColorDirty())
            renderer.RefreshColors(ops, top, shader);
        shown.emplace_back(top, shader);
    }
    if (shown.empty())
        return;

    const VS_Vector none;
    switch (ops.GetRenderPurpose()) {
    case CGraphicOps::kDrawingPicking: {
        // The whole text is one pickable object.
        GR_PickingColorTransform* picking = ops.GetPickingTransform();
        if (!picking)
            return;
        GR_PickingColorTransform::Context saved =
            picking->BeginPickableObj(new GR_TextLayerData(const_cast<GR_TextLayer*>(this)));
        if (VS_Canvas* canvas = ops.GetVisualBuilder())
            canvas->AddColor(ops.ApplyColor(0ul));
        for (const auto& [top, shader] : shown) {
            renderer.ApplySPPicking(ops, top, shader);
            shader->SetColorDirty(true);
            shader->Draw(ops, nullptr, false, none, none, 2);
        }
        picking->EndPickableObj(saved);
        return;
    }
    case CGraphicOps::kScenePlanningPicking:
        for (const auto& [top, shader] : shown) {
            renderer.ApplySPPicking(ops, top, shader);
            shader->SetColorDirty(true);
            shader->Draw(ops, nullptr, false, none, none, 2);
        }
        return;
    default:
        for (const auto& [top, shader] : shown)
            renderer.ReplayForDisplay(ops, top, shader);
    }
}

void GR_TextLayer::DrawImage(CGraphicOps& ops) const
{
    ModelRestorer restore(ops);
    ops.TransformModel(m_transform);
    const_cast<GR_VectorDrawingObj&>(getDrawing(&ops)).Draw(ops);
}

void GR_TextLayer::DrawSelection(CGraphicOps& ops) const
{
    std::vector<GR_Box2d> boxes;
    std::unique_ptr<GR_VectorDrawingObj> selection = createSelectionDrawing(&boxes, &ops);
    if (!selection)
        return;
    if (VS_Canvas* canvas = ops.GetVisualBuilder()) {
        const double grow = ops.DeviceToWorld(1.0);
        for (const GR_Box2d& box : boxes) {
            const double x0 = box.m_min.m_x - grow, y0 = box.m_min.m_y - grow;
            const double x1 = box.m_max.m_x + grow, y1 = box.m_max.m_y + grow;
            canvas->AddColor(VS_RGBA(0, 0, 0, 255));
            canvas->BeginTriangleFan();
            for (const GR_Point2d& corner : { GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1),
                     GR_Point2d(x0, y1) })
                canvas->AddVertice(V(m_transform.Transform(corner)));
            canvas->EndObject();
        }
    }
    // Every colour of the selected glyphs becomes opaque white.
    GR_GraphicOpsColorTransform white;
    white.m_redMult = white.m_greenMult = white.m_blueMult = white.m_alphaMult = 0.0f;
    white.m_redAdd = white.m_greenAdd = white.m_blueAdd = white.m_alphaAdd = 255.0f;
    GR_ColorTransformAutoSetter setter(ops);
    setter.Set(&white);
    ModelRestorer restore(ops);
    ops.TransformModel(m_transform);
    selection->Draw(ops);
}

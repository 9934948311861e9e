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

#include <algorithm>
#include <limits>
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
    if (!drawing->InsertNodeAt(UT_NodePosition {0, drawing->GetLayerCount()}, *node)) {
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

const GR_TextGlyphOutlines::Entry* GR_TextGlyphOutlines::Get(const GR_TextGlyph& glyph)
{
    const Key key(glyph.font, int(glyph.style), glyph.code, glyph.size);
    auto found = m_outlines.find(key);
    if (found != m_outlines.end())
        return &found->second;
    const FM_VectorGlyphSized* outline = nullptr;
    if (FontManager::getGlyph(glyph.font, glyph.style, glyph.code, outline) != 0 || !outline)
        return nullptr;
    Entry& entry = m_outlines[key];
    FM_const_StrokeIterator begin = outline->strokeBegin();
    GR_TextLayout::ScaleGlyph(glyph.size * GR_TextLayout::kFontScaleFactor, begin, outline->strokeEnd(), entry.outline);
    // The curves lie inside their control points.
    for (const GR_Point2d& p : entry.outline.points) {
        if (entry.lo > entry.hi) {
            entry.lo = entry.hi = p.m_x;
            continue;
        }
        entry.lo = std::min(entry.lo, p.m_x);
        entry.hi = std::max(entry.hi, p.m_x);
    }
    return &entry;
}

namespace {

// Where the glyphs [first, last) of one line are cut into pieces: between
// two words, where every point of the glyphs before lies left of every
// point of the glyphs after by more than a quarter of the type size (the
// gaps between letters are narrower). Each piece's end goes into `ends`.
void CutLine(const std::vector<GR_TextGlyph>& glyphs, size_t first, size_t last,
    const std::vector<const GR_TextGlyphOutlines::Entry*>& outlines, std::vector<double>& suffixLo,
    std::vector<size_t>& ends)
{
    const size_t n = last - first;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    auto ink = [&](size_t g) {
        const GR_TextGlyphOutlines::Entry* e = outlines[g];
        return e && e->lo <= e->hi;
    };
    // The leftmost point of the glyphs from each one to the line's end.
    suffixLo.assign(n + 1, kNone);
    for (size_t i = n; i-- > 0;)
        suffixLo[i] = ink(first + i) ? std::min(suffixLo[i + 1], glyphs[first + i].pen.m_x + outlines[first + i]->lo)
                                     : suffixLo[i + 1];
    double reach = -kNone;
    for (size_t i = 0; i < n; ++i) {
        const size_t g = first + i;
        const double gap = 0.25 * GR_TextLayout::kWorldUnitsPerFontPoint * glyphs[g].size;
        if (i > 0 && reach + gap < suffixLo[i]) {
            ends.push_back(g);
            reach = -kNone;
        }
        if (ink(g))
            reach = std::max(reach, glyphs[g].pen.m_x + outlines[g]->hi);
    }
    ends.push_back(last);
}

} // namespace

void GR_TextLayer::updateGlyphLines(CGraphicOps& ops) const
{
    if (!m_glyphLinesStale)
        return;
    m_glyphLinesStale = false;
    if (!m_glyphOutlines)
        m_glyphOutlines = std::make_unique<GR_TextGlyphOutlines>();
    // The glyphs of the layout before stay in the pieces they made; this
    // list is laid out again at every change and keeps its room.
    std::vector<GR_TextGlyph>& glyphs = m_glyphOutlines->laidOut;
    if (!m_selection.compGlyphs(
            &glyphs, layoutWidth(), m_alignment, m_leftMargin, m_rightMargin, m_indent, m_lineSpacing)) {
        m_glyphLines.clear();
        return;
    }
    // The outlines this layout draws stay in place until the next one.
    m_glyphOutlines->Trim();
    std::vector<const GR_TextGlyphOutlines::Entry*> outlines(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
        outlines[i] = m_glyphOutlines->Get(glyphs[i]);
    std::vector<size_t> ends;
    std::vector<double> suffixLo;
    for (size_t first = 0; first < glyphs.size();) {
        size_t last = first + 1;
        while (last < glyphs.size() && glyphs[last].line == glyphs[first].line)
            ++last;
        CutLine(glyphs, first, last, outlines, suffixLo, ends);
        first = last;
    }
    // The pieces in order; a piece is kept when the one at its place
    // before, counted from the text's start or from its end, holds the same
    // glyphs at the same places.
    const size_t before = m_glyphLines.size();
    std::vector<std::unique_ptr<GR_TextGlyphLine>> lines;
    lines.reserve(ends.size());
    auto same = [&](size_t k, size_t first, size_t last) {
        return k < before && m_glyphLines[k]
            && std::equal(glyphs.begin() + first, glyphs.begin() + last, m_glyphLines[k]->glyphs.begin(),
                m_glyphLines[k]->glyphs.end());
    };
    size_t first = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        const size_t last = ends[k];
        std::unique_ptr<GR_TextGlyphLine> line;
        if (same(k, first, last))
            line = std::move(m_glyphLines[k]);
        else if (k + before >= ends.size() && same(k + before - ends.size(), first, last))
            line = std::move(m_glyphLines[k + before - ends.size()]);
        else {
            line = std::make_unique<GR_TextGlyphLine>();
            line->glyphs.assign(glyphs.begin() + first, glyphs.begin() + last);
            GR_Layer* layer = nullptr;
            line->drawing = NewGlyphDrawing(layer);
            if (layer)
                for (size_t g = first; g < last; ++g)
                    if (outlines[g])
                        GR_TextLayout::DrawScaledGlyph(
                            outlines[g]->outline, glyphs[g].pen, glyphs[g].fillColor, *layer);
        }
        lines.push_back(std::move(line));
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
        GR_PickingColorTransform::Context saved
            = picking->BeginPickableObj(new GR_TextLayerData(const_cast<GR_TextLayer*>(this)));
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
            for (const GR_Point2d& corner :
                {GR_Point2d(x0, y0), GR_Point2d(x1, y0), GR_Point2d(x1, y1), GR_Point2d(x0, y1)})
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

/*
 * Turns one vector drawing into a one-page PDF by replaying its geometry and colours as calls on a
 * sink. The public ExportArt opens the sink, sets up the page and the drawing-to-page matrix, then
 * hands over to the private overload, which visits the layers and then the text. Within a layer
 * the filled contours go first and the line strokes after, both through ExportPath, which applies
 * the page matrix. Sink, matrix, scale and defined gradients belong to the document being written,
 * so the drawing helpers need the sink that ExportArt has opened.
 */
#include "PDFExportInternal.h"

#include "CM_Color.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "GR_BezierPath2d.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LineStyle.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"

#include <QLoggingCategory>

#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcPdfExport, "pellar.export.pdf", QtWarningMsg)

QPointF pdfPoint(const GR_Matrix2x3& page, const GR_Point2d& p)
{
    const GR_Point2d q = page.Transform(p);
    return {q.m_x, q.m_y};
}

// QTransform works on row vectors, so the x axis fills the first row, the y axis the second and
// the origin the translation.
QTransform pdfTransform(const GR_Matrix2x3& m)
{
    return QTransform(m.m_xAxis.m_x, m.m_xAxis.m_y, m.m_yAxis.m_x, m.m_yAxis.m_y, m.m_origin.m_x, m.m_origin.m_y);
}

// Where a gradient lies over a contour whose colour was never placed: the
// placement the screen's renderer gives it, so that the page looks the same.
GR_Matrix2x3 pdfGradientMatrix(const GR_Color& colour, const GR_Box2d& box)
{
    if (colour.IsMatrixInitialized())
        return colour.GetMatrix();
    // The unit gradient is stretched to 5000 by 3500 drawing units and starts at the box's minimum
    // corner: with that corner at (100, 200), the gradient point (1, 0) lands on (5100, 200).
    GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(5000.0, 3500.0));
    m.Translate(GR_Vector2d(box.m_min.m_x, box.m_min.m_y));
    return m;
}

// The name is the id's value in 16 hexadecimal digits with leading zeros, so a value of 2 gives
// 0000000000000002 and equal ids share one gradient.
QString pdfGradientName(const CM_ColorId_t& id)
{
    return QStringLiteral("%1").arg(quint64(id.GetValue()), 16, 16, QLatin1Char('0'));
}

} // namespace

PDFExportInternal::PDFExportInternal(SinkFactory createSink)
    : m_createSink(createSink ? std::move(createSink) : SinkFactory(&PDF_CreateQtSink))
{ }

PDFExportInternal::~PDFExportInternal() = default;

bool PDFExportInternal::ExportArt(GR_VectorDrawingObj* drawing, const QString& path, double size)
{
    // Each document gets a new sink that knows no gradients yet; a name kept from an earlier
    // export would be taken as defined and never sent.
    m_definedGradients.clear();
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!drawing || !(size > 0.0))
        return false;
    m_sink = m_createSink();
    if (!m_sink || !m_sink->Open(path)) {
        m_sink.reset();
        return false;
    }
    // At 72 points to the inch, size 12 makes the page 864 points wide and 648 high, with a scale
    // of 0.1728 points per drawing unit.
    const double b = size * 72.0;
    m_scale = b * 0.0002;
    const double t = size * 2500.0 / 12.0;
    // Fractions of a point are cut off: size 8.3 gives 597.6 by 448.2, so the page is 597 by 448.
    m_sink->NewPage(double(int(b)), double(int(b * 0.75)));
    // The shift comes before the scale, and y is negated because it grows downward on the page. At
    // size 12 the point (2500, -1875) moves to (5000, -3750) and then scales to (864, 648), the
    // bottom right corner.
    m_page = GR_Matrix2x3::CreateTranslate(GR_Vector2d(t, -0.75 * t));
    m_page.Scale(GR_Vector2d(m_scale, -m_scale));
    m_pageInverse.MatrixInverse(m_page);
    bool written = false;
    // A standard exception from the walk or from Close leaves `written` false, so the caller sees
    // an ordinary failure.
    try {
        ExportArt(drawing);
        written = m_sink->Close();
    } catch (const std::exception& e) {
        qCWarning(lcPdfExport) << "PDF export stopped:" << e.what();
    }
    // A sink dropped before Close leaves no file.
    m_sink.reset();
    return written;
}

// Later output paints over earlier output, so the layers stack in node order and the text lies
// above them.
void PDFExportInternal::ExportArt(GR_VectorDrawingObj* drawing)
{
    for (GR_LayerNode* node = drawing->LayerBegin(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            ExportLayer(node->m_layer, nullptr);
    // Glyph drawings come with their outlines already placed in the
    // drawing: they are written as they stand.
    for (GR_TextNode* node = drawing->GetBottomTextNode(); node; node = node->GetNextTextNode()) {
        if (!node->m_textLayer)
            continue;
        const std::unique_ptr<GR_VectorDrawingObj> glyphs = node->m_textLayer->getTransfoDrawing();
        if (glyphs && glyphs->GetTopLayer())
            ExportLayer(glyphs->GetTopLayer(), nullptr);
    }
}

GR_BezierPath2d PDFExportInternal::ContourPath(const GR_Contour& contour) const
{
    GR_BezierPath2d path;
    // A broken ring must not walk for ever.
    const GR_VectorStroke* first = contour.GetFirstAccess().GetStroke();
    const GR_Layer* layer = first ? first->GetLayer() : nullptr;
    // A stroke can be entered once from each end, so a sound ring takes at most two steps per
    // stroke; ten strokes give a limit of 22.
    const size_t limit = 2 * (layer ? layer->GetNumStrokes() : 0) + 2;
    size_t steps = 0;
    contour.ForEachArrival([&](const GR_StrokeAccess& e) {
        if (const GR_VectorStroke* stroke = e.GetStroke()) {
            // A stroke entered by its tail is appended in its own direction and one entered by the
            // other end reversed, so that successive pieces join.
            if (e.GetExtremity() == GR_StrokeAccess::Tail)
                path.Append(stroke->GetPath());
            else
                path.AppendReverse(stroke->GetPath());
        }
        return ++steps < limit;
    });
    return path;
}

void PDFExportInternal::ExportLayer(const GR_Layer* layer, const GR_Matrix2x3* transform)
{
    const unsigned contours = layer->GetNumContours();
    for (unsigned i = 0; i < contours; ++i) {
        const GR_Contour* contour = layer->GetContourByNdx(i);
        // Outline contours are not areas of their own here; they are written below as holes of the
        // contour that contains their component.
        if (!contour || contour->IsOutlineContour())
            continue;
        const UT_SharedPtr<GR_Color> colour = contour->GetInsideColor();
        if (!colour)
            continue;
        m_sink->SetLineWidth(0.0);
        GR_BezierPath2d outline = ContourPath(*contour);
        // An empty name means the sink's fill colour is already set; a name means it was left
        // alone and the area needs the gradient fill.
        const QString gradient = ExportColor(colour->GetColorID(), true);
        GR_Matrix2x3 gradientToPage;
        if (!gradient.isEmpty()) {
            gradientToPage = pdfGradientMatrix(*colour, contour->GetBox());
            if (transform)
                gradientToPage *= *transform;
            gradientToPage *= m_page;
        }
        // The outline ends up with an area of zero or less and each hole with zero or more, so
        // they run in opposite directions. Inside a hole the winding then sums to -1 + 1 = 0 and
        // nothing is painted. Doing this before the transform lets a mirroring transform turn both
        // alike.
        if (outline.GetPolygonArea() > 0.0)
            outline.Reverse();
        if (transform)
            outline *= *transform;
        ExportPath(outline);
        m_sink->ClosePath();
        for (const GR_Component* component : contour->GetChildren()) {
            const GR_Contour* hole = component ? component->GetOutlineContour() : nullptr;
            if (!hole)
                continue;
            GR_BezierPath2d inside = ContourPath(*hole);
            if (inside.GetPolygonArea() < 0.0)
                inside.Reverse();
            if (transform)
                inside *= *transform;
            // The path begins with its own MoveTo, so the hole becomes a further subpath and is
            // filled together with the outline.
            ExportPath(inside);
            m_sink->ClosePath();
        }
        if (gradient.isEmpty())
            m_sink->FillPath();
        else
            m_sink->FillWithGradient(gradient, pdfTransform(gradientToPage));
        m_sink->EndPath();
    }

    // Strokes follow the fills so that a layer's lines lie over the edges of its own areas.
    for (const GR_VectorStroke* stroke : layer->GetStrokes()) {
        if (!stroke)
            continue;
        const GR_LineStyle& style = stroke->GetLineStyle();
        if (style.GetLineType() != GR_LineStyle::kColoredLine && style.GetLineType() != GR_LineStyle::kThickLine)
            continue;
        ExportLineStyle(style);
        ExportPath(stroke->GetPath());
        m_sink->StrokePath();
        m_sink->EndPath();
    }
}

void PDFExportInternal::ExportPath(const GR_BezierPath2d& path)
{
    if (path.IsEmpty())
        return;
    m_sink->MoveTo(pdfPoint(m_page, path.GetPoint(0)));
    const unsigned segments = path.GetNumSegments();
    for (unsigned k = 0; k < segments; ++k) {
        GR_Bezier2d curve(3, GR_Constants::Closed, GR_Constants::Closed);
        path.GetBezier(int(k), curve);
        const GR_Point2d* p = curve.m_points;
        switch (curve.GetDegree()) {
        case 1:
            m_sink->LineTo(pdfPoint(m_page, p[1]));
            break;
        // For points (0, 0), (3, 3), (6, 0) the controls become (2, 2) and (4, 2), each two thirds
        // of the way from an end to the middle point.
        case 2: {
            // The same curve as a cubic.
            const GR_Point2d c1 = p[0] + (p[1] - p[0]) * (2.0 / 3.0);
            const GR_Point2d c2 = p[2] + (p[1] - p[2]) * (2.0 / 3.0);
            m_sink->CubicTo(pdfPoint(m_page, p[2]), pdfPoint(m_page, c1), pdfPoint(m_page, c2));
            break;
        }
        case 3:
            m_sink->CubicTo(pdfPoint(m_page, p[3]), pdfPoint(m_page, p[1]), pdfPoint(m_page, p[2]));
            break;
        default:
            break;
        }
    }
}

void PDFExportInternal::ExportLineStyle(const GR_LineStyle& style)
{
    ExportColor(style.GetColorID(), false);
    // A thickness is half the width a line is drawn with, on screen as here.
    const bool thick = style.GetLineType() == GR_LineStyle::kThickLine;
    // A thickness of 60 at size 12 gives 2 * 60 * 0.1728 = 20.736 points; a plain coloured line
    // stays one point wide at every page size.
    m_sink->SetLineWidth(thick ? 2.0 * double(style.GetThickness()) * m_scale : 1.0);
    m_sink->SetRoundCapsAndJoins();
}

void PDFExportInternal::SetColor(bool fill, int red, int green, int blue, int alpha)
{
    if (fill)
        m_sink->SetFillColor(red, green, blue, alpha);
    else
        m_sink->SetLineColor(red, green, blue, alpha);
}

// Colours that cannot be reproduced still mark the page: red when the lookup finds nothing, yellow
// for a texture or another kind of colour.
QString PDFExportInternal::ExportColor(const CM_ColorId_t& id, bool fill)
{
    const CM_StylizedColor found = m_palettes ? m_palettes->GetColor(m_scene, id) : CM_StylizedColor();
    if (!found.m_color) {
        SetColor(fill, 255, 0, 0, 255);
        return QString();
    }
    if (dynamic_cast<const CM_Texture*>(found.m_color)) {
        qCWarning(lcPdfExport) << "Textures and gradients are not supported yet";
        SetColor(fill, 255, 255, 0, 255);
        return QString();
    }
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour) {
        SetColor(fill, 255, 255, 0, 255);
        return QString();
    }
    const size_t markers = size_t(colour->End(found.m_style) - colour->Begin(found.m_style));
    // A gradient of fewer than two markers shows one colour, as on screen.
    if (colour->GetColorType() == CM_Color::kSolid || markers < 2) {
        // A lone marker supplies the colour itself; with none, or for a solid colour with several,
        // the style's own colour is used.
        const CM_Rgba rgba = markers == 1 ? colour->Begin(found.m_style)->m_color : colour->GetColor(found.m_style);
        SetColor(fill, rgba.m_red, rgba.m_green, rgba.m_blue, rgba.m_alpha);
        return QString();
    }
    const QString name = pdfGradientName(id);
    if (!m_definedGradients.count(name)) {
        std::vector<PDF_Sink::GradientStop> stops;
        // Markers past the sink's limit are dropped: of ten, the first eight are kept.
        for (auto marker = colour->Begin(found.m_style);
             marker != colour->End(found.m_style) && stops.size() < PDF_Sink::kMaxGradientStops; ++marker) {
            const CM_Rgba& c = marker->m_color;
            stops.push_back({float(marker->m_position), c.m_red, c.m_green, c.m_blue, c.m_alpha});
        }
        m_sink->DefineGradient(name, colour->GetColorType() == CM_Color::kRadialGradient, stops);
        m_definedGradients[name] = true;
    }
    return name;
}

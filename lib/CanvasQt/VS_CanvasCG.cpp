#include "VS_CanvasCG.h"

#include "PR_Preferences.h"
#include "VS_CanvasObjManager.h"

#include <QGradient>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kQPainterRenderer = 13;

} // namespace

QPainter* VS_CanvasCG::s_context = nullptr;
int SetCurrentCGContext::s_success = 0;
const QWidget* SetCurrentCGContext::s_widget = nullptr;

SetCurrentCGContext::SetCurrentCGContext(const QWidget* widget)
{
    if (PR_Preferences::GetInstance().RendererType() != kQPainterRenderer) {
        ++s_success;
        m_counted = true;
        return;
    }
    if (!VS_CanvasCG::s_context) {
        if (!widget)
            return;
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(const_cast<QWidget*>(widget)))
            return;
        VS_CanvasCG::s_context = painter.release();
    }
    ++s_success;
    m_counted = true;
    s_widget = widget;
}

SetCurrentCGContext::~SetCurrentCGContext()
{
    // A guard that opened nothing closes nothing either.
    if (!m_counted || s_success <= 0)
        return;
    if (--s_success == 0 && VS_CanvasCG::s_context) {
        VS_CanvasCG::s_context->end();
        delete VS_CanvasCG::s_context;
        VS_CanvasCG::s_context = nullptr;
        s_widget = nullptr;
    }
}

VS_CanvasCG::VS_CanvasCG()
    : m_zProjected(DBL_MAX)
{ }

VS_CanvasCG::VS_CanvasCG(unsigned width, unsigned height, bool antialiasing)
    : m_antialiasing(antialiasing)
    , m_zProjected(DBL_MAX)
{
    Create(width, height, 0);
}

VS_CanvasCG::~VS_CanvasCG()
{
    if (m_imagePainter)
        m_imagePainter->end();
}

bool VS_CanvasCG::Create(const PL_Window& window)
{
    VS_Canvas::Create(window);
    m_widget = window.GetQWidget();
    return true;
}

bool VS_CanvasCG::Create(unsigned width, unsigned height, unsigned)
{
    if (m_imagePainter) {
        m_imagePainter->end();
        m_imagePainter.reset();
    }
    m_context = nullptr;
    m_drawing = false;
    m_image = QImage();
    m_width = m_height = 0;
    m_x = m_y = 0;
    m_viewport = VS_Matrix::CreateIdentity();
    m_finalValid = false;
    // Sizes the toolkit cannot hold leave the canvas without a buffer.
    if (width > 0 && height > 0 && width <= 32767 && height <= 32767)
        m_image = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull())
        return true;
    m_image.fill(Qt::transparent);
    m_width = width;
    m_height = height;
    m_viewport.Scale(float(width) / 2.0f, -float(height) / 2.0f, 1.0f);
    m_viewport.Translate(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    m_imagePainter = std::make_unique<QPainter>(&m_image);
    m_imagePainter->setRenderHint(QPainter::Antialiasing, m_antialiasing);
    m_context = m_imagePainter.get();
    return true;
}

void VS_CanvasCG::SetWindowPos(int x, int y, unsigned width, unsigned height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_viewport = VS_Matrix::CreateIdentity();
    m_viewport.Scale(float(width) / 2.0f, -float(height) / 2.0f, 1.0f);
    m_viewport.Translate(float(width) / 2.0f, float(height) / 2.0f, 0.0f);
    m_viewport.Translate(float(x), float(y), 0.0f);
    m_finalValid = false;
}

void VS_CanvasCG::GetWindowPos(int& x, int& y, unsigned& width, unsigned& height) const
{
    x = m_x;
    y = m_y;
    width = m_width;
    height = m_height;
}

bool VS_CanvasCG::BeginDraw(bool, bool clear, bool)
{
    if (!m_context && m_image.isNull() && s_context) {
        m_context = s_context;
        m_context->setClipRect(QRect(m_x, m_y, int(m_width), int(m_height)));
    }
    if (m_drawing || !m_context)
        return false;
    ++m_drawCounter;
    m_context->setRenderHint(QPainter::Antialiasing, m_antialiasing);
    if (clear) {
        const QRect r(m_x, m_y, int(m_width), int(m_height));
        m_context->save();
        m_context->setCompositionMode(QPainter::CompositionMode_Source);
        m_context->fillRect(
            r, QColor(m_background.m_red, m_background.m_green, m_background.m_blue, m_background.m_alpha));
        m_context->restore();
    }
    m_drawing = true;
    return true;
}

void VS_CanvasCG::EndDraw(bool)
{
    if (m_context && m_context == s_context)
        m_context = nullptr;
    m_drawing = false;
}

VS_RGBA VS_CanvasCG::GetPixel(unsigned x, unsigned y)
{
    if (m_image.isNull() || x >= m_width || y >= m_height)
        return VS_RGBA(0, 0, 0, 255);
    const QRgb p = reinterpret_cast<const QRgb*>(m_image.constScanLine(int(y)))[x];
    return VS_RGBA(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(qAlpha(p)));
}

void VS_CanvasCG::SetArrays(const VS_Vector* vertices, const VS_RGBA* colours)
{
    // Without colours per vertex here, such primitives are drawn in the
    // colour of their first vertex.
    m_vertices = vertices;
    if (colours) {
        m_colour = colours[0];
        m_fill = m_stroke = m_colour;
    }
}

void VS_CanvasCG::SetArray(const VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    m_vertices = vertices;
    m_colour = m_fill = m_stroke = colour;
}

void VS_CanvasCG::SetColor(VS_RGBA colour)
{
    m_colour = m_fill = m_stroke = colour;
}

void VS_CanvasCG::SetProjectionMatrixImpl(const VS_Matrix& matrix)
{
    m_projection = matrix;
    m_finalValid = false;
    m_zProjected = DBL_MAX;
    InvalidateWorld2NormalizedDevice();
}

void VS_CanvasCG::SetModelMatrixImpl(const VS_Matrix& matrix)
{
    m_model = matrix;
    m_finalValid = false;
    m_zProjected = DBL_MAX;
    InvalidateWorld2NormalizedDevice();
}

const VS_Matrix& VS_CanvasCG::Final()
{
    if (!m_finalValid) {
        m_final = GetWorld2NormalizedDeviceMatrix() * m_viewport;
        m_finalValid = true;
    }
    return m_final;
}

float VS_CanvasCG::GetZProjected()
{
    if (m_zProjected == DBL_MAX) {
        VS_Matrix m;
        m.MatrixMult(m_model, m_projection);
        m_zProjected = m.TransformVector(VS_Vector()).m_z;
    }
    return float(m_zProjected);
}

bool VS_CanvasCG::Device(const VS_Vector& v, QPointF& out)
{
    const VS_Vector p = Final().TransformVector(v);
    if (!std::isfinite(p.m_x) || !std::isfinite(p.m_y))
        return false;
    out = QPointF(p.m_x, p.m_y);
    return true;
}

const VS_Vector& VS_CanvasCG::Vertex(unsigned i, unsigned first, const uint32_t* indices) const
{
    return indices ? m_vertices[indices[i]] : m_vertices[first + i];
}

QColor VS_CanvasCG::Colour(const VS_RGBA& c) const
{
    return QColor(c.m_red, c.m_green, c.m_blue, m_transparency ? c.m_alpha : 255);
}

void VS_CanvasCG::RenderVertices(
    unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*, const VS_CanvasTextureObj*)
{
    DrawPrimitive(kind, count, first, nullptr);
}

void VS_CanvasCG::RenderIndexVertices(unsigned kind, unsigned count, const uint32_t* indices)
{
    if (indices)
        DrawPrimitive(kind, count, 0, indices);
}

void VS_CanvasCG::DrawPrimitive(unsigned kind, unsigned count, unsigned first, const uint32_t* indices)
{
    if (!m_vertices || !m_context)
        return;
    // A polygon through the vertices listed by `order`; false when one of
    // them is not a point.
    const auto polygon = [&](const std::vector<unsigned>& order, bool close, QPainterPath& path) {
        QPointF p;
        for (size_t i = 0; i < order.size(); ++i) {
            if (!Device(Vertex(order[i], first, indices), p))
                return false;
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        if (close)
            path.closeSubpath();
        return true;
    };
    const QColor colour = Colour(m_colour);
    switch (kind) {
    case kTriangleList:
    case kIndexedTriangleSet:
    case kTriangleFan:
    case kIndexedTriangleFan:
    case kTriangleStrip:
    case kIndexedTriangleStrip: {
        // Each polygon as its list of vertices.
        std::vector<std::vector<unsigned>> polygons;
        if (kind == kTriangleList || kind == kIndexedTriangleSet) {
            for (unsigned i = 0; i + 2 < count; i += 3)
                polygons.push_back({i, i + 1, i + 2});
        } else if (count >= 3) {
            std::vector<unsigned> order;
            if (kind == kTriangleFan || kind == kIndexedTriangleFan) {
                for (unsigned i = 0; i < count; ++i)
                    order.push_back(i);
            } else {
                // Down the odd side, then up the even side.
                const unsigned even = count & ~1u;
                for (unsigned i = even; i >= 2; i -= 2)
                    order.push_back(i - 1);
                for (unsigned i = 0; i < even; i += 2)
                    order.push_back(i);
                if (count & 1)
                    order.push_back(count - 1);
            }
            polygons.push_back(std::move(order));
        }
        if (polygons.empty())
            break;
        if (m_stencils.empty() && !m_flattening) {
            // Painted at once, polygon by polygon.
            m_context->save();
            m_context->setPen(Qt::NoPen);
            m_context->setBrush(colour);
            std::vector<QPointF> points;
            for (const std::vector<unsigned>& order : polygons) {
                points.resize(order.size());
                bool ok = true;
                for (size_t i = 0; i < order.size() && ok; ++i)
                    ok = Device(Vertex(order[i], first, indices), points[i]);
                if (ok)
                    m_context->drawPolygon(points.data(), int(points.size()), Qt::WindingFill);
            }
            m_context->restore();
            break;
        }
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const std::vector<unsigned>& order : polygons) {
            QPainterPath one;
            if (polygon(order, true, one))
                path.addPath(one);
        }
        if (!path.isEmpty())
            Fill(path, colour);
        break;
    }
    case kLineList:
    case kIndexedLineSet: {
        QPainterPath path;
        for (unsigned i = 0; i + 1 < count; i += 2) {
            QPainterPath segment;
            if (polygon({i, i + 1}, false, segment))
                path.addPath(segment);
        }
        Stroke(path, colour);
        break;
    }
    case kPolyline:
    case kIndexedPolylineSet: {
        if (count < 2)
            break;
        std::vector<unsigned> order;
        for (unsigned i = 0; i < count; ++i)
            order.push_back(i);
        QPainterPath path;
        if (polygon(order, false, path))
            Stroke(path, colour);
        break;
    }
    case kPath:
    case kSubPath: {
        if (kind == kPath || !m_path) {
            m_path = std::make_unique<QPainterPath>();
            m_path->setFillRule(Qt::WindingFill);
        }
        if (count < 2)
            break;
        std::vector<unsigned> order;
        for (unsigned i = 0; i < count; ++i)
            order.push_back(i);
        QPainterPath sub;
        if (polygon(order, false, sub))
            m_path->addPath(sub);
        break;
    }
    default:
        break;
    }
}

void VS_CanvasCG::Fill(const QPainterPath& path, const QColor& colour)
{
    if (!m_stencils.empty()) {
        m_stencils.back().m_path.addPath(path);
        // A mask-only level is built without painting.
        if (m_stencils.back().m_maskOnly)
            return;
    }
    if (m_flattening) {
        m_flattenPath.addPath(path);
        return;
    }
    if (m_context)
        m_context->fillPath(path, colour);
}

void VS_CanvasCG::Stroke(const QPainterPath& path, const QColor& colour)
{
    if (!m_context || path.isEmpty() || !Painting())
        return;
    QPen pen(colour, double(m_lineWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_context->strokePath(path, pen);
}

void VS_CanvasCG::AddEllipseImpl(const VS_Vector& min, const VS_Vector& max)
{
    if (!m_path) {
        m_path = std::make_unique<QPainterPath>();
        m_path->setFillRule(Qt::WindingFill);
    }
    const VS_Vector c(min.m_x + (max.m_x - min.m_x) / 2.0f, min.m_y + (max.m_y - min.m_y) / 2.0f, min.m_z);
    QPointF centre, xEnd, yEnd;
    if (!Device(c, centre) || !Device(VS_Vector(max.m_x, c.m_y, c.m_z), xEnd)
        || !Device(VS_Vector(c.m_x, min.m_y, c.m_z), yEnd))
        return;
    const QPointF a = xEnd - centre;
    const QPointF b = yEnd - centre;
    const QTransform unit(a.x(), a.y(), b.x(), b.y(), centre.x(), centre.y());
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 1.0, 1.0);
    circle.closeSubpath();
    m_path->addPath(unit.map(circle));
}

void VS_CanvasCG::FillPathImpl()
{
    if (m_refId != 0 || !m_path)
        return;
    Fill(*m_path, Colour(m_fill));
    m_path.reset();
}

void VS_CanvasCG::StrokePathImpl()
{
    if (!m_path)
        return;
    Stroke(*m_path, Colour(m_stroke));
    m_path.reset();
}

void VS_CanvasCG::FillAndStrokePathImpl()
{
    if (!m_path)
        return;
    Fill(*m_path, Colour(m_fill));
    Stroke(*m_path, Colour(m_stroke));
    m_path.reset();
}

void VS_CanvasCG::SetClippingPathImpl()
{
    if (!m_context)
        return;
    m_context->save();
    if (m_path) {
        m_context->setClipPath(*m_path, Qt::IntersectClip);
        m_path.reset();
    }
}

void VS_CanvasCG::ClearClippingPathImpl()
{
    if (m_context)
        m_context->restore();
}

void VS_CanvasCG::BeginStencil(bool maskOnly, VS_Shader*, const VS_Vector&, const VS_Vector&)
{
    Stencil s;
    s.m_path.setFillRule(Qt::WindingFill);
    s.m_maskOnly = maskOnly;
    m_stencils.push_back(std::move(s));
}

void VS_CanvasCG::EndStencil()
{
    if (m_stencils.empty())
        return;
    const QPainterPath mask = std::move(m_stencils.back().m_path);
    m_stencils.pop_back();
    if (!m_context)
        return;
    m_context->save();
    m_context->setClipPath(mask, Qt::IntersectClip);
}

void VS_CanvasCG::ClearStencil()
{
    if (m_context)
        m_context->restore();
}

void VS_CanvasCG::BeginFlatten(CGraphicOps&, bool active)
{
    if (!active || !m_context)
        return;
    m_context->save();
    m_flattening = true;
    m_flattenPath = QPainterPath();
    m_flattenPath.setFillRule(Qt::WindingFill);
}

void VS_CanvasCG::EndFlatten(CGraphicOps&, bool active, const VS_RGBA& colour)
{
    if (!active || !m_context || !m_flattening)
        return;
    m_flattening = false;
    m_context->fillPath(m_flattenPath, QColor(colour.m_red, colour.m_green, colour.m_blue, colour.m_alpha));
    m_flattenPath = QPainterPath();
    m_context->restore();
}

void VS_CanvasCG::BeginColorRefImpl(VS_ColorTransform*, unsigned passMask, const VS_CanvasObjId& id,
    const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max, const VS_Matrix& matrix)
{
    if (id != 0 && (passMask & 16)) {
        m_refId = id;
        m_refMin = min;
        m_refMax = max;
        m_refMatrix = matrix;
        m_colour = m_fill = m_stroke = VS_RGBA(0, 0, 0, 255);
        if (m_context)
            m_context->save();
    } else if (colour) {
        m_refId = 0;
        m_colour = m_fill = m_stroke = *colour;
    }
}

void VS_CanvasCG::EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops)
{
    if (m_refId == 0)
        return;
    const VS_CanvasObjId id = m_refId;
    m_refId = 0;
    if (m_context) {
        m_context->setClipPath(m_path ? *m_path : QPainterPath(), Qt::IntersectClip);
    }
    m_path.reset();
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(id, 0.0f, 2.0f);
    if (shader.Get()) {
        PushMatrix();
        AddModelMatrix(m_refMatrix);
        shader->Draw(ops, transform, true, m_refMin, m_refMax, (unsigned char)passMask);
        PopMatrix();
    }
    if (m_context)
        m_context->restore();
}

bool VS_CanvasCG::UnitTransform(QTransform& out)
{
    QPointF o, x, y;
    if (!Device(VS_Vector(0, 0, 0), o) || !Device(VS_Vector(1, 0, 0), x) || !Device(VS_Vector(0, 1, 0), y))
        return false;
    const QPointF ax = x - o, ay = y - o;
    out = QTransform(ax.x(), ax.y(), ay.x(), ay.y(), o.x(), o.y());
    return out.isInvertible();
}

void VS_CanvasCG::DrawGradient(const QGradient& gradient)
{
    QTransform t;
    if (!m_context || !UnitTransform(t))
        return;
    QBrush brush(gradient);
    brush.setTransform(t);
    m_context->save();
    m_context->resetTransform();
    const QRect all = m_image.isNull() ? QRect(m_x, m_y, int(m_width), int(m_height)) : m_image.rect();
    m_context->fillRect(all, brush);
    m_context->restore();
}

void VS_CanvasCG::DrawTextureImage(const QImage& image)
{
    QTransform t;
    if (!m_context || image.isNull() || !UnitTransform(t))
        return;
    m_context->save();
    // The unit square with its first row at y = 1: the image upright.
    m_context->setTransform(QTransform(1, 0, 0, -1, 0, 1) * t);
    m_context->drawImage(QRectF(0, 0, 1, 1), image);
    m_context->restore();
}

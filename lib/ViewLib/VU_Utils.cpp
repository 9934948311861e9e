#include "VU_Utils.h"

#include "CDRect.h"
#include "CGraphicOps.h"
#include "VS_Canvas.h"
#include "VS_GraphicOpsLink.h"

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace {

// In the drawing tools' picking pass furniture takes the picking colour.
void PickingColours(CGraphicOps& ops, VS_RGBA& fill, VS_RGBA& outline)
{
    if (ops.GetRenderPurpose() != CGraphicOps::kDrawingPicking)
        return;
    fill = outline = ops.ApplyColor(CM_ColorId_t(UT_Id(0)));
}

// A shape's outline, back to its first point.
void AddClosedOutline(VS_Canvas* canvas, const VS_RGBA& colour, std::span<const VS_Vector> points)
{
    canvas->AddColor(colour);
    canvas->BeginPolyline();
    for (const VS_Vector& v : points)
        canvas->AddVertice(v);
    if (!points.empty())
        canvas->AddVertice(points.front());
    canvas->EndObject();
}

VS_Vector Normalized(const VS_Vector& v)
{
    return v.Normalize();
}

} // namespace

void VU_Utils::ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& position, int dx, int dy, VS_Vector& world)
{
    VS_GraphicOpsLink::ScreenSizeToWorld(ops, position, dx, dy, world);
}

double VU_Utils::ScreenSizeToWorld(CGraphicOps& ops, double pixels)
{
    const int k = int(pixels / std::sqrt(2.0));
    VS_Vector v;
    ScreenSizeToWorld(ops, VS_Vector(), k, k, v);
    return double(float(std::sqrt(double(v.m_x) * v.m_x + double(v.m_y) * v.m_y + double(v.m_z) * v.m_z)));
}

void VU_Utils::SetBBoxFromPoint(const VS_Matrix& toWorld, const VS_Matrix& fromWorld, CGraphicOps& ops,
    const VS_Vector& p, CDRect& rect, double pixels)
{
    const VS_Vector P = toWorld.TransformVector(p);
    const VS_Vector X = toWorld.TransformVector(p + VS_Vector(1.0f, 0.0f, 0.0f));
    const VS_Vector Y = toWorld.TransformVector(p + VS_Vector(0.0f, 1.0f, 0.0f));
    VS_Vector d, dx, dy;
    ops.WorldToDevice(P, d);
    ops.WorldToDevice(X, dx);
    ops.WorldToDevice(Y, dy);
    const VS_Vector u = Normalized(dx - d) * float(pixels);
    const VS_Vector v = Normalized(dy - d) * float(pixels);
    VS_Vector a, b;
    ops.DeviceToWorld(d + u + v, a);
    ops.DeviceToWorld(d - u - v, b);
    a = fromWorld.TransformVector(a);
    b = fromWorld.TransformVector(b);
    rect.SetRect(b.m_x, a.m_y, a.m_x, b.m_y);
}

void VU_Utils::DrawLine(
    CGraphicOps& ops, VS_Canvas* canvas, const VS_Vector& from, const VS_Vector& to, unsigned long colour)
{
    if (!canvas)
        return;
    canvas->AddColor(ops.ApplyColor(colour));
    canvas->BeginPolyline();
    canvas->AddVertice(from);
    canvas->AddVertice(to);
    canvas->EndObject();
}

void VU_Utils::DrawOriginMarkers(CGraphicOps& ops, unsigned long colour)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas)
        return;
    canvas->AddColor(ops.ApplyColor(colour));
    VS_Vector d;
    ops.WorldToDevice(VS_Vector(), d);
    const UT_Rect& window = ops.GetWindowCoord();
    auto line = [&](VS_Vector from, VS_Vector to) {
        VS_Vector a, b;
        ops.DeviceToWorld(from, a);
        ops.DeviceToWorld(to, b);
        canvas->BeginPolyline();
        canvas->AddVertice(a);
        canvas->AddVertice(b);
        canvas->EndObject();
    };
    line(VS_Vector(float(window.left), d.m_y, 0.0f), VS_Vector(float(window.right), d.m_y, 0.0f));
    line(VS_Vector(d.m_x, float(window.top), 0.0f), VS_Vector(d.m_x, float(window.bottom), 0.0f));
}

GR_Box2d VU_Utils::TransformBox(const GR_Box2d& box, VS_Matrix& m, double& outZ, double z)
{
    const float x0 = float(box.m_min.m_x), y0 = float(box.m_min.m_y);
    const float x1 = float(box.m_max.m_x), y1 = float(box.m_max.m_y);
    const VS_Vector corners[4] = {{x0, y0, float(z)}, {x0, y1, float(z)}, {x1, y0, float(z)}, {x1, y1, float(z)}};
    GR_Box2d result;
    for (int i = 0; i < 4; ++i) {
        const VS_Vector t = m.TransformVector(corners[i]);
        result.AddClosed(GR_Point2d(t.m_x, t.m_y));
        if (i == 0)
            outZ = t.m_z;
    }
    return result;
}

GR_Box2d VU_Utils::TransformBox(const GR_Box2d& box, VS_Matrix& m)
{
    double z = 0.0;
    return TransformBox(box, m, z, 0.0);
}

void VU_Utils::DrawRectangle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& r, bool filled, const VS_RGBA& fill,
    bool outlined, const VS_RGBA& outline, int lineWidth)
{
    if (!canvas)
        return;
    VS_RGBA inside = fill, edge = outline;
    PickingColours(ops, inside, edge);
    canvas->SetLineWidth(float(lineWidth));
    const VS_Vector corners[4] = {{float(r.m_left), float(r.m_top), 0.0f}, {float(r.m_right), float(r.m_top), 0.0f},
        {float(r.m_right), float(r.m_bottom), 0.0f}, {float(r.m_left), float(r.m_bottom), 0.0f}};
    if (filled) {
        canvas->AddColor(inside);
        canvas->BeginTriangleFan();
        for (const VS_Vector& c : corners)
            canvas->AddVertice(c);
        canvas->EndObject();
    }
    if (outlined)
        AddClosedOutline(canvas, edge, corners);
}

void VU_Utils::DrawCircle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& r, bool filled, const VS_RGBA& fill,
    bool outlined, const VS_RGBA& outline, float z, int segments)
{
    if (!canvas || (!filled && !outlined))
        return;
    VS_RGBA inside = fill, edge = outline;
    PickingColours(ops, inside, edge);
    if (canvas->SupportHighLevelContour()) {
        canvas->SetLineWidth(1.0f);
        canvas->AddEllipse(
            VS_Vector(float(r.m_left), float(r.m_top), z), VS_Vector(float(r.m_right), float(r.m_bottom), z));
        if (filled)
            canvas->SetFillColor(inside);
        if (outlined)
            canvas->SetStrokeColor(edge);
        if (filled && outlined)
            canvas->FillAndStrokePath();
        else if (filled)
            canvas->FillPath();
        else
            canvas->StrokePath();
        return;
    }
    const auto [cx, cy] = r.CenterPoint();
    const double a = std::fabs(r.Width() / 2.0), b = std::fabs(r.Height() / 2.0);
    std::vector<VS_Vector> p;
    for (int i = 0; i < segments; ++i) {
        const double t = i * 6.283184 / segments;
        p.emplace_back(float(cx + a * std::cos(t)), float(cy + b * std::sin(t)), z);
    }
    if (filled) {
        canvas->AddColor(inside);
        canvas->BeginTriangleList();
        for (int j = 1; j + 1 < segments; ++j) {
            canvas->AddVertice(p[0]);
            canvas->AddVertice(p[j]);
            canvas->AddVertice(p[j + 1]);
        }
        canvas->EndObject();
    }
    if (outlined)
        AddClosedOutline(canvas, edge, p);
}

namespace {

// The model matrix that draws a handle in device space about its device
// position `d`, turned by `angle` degrees.
VS_Matrix HandleModel(CGraphicOps& ops, const VS_Vector& d, double angle)
{
    VS_Matrix model = VS_Matrix::CreateTranslate(-d);
    model.RotateZ(float(angle * M_PI / 180.0));
    model.Translate(d);
    return model * ops.GetInvMatrix();
}

} // namespace

void VU_Utils::DrawFixedSizeFilledSquare(
    CGraphicOps& ops, const VS_Vector& position, double angle, const VS_RGBA& outline, const VS_RGBA& fill, double size)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas)
        return;
    VS_Matrix m0 = VS_Matrix::CreateIdentity();
    canvas->GetModelMatrix(m0);
    VS_Vector d;
    ops.WorldToDevice(m0.TransformVector(position), d);
    ops.SetModelMatrix(HandleModel(ops, d, angle));
    const double h = size / 2.0;
    DrawRectangle(ops, canvas, CDRect(d.m_x - h, d.m_y - h, d.m_x + h, d.m_y + h), true, fill, true, outline, 1);
    ops.SetModelMatrix(m0);
}

void VU_Utils::DrawFixedSizeFilledSquares(
    CGraphicOps& ops, std::span<const FixedSizeSquare> squares, const VS_RGBA& outline, double size)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || squares.empty())
        return;
    VS_Matrix m0 = VS_Matrix::CreateIdentity();
    canvas->GetModelMatrix(m0);
    const double h = size / 2.0;
    struct Placed
    {
        VS_Vector m_device;
        VS_Matrix m_model;
        VS_RGBA m_fill;
        // The pixels the square may touch, smoothing and outline included.
        int m_left, m_top, m_right, m_bottom;
    };
    // A run of squares no two of which share a pixel: each pixel then sees
    // the fill and the outline of one square only, in that order, whatever
    // the order of the squares. Runs stay short, so that finding a shared
    // pixel stays cheap.
    constexpr std::size_t kLongestRun = 32;
    Placed run[kLongestRun];
    std::size_t count = 0;
    // The model matrix set last: setting the same again would only make
    // the canvas work out its device mapping anew.
    VS_Matrix current = m0;
    const auto draw = [&](const Placed& p, bool fill) {
        if (std::memcmp(&p.m_model, &current, sizeof current) != 0) {
            current = p.m_model;
            ops.SetModelMatrix(current);
        }
        const VS_Vector& d = p.m_device;
        DrawRectangle(
            ops, canvas, CDRect(d.m_x - h, d.m_y - h, d.m_x + h, d.m_y + h), fill, p.m_fill, !fill, outline, 1);
    };
    const auto flush = [&] {
        for (std::size_t i = 0; i < count; ++i)
            draw(run[i], true);
        for (std::size_t i = 0; i < count; ++i)
            draw(run[i], false);
        count = 0;
    };
    // Beyond this the pixel box is not worked out: such a square is drawn
    // on its own.
    constexpr double kFar = 1e8;
    for (const FixedSizeSquare& square : squares) {
        Placed p;
        ops.WorldToDevice(m0.TransformVector(square.m_position), p.m_device);
        p.m_model = HandleModel(ops, p.m_device, 0.0);
        p.m_fill = square.m_fill;
        const double x = p.m_device.m_x, y = p.m_device.m_y;
        const bool placed = std::abs(x) < kFar && std::abs(y) < kFar;
        if (placed) {
            // Two pixels of margin for the outline's smoothing and the
            // device mapping's rounding.
            const double reach = h + 2.0;
            p.m_left = int(std::floor(x - reach));
            p.m_right = int(std::ceil(x + reach));
            p.m_top = int(std::floor(y - reach));
            p.m_bottom = int(std::ceil(y + reach));
        }
        bool meets = !placed || count == kLongestRun;
        for (std::size_t i = 0; i < count && !meets; ++i)
            meets = run[i].m_left <= p.m_right && p.m_left <= run[i].m_right && run[i].m_top <= p.m_bottom
                && p.m_top <= run[i].m_bottom;
        if (meets)
            flush();
        run[count++] = p;
        if (!placed)
            flush();
    }
    flush();
    ops.SetModelMatrix(m0);
}

void VU_Utils::DrawFixedSizeFilledCircle(
    CGraphicOps& ops, const VS_Vector& position, const VS_RGBA& outline, const VS_RGBA& fill, double size)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas)
        return;
    VS_Matrix m0 = VS_Matrix::CreateIdentity();
    canvas->GetModelMatrix(m0);
    VS_Vector d;
    ops.WorldToDevice(m0.TransformVector(position), d);
    ops.SetModelMatrix(ops.GetInvMatrix());
    const double h = size / 2.0;
    DrawCircle(ops, canvas, CDRect(d.m_x - h, d.m_y - h, d.m_x + h, d.m_y + h), true, fill, true, outline, 0.0f, 8);
    ops.SetModelMatrix(m0);
}

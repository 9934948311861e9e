#include "VU_Utils.h"

#include "CDRect.h"
#include "CGraphicOps.h"
#include "VS_Canvas.h"
#include "VS_GraphicOpsLink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The corners of a rectangle as DrawRectangle draws them, clockwise from
// the top left.
void RectangleCorners(const CDRect& r, VS_Vector (&corners)[4])
{
    corners[0] = VS_Vector(float(r.m_left), float(r.m_top), 0.0f);
    corners[1] = VS_Vector(float(r.m_right), float(r.m_top), 0.0f);
    corners[2] = VS_Vector(float(r.m_right), float(r.m_bottom), 0.0f);
    corners[3] = VS_Vector(float(r.m_left), float(r.m_bottom), 0.0f);
}

void AddFilledQuad(VS_Canvas* canvas, const VS_RGBA& colour, const VS_Vector (&corners)[4])
{
    canvas->AddColor(colour);
    canvas->BeginTriangleFan();
    for (const VS_Vector& c : corners)
        canvas->AddVertice(c);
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
    VS_Vector corners[4];
    RectangleCorners(r, corners);
    if (filled)
        AddFilledQuad(canvas, inside, corners);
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

namespace {

// A square handle placed on the device: where, its fill and the pixels it
// may touch, smoothing and outline included.
struct PlacedSquare
{
    VS_Vector m_device;
    // The fill as painted (a picking pass's colour there) and the corners
    // as DrawRectangle draws them, worked out once for fill and outline.
    VS_RGBA m_fill;
    VS_Vector m_corners[4];
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    // Drawn in this round: one above the highest earlier square it may
    // share a pixel with.
    uint32_t m_level = 0;
};

bool Meet(const PlacedSquare& a, const PlacedSquare& b)
{
    return a.m_left <= b.m_right && b.m_left <= a.m_right && a.m_top <= b.m_bottom && b.m_top <= a.m_bottom;
}

// What DrawFixedSizeFilledSquares works in, kept from one call to the next
// so that a redraw allocates nothing.
struct SquaresScratch
{
    std::vector<PlacedSquare> m_placed;
    std::vector<uint32_t> m_order, m_starts, m_next;
    std::vector<int32_t> m_heads;
    struct Entry
    {
        int32_t m_square;
        int32_t m_next;
    };
    std::vector<Entry> m_entries;
    std::vector<VS_RGBA> m_colours;
};

// This thread's scratch, reached once a call: out of line, since a shared
// library's code reaches a thread's own variable through a call at each
// use the compiler cannot see is the same.
[[gnu::noinline]] SquaresScratch& KeptScratch()
{
    static thread_local SquaresScratch scratch;
    return scratch;
}

// Gives each square its round: squares of one round share no pixel, and a
// square that shares pixels with an earlier one comes in a later round, so
// that each pixel sees the squares touching it in their order. The squares
// are found through a grid whose cells are at least as wide as a square's
// pixel box, so that a box covers at most two by two cells. Returns the
// number of rounds.
uint32_t AssignLevels(std::span<PlacedSquare> squares, SquaresScratch& scratch)
{
    if (squares.empty())
        return 0;
    // Cells of 2^shift pixels: a shift rounds down, below zero too.
    const int side = std::max(squares[0].m_right - squares[0].m_left, squares[0].m_bottom - squares[0].m_top);
    int shift = 0;
    while (shift < 30 && (1 << shift) < side)
        ++shift;
    std::size_t slots = 16;
    while (slots < 4 * squares.size())
        slots *= 2;
    // Each slot heads a list of the squares entered in the cells hashed to
    // it; a square met through another cell's slot fails the pixel test.
    std::vector<int32_t>& heads = scratch.m_heads;
    heads.assign(slots, -1);
    std::vector<SquaresScratch::Entry>& entries = scratch.m_entries;
    entries.clear();
    entries.reserve(4 * squares.size());
    const auto slot = [&](int cx, int cy) {
        return std::size_t((uint32_t(cx) * 73856093u) ^ (uint32_t(cy) * 19349663u)) & (slots - 1);
    };
    uint32_t rounds = 0;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        PlacedSquare& p = squares[i];
        const int cx0 = p.m_left >> shift, cx1 = p.m_right >> shift;
        const int cy0 = p.m_top >> shift, cy1 = p.m_bottom >> shift;
        uint32_t level = 0;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int32_t e = heads[slot(cx, cy)]; e >= 0; e = entries[std::size_t(e)].m_next) {
                    const PlacedSquare& q = squares[std::size_t(entries[std::size_t(e)].m_square)];
                    if (q.m_level >= level && Meet(p, q))
                        level = q.m_level + 1;
                }
        p.m_level = level;
        rounds = std::max(rounds, level + 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                int32_t& head = heads[slot(cx, cy)];
                entries.push_back({int32_t(i), head});
                head = int32_t(entries.size() - 1);
            }
    }
    return rounds;
}

} // namespace

void VU_Utils::DrawFixedSizeFilledSquares(
    CGraphicOps& ops, std::span<const FixedSizeSquare> squares, const VS_RGBA& outline, double size)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || squares.empty())
        return;
    VS_Matrix m0 = VS_Matrix::CreateIdentity();
    canvas->GetModelMatrix(m0);
    const double h = size / 2.0;
    VS_RGBA unusedFill, edge = outline;
    PickingColours(ops, unusedFill, edge);
    canvas->SetLineWidth(1.0f);
    const auto corners = [&](const VS_Vector& d, VS_Vector(&c)[4]) {
        RectangleCorners(CDRect(d.m_x - h, d.m_y - h, d.m_x + h, d.m_y + h), c);
    };
    SquaresScratch& scratch = KeptScratch();
    std::vector<PlacedSquare>& placed = scratch.m_placed;
    std::vector<uint32_t>& order = scratch.m_order;
    std::vector<uint32_t>& starts = scratch.m_starts;
    std::vector<uint32_t>& next = scratch.m_next;
    std::vector<VS_RGBA>& colours = scratch.m_colours;
    placed.clear();
    // The fills of a round: its squares share no pixel, so those of one
    // colour go as one list of triangles, each square split as a fan of its
    // corners splits it.
    const auto fill = [&](std::span<const uint32_t> round) {
        colours.clear();
        for (uint32_t i : round)
            if (std::find(colours.begin(), colours.end(), placed[i].m_fill) == colours.end())
                colours.push_back(placed[i].m_fill);
        for (const VS_RGBA& colour : colours) {
            canvas->AddColor(colour);
            canvas->BeginTriangleList();
            for (uint32_t i : round) {
                if (!(placed[i].m_fill == colour))
                    continue;
                const VS_Vector(&c)[4] = placed[i].m_corners;
                for (int k : {0, 1, 2, 0, 2, 3})
                    canvas->AddVertice(c[k]);
            }
            canvas->EndObject();
        }
    };
    // Unturned, a square's model matrix is the same wherever it lies.
    const VS_Matrix model = HandleModel(ops, VS_Vector(), 0.0);
    const auto drawPlaced = [&] {
        const uint32_t rounds = AssignLevels(placed, scratch);
        if (rounds == 0)
            return;
        ops.SetModelMatrix(model);
        // The squares by round, in their order within each.
        starts.assign(rounds + 1, 0);
        for (const PlacedSquare& p : placed)
            ++starts[p.m_level + 1];
        for (uint32_t r = 0; r < rounds; ++r)
            starts[r + 1] += starts[r];
        order.resize(placed.size());
        next.assign(starts.begin(), starts.end() - 1);
        for (uint32_t i = 0; i < placed.size(); ++i)
            order[next[placed[i].m_level]++] = i;
        for (uint32_t r = 0; r < rounds; ++r) {
            const std::span<const uint32_t> round(order.data() + starts[r], starts[r + 1] - starts[r]);
            fill(round);
            for (uint32_t i : round)
                AddClosedOutline(canvas, edge, placed[i].m_corners);
        }
        placed.clear();
    };
    // Beyond this the pixel box is not worked out: such a square is drawn
    // on its own, after those before it and before those after it.
    constexpr double kFar = 1e8;
    // The world-to-device matrix WorldToDevice maps through, asked for once
    // (and again after the model changes for a far square).
    const VS_Matrix* toDevice = &ops.GetMatrix();
    for (const FixedSizeSquare& square : squares) {
        PlacedSquare p;
        p.m_device = toDevice->TransformVector(m0.TransformVector(square.m_position));
        VS_RGBA alone = outline;
        p.m_fill = square.m_fill;
        PickingColours(ops, p.m_fill, alone);
        corners(p.m_device, p.m_corners);
        const double x = p.m_device.m_x, y = p.m_device.m_y;
        // Two pixels of margin for the outline's smoothing and the device
        // mapping's rounding.
        const double reach = std::abs(h) + 2.0;
        if (!(std::abs(x) + reach < kFar && std::abs(y) + reach < kFar && std::isfinite(p.m_device.m_z))) {
            drawPlaced();
            ops.SetModelMatrix(HandleModel(ops, p.m_device, 0.0));
            AddFilledQuad(canvas, p.m_fill, p.m_corners);
            AddClosedOutline(canvas, alone, p.m_corners);
            toDevice = &ops.GetMatrix();
            continue;
        }
        p.m_left = int(std::floor(x - reach));
        p.m_right = int(std::ceil(x + reach));
        p.m_top = int(std::floor(y - reach));
        p.m_bottom = int(std::ceil(y + reach));
        placed.push_back(p);
    }
    drawPlaced();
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

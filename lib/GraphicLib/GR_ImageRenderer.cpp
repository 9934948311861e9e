/*
 * Puts a bitmap on the canvas as one textured rectangle, keeping the texture in the canvas object
 * cache between draws. Picture and bounding outline take their corners from the same placement, so
 * they coincide. For a purpose other than display, only the bare rectangle is sent and the cache
 * is left alone. On display the texture is drawn first and the veil after it, since the veil has
 * to lie on top.
 */
#include "GR_ImageRenderer.h"

#include "BM_QYRBitmap.h"
#include "CGraphicOps.h"
#include "GR_GraphicOpsColorTransform.h"
#include "UT_Coordinate.h"
#include "VS_Canvas.h"
#include "VS_CanvasObjManager.h"
#include "VS_Framework.h"
#include "VS_TextureShader.h"
#include "VS_QYRBitmapHook.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rectangle
{
    // a and b share the lower y, a and c the lower x: strip order, not the order round the edge.
    VS_Vector a, b, c, d;
};

Rectangle PlacementOf(const BM_QYRBitmap& bitmap)
{
    // An empty bitmap must not divide by zero below.
    const double w = std::max<uint32_t>(bitmap.GetWidth(), 1);
    const double h = bitmap.GetHeight();
    const double W = UT_COORDINATE_WORLD_SIZE;
    const float x0 = float(-W / 2.0), x1 = float(W / 2.0);
    // Keeps the aspect ratio: 200 by 100 pixels in a world 5000 wide give y from -1250 to 1250.
    const float y1 = float(h * W / (2.0 * w)), y0 = -y1;
    return {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}};
}

void Strip(VS_Canvas& canvas, std::initializer_list<VS_Vector> corners)
{
    canvas.BeginTriangleStrip();
    for (const VS_Vector& v : corners)
        canvas.AddVertice(v);
    canvas.EndObject();
}

} // namespace

void GR_ImageRenderer::Draw(CGraphicOps& ops, BM_QYRBitmap* bitmap)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !bitmap)
        return;
    const Rectangle r = PlacementOf(*bitmap);
    if (ops.GetRenderPurpose() != CGraphicOps::kDisplay) {
        Strip(*canvas, {r.a, r.c, r.b, r.d});
        return;
    }

    auto* hook = dynamic_cast<VS_QYRBitmapHook*>(bitmap->GetHook());
    // The hook supplies the id the texture is cached under, so it must exist before the lookup; a
    // hook of another type is replaced.
    if (!hook) {
        hook = new VS_QYRBitmapHook;
        bitmap->SetHook(hook);
    }
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    SmPtr<VS_Shader> shader = cache.GetCanvasObj(hook->GetCanvasObjId(), 0.0f, 2.0f);
    if (shader.Get() && shader->IsDirty()) {
        // Drawn once more; the next draw makes a fresh texture.
        cache.RemoveCanvasObj(hook->GetCanvasObjId());
    } else if (!shader.Get() && VS_Framework::m_pInst) {
        if (VS_TextureShader* texture = VS_Framework::m_pInst->CreateTextureShader(bitmap->GetBitmap())) {
            texture->SetTile(false);
            shader = SmPtr<VS_Shader>(texture);
            cache.AddCanvasObj(hook->GetCanvasObjId(), shader, 0.0f);
        }
    }
    const float width = std::fabs(r.b.m_x - r.a.m_x);
    const float height = std::fabs(r.c.m_y - r.a.m_y);
    if (shader.Get()) {
        VS_Matrix placement;
        placement.ScaleMatrix(width, height, 0.0f);
        placement.Translate(r.a.m_x, r.a.m_y, 0.0f);
        VS_Matrix model = VS_Matrix::CreateIdentity();
        canvas->GetModelMatrix(model);
        // Placement comes before the caller's model matrix, which is put back after the draw.
        canvas->SetModelMatrix(placement * model);
        shader->Draw(ops, nullptr, false, VS_Vector(), VS_Vector(), 9);
        canvas->SetModelMatrix(model);
    }

    // Identity also requires a normal transform, so a wash or hilite brings the veil even with
    // unit factors.
    if (ops.GetColorTransform()->IsIdentityColorTransform())
        return;
    VS_RGBA veil = ops.ApplyColor(0x404040ul);
    if (canvas->GetTransparency() || ops.IsInDrawingMode()) {
        const bool transparency = canvas->GetTransparency();
        canvas->SetTransparency(true);
        veil.m_alpha = 128;
        canvas->AddColor(veil);
        Strip(*canvas, {r.d, r.c, r.b, r.a});
        canvas->SetTransparency(transparency);
        return;
    }
    // Without transparency, a stipple of small squares darkens the picture.
    const int rows = int((height + 199.0f) / 200.0f);
    const int columns = int((width + 199.0f) / 200.0f);
    // The last row and column take the remainder: a height of 2500 gives 13 rows, the last 100
    // high.
    const int lastRow = int(height) % 200 ? int(height) % 200 : 200;
    const int lastColumn = int(width) % 200 ? int(width) % 200 : 200;
    canvas->AddColor(veil);
    for (int i = 0; i < rows; ++i) {
        const float cellHeight = float(i == rows - 1 ? lastRow : 200);
        const float y = r.a.m_y + 200.0f * float(i);
        // Odd rows start one column later, which makes a checkerboard of cells.
        for (int j = i % 2; j < columns; j += 2) {
            const float cellWidth = float(j == columns - 1 ? lastColumn : 200);
            const float x = r.a.m_x + 200.0f * float(j);
            // A narrow last cell cuts its square down, so nothing sticks out of the picture.
            const float sw = std::min(cellWidth, 50.0f);
            const float sh = std::min(cellHeight, 50.0f);
            Strip(*canvas, {{x + sw, y + sh, 0.0f}, {x, y + sh, 0.0f}, {x + sw, y, 0.0f}, {x, y, 0.0f}});
        }
    }
}

void GR_ImageRenderer::DrawBoundingDox(CGraphicOps& ops, BM_QYRBitmap* bitmap, VS_RGBA colour)
{
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas || !bitmap)
        return;
    const Rectangle r = PlacementOf(*bitmap);
    canvas->SetLineWidth(1.0f);
    canvas->AddColor(colour);
    canvas->BeginPolyline();
    // d comes before c to follow the edge; a is repeated to close the outline.
    for (const VS_Vector& v : {r.a, r.b, r.d, r.c, r.a})
        canvas->AddVertice(v);
    canvas->EndObject();
}

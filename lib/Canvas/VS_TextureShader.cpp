/*
 * Fills a box with a bitmap by replaying a recorded display list, once or per unit tile, then
 * optionally lays one colour over the box. Each draw first checks the list: a usable one is kept,
 * otherwise the bitmap is recorded again on the target canvas. Dirtying or flushing drops the
 * list, so the next draw has to record it anew.
 */
#include "VS_TextureShader.h"

#include "BM_Bitmap.h"
#include "BM_CacheableBitmapBuffer.h"
#include "VS_Canvas.h"
#include "VS_CanvasObj.h"
#include "VS_ColorTransform.h"
#include "VS_GraphicOpsLink.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kMargin = 1e-4f;
// More tiles than any view shows; a box beyond it comes from a damaged
// matrix, and replaying a tile a billion times would hang the view.
constexpr double kMostTiles = 1 << 20;

struct Box
{
    float m_x0, m_y0, m_x1, m_y1;
};

Box Enlarged(const VS_Vector& min, const VS_Vector& max)
{
    return {std::min(min.m_x, max.m_x) - kMargin, std::min(min.m_y, max.m_y) - kMargin,
        std::max(min.m_x, max.m_x) + kMargin, std::max(min.m_y, max.m_y) + kMargin};
}

} // namespace

VS_TextureShader::VS_TextureShader(const BM_Bitmap* bitmap)
    : m_bitmap(bitmap)
    , m_list(nullptr, 0, true, false)
{ }

VS_TextureShader::~VS_TextureShader() = default;

// Drops the list whatever the flag, even for false. The base FreeMemory() calls this override, so
// freeing the shader releases its list too.
void VS_TextureShader::SetDirty(bool dirty)
{
    VS_Shader::SetDirty(dirty);
    m_list.Reset();
}

void VS_TextureShader::FlushTexture()
{
    VS_Shader::SetDirty(true);
    m_list.Reset();
}

void VS_TextureShader::LoadTexture(VS_Canvas* canvas)
{
    if (std::as_const(m_list).p()) {
        UT_CacheablePtrRef<VS_Shader> ref;
        m_list.GetRef(ref, true);
        const VS_Shader* list = ref.get();
        if (list && !list->IsDirty())
            return;
    }
    // Dropped before the checks below, so that if one of them returns early, Draw() finds no list
    // and replays no tiles.
    m_list.Reset();
    // A canvas in the middle of a recording would lose it to Begin.
    if (!m_bitmap || !canvas || canvas->IsRecording())
        return;
    // Held until the function returns, so the reference spans the whole recording.
    BM_Bitmap::BufferRef pixels;
    m_bitmap->GetRef(pixels, true);
    if (pixels.IsEmpty() || !pixels.get() || !pixels->Bytes())
        return;
    canvas->Begin(true);
    canvas->AddBitmap(*m_bitmap);
    VS_CanvasObj* list = canvas->End();
    if (list)
        m_list.Assign(list, list->Size(), true, false);
}

bool VS_TextureShader::GetTileRange(
    const VS_Vector& min, const VS_Vector& max, int& x0, int& y0, int& x1, int& y1) const
{
    if (!m_tile) {
        x0 = y0 = 0;
        x1 = y1 = 1;
        return true;
    }
    // The margin adds neighbours where a box ends on a tile border: x from 0 to 2 becomes -0.0001
    // to 2.0001, giving columns -1 to 2.
    const Box box = Enlarged(min, max);
    const double fx0 = std::floor(double(box.m_x0)), fy0 = std::floor(double(box.m_y0));
    const double fx1 = std::ceil(double(box.m_x1)), fy1 = std::ceil(double(box.m_y1));
    if (!std::isfinite(fx0) || !std::isfinite(fy0) || !std::isfinite(fx1) || !std::isfinite(fy1))
        return false;
    if ((fx1 - fx0) * (fy1 - fy0) > kMostTiles)
        return false;
    x0 = int(fx0);
    y0 = int(fy0);
    x1 = int(fx1);
    y1 = int(fy1);
    return true;
}

void VS_TextureShader::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector& min,
    const VS_Vector& max, unsigned char passMask)
{
    VS_Canvas* b = VS_GraphicOpsLink::Canvas(ops);
    if (!b)
        return;
    LoadTexture(b);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (GetTileRange(min, max, x0, y0, x1, y1)) {
        UT_CacheablePtrRef<VS_Shader> ref;
        if (std::as_const(m_list).p())
            m_list.GetRef(ref, true);
        VS_Shader* list = ref.IsEmpty() ? nullptr : ref.get();
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i) {
                b->PushMatrix();
                VS_Matrix move;
                // Puts the origin at the tile's centre: tile (0, 0) moves by (0.5, 0.5), tile (-1,
                // 2) by (-0.5, 2.5).
                move.TranslateMatrix(float(i) + 0.5f, float(j) + 0.5f, 0.0f);
                b->AddModelMatrix(move);
                if (list)
                    list->Draw(ops, nullptr, false, min, max, passMask);
                b->PopMatrix();
            }
    }
    // The tiles were replayed without the transform; it takes effect here, as one quad over the
    // box itself, even when no tile was drawn.
    if (transform && transform->ShadeTexture()) {
        b->AddColor(transform->ApplyColorTransform(VS_RGBA(128, 128, 128, 128)));
        b->BeginTriangleFan();
        b->AddVertice(min);
        b->AddVertice(VS_Vector(min.m_x, max.m_y, 0.0f));
        b->AddVertice(max);
        b->AddVertice(VS_Vector(max.m_x, min.m_y, 0.0f));
        b->EndObject();
    }
}

// Rounds the same enlarged box outward as GetTileRange(), so a tiled fill's stencil matches its
// tiles; the tile flag and tile limit play no part here.
bool VS_TextureShader::GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& lo, VS_Vector& hi) const
{
    const Box box = Enlarged(min, max);
    lo = VS_Vector(std::floor(box.m_x0), std::floor(box.m_y0), 0.0f);
    hi = VS_Vector(std::ceil(box.m_x1), std::ceil(box.m_y1), 0.0f);
    return true;
}

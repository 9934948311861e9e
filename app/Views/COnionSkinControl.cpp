/*
 * Walks a cell iterator outward from the current position and draws the neighbouring drawings
 * through a colour wash that depends on their distance. Draw reads the counts and preferences,
 * then runs DrawSide for the previous side and after it for the next; DrawSide moves the iterator,
 * and DrawWashed paints the drawing it stands on. The current drawing is not painted here, and
 * playback skips the whole step.
 */
#include "COnionSkinControl.h"

#include "AS_CellIterator.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "CGraphicOps.h"
#include "GR_DrawingObj.h"
#include "GR_GraphicOpsColorTransform.h"
#include "KVOAppRenderInterface.h"
#include "PR_Preferences.h"

#include <cstdint>
#include <memory>

namespace {

struct Look
{
    uint32_t m_colour;
    bool m_shade;
    bool m_outline;
};

// Installs a colour transform on a context for a scope.
class TransformScope
{
public:
    TransformScope(CGraphicOps& ops, GR_GraphicOpsColorTransform* transform)
        : m_ops(ops)
        , m_previous(ops.SetColorTransform(transform))
    { }
    ~TransformScope() { m_ops.SetColorTransform(m_previous); }
    TransformScope(const TransformScope&) = delete;
    TransformScope& operator=(const TransformScope&) = delete;

private:
    CGraphicOps& m_ops;
    GR_GraphicOpsColorTransform* m_previous;
};

void DrawWashed(CGraphicOps& ops, AS_CellIterator& cells, float amount, const Look& look)
{
    std::unique_ptr<GR_GraphicOpsColorTransform> wash;
    if (look.m_shade)
        wash = std::make_unique<GR_GraphicOpsColorWashColorTransform>(amount, look.m_colour);
    else
        wash = std::make_unique<GR_GraphicOpsWashColorTransform>(amount);
    // Declared after wash, so it is destroyed first: the context gets its previous transform back
    // before the installed one is freed. This also holds for the early return on a cell without a
    // drawing.
    TransformScope scope(ops, wash.get());
    AS_DopeSheetDrawingObj* drawing = cells.GetDrawing();
    GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
    if (!content)
        return;
    if (look.m_outline)
        content->DrawOutline(ops, ops.ApplyColor(0ul));
    else
        content->Draw(ops);
}

// Steps `count` drawings away (backwards when `before`), then draws from the
// farthest reached back to the nearest.
void DrawSide(CGraphicOps& ops, AS_CellIterator& cells, int count, bool before, const Look& look)
{
    auto away = [&] { return before ? cells.PreviousDrawing() : cells.NextDrawing(); };
    auto back = [&] { return before ? cells.NextDrawing() : cells.PreviousDrawing(); };
    int reached = 0;
    // The count is tested before stepping, so the iterator does not move one drawing too far. With
    // count 3 and two drawings available, reached is 2, and they are drawn with washes 0.85 and
    // then 0.725.
    while (reached < count && away())
        ++reached;
    for (int distance = reached; distance >= 1; --distance) {
        DrawWashed(ops, cells, COnionSkinControl::WashAmount(distance), look);
        // After distance 1 this steps back towards the starting drawing without painting it. A
        // failed step ends the loop, since the distance would no longer match the drawing.
        if (!back())
            break;
    }
}

} // namespace

COnionSkinControl::~COnionSkinControl() = default;

void COnionSkinControl::Draw(CGraphicOps& ops)
{
    KVOAppRenderInterface* app = KVOAppRenderInterface::_instance;
    if (!app || app->InPlayback())
        return;
    const int previous = app->GetOnionSkinPreviousDrawing();
    const int next = app->GetOnionSkinNextDrawing();
    if (previous <= 0 && next <= 0)
        return;

    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    const bool outline = preferences.m_outlineOnOnionSkin;
    const bool shade = preferences.m_enableOSShade;
    const AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    const CSelection current = global.GetCurrentPos();
    AS_CellIterator cells(global);
    cells.BeginVisibleFullIteration(true);
    cells.SetCurrentPos(current.GetFrame(), current.GetVisIdx());
    if (previous > 0)
        DrawSide(ops, cells, previous, true, Look {preferences.m_colorBefore, shade, outline});
    if (next > 0) {
        // DrawSide can stop partway, so the start is set again instead of relying on where the
        // previous side left the iterator.
        cells.SetCurrentPos(current.GetFrame(), current.GetVisIdx());
        DrawSide(ops, cells, next, false, Look {preferences.m_colorAfter, shade, outline});
    }
}

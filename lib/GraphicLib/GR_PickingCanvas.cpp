/*
 * Draws a scene with each pickable object in its own flat colour, then reads pixels back to find
 * the object at a point. BeginDrawForPicking sets up the surface and installs the colour
 * transform, the caller draws, and EndDraw puts the settings back. PickAt works while a surface is
 * attached; after EndPicking, BeginPicking attaches one again for picking without a redraw.
 */
#include "GR_PickingCanvas.h"

#include "CGraphicOps.h"
#include "VS_Canvas.h"
#include "VS_PickingCanvas.h"

#include <algorithm>

void GR_PickingCanvas::ReadSize()
{
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    m_surface->GetWindowPos(x, y, w, h);
    m_width = int32_t(w);
    m_height = int32_t(h);
}

// RingsArea(10, 10, 2) spans 8 to 12 both ways, 25 pixels; a negative ring count is taken as 0.
UT_Rect GR_PickingCanvas::RingsArea(int x, int y, int rings)
{
    UT_Rect area(x, y, x, y);
    area.InflateRect(std::max(rings, 0), std::max(rings, 0));
    return area;
}

bool GR_PickingCanvas::BeginDrawForPicking(VS_Canvas* surface, CGraphicOps& ops, const UT_Rect* readArea)
{
    if (!surface)
        return false;
    m_limited = readArea != nullptr;
    if (readArea) {
        m_readArea = *readArea;
        m_readArea.NormalizeRect();
    }
    if (auto* software = dynamic_cast<VS_PickingCanvas*>(surface)) {
        if (m_limited) {
            // Half-open for the canvas; saturating at the 32-bit range.
            const auto pastEnd = [](int side) { return side == INT32_MAX ? side : side + 1; };
            software->SetDrawArea(
                m_readArea.left, m_readArea.top, pastEnd(m_readArea.right), pastEnd(m_readArea.bottom));
        } else {
            software->SetWholeDrawArea();
        }
    }
    m_surface = surface;
    m_ops = &ops;
    m_savedBackground = surface->GetBackground();
    m_savedSmoothing = surface->GetSmoothing();
    m_savedTransparency = surface->GetTransparency();
    // The background's low 24 bits must be 0, which PickAt takes as a miss. Smoothing and
    // transparency are off because blended pixels would yield numbers of unrelated objects.
    surface->SetBackground(VS_RGBA(0, 0, 0, 255));
    surface->SetSmoothing(false);
    surface->SetTransparency(false);
    // Forgets the serial of the previous pass, which EndDraw replaces once this one is finished.
    m_drawSerial = -1;
    if (!surface->BeginDraw(true, true, false)) {
        surface->SetBackground(m_savedBackground);
        surface->SetSmoothing(m_savedSmoothing);
        surface->SetTransparency(m_savedTransparency);
        m_surface = nullptr;
        m_ops = nullptr;
        return false;
    }
    // Deletes the objects of the previous pass, so pointers obtained from PickAt end here. It
    // comes after BeginDraw has succeeded, so a refused draw keeps them.
    m_transform.ClearPickingObjCol();
    m_guard.Attach(ops, surface);
    m_savedTransform = ops.SetColorTransform(&m_transform);
    ReadSize();
    return true;
}

void GR_PickingCanvas::EndDraw()
{
    if (!m_surface || !m_ops)
        return;
    // The surface stays attached after this, so PickAt can be called straight away.
    m_drawSerial = int32_t(m_surface->GetDrawCounter());
    m_ops->SetColorTransform(m_savedTransform);
    m_surface->EndDraw(false);
    m_surface->SetBackground(m_savedBackground);
    m_surface->SetSmoothing(m_savedSmoothing);
    m_surface->SetTransparency(m_savedTransparency);
}

bool GR_PickingCanvas::BeginPicking(VS_Canvas* surface, CGraphicOps& ops)
{
    if (!surface)
        return false;
    m_surface = surface;
    m_ops = &ops;
    m_guard.Attach(ops, surface);
    ReadSize();
    return true;
}

void GR_PickingCanvas::EndPicking()
{
    m_surface = nullptr;
    m_ops = nullptr;
    m_guard.Detach();
}

GR_PickableObj* GR_PickingCanvas::PickAt(int x, int y, int rings)
{
    // A centre outside the surface or the read area ends the search at once, without trying the
    // rings.
    if (!m_surface || x < 0 || x >= m_width || y < 0 || y >= m_height)
        return nullptr;
    if (m_limited && !m_readArea.PtInRect(UT_Point(x, y)))
        return nullptr;
    const VS_RGBA pixel = m_surface->GetPixel(unsigned(x), unsigned(y));
    if (pixel.Packed() & 0xffffffu)
        return m_transform.At(pixel);
    // Ring i is the square outline at distance i: first its top and bottom rows with the corners,
    // then the sides without them. Ring 1 reads 6 + 2 = 8 pixels. Inner rings come first, so a
    // nearer ring wins.
    for (int i = 1; i <= rings; ++i) {
        for (int j = x - i; j <= x + i; ++j) {
            if (GR_PickableObj* found = PickAt(j, y - i, 0))
                return found;
            if (GR_PickableObj* found = PickAt(j, y + i, 0))
                return found;
        }
        for (int k = y - i + 1; k <= y + i - 1; ++k) {
            if (GR_PickableObj* found = PickAt(x - i, k, 0))
                return found;
            if (GR_PickableObj* found = PickAt(x + i, k, 0))
                return found;
        }
    }
    return nullptr;
}

bool GR_PickingCanvas::IsValid(VS_Canvas* surface) const
{
    return surface && int64_t(surface->GetDrawCounter()) == int64_t(m_drawSerial);
}

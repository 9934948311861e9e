/*
 * Draws a view's list of objects in order onto its surface, between BeginDraw and EndDraw. Without
 * a surface, or when BeginDraw fails, nothing is drawn. A single object or overlay is drawn alone
 * over the existing picture when the surface allows partial redraw and its back buffer equals the
 * front; otherwise the whole list is drawn again beneath it.
 */
#include "CCanvas.h"

#include "CCanvasObj.h"
#include "CGraphicOps.h"
#include "GR_ComplexCanvasObj.h"
#include "VS_Canvas.h"

#include <algorithm>

void GR_ComplexCanvasObj::Draw(CGraphicOps& ops)
{
    for (CCanvasObj* child : m_children)
        if (child)
            child->Draw(ops);
}

// The group owns its children, so each may be added only once.
void GR_ComplexCanvasObj::Clear()
{
    for (CCanvasObj* child : m_children)
        delete child;
    m_children.clear();
}

CCanvas::~CCanvas()
{
    for (CCanvasObj* object : m_objects)
        delete object;
}

void CCanvas::SetWindow(const PL_Window& window, VS_Canvas* surface)
{
    m_window = window;
    m_surface = surface;
}

void CCanvas::SetViewport(unsigned x, unsigned y, unsigned width, unsigned height)
{
    if (m_surface)
        m_surface->SetWindowPos(int(x), int(y), width, height);
}

void CCanvas::DrawAllCanvasObj(CGraphicOps& ops, unsigned first)
{
    // A start past the end is cut to the list size and draws nothing.
    for (size_t i = std::min<size_t>(first, m_objects.size()); i < m_objects.size(); ++i)
        if (m_objects[i])
            m_objects[i]->Draw(ops);
}

void CCanvas::DrawFrom(CGraphicOps& ops, unsigned first)
{
    if (!m_surface)
        return;
    ops.SetVisualCanvas(m_surface);
    // Starting above 0 adds to the picture already there, so the second argument is true only for
    // a draw from the first object.
    if (!m_surface->BeginDraw(true, first == 0, false))
        return;
    DrawAllCanvasObj(ops, first);
    m_surface->EndDraw(true);
}

void CCanvas::Draw(CGraphicOps& ops, CCanvasObj& extra)
{
    if (!m_surface)
        return;
    ops.SetVisualCanvas(m_surface);
    if (!m_surface->BeginDraw(true, true, false))
        return;
    DrawAllCanvasObj(ops, 0);
    extra.Draw(ops);
    m_surface->EndDraw(true);
}

void CCanvas::DrawObject(CGraphicOps& ops, CCanvasObj& object, bool skip)
{
    if (!m_surface)
        return;
    if (m_surface->SupportsPartialRedraw() && m_surface->IsBackEqFront()) {
        if (!m_surface->BeginDraw(true, false, false))
            return;
        // The caller's canvas is put back after drawing, so ops can be shared between surfaces.
        VS_Canvas* previous = ops.SetVisualCanvas(m_surface);
        object.Draw(ops);
        ops.SetVisualCanvas(previous);
        m_surface->EndDraw(true);
        return;
    }
    if (!m_surface->BeginDraw(true, true, false))
        return;
    VS_Canvas* previous = ops.SetVisualCanvas(m_surface);
    DrawAllCanvasObj(ops, 0);
    // skip matters only in this full redraw; the partial path above draws the object regardless.
    if (!skip)
        object.Draw(ops);
    ops.SetVisualCanvas(previous);
    m_surface->EndDraw(true);
}

bool CCanvas::BeginOverlay()
{
    if (m_surface && m_surface->SupportsOverlay()) {
        m_overlayBegun = true;
        m_surface->CopyOverlay();
    }
    return true;
}

bool CCanvas::EndOverlay()
{
    if (!m_surface || !m_surface->SupportsOverlay())
        return true;
    // Each end uses up one begin, so a second end in a row returns false.
    if (!m_overlayBegun)
        return false;
    m_overlayBegun = false;
    return true;
}

void CCanvas::DrawOverlay(CGraphicOps& listOps, CGraphicOps& overlayOps, CCanvasObj& object, bool skip)
{
    if (!m_surface)
        return;
    if (m_surface->SupportsOverlay() && m_surface->SupportsPartialRedraw() && m_surface->IsBackEqFront()) {
        // The saved picture must come back before drawing, or the previous overlay would stay
        // visible under the new one.
        if (!m_surface->RestoreOverlay() || !m_surface->BeginDraw(true, false, false))
            return;
        VS_Canvas* previous = overlayOps.SetVisualCanvas(m_surface);
        object.Draw(overlayOps);
        overlayOps.SetVisualCanvas(previous);
        m_surface->EndDraw(true);
        return;
    }
    if (!m_surface->BeginDraw(true, true, false))
        return;
    // The list and the overlay use separate ops, so each is pointed at the surface and restored in
    // turn.
    VS_Canvas* previous = listOps.SetVisualCanvas(m_surface);
    DrawAllCanvasObj(listOps, 0);
    listOps.SetVisualCanvas(previous);
    previous = overlayOps.SetVisualCanvas(m_surface);
    if (!skip)
        object.Draw(overlayOps);
    overlayOps.SetVisualCanvas(previous);
    m_surface->EndDraw(true);
}

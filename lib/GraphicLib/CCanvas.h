#pragma once

#include "PL_Window.h"

#include <cstdint>
#include <vector>

class CCanvasObj;
class CGraphicOps;
class VS_Canvas;

// A view's picture: an ordered list of display objects drawn on its
// surface, with redraws of the tail above the current drawing and
// transient overlays.
class CCanvas
{
public:
    CCanvas() = default;
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;
    ~CCanvas();

    void SetWindow(const PL_Window& window, VS_Canvas* surface);
    const PL_Window& GetWindow() const { return m_window; }
    VS_Canvas* GetSurface() const { return m_surface; }
    void Invalidate() { m_window.Invalidate(); }
    void InvalidateBuffers() { }
    void SetViewport(unsigned x, unsigned y, unsigned width, unsigned height);

    // The list takes ownership.
    void AddCanvasObj(CCanvasObj* object) { m_objects.push_back(object); }
    size_t GetCount() const { return m_objects.size(); }
    void SetFirstOverlayIndex(uint32_t index) { m_firstOverlay = index; }
    uint32_t GetFirstOverlayIndex() const { return m_firstOverlay; }

    void DrawAllCanvasObj(CGraphicOps& ops, unsigned first);
    void DrawFrom(CGraphicOps& ops, unsigned first);
    void Draw(CGraphicOps& ops) { DrawFrom(ops, 0); }
    void Draw(CGraphicOps& ops, CCanvasObj& extra);
    void DrawObject(CGraphicOps& ops, CCanvasObj& object, bool skip);
    bool BeginOverlay();
    // False when the surface keeps overlays and none was begun.
    bool EndOverlay();
    void DrawOverlay(CGraphicOps& listOps, CGraphicOps& overlayOps, CCanvasObj& object, bool skip);

private:
    std::vector<CCanvasObj*> m_objects;
    PL_Window m_window;
    VS_Canvas* m_surface = nullptr;
    bool m_overlayBegun = false;
    uint32_t m_firstOverlay = 0;
};

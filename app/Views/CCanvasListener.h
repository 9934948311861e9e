#pragma once

// Told after every change of a canvas view's zoom, pan, rotation or size.
class CCanvasListener
{
public:
    virtual ~CCanvasListener() = default;
    virtual void OnZoomChanged() = 0;
};

#pragma once

// The frame that shows one editor's canvas view.
// TODO(app): the frame itself comes with the canvas views; start-up only
// records here whether its canvases draw with OpenGL.
class CScrollDrawView
{
public:
    // True when the canvases are OpenGL widgets sharing one context; false
    // for the QPainter back end.
    static bool s_useOpenGL;
};

#pragma once

#include "VS_Framework.h"

// The factory of the OpenGL back end: window canvases; picking canvases and
// shaders are the framework's own.
class VS_FrameworkGL : public VS_Framework
{
public:
    static VS_FrameworkGL* GetInstance();
    // Whether the fixed-function calls the canvas needs are there: a
    // compatibility context of version 2.1 or later with a stencil buffer.
    static bool MapGLFunctions();

    VS_Canvas* CreateCanvas() override;
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    void DestroyCanvas(VS_Canvas* canvas) override;
};

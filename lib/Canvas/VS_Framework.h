#pragma once

#include <cstdint>

class BM_Bitmap;
class CM_Color;
class VS_Canvas;
class VS_GradientShader;
class VS_TextureShader;

// The abstract factory of the current back end: the canvases of the views,
// off-screen and picking canvases, and the shaders of colours and bitmaps.
// The application makes one back end current at start-up; every canvas it
// creates goes back through DestroyCanvas.
class VS_Framework
{
public:
    virtual ~VS_Framework();

    virtual VS_Canvas* CreateCanvas() = 0;
    virtual VS_Canvas* CreateBitmapCanvas() = 0;
    // A picking canvas of the view's size in pixels.
    virtual VS_Canvas* CreatePickingCanvas(int32_t width, int32_t height);
    virtual void DestroyCanvas(VS_Canvas* canvas) = 0;
    // Shaders that read the colour or bitmap when they draw and own neither.
    virtual VS_GradientShader* CreateGradientShader(CM_Color* colour);
    virtual VS_TextureShader* CreateTextureShader(const BM_Bitmap* bitmap);

    // Start-up: each makes its back end current and tells whether it can
    // draw; the software back end of the original choice never can.
    static bool CreateOpenGLFramework();
    static bool CreateCoreGraphicsFramework();
    static bool CreateAGGFramework();

    // The on-screen back ends live in a library above this one, which
    // installs how each is made current (VS_InstallBackEnds); until then
    // neither can be chosen.
    using BackEndStart = bool (*)();
    static void InstallBackEnds(BackEndStart openGL, BackEndStart coreGraphics);

    // The current back end; none until start-up sets it.
    static VS_Framework* m_pInst;
};

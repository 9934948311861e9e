#pragma once

#include "VS_Framework.h"

// The factory of the QPainter back end: window canvases, bitmap canvases
// for picking, and the back end's gradient and texture shaders.
class VS_FrameworkCG : public VS_Framework
{
public:
    static VS_FrameworkCG* GetInstance();

    VS_Canvas* CreateCanvas() override;
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    VS_Canvas* CreatePickingCanvas(int32_t width, int32_t height) override;
    void DestroyCanvas(VS_Canvas* canvas) override;
    VS_GradientShader* CreateGradientShader(CM_Color* colour) override;
    VS_TextureShader* CreateTextureShader(const BM_Bitmap* bitmap) override;
};

/*
 * Makes the objects of the QPainter back end with plain new and keeps no record of them; a canvas
 * is deleted again through DestroyCanvas.
 */
#include "VS_FrameworkCG.h"

#include "VS_CanvasCG.h"
#include "VS_GradientShaderCG.h"
#include "VS_TextureShaderCG.h"

VS_FrameworkCG* VS_FrameworkCG::GetInstance()
{
    static VS_FrameworkCG instance;
    return &instance;
}

VS_Canvas* VS_FrameworkCG::CreateCanvas()
{
    return new VS_CanvasCG();
}

VS_Canvas* VS_FrameworkCG::CreatePickingCanvas(int32_t width, int32_t height)
{
    // Clamped before the cast: a width of -1 becomes 0 instead of wrapping to 4294967295.
    return new VS_CanvasCG(width > 0 ? unsigned(width) : 0u, height > 0 ? unsigned(height) : 0u, false);
}

void VS_FrameworkCG::DestroyCanvas(VS_Canvas* canvas)
{
    delete canvas;
}

VS_GradientShader* VS_FrameworkCG::CreateGradientShader(CM_Color* colour)
{
    return new VS_GradientShaderCG(colour);
}

VS_TextureShader* VS_FrameworkCG::CreateTextureShader(const BM_Bitmap* bitmap)
{
    return new VS_TextureShaderCG(bitmap);
}

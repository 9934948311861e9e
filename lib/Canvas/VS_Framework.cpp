#include "VS_Framework.h"

#include "VS_GradientShader.h"
#include "VS_PickingCanvas.h"
#include "VS_TextureShader.h"

VS_Framework* VS_Framework::m_pInst = nullptr;

VS_Framework::~VS_Framework() = default;

VS_Canvas* VS_Framework::CreatePickingCanvas(int32_t width, int32_t height)
{
    return new VS_PickingCanvas(width, height, false);
}

VS_GradientShader* VS_Framework::CreateGradientShader(CM_Color* colour)
{
    return new VS_GradientShader(colour);
}

VS_TextureShader* VS_Framework::CreateTextureShader(const BM_Bitmap* bitmap)
{
    return new VS_TextureShader(bitmap);
}

bool VS_Framework::CreateOpenGLFramework()
{
    // TODO(Canvas): make VS_FrameworkGL::GetInstance() current and return
    // MapGLFunctions() once the OpenGL back end is built.
    return false;
}

bool VS_Framework::CreateCoreGraphicsFramework()
{
    // TODO(Canvas): make VS_FrameworkCG::GetInstance() current and return
    // true once the QPainter back end is built.
    return false;
}

bool VS_Framework::CreateAGGFramework()
{
    return false;
}

/*
 * Supplies the parts of the factory that do not depend on the back end, and starts the on-screen
 * back ends through two function pointers installed from outside.
 */
#include "VS_Framework.h"

#include "VS_GradientShader.h"
#include "VS_PickingCanvas.h"
#include "VS_TextureShader.h"

VS_Framework* VS_Framework::m_pInst = nullptr;

namespace {

VS_Framework::BackEndStart s_openGL = nullptr;
VS_Framework::BackEndStart s_coreGraphics = nullptr;

} // namespace

void VS_Framework::InstallBackEnds(BackEndStart openGL, BackEndStart coreGraphics)
{
    // Both pointers are replaced together, so passing null for one makes that back end
    // unavailable.
    s_openGL = openGL;
    s_coreGraphics = coreGraphics;
}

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
    // Without an installed starter this is false and nothing is called.
    return s_openGL && s_openGL();
}

bool VS_Framework::CreateCoreGraphicsFramework()
{
    return s_coreGraphics && s_coreGraphics();
}

bool VS_Framework::CreateAGGFramework()
{
    return false;
}

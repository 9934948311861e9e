/*
 * Hands VS_Framework two start functions that set m_pInst; the OpenGL one returns false and leaves
 * m_pInst alone when MapGLFunctions fails.
 */
#include "VS_BackEnds.h"

#include "VS_FrameworkCG.h"
#include "VS_FrameworkGL.h"

namespace {

bool StartCoreGraphics()
{
    VS_Framework::m_pInst = VS_FrameworkCG::GetInstance();
    return true;
}

bool StartOpenGL()
{
    if (!VS_FrameworkGL::MapGLFunctions())
        return false;
    VS_Framework::m_pInst = VS_FrameworkGL::GetInstance();
    return true;
}

} // namespace

void VS_InstallBackEnds()
{
    VS_Framework::InstallBackEnds(&StartOpenGL, &StartCoreGraphics);
}

#include "VS_BackEnds.h"

#include "VS_FrameworkCG.h"

namespace {

bool StartCoreGraphics()
{
    VS_Framework::m_pInst = VS_FrameworkCG::GetInstance();
    return true;
}

bool StartOpenGL()
{
    return false;
}

} // namespace

void VS_InstallBackEnds()
{
    VS_Framework::InstallBackEnds(&StartOpenGL, &StartCoreGraphics);
}

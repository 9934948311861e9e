#include "VS_Shader.h"

#include <QDebug>

VS_Shader::~VS_Shader() = default;

int32_t VS_Shader::FreeMemoryToFile(UT_String&)
{
    FreeMemory();
    return 0;
}

int32_t VS_Shader::WriteFile(UT_String&)
{
    return 0;
}

bool VS_Shader::FreeMemory()
{
    qDebug("VS_Shader::FreeMemory");
    SetDirty(true);
    // A shader keeps no bytes of its own: they are made again when drawn.
    return false;
}

void VS_Shader::Load(const UT_String&, uint32_t)
{
    qDebug("VS_Shader::Load");
}

bool VS_Shader::GetStencilRegion(const VS_Vector&, const VS_Vector&, VS_Vector&, VS_Vector&) const
{
    return false;
}

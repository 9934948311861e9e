#include "VS_Shader.h"

VS_Framework* VS_Framework::m_pInst = nullptr;

void VS_Shader::Draw(CGraphicOps&, VS_ColorTransform*, bool, const VS_Vector&, const VS_Vector&, unsigned char) { }

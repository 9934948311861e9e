#include "CFunctionBox.h"
#include "C3DFunction.h"
#include "C3DFunctionBox.h"
#include "CFunctionBase.h"
#include "SP_AnimationRevision.h"

CFunctionBox::~CFunctionBox()
{
    delete m_function;
}

void CFunctionBox::SetFunction(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    if (function == m_function)
        return;
    delete m_function;
    m_function = function;
}

CFunctionBase* CFunctionBox::ReleaseFunction()
{
    SP_AnimationRevision::Raise();
    CFunctionBase* function = m_function;
    m_function = nullptr;
    return function;
}

C3DFunctionBox::~C3DFunctionBox()
{
    delete m_function;
}

void C3DFunctionBox::SetFunction(C3DFunction* function)
{
    SP_AnimationRevision::Raise();
    if (function == m_function)
        return;
    delete m_function;
    m_function = function;
}

C3DFunction* C3DFunctionBox::ReleaseFunction()
{
    SP_AnimationRevision::Raise();
    C3DFunction* function = m_function;
    m_function = nullptr;
    return function;
}

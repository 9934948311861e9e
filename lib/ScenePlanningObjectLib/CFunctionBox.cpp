/*
 * Swaps and frees the curves held by the two boxes, which follow the same pattern. SetFunction
 * drops the unique_ptr that ExchangeFunction returns, and that deletes the old curve.
 * ReleaseFunction clears the pointer, so the destructor has nothing left to delete.
 */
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
    ExchangeFunction(function);
}

std::unique_ptr<CFunctionBase> CFunctionBox::ExchangeFunction(CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    // Otherwise `old` would own the very curve the box still holds, and it would be deleted twice.
    if (function == m_function)
        return nullptr;
    std::unique_ptr<CFunctionBase> old(m_function);
    m_function = function;
    return old;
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
    ExchangeFunction(function);
}

std::unique_ptr<C3DFunction> C3DFunctionBox::ExchangeFunction(C3DFunction* function)
{
    SP_AnimationRevision::Raise();
    if (function == m_function)
        return nullptr;
    std::unique_ptr<C3DFunction> old(m_function);
    m_function = function;
    return old;
}

C3DFunction* C3DFunctionBox::ReleaseFunction()
{
    SP_AnimationRevision::Raise();
    C3DFunction* function = m_function;
    m_function = nullptr;
    return function;
}

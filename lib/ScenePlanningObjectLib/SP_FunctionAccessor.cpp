/*
 * Passes frame shifts and resequencing to a curve it does not own, raising the animation revision
 * so that results kept under the old count lapse. Without a function the count still moves and
 * nothing else happens.
 */
#include "SP_FunctionAccessor.h"

#include "C3DFunction.h"
#include "CFunctionBase.h"
#include "SP_AnimationRevision.h"

void SP_FunctionAccessor::OffsetPoints(int at, int count)
{
    SP_AnimationRevision::Raise();
    if (m_function)
        m_function->OffsetPoints(at, count);
}

void SP_FunctionAccessor::Resequence()
{
    SP_AnimationRevision::Raise();
    if (m_function)
        m_function->Resequence();
}

void SP_3DFunctionAccessor::OffsetPoints(int at, int count)
{
    SP_AnimationRevision::Raise();
    if (m_function)
        m_function->OffsetPoints(at, count);
}

void SP_3DFunctionAccessor::Resequence()
{
    SP_AnimationRevision::Raise();
    if (m_function)
        m_function->Resequence();
}

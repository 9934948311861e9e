#include "SP_FunctionAccessor.h"

#include "C3DFunction.h"
#include "CFunctionBase.h"

void SP_FunctionAccessor::OffsetPoints(int at, int count)
{
    if (m_function)
        m_function->OffsetPoints(at, count);
}

void SP_FunctionAccessor::Resequence()
{
    if (m_function)
        m_function->Resequence();
}

void SP_3DFunctionAccessor::OffsetPoints(int at, int count)
{
    if (m_function)
        m_function->OffsetPoints(at, count);
}

void SP_3DFunctionAccessor::Resequence()
{
    if (m_function)
        m_function->Resequence();
}

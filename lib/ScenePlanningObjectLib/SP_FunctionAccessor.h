#pragma once

class C3DFunction;
class CFunctionBase;

// The frame-shifting operations of a curve, for the shared peg data, which
// shifts all its functions alike. Neither accessor owns its function.
class SP_FunctionAccessor
{
public:
    SP_FunctionAccessor() = default;
    explicit SP_FunctionAccessor(CFunctionBase* function)
        : m_function(function)
    { }
    void SetFunction(CFunctionBase* function) { m_function = function; }
    void OffsetPoints(int at, int count);
    void Resequence();

private:
    CFunctionBase* m_function = nullptr;
};

class SP_3DFunctionAccessor
{
public:
    SP_3DFunctionAccessor() = default;
    explicit SP_3DFunctionAccessor(C3DFunction* function)
        : m_function(function)
    { }
    void SetFunction(C3DFunction* function) { m_function = function; }
    void OffsetPoints(int at, int count);
    void Resequence();

private:
    C3DFunction* m_function = nullptr;
};

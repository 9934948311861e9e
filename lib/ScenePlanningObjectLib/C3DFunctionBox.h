#pragma once

class C3DFunction;

// Holder of a replaceable motion path, read at every use; not the owner.
class C3DFunctionBox
{
public:
    C3DFunctionBox() = default;
    explicit C3DFunctionBox(C3DFunction* function)
        : m_function(function)
    { }

    C3DFunction* GetFunction() const { return m_function; }
    void SetFunction(C3DFunction* function) { m_function = function; }

private:
    C3DFunction* m_function = nullptr;
};

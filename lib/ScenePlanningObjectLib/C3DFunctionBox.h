#pragma once

#include <memory>

class C3DFunction;

// Holder of a replaceable motion path, read at every use. It owns the path:
// replacing it deletes the old one.
class C3DFunctionBox
{
public:
    C3DFunctionBox() = default;
    explicit C3DFunctionBox(C3DFunction* function)
        : m_function(function)
    { }
    ~C3DFunctionBox();
    C3DFunctionBox(const C3DFunctionBox&) = delete;
    C3DFunctionBox& operator=(const C3DFunctionBox&) = delete;

    C3DFunction* GetFunction() const { return m_function; }
    // Takes `function` and deletes the path held before (unless it is the
    // same one).
    void SetFunction(C3DFunction* function);
    // Takes `function` and hands the path held before back to the caller
    // (null when there was none or it is the same one).
    std::unique_ptr<C3DFunction> ExchangeFunction(C3DFunction* function);
    // Gives the path up to the caller; the box is then empty.
    C3DFunction* ReleaseFunction();

private:
    C3DFunction* m_function = nullptr;
};

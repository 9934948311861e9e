#pragma once

#include <memory>

class CFunctionBase;

// Holder of a replaceable one-dimensional curve. Users keep the box and read
// the curve through it at every use, so its owner can swap the curve (a
// scale curve switching between spline and velocity-based) and every user
// follows. The box owns its curve: replacing it deletes the old one, so a
// curve is deleted in exactly one place.
class CFunctionBox
{
public:
    CFunctionBox() = default;
    explicit CFunctionBox(CFunctionBase* function)
        : m_function(function)
    { }
    ~CFunctionBox();
    CFunctionBox(const CFunctionBox&) = delete;
    CFunctionBox& operator=(const CFunctionBox&) = delete;

    CFunctionBase* GetFunction() const { return m_function; }
    // Takes `function` and deletes the curve held before (unless it is the
    // same one).
    void SetFunction(CFunctionBase* function);
    // Takes `function` and hands the curve held before back to the caller
    // (null when there was none or it is the same one).
    std::unique_ptr<CFunctionBase> ExchangeFunction(CFunctionBase* function);
    // Gives the curve up to the caller; the box is then empty.
    CFunctionBase* ReleaseFunction();

private:
    CFunctionBase* m_function = nullptr;
};

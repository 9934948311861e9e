#pragma once

class CFunctionBase;

// Holder of a replaceable one-dimensional curve. Users keep the box and read
// the curve through it at every use, so its owner can swap the curve (a
// scale curve switching between spline and velocity-based) and every user
// follows. The box does not own the curve.
class CFunctionBox
{
public:
    CFunctionBox() = default;
    explicit CFunctionBox(CFunctionBase* function)
        : m_function(function)
    { }

    CFunctionBase* GetFunction() const { return m_function; }
    void SetFunction(CFunctionBase* function) { m_function = function; }

private:
    CFunctionBase* m_function = nullptr;
};

#pragma once

#include <cstdint>

// A drawing's modification stamp. Every new stamp is larger than every
// earlier one in the process, so an owner that kept a stamp learns from a
// comparison whether the drawing changed since. Main thread only.
class GR_DrawingObjModif
{
public:
    // A fresh stamp.
    GR_DrawingObjModif()
        : m_val(++m_globalVal)
    { }

    void Renew() { m_val = ++m_globalVal; }
    uint64_t GetValue() const { return m_val; }

    friend bool operator==(const GR_DrawingObjModif&, const GR_DrawingObjModif&) = default;

private:
    uint64_t m_val;
    static uint64_t m_globalVal;
};

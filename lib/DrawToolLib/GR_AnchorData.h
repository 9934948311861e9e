#pragma once

#include "GR_ManipulableObj.h"

// A picked piece of tool furniture (a handle, an anchor): what picking
// hands back for it, carrying the value the tool needs to know which one.
template <class T> class GR_AnchorData : public GR_ManipulableObj
{
public:
    explicit GR_AnchorData(const T& value)
        : m_value(value)
    { }
    const T& GetValue() const { return m_value; }

private:
    T m_value;
};

#pragma once

#include "GR_ManipulableObj.h"

#include <utility>

// What a picking pass hands back for a piece of tool furniture (an anchor, a
// handle, an outline drawn to be picked): one value, copied in when the
// furniture is drawn.
template <class T> class GR_AnchorData : public GR_ManipulableObj
{
public:
    explicit GR_AnchorData(T value)
        : m_data(std::move(value))
    { }
    ~GR_AnchorData() override = default;

    const T& GetData() const { return m_data; }

    T m_data;
};

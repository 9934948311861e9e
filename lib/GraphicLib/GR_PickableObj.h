#pragma once

// Base of what picking hands back to a tool: the descriptor of the picked
// part of a drawing.
class GR_PickableObj
{
public:
    GR_PickableObj() = default;
    GR_PickableObj(const GR_PickableObj&) = default;
    GR_PickableObj& operator=(const GR_PickableObj&) = default;
    virtual ~GR_PickableObj() = default;
};

#pragma once

#include "GR_PickableObj.h"

// A picked part of a drawing that tools can manipulate.
class GR_ManipulableObj : public GR_PickableObj
{
public:
    GR_ManipulableObj() = default;
    GR_ManipulableObj(const GR_ManipulableObj&)
        : GR_PickableObj()
    { }
    GR_ManipulableObj& operator=(const GR_ManipulableObj&) { return *this; }
    ~GR_ManipulableObj() override = default;
};

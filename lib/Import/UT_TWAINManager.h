#pragma once

#include "UT_TWAINTypes.h"

#include <memory>

// The data source manager the scanner connection talks to: one entry point
// taking (origin, destination, group, data type, message, data) and
// answering a return code. UT_TWAINSane is the manager of this platform;
// tests put a fake device in its place.
class UT_TWAINManager
{
public:
    virtual ~UT_TWAINManager() = default;
    virtual uint16_t Entry(
        TW_IDENTITY* origin, TW_IDENTITY* destination, uint32_t group, uint16_t dataType, uint16_t message, void* data)
        = 0;
};

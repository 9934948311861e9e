#pragma once

#include "AS_CompositionOrder.h"

// The second level tree that scenes of files older than version 53 carry;
// read and discarded.
class AS_DSCompositionOrder : public AS_CompositionOrder
{
public:
    explicit AS_DSCompositionOrder(CDopeSheetObj* dopeSheet = nullptr)
        : AS_CompositionOrder(dopeSheet)
    { }
};

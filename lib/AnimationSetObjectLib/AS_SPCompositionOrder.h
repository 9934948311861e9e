/*
 * Gives a scene's level tree its own type over the general composition order, copyable so that
 * code can change flags on a copy without touching the scene's tree.
 */
#pragma once

#include "AS_CompositionOrder.h"

// The one level tree of every scene.
class AS_SPCompositionOrder : public AS_CompositionOrder
{
public:
    explicit AS_SPCompositionOrder(CDopeSheetObj* dopeSheet = nullptr)
        : AS_CompositionOrder(dopeSheet)
    { }
    AS_SPCompositionOrder(const AS_SPCompositionOrder&) = default;
    AS_SPCompositionOrder& operator=(const AS_SPCompositionOrder&) = default;

    virtual bool ChangeParent(int i, int parent) { return AS_CompositionOrder::ChangeParent(i, parent); }
};

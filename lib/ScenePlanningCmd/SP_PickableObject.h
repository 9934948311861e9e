#pragma once

#include "GR_PickableObj.h"

class SP_CanvasTool;

// What a picking pass of the camera, top and side views hands back: a scene
// object that selects itself in a scene tool and tells which cursor the
// tool shows over it. Among candidates found around the pointer the higher
// priority wins. Pickables own nothing; the picking canvas owns them.
class SP_PickableObject : public GR_PickableObj
{
public:
    ~SP_PickableObject() override;

    // Nothing with a null tool.
    virtual void PerformSelection(SP_CanvasTool* tool) = 0;
    // The arrow (1) with a null tool.
    virtual int GetHoverCursor(SP_CanvasTool* tool) = 0;
    // 1 objects and handles, 2 peg paths, 3 key points and frame ticks.
    virtual int GetPickingPriority() const;
};

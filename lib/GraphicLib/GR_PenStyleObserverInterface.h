#pragma once

struct OB_PenStyleUpdateData;

// Whatever follows the current pen: tools, the pen-style editor, colour
// panels and the pen-style manager.
class GR_PenStyleObserverInterface
{
public:
    virtual ~GR_PenStyleObserverInterface() = default;
    virtual void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) = 0;
};

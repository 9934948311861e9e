#pragma once

class GUT_CmdUI;

// A view that takes part in the shared Paste command.
class GUT_PasteStrategyInterface
{
public:
    virtual ~GUT_PasteStrategyInterface() = default;
    // Fills the paste command's state for this view and answers whether
    // this view takes the paste now.
    virtual bool updatePasteStrategy(GUT_CmdUI* state) = 0;
    virtual void pasteStrategy() = 0;
};

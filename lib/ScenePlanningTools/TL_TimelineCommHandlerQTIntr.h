#pragma once

class GUT_CmdUI;

// The timeline's command handler as the scene views' edit commands see it:
// delete, select all and deselect of the exposure-sheet selection. The
// timeline implements it; it is declared here because the scene-planning
// tools, below the timeline's library, call it.
class TL_TimelineCommHandlerQTIntr
{
public:
    virtual ~TL_TimelineCommHandlerQTIntr() = default;
    virtual void OnDelete() = 0;
    virtual bool IsDeletePossible() = 0;
    virtual void OnSelectAll() = 0;
    virtual void OnDeselectAll() = 0;
    virtual void OnUpdateDeselectAll(GUT_CmdUI* cmdUI) = 0;
};

#pragma once

#include "GUT_CmdUI.h"
#include "TL_CommandHandlerQT.h"
#include "TL_TimelineCommHandlerQTIntr.h"

class CDopeSheetObj;
class TL_WebQuibTimeline;

// Receives the timeline's commands; the scene views hand it their delete,
// select all and deselect.
// TODO(Timeline): the commands of the timeline's menus and buttons, and the
// deletion of a selected range of cells.
class TL_TimelineCommandHandlerQT : public TL_CommandHandlerQT, public TL_TimelineCommHandlerQTIntr
{
    Q_OBJECT

public:
    TL_TimelineCommandHandlerQT() = default;

    void SetTimeline(TL_WebQuibTimeline* timeline) { m_timeline = timeline; }
    TL_WebQuibTimeline* GetTimeline() const { return m_timeline; }
    // Accepted; the handler follows the timeline's own scene.
    void SetDopeSheet(CDopeSheetObj*) { }

    // Nothing is deleted yet: no range of cells can be.
    void OnDelete() override;
    bool IsDeletePossible() override;

public Q_SLOTS:
    // Every level of the current scene, whole; the notice follows.
    void OnSelectAll() override;
    // An empty selection; the notice follows.
    void OnDeselectAll() override;
    // Enabled while something is selected.
    void OnUpdateDeselectAll(GUT_CmdUI* cmdUI) override;

private:
    TL_WebQuibTimeline* m_timeline = nullptr;
};

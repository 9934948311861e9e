#pragma once

#include "GR_PenStyleObserverInterface.h"
#include "OB_Observable.h"
#include "OB_PenStyleUpdateData.h"

class CPenStyle;

// Publishes the current pen and carries pen notices between the pen-style
// editor, the colour pickers and the drawing tools.
class GR_PenStyleObservable : public OB_Observable<GR_PenStyleObserverInterface, OB_PenStyleUpdateData,
                                  &GR_PenStyleObserverInterface::OnUpdatePenstyleEditor>
{
public:
    // The current pen, not owned; null until a pen-style manager sets one.
    CPenStyle* GetCurrentPen() const { return m_currentPen; }
    void SetCurrentPen(CPenStyle* pen) { m_currentPen = pen; }

private:
    CPenStyle* m_currentPen = nullptr;
};

// The type of the one process-wide observable. Calling it gives the
// observable itself, for callers that reach it through a function.
class GR_ProcessPenStyleObservable final : public GR_PenStyleObservable
{
public:
    constexpr GR_ProcessPenStyleObservable() = default;
    GR_PenStyleObservable& operator()() { return *this; }
};

// The one process-wide pen-style observable: built before any ordinary
// static object and destroyed after all of them.
extern GR_ProcessPenStyleObservable GR_GlobalPenStyleObservable;

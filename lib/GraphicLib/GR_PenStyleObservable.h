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

// The one process-wide pen-style observable.
GR_PenStyleObservable& GR_GlobalPenStyleObservable();

#pragma once

#include "AS_CellIterator.h"
#include "AS_DopeSheetUpdateData.h"
#include "OB_Observable.h"

#include <cstdint>

// A cell-iterator notice: kind (0 current cell moved, 1 selection changed,
// 2 new document, 3 playback advanced, 4 playback jumped, 5 playback
// stopped) and a value, -1 from every sender.
struct AS_CellIteratorObserverData
{
    enum Kind : int32_t
    {
        kCurrentCellMoved = 0,
        kSelectionChanged = 1,
        kNewDocument = 2,
        kPlaybackAdvanced = 3,
        kPlaybackJumped = 4,
        kPlaybackStopped = 5,
    };

    int32_t m_kind = 0;
    int32_t m_value = -1;
};

class AS_CellIteratorObserverInterface
{
public:
    virtual ~AS_CellIteratorObserverInterface() = default;
    virtual void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) = 0;
};

// A cell iterator that keeps its selection inside its scene as levels come
// and go.
class AS_CommonCellIteratorOb : public AS_CellIterator, public AS_DopeSheetObserverInterface
{
public:
    // Level notices repair the selection; all others are ignored.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    // When the current cell or a selected level lies past the last visible
    // level, the single cell at frame 0 of the first selected level (or of
    // the last level) becomes the selection and the current cell. Sends no
    // notice.
    void UpdateSel();
};

// The iterator that also publishes cell-iterator notices. The code that
// moves it sends them; it sends none itself.
class AS_CellIteratorObservable : public AS_CommonCellIteratorOb,
                                  public OB_Observable<AS_CellIteratorObserverInterface, AS_CellIteratorObserverData,
                                      &AS_CellIteratorObserverInterface::OnUpdateCellIterator>
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
};

// The user's cursor and selection: one iterator for the whole program, made
// on first use and kept until exit. The animation set binds it to the
// current scene, and the notice proxy of every animation set tells it of
// every change first.
AS_CellIteratorObservable& AS_GlobalCellIteratorObservable();

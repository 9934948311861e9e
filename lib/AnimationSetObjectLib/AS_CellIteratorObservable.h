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
    int32_t m_kind = 0;
    int32_t m_value = -1;
};

class AS_CellIteratorObserverInterface
{
public:
    virtual ~AS_CellIteratorObserverInterface() = default;
    virtual void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) = 0;
};

// A cell iterator that hears change notices and publishes its own.
class AS_CellIteratorObservable
    : public AS_CellIterator
    , public AS_DopeSheetObserverInterface
    , public OB_Observable<AS_CellIteratorObserverInterface, AS_CellIteratorObserverData,
          &AS_CellIteratorObserverInterface::OnUpdateCellIterator>
{
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData&) override { }
};

// The user's cursor and selection: one iterator for the whole program, made
// on first use and kept until exit. The notice proxy of every animation set
// tells it of every change first.
AS_CellIteratorObservable& AS_GlobalCellIteratorObservable();

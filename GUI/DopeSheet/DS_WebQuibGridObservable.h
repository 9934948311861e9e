#pragma once

#include "AS_COVisIdx.h"
#include "DD_DropMode.h"
#include "OB_Observable.h"
#include "UT_String.h"

class DD_DragObject;

// A gesture of the exposure grid or of the element list, reported to the
// dope-sheet controller, which turns it into commands. The code says which
// gesture; the fields it uses are noted with each sender below.
struct DS_WebQuibGridUpdateData
{
    enum Code : int
    {
        kGridReOrder = 0,
        kSelectionChange = 1,
        kRenameCell = 2,
        kRefreshList = 3,
        kLevelVisible = 4,
        kListReOrder = 5,
        kLevelHide = 6,
        kGiveGridFocus = 7,
        kStartDrag = 8,
        kDropDrag = 9,
        kUpdateDragExposure = 10,
        kChangeColumnSize = 11,
        kScrollToLevel = 12,
        kImportSound = 13,
    };

    DD_DragObject* m_dragObject = nullptr;
    int m_code = kSelectionChange;
    UT_String m_text;
    int m_a = 0;
    int m_b = 0;
    AS_COVisIdx m_p {1, -1};
    AS_COVisIdx m_q {1, -1};
    AS_COVisIdx m_r {1, -1};
    int m_firstFrame = 0;
    DD_DropMode m_dropMode;
    AS_COVisIdx m_s {1, -1};
    long m_value = 0;
    bool m_insertAsNewLevel = false;
    bool m_dropAtFrame = false;
    bool m_renameExposure = false;
};

class DS_WebQuibGridObserverInterface
{
public:
    virtual ~DS_WebQuibGridObserverInterface() = default;
    virtual void OnUpdateWebQuibGrid(const DS_WebQuibGridUpdateData& data) = 0;
};

// The sender of grid notices. Each operation builds one notice and sends it
// to every observer but the sender; the grid and the element list send with
// no sender, so every observer hears them.
class DS_WebQuibGridObservable : public OB_Observable<DS_WebQuibGridObserverInterface, DS_WebQuibGridUpdateData,
                                     &DS_WebQuibGridObserverInterface::OnUpdateWebQuibGrid>
{
public:
    // Composition-order indices.
    void WQGGridReOrder(int from, int to);
    void WQGSelectionChange();
    void WQGRenameCell(const UT_String& text, bool renameExposure);
    void WQGRefreshList();
    void WQLevelVisible(int index);
    void WQListReOrder(int from, int to);
    void WQLevelHide(int index);
    void WQStartDrag();
    void WQDropDrag(
        DD_DragObject* drag, const DD_DropMode& mode, bool insertAsNewLevel, bool atFrame, int level, int frame);
    void WQGUpdateDragExposure(int level, int firstFrame, int targetLevel, int lastFrame);
    void WQGChangeColumnSize(int column, int width);
    void WQScrollToLevel(int index);

private:
    void Send(const DS_WebQuibGridUpdateData& data) { UpdateAllObserver(nullptr, data); }
};

#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "GUT_BasePanelDlg.h"

class KVODocument;

// A panel that follows the current cell and the scene's change notices.
// It refreshes only while visible; a hidden panel ignores every notice and
// catches up when it is shown.
class GUT_PropertyPanel : public GUT_BasePanelDlg,
                          public AS_CellIteratorObserverInterface,
                          public AS_DopeSheetObserverInterface
{
    Q_OBJECT

public:
    // Observes the global cell iterator for its whole life; each panel
    // observes the document's notices from SetWorkingDoc.
    GUT_PropertyPanel(QWidget* parent, const char* name);
    ~GUT_PropertyPanel() override;

    virtual void SetWorkingDoc(KVODocument* document) = 0;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    // As if the selection had changed: a visible panel refreshes.
    void UpdateForCurrentSelection();

protected:
    void showEvent(QShowEvent* event) override;
};

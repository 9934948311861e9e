#pragma once

#include "GUT_CmdUI.h"

#include <QMainWindow>
#include <QPointer>

#include "TL_CommandHandlerQT.h"

// The main-window frame that holds the timeline. The standard edit commands
// find its slots through the chain of command while the timeline has the
// focus, and it hands each to the timeline's command handler, whose slot of
// the same meaning is looked up by name. A command the handler does not
// answer does nothing, and its update slot shows it disabled.
class TL_QTDockWnd : public QMainWindow
{
    Q_OBJECT

public:
    TL_QTDockWnd(TL_CommandHandlerQT* handler, QWidget* parent, const char* name);
    ~TL_QTDockWnd() override;

    TL_CommandHandlerQT* GetHandler() const { return m_handler; }

public Q_SLOTS:
    void cut();
    void updateCut(GUT_CmdUI* cmdUI);
    void copy();
    void updateCopy(GUT_CmdUI* cmdUI);
    void paste();
    void updatePaste(GUT_CmdUI* cmdUI);
    void OnClear();
    void OnUpdateClear(GUT_CmdUI* cmdUI);
    // The three special edits may open a dialog; the timeline takes the
    // focus back afterwards.
    void OnEditCutSpecial();
    void OnUpdateEditCutSpecial(GUT_CmdUI* cmdUI);
    void OnEditPasteSpecial();
    void OnUpdateEditPasteSpecial(GUT_CmdUI* cmdUI);
    void OnEditPasteSpecialAgain();
    void OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmdUI);
    // Always enabled while the timeline has the focus.
    void selectAll();
    void deselect();
    void updateDeselect(GUT_CmdUI* cmdUI);

private:
    // `slot` in the encoded form ("1OnCut()").
    void Forward(const char* slot);
    void ForwardUpdate(const char* slot, GUT_CmdUI* cmdUI);

    QPointer<TL_CommandHandlerQT> m_handler;
};

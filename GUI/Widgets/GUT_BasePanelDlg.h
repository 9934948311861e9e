#pragma once

#include <QWidget>

// The base of the editing panels: the build, refresh and focus-loss hooks
// every panel implements.
class GUT_BasePanelDlg : public QWidget
{
    Q_OBJECT

public:
    GUT_BasePanelDlg(QWidget* parent, const char* name);

    // Called once the panel is built; panels load their form here.
    virtual void FinishCreate();
    // Shows the current values of what the panel edits.
    virtual void Refresh() = 0;
    // The current frame moved; nothing here.
    virtual void RefreshForFrameChange();
    // A field of the panel lost the focus or finished editing.
    virtual void OnEditLostFocus();

public Q_SLOTS:
    // The slot the fields' focus-loss and editing-finished signals reach.
    // A call made while one runs (a message box of OnEditLostFocus takes the
    // focus again) does nothing.
    void OnLineEditLostFocus();

private:
    bool m_inFocusLoss = false;
};

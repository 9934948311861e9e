#pragma once

#include "UT_Command.h"

#include <QProgressDialog>

// The window behind UT_Progress: a message line, a bar and, unless the
// operation forbids it, a Cancel button. The bar shows positions from the
// lower bound (empty) to the upper bound (full). Minimising it minimises the
// main window too, and restoring it gives the main window back its state.
class GUT_ProgressWnd : public QProgressDialog, public UT_Progress
{
public:
    // A modal window is application-modal and stays open when the bar
    // reaches its end; a modeless one closes itself then. Either shows at
    // the first position it is given.
    GUT_ProgressWnd(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});
    ~GUT_ProgressWnd() override;

    // Shows the window; the bar starts empty when no position was set yet.
    void Show() override;
    void SetRange(unsigned lower, unsigned upper, unsigned step) override;
    unsigned GetLower() const { return m_lower; }
    unsigned GetUpper() const;
    unsigned GetStep() const { return m_step; }
    void NextStep() override;
    bool Cancelled() const override;
    // A position outside the range leaves the bar as it was.
    void SetPos(unsigned pos) override;
    // Handles the pending events once, so that the window repaints and its
    // Cancel button works during a long loop.
    void PeekAndPump() override;
    void SetMsg(const UT_String& text) override;
    void setCaption(const UT_String& caption) override;

    // Removes the Cancel button; from then on Escape does nothing and
    // closing the window only hides it.
    void DisallowCancel();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* MainWidget() const;

    unsigned m_lower = 0;
    unsigned m_step = 1;
    bool m_cancelAllowed = true;
    Qt::WindowStates m_mainWindowState;
};

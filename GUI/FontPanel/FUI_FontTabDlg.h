#pragma once

#include <QFrame>

// The text tool's font panel: its widgets come from its XML view, built by
// the caller, then FinishCreate completes it.
// TODO(FontPanel): the font, size and style controls and their link to the
// text tool.
class FUI_FontTabDlg : public QFrame
{
    Q_OBJECT

public:
    explicit FUI_FontTabDlg(QWidget* parent, const char* name = "fontTabDlg");

    void FinishCreate();
};

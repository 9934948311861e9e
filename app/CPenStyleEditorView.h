#pragma once

#include "GR_PenStyleObserverInterface.h"

#include <QWidget>

// Draws the current pen in its colour: the main window's brush-size
// indicator and the preview of the pen-style panel.
class CPenStyleEditorView : public QWidget, public GR_PenStyleObserverInterface
{
    Q_OBJECT

public:
    CPenStyleEditorView(QWidget* parent, const char* name);
    ~CPenStyleEditorView() override;

    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include <QFrame>

class QStyle;
class TL_TimelineCommandHandlerQT;

// The frame the layout places for the timeline until the timeline window
// exists: buttons that select the next or previous layer and play or stop.
// TODO(Timeline): replaced by the dock window (TL_DockWindow over
// TL_DockWindowQT) holding the timeline's own panes of layers and frames.
class TL_TimelineDockFrame : public QFrame
{
    Q_OBJECT

public:
    TL_TimelineDockFrame(TL_TimelineCommandHandlerQT* handler, QWidget* parent, QStyle* style);

    QWidget* GetNativeWindow() { return this; }

private:
    TL_TimelineCommandHandlerQT* m_handler;
};

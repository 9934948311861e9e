#pragma once

#include <QFrame>

class QStyle;
class TL_TimelineCommandHandlerQT;

// The timeline's dock window: the widget the layout places, with the
// buttons that select the next or previous layer and play or stop.
// TODO(Timeline): the timeline's own view of layers and frames.
class TL_DockWindowQT : public QFrame
{
    Q_OBJECT

public:
    TL_DockWindowQT(TL_TimelineCommandHandlerQT* handler, QWidget* parent, QStyle* style);

    QWidget* GetNativeWindow() { return this; }

private:
    TL_TimelineCommandHandlerQT* m_handler;
};

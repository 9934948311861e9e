#pragma once

#include <QObject>

class CDopeSheetObj;
class TL_WebQuibTimeline;

// Receives the timeline's commands.
// TODO(Timeline): the commands of the timeline's menus and buttons.
class TL_TimelineCommandHandlerQT : public QObject
{
    Q_OBJECT

public:
    TL_TimelineCommandHandlerQT() = default;

    void SetTimeline(TL_WebQuibTimeline* timeline) { m_timeline = timeline; }
    TL_WebQuibTimeline* GetTimeline() const { return m_timeline; }
    // Accepted; the handler follows the timeline's own scene.
    void SetDopeSheet(CDopeSheetObj*) { }

private:
    TL_WebQuibTimeline* m_timeline = nullptr;
};

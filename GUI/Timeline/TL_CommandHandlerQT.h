#pragma once

#include <QObject>

// The base of the timeline's command receiver: the named command target
// "TimeLine", registered from construction, so that actions may address it.
class TL_CommandHandlerQT : public QObject
{
    Q_OBJECT

public:
    TL_CommandHandlerQT();
    ~TL_CommandHandlerQT() override;
};

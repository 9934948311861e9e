#pragma once

#include "IMA_Parameters.h"

#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class IMA_DeviceManager;
class IMA_ObjectInterface;

// An event a driver posts to the socket from its own thread.
class IMA_DeviceManagerSocketEvent : public QEvent
{
public:
    enum Kind
    {
        FirstObjects = 1001,
        SecondObjects = 1002,
        DeliveredResult = 1003,
        FourthResult = 1004,
        Error = 1005,
        Warning = 1006,
        DebugMessage = 1007,
    };

    explicit IMA_DeviceManagerSocketEvent(int type)
        : QEvent(QEvent::Type(type))
    { }

    QString text1;
    QString text2;
    // A delivered result that raised the socket's pending count.
    bool counted = false;
    IMA_ObjectInterface* nativeObject = nullptr;
    void* object1 = nullptr;
    void* object2 = nullptr;
    void* object = nullptr;
    std::unique_ptr<IMA_Parameters> parameters;
    void* third = nullptr;
};

// Receives the events drivers post and hands them to the manager on the
// manager's thread. The handlers of events 1001 to 1004 belong to the host
// that loads drivers.
class IMA_DeviceManagerSocket : public QObject
{
    Q_OBJECT

public:
    explicit IMA_DeviceManagerSocket(IMA_DeviceManager* manager, QObject* parent = nullptr);

    // The posting side counts a result before posting it, from any thread.
    void resultPosted();
    int pendingResults() const;

    bool event(QEvent* event) override;

protected:
    virtual void handleFirstObjects(void* object1, void* object2);
    virtual void handleSecondObjects(void* object1, void* object2);
    virtual void handleDeliveredResult(void* object, IMA_Parameters* parameters, void* third, bool fromQueue);
    virtual void handleFourthResult(void* object, IMA_Parameters* parameters);

    IMA_DeviceManager* manager() const { return m_manager; }

private:
    void dispatch(IMA_DeviceManagerSocketEvent& event);

    IMA_DeviceManager* m_manager;
    mutable QMutex m_mutex;
    int m_pendingResults = 0;
};

/*
 * Turns posted driver events into calls: event() picks out the socket's own event class and
 * dispatch() selects by type. Messages go to the manager when there is one, while object and
 * result events go to virtual handlers that do nothing here. The posting side raises the pending
 * count with resultPosted() and dispatch() lowers it for results marked as counted, so the two
 * must go together. The mutex guards that count alone.
 */
#include "IMA_DeviceManagerSocket.h"

#include "IMA_DeviceManager.h"
#include "IMA_Parameters.h"

#include <QMutexLocker>

#include <exception>

IMA_DeviceManagerSocket::IMA_DeviceManagerSocket(IMA_DeviceManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{ }

void IMA_DeviceManagerSocket::resultPosted()
{
    QMutexLocker locker(&m_mutex);
    ++m_pendingResults;
}

int IMA_DeviceManagerSocket::pendingResults() const
{
    QMutexLocker locker(&m_mutex);
    return m_pendingResults;
}

bool IMA_DeviceManagerSocket::event(QEvent* event)
{
    // The cast decides, not the number: 1001 to 1007 lie in the range Qt leaves to applications,
    // so another event class could carry the same type.
    if (auto* socketEvent = dynamic_cast<IMA_DeviceManagerSocketEvent*>(event)) {
        try {
            dispatch(*socketEvent);
        } catch (const std::exception&) {
            // A handler's failure stays here: nothing may cross the event loop.
        } catch (...) { }
    }
    return true;
}

void IMA_DeviceManagerSocket::dispatch(IMA_DeviceManagerSocketEvent& event)
{
    switch (int(event.type())) {
    case IMA_DeviceManagerSocketEvent::FirstObjects:
        handleFirstObjects(event.object1, event.object2);
        break;
    case IMA_DeviceManagerSocketEvent::SecondObjects:
        handleSecondObjects(event.object1, event.object2);
        break;
    case IMA_DeviceManagerSocketEvent::DeliveredResult:
        if (event.counted) {
            // The lock ends with this block, so the handler below runs unlocked and may call
            // pendingResults(), which takes the same non-recursive mutex. The count it sees no
            // longer includes this result.
            QMutexLocker locker(&m_mutex);
            --m_pendingResults;
        }
        handleDeliveredResult(event.object, event.parameters.get(), event.third, false);
        event.parameters.reset();
        break;
    case IMA_DeviceManagerSocketEvent::FourthResult:
        handleFourthResult(event.object, event.parameters.get());
        event.parameters.reset();
        break;
    case IMA_DeviceManagerSocketEvent::Error:
        if (m_manager)
            m_manager->reportError(event.nativeObject, event.text1, event.text2);
        break;
    case IMA_DeviceManagerSocketEvent::Warning:
        if (m_manager)
            m_manager->reportWarning(event.nativeObject, event.text1, event.text2);
        break;
    case IMA_DeviceManagerSocketEvent::DebugMessage:
        if (m_manager)
            m_manager->reportDebugMessage(event.nativeObject, event.text1, event.text2);
        break;
    default:
        break;
    }
}

void IMA_DeviceManagerSocket::handleFirstObjects(void*, void*) { }

void IMA_DeviceManagerSocket::handleSecondObjects(void*, void*) { }

void IMA_DeviceManagerSocket::handleDeliveredResult(void*, IMA_Parameters*, void*, bool) { }

void IMA_DeviceManagerSocket::handleFourthResult(void*, IMA_Parameters*) { }

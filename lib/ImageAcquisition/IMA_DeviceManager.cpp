/*
 * Keeps track of drivers, devices and sessions, polls the drivers for devices, and routes messages
 * from native objects to their toolkit counterparts. The table m_objects links the two sides:
 * mapObject fills it, objectFor searches it, and the destruction handlers remove entries. Polling
 * is counted, so several users can share one timer. Disconnected devices stay listed until their
 * last session is gone.
 */
#include "IMA_DeviceManager.h"

#include "IMA_Device.h"
#include "IMA_DeviceDriver.h"
#include "IMA_ObjectInterface.h"
#include "IMA_Session.h"
#include "IMA_SessionInterface.h"

#include <QTimer>

#include <algorithm>
#include <exception>

IMA_DeviceManager::IMA_DeviceManager(QObject* parent)
    : QObject(parent)
{ }

IMA_DeviceManager::~IMA_DeviceManager() = default;

void IMA_DeviceManager::init()
{
    // Loading drivers is the host's: the framework holds none.
}

// A linear search that skips null entries and returns the first exact match, or null if there is
// none.
IMA_Device* IMA_DeviceManager::deviceForID(QString deviceID) const
{
    for (IMA_Device* device : m_devices)
        if (device && device->deviceID() == deviceID)
            return device;
    return nullptr;
}

// Starts nest: two starts and one stop leave the count at 1 and the timer running, and the second
// stop deletes it. Each start therefore needs its own stop.
void IMA_DeviceManager::startPooling()
{
    if (m_pollCount == 0 && !m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &IMA_DeviceManager::poolTimer);
        m_pollTimer->start(kPollIntervalMs);
    }
    ++m_pollCount;
}

void IMA_DeviceManager::stopPooling()
{
    // A stop without its start would leave the count below 0, and every
    // later start would then come back only to 0 and never poll again.
    if (m_pollCount == 0)
        return;
    if (--m_pollCount == 0) {
        delete m_pollTimer;
        m_pollTimer = nullptr;
    }
}

void IMA_DeviceManager::poolTimer()
{
    // The try block surrounds the whole loop, so a driver that throws also ends this tick for the
    // drivers after it.
    try {
        for (IMA_DeviceDriver* driver : m_drivers) {
            IMA_DriverInterface* native = driver ? driver->nativeDriver() : nullptr;
            if (!native)
                continue;
            const int kind = native->driverKind();
            // Drivers of a kind outside 1 to 3 are not asked to look for devices.
            if (kind >= 1 && kind <= 3)
                native->lookForDevices();
        }
    } catch (const std::exception&) {
        // A driver's failure must not reach the event loop; the next tick asks again.
    } catch (...) { }
}

void IMA_DeviceManager::sessionCreated(IMA_Session* session)
{
    if (!session)
        return;
    if (IMA_ObjectInterface* native = session->interfacePtr())
        mapObject(native, session);
    // Connected even when the session has no native object to map, because the handler also
    // releases disconnected devices.
    connect(session, &QObject::destroyed, this, &IMA_DeviceManager::sessionDestroyed);
}

void IMA_DeviceManager::sessionDestroyed(QObject* object)
{
    // Matches on the stored raw address: Qt clears QPointers before it emits destroyed, so the
    // alive member is already null here.
    const auto entry = std::find_if(
        m_objects.begin(), m_objects.end(), [object](const MappedObject& e) { return e.object == object; });
    if (entry != m_objects.end())
        m_objects.erase(entry);
    for (auto it = m_disconnectedDevices.begin(); it != m_disconnectedDevices.end();) {
        IMA_Device* device = *it;
        // Relies on the device having dropped the session from its own list first.
        // IMA_Device::openSession connects its handler before emitting sessionOpened, so with
        // direct connections it runs ahead of one connected in response to that signal.
        if (device->sessionCount() == 0) {
            it = m_disconnectedDevices.erase(it);
            // Deletion is deferred because this runs inside the destruction of a session, which
            // may be a child of this very device. Erasing the entry first keeps a later pass from
            // meeting the device again.
            device->deleteLater();
        } else {
            ++it;
        }
    }
}

void IMA_DeviceManager::driverDeleted(QObject* driverObject)
{
    // The driver is past its own destructor: addresses only (QObject is its one base).
    const auto it = std::find_if(m_drivers.begin(), m_drivers.end(), [driverObject](IMA_DeviceDriver* d) {
        return static_cast<const void*>(d) == static_cast<const void*>(driverObject);
    });
    if (it != m_drivers.end())
        m_drivers.erase(it);
    const auto entry = std::find_if(
        m_objects.begin(), m_objects.end(), [driverObject](const MappedObject& e) { return e.object == driverObject; });
    if (entry != m_objects.end())
        m_objects.erase(entry);
}

void IMA_DeviceManager::mapObject(IMA_ObjectInterface* native, QObject* object)
{
    // The address is stored twice: the raw one still identifies the object during its destruction,
    // the QPointer tells whether it is alive.
    m_objects.push_back({native, object, QPointer<QObject>(object)});
}

// The first entry for the native address decides. The result is null if the address is unknown or
// its object has been destroyed.
QObject* IMA_DeviceManager::objectFor(const IMA_ObjectInterface* object) const
{
    for (const MappedObject& entry : m_objects)
        if (entry.native == object)
            return entry.alive.data();
    return nullptr;
}

void IMA_DeviceManager::report(Message kind, IMA_ObjectInterface* object, const QString& text1, const QString& text2)
{
    QObject* target = objectFor(object);
    // Messages from an object that is not mapped, or no longer alive, are dropped.
    if (!target)
        return;
    // Generic because the three target classes each declare these signals themselves, with no
    // shared base to call them through.
    auto emitOn = [&](auto* sender) {
        switch (kind) {
        case Message::Error:
            Q_EMIT sender->errorMessage(text1, text2);
            break;
        case Message::Warning:
            Q_EMIT sender->warningMessage(text1, text2);
            break;
        case Message::Debug:
            Q_EMIT sender->debugMessage(text1, text2);
            break;
        }
    };
    if (auto* driver = qobject_cast<IMA_DeviceDriver*>(target))
        emitOn(driver);
    else if (auto* device = qobject_cast<IMA_Device*>(target))
        emitOn(device);
    else if (auto* session = qobject_cast<IMA_Session*>(target))
        emitOn(session);
    // The manager repeats the message after the target has emitted it, with the target as first
    // argument, so one connection here hears all mapped objects.
    switch (kind) {
    case Message::Error:
        Q_EMIT errorMessage(target, text1, text2);
        break;
    case Message::Warning:
        Q_EMIT warningMessage(target, text1, text2);
        break;
    case Message::Debug:
        Q_EMIT debugMessage(target, text1, text2);
        break;
    }
}

void IMA_DeviceManager::reportError(IMA_ObjectInterface* object, const QString& text1, const QString& text2)
{
    report(Message::Error, object, text1, text2);
}

void IMA_DeviceManager::reportWarning(IMA_ObjectInterface* object, const QString& text1, const QString& text2)
{
    report(Message::Warning, object, text1, text2);
}

void IMA_DeviceManager::reportDebugMessage(IMA_ObjectInterface* object, const QString& text1, const QString& text2)
{
    report(Message::Debug, object, text1, text2);
}

/*
 * Checks the device manager against fake native objects: nested polling, opening and finding
 * sessions, the end of disconnected devices, and messages and results that pass through the
 * socket. A derived manager performs the steps a host would take, and a fixture joins it with the
 * fakes it maps. Timer slots and posted events are run by hand, so no test has to wait for a real
 * interval or a running event loop.
 */
#include "IMA_DeviceManager.h"

#include "IMA_Device.h"
#include "IMA_DeviceDriver.h"
#include "IMA_DeviceManagerSocket.h"
#include "IMA_Session.h"
#include "ImaFakeDriver.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

// Stands in for the host: adds drivers and devices, as init() would.
class ImaTestManager : public IMA_DeviceManager
{
public:
    // The mapping from native object to wrapper matters as much as the list: a message names only
    // the native object, and the manager finds the receiver through it.
    IMA_DeviceDriver* addDriver(IMA_DriverInterface* native)
    {
        auto* driver = new IMA_DeviceDriver(native, this);
        m_drivers.push_back(driver);
        mapObject(native, driver);
        return driver;
    }
    IMA_Device* addDevice(IMA_DeviceDriver* driver, IMA_DeviceInterface* native, const QString& id)
    {
        auto* device = new IMA_Device(driver, native, id, id, IMA_Device::Scanner, this);
        m_devices.push_back(device);
        mapObject(native, device);
        // Lets the manager learn of sessions the device opens; the tests that look up a session by
        // its native object rest on this.
        connect(device, &IMA_Device::sessionOpened, this, &ImaTestManager::sessionCreated);
        return device;
    }
    // Moves the device from one list to the other without deleting it, as its sessions may still
    // be open. The device must be in m_devices, because erasing the end iterator is undefined.
    void disconnectDevice(IMA_Device* device)
    {
        m_devices.erase(std::find(m_devices.begin(), m_devices.end(), device));
        m_disconnectedDevices.push_back(device);
    }
    std::size_t disconnectedCount() const { return m_disconnectedDevices.size(); }
    // Null while nothing polls, since the timer exists only between start and stop.
    QTimer* pollTimer() const { return findChild<QTimer*>(); }
    // Runs the timer's slot by name, so a test need not wait out the 4096 ms interval.
    void poll() { QMetaObject::invokeMethod(this, "poolTimer"); }
};

struct ImaManagerFixture
{
    ImaManagerFixture() { imaTestApplication(); }

    // A driver built with 2 is looked up when the manager polls and one built with 0 is not. The
    // fakes stand before the manager because members are destroyed in reverse order, so they
    // outlive the wrappers that point to them.
    ImaFakeDriver polled {2};
    ImaFakeDriver notPolled {0};
    ImaFakeDevice scanner;
    ImaTestManager manager;
};

TEST(ImaDeviceManager, PollingNestsAndAnUnmatchedStopIsIgnored)
{
    ImaManagerFixture f;
    EXPECT_EQ(f.manager.pollTimer(), nullptr);
    // If this lowered a count to -1, the start that follows would only bring it back to 0 and make
    // no timer.
    f.manager.stopPooling(); // without a start
    f.manager.startPooling();
    ASSERT_NE(f.manager.pollTimer(), nullptr);
    EXPECT_TRUE(f.manager.pollTimer()->isActive());
    EXPECT_EQ(f.manager.pollTimer()->interval(), 4096);
    // Two starts need two stops: the timer must survive the first stop and go with the second.
    f.manager.startPooling();
    f.manager.stopPooling();
    EXPECT_NE(f.manager.pollTimer(), nullptr);
    f.manager.stopPooling();
    EXPECT_EQ(f.manager.pollTimer(), nullptr);

    f.manager.addDriver(&f.polled);
    f.manager.addDriver(&f.notPolled);
    f.manager.poll();
    EXPECT_EQ(f.polled.lookups, 1);
    EXPECT_EQ(f.notPolled.lookups, 0);
}

TEST(ImaDeviceManager, DevicesOpenSessionsAndAreFoundById)
{
    ImaManagerFixture f;
    IMA_DeviceDriver* driver = f.manager.addDriver(&f.polled);
    IMA_Device* device = f.manager.addDevice(driver, &f.scanner, QStringLiteral("scanner-1"));
    EXPECT_EQ(f.manager.deviceForID(QStringLiteral("scanner-1")), device);
    EXPECT_EQ(f.manager.deviceForID(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(driver->driverName(), QStringLiteral("fake"));

    // A refused opening must give null and leave the count at 0, not leave a wrapper without a
    // native session.
    f.scanner.refuseSessions = true;
    EXPECT_EQ(device->openSession(), nullptr);
    EXPECT_EQ(device->sessionCount(), 0);
    f.scanner.refuseSessions = false;

    QSignalSpy opened(device, &IMA_Device::sessionOpened);
    QSignalSpy closed(device, &IMA_Device::sessionClosed);
    IMA_Session* session = device->openSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->parent(), device);
    EXPECT_EQ(session->device(), device);
    EXPECT_EQ(session->driver(), driver);
    EXPECT_EQ(device->property("sessionCount").toInt(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(f.manager.objectFor(f.scanner.opened.back()), session);

    delete session;
    EXPECT_EQ(device->sessionCount(), 0);
    EXPECT_EQ(closed.count(), 1);
    // The native session went with its wrapper, so the pointer serves only as a key here. A
    // mapping left behind could match a new object at the same address.
    EXPECT_EQ(f.manager.objectFor(f.scanner.opened.back()), nullptr);
}

TEST(ImaDeviceManager, DisconnectedDeviceGoesWithItsLastSession)
{
    ImaManagerFixture f;
    IMA_DeviceDriver* driver = f.manager.addDriver(&f.polled);
    ImaFakeDevice keptNative;
    IMA_Device* kept = f.manager.addDevice(driver, &keptNative, QStringLiteral("kept"));
    IMA_Device* gone = f.manager.addDevice(driver, &f.scanner, QStringLiteral("gone"));
    // A QPointer turns null when its object is destroyed, so the devices can be watched without
    // touching freed memory.
    QPointer<IMA_Device> goneWatch(gone);
    QPointer<IMA_Device> keptWatch(kept);
    IMA_Session* first = gone->openSession();
    IMA_Session* second = gone->openSession();
    f.manager.disconnectDevice(gone);

    // One of two sessions is still open after this, so the device must stay in the disconnected
    // list; deleting the second takes it out.
    delete first;
    EXPECT_EQ(f.manager.disconnectedCount(), 1u);
    delete second;
    EXPECT_EQ(f.manager.disconnectedCount(), 0u);
    EXPECT_FALSE(goneWatch.isNull()); // deleted on the next pass of the event loop
    // Runs the pending deleteLater() requests of all objects now, as no event loop is running to
    // do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(goneWatch.isNull());
    EXPECT_FALSE(keptWatch.isNull()); // in use without sessions: kept

    // A message for the deleted device's native object reaches nobody.
    QSignalSpy managerWarnings(&f.manager, &IMA_DeviceManager::warningMessage);
    // The fake scanner still exists, but its mapping must have gone with the device.
    f.manager.reportWarning(&f.scanner, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(managerWarnings.count(), 0);
}

TEST(ImaDeviceManager, SocketRoutesMessagesAndCountsResults)
{
    ImaManagerFixture f;
    IMA_DeviceDriver* driver = f.manager.addDriver(&f.polled);
    IMA_Device* device = f.manager.addDevice(driver, &f.scanner, QStringLiteral("s"));
    IMA_Session* session = device->openSession();
    IMA_DeviceManagerSocket socket(&f.manager);

    QSignalSpy managerWarnings(&f.manager, &IMA_DeviceManager::warningMessage);
    QSignalSpy managerErrors(&f.manager, &IMA_DeviceManager::errorMessage);
    QSignalSpy sessionWarnings(session, &IMA_Session::warningMessage);
    QSignalSpy driverErrors(driver, &IMA_DeviceDriver::errorMessage);

    // The event queue owns an event once it is posted, so each is made on the heap and left alone
    // afterwards.
    auto post = [&socket](int type, IMA_ObjectInterface* native) {
        auto* event = new IMA_DeviceManagerSocketEvent(type);
        event->nativeObject = native;
        event->text1 = QStringLiteral("jam");
        event->text2 = QStringLiteral("feeder");
        QCoreApplication::postEvent(&socket, event);
    };
    ImaFakeDevice stranger;
    // Three posts, two outcomes of interest: the unmapped stranger reaches nobody, while the
    // session's warning and the driver's error each arrive both at the wrapper and at the manager.
    post(IMA_DeviceManagerSocketEvent::Warning, &stranger);
    post(IMA_DeviceManagerSocketEvent::Warning, f.scanner.opened.back());
    post(IMA_DeviceManagerSocketEvent::Error, &f.polled);
    QCoreApplication::sendPostedEvents(&socket);

    ASSERT_EQ(managerWarnings.count(), 1);
    // The manager's signal names the wrapper, not the native object the event carried.
    EXPECT_EQ(managerWarnings.at(0).at(0).value<QObject*>(), session);
    EXPECT_EQ(managerWarnings.at(0).at(1).toString(), QStringLiteral("jam"));
    EXPECT_EQ(sessionWarnings.count(), 1);
    EXPECT_EQ(driverErrors.count(), 1);
    EXPECT_EQ(managerErrors.count(), 1);

    // A counted result lowers the count the posting side raised, from any thread.
    std::thread poster([&socket] {
        socket.resultPosted();
        socket.resultPosted();
    });
    // Both raises are in place before the event that lowers the count is handled.
    poster.join();
    auto* result = new IMA_DeviceManagerSocketEvent(IMA_DeviceManagerSocketEvent::DeliveredResult);
    result->counted = true;
    result->parameters = std::make_unique<IMA_ParametersImpl>();
    QCoreApplication::postEvent(&socket, result);
    // An event of a foreign type must pass without changing the count, so two raised less one
    // delivered leaves 1.
    QCoreApplication::postEvent(&socket, new QEvent(QEvent::Type(1234)));
    QCoreApplication::sendPostedEvents(&socket);
    EXPECT_EQ(socket.pendingResults(), 1);
}

} // namespace

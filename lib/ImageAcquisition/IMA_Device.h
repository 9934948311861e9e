/*
 * Declares the QObject face of a capture device, with its identity, properties and sessions open
 * to Qt's meta-object system. The ID, name and type are fixed at construction, while the native
 * name and protocol are asked of the native device on each read. Sessions are announced through
 * sessionOpened and sessionClosed.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <vector>

class IMA_DeviceDriver;
class IMA_DeviceInterface;
class IMA_Parameters;
class IMA_Session;
// The classes are only forward declared here, but the code moc generates for pointers to them in
// signals and slots may need the full types.
Q_MOC_INCLUDE("IMA_Session.h")
Q_MOC_INCLUDE("IMA_DeviceDriver.h")

// The toolkit object standing for one device a driver found; the parent of
// the sessions it opens.
class IMA_Device : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceID READ deviceID)
    Q_PROPERTY(DeviceType deviceType READ deviceType)
    Q_PROPERTY(QString deviceName READ deviceName)
    Q_PROPERTY(QString deviceNativeName READ deviceNativeName)
    Q_PROPERTY(QString protocolID READ protocolID)
    Q_PROPERTY(QString protocolName READ protocolName)
    Q_PROPERTY(int sessionCount READ sessionCount)

public:
    enum DeviceType
    {
        Unknown = 0,
        Scanner = 1,
        MotionCamera = 2,
        PhotoCamera = 3,
    };
    Q_ENUM(DeviceType)

    // The native device object stays the driver's own.
    IMA_Device(IMA_DeviceDriver* driver, IMA_DeviceInterface* device, const QString& deviceID,
        const QString& deviceName, DeviceType deviceType, QObject* parent = nullptr);

    QString deviceID() const { return m_deviceID; }
    DeviceType deviceType() const { return m_deviceType; }
    QString deviceName() const { return m_deviceName; }
    QString deviceNativeName() const;
    QString protocolID() const;
    QString protocolName() const;
    int sessionCount() const { return int(m_sessions.size()); }
    IMA_DeviceInterface* nativeDevice() const { return m_device; }

Q_SIGNALS:
    void disconnected();
    void sessionOpened(IMA_Session* session);
    void sessionClosed(IMA_Session* session);
    // IMA_DeviceManager::report emits these three on the device when a native object mapped to it
    // reports something.
    void errorMessage(QString text1, QString text2);
    void warningMessage(QString text1, QString text2);
    void debugMessage(QString text1, QString text2);

public Q_SLOTS:
    QVariant deviceProperty(QString propertyName) const;
    void setDeviceProperty(QString propertyName, QVariant newValue);
    QStringList devicePropertyList() const;
    // Returns null, with no signal, if there is no native device or it opens no session. Both
    // parameter sets are handed to the native call as they are.
    IMA_Session* openSession(const IMA_Parameters* in = nullptr, IMA_Parameters* out = nullptr);
    IMA_DeviceDriver* driver() const { return m_driver; }

protected Q_SLOTS:
    void sessionDestroyed(QObject* object);

private:
    IMA_DeviceDriver* m_driver;
    // May be null; the methods that use it check first.
    IMA_DeviceInterface* m_device;
    QString m_deviceID;
    QString m_deviceName;
    DeviceType m_deviceType;
    // Holds plain pointers without owning them: the sessions are freed as QObject children or by
    // an explicit delete, and sessionDestroyed then drops the entry.
    std::vector<IMA_Session*> m_sessions;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class IMA_Device;
class IMA_DeviceDriver;
class IMA_ObjectInterface;
class IMA_Session;
class QTimer;
Q_MOC_INCLUDE("IMA_Device.h")
Q_MOC_INCLUDE("IMA_Session.h")

// Keeps the loaded drivers and the devices they find, polls drivers for new
// devices and routes the messages of driver-side objects to the toolkit
// objects that stand for them. Loading drivers and adding devices belong
// to init(), which a host provides.
class IMA_DeviceManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 4096;

    explicit IMA_DeviceManager(QObject* parent = nullptr);
    ~IMA_DeviceManager() override;

    // Messages of a driver-side object, as the socket receives them.
    void reportError(IMA_ObjectInterface* object, const QString& text1, const QString& text2);
    void reportWarning(IMA_ObjectInterface* object, const QString& text1, const QString& text2);
    void reportDebugMessage(IMA_ObjectInterface* object, const QString& text1, const QString& text2);

    // The toolkit object standing for a driver-side object, or none.
    QObject* objectFor(const IMA_ObjectInterface* object) const;

Q_SIGNALS:
    void deviceAdded(QString deviceID);
    void deviceAdded(IMA_Device* device);
    void deviceDisconnected(QString deviceID);
    void deviceDisconnected(IMA_Device* device);
    void errorMessage(QObject* o, QString text1, QString text2);
    void warningMessage(QObject* o, QString text1, QString text2);
    void debugMessage(QObject* o, QString text1, QString text2);

public Q_SLOTS:
    IMA_Device* deviceForID(QString deviceID) const;
    void startPooling();
    void stopPooling();

protected Q_SLOTS:
    virtual void init();
    void sessionCreated(IMA_Session* session);
    void sessionDestroyed(QObject* object);

private Q_SLOTS:
    void driverDeleted(QObject* driverObject);
    void poolTimer();

protected:
    enum class Message
    {
        Error,
        Warning,
        Debug,
    };
    void report(Message kind, IMA_ObjectInterface* object, const QString& text1, const QString& text2);

    // Filled by init() and the host's device handling.
    std::vector<IMA_Device*> m_devices;
    // Devices gone from the system that still have open sessions.
    std::vector<IMA_Device*> m_disconnectedDevices;
    std::vector<IMA_DeviceDriver*> m_drivers;
    struct MappedObject
    {
        IMA_ObjectInterface* native = nullptr;
        // The address identifies the entry once the object is being
        // destroyed; the guard keeps a deleted object from being reached.
        QObject* object = nullptr;
        QPointer<QObject> alive;
    };
    void mapObject(IMA_ObjectInterface* native, QObject* object);
    // In the order objects were mapped: the first entry found wins.
    std::vector<MappedObject> m_objects;

private:
    QTimer* m_pollTimer = nullptr;
    int m_pollCount = 0;
};

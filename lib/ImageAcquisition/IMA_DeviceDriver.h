#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

class IMA_DriverInterface;

// The toolkit object standing for one loaded capture driver.
class IMA_DeviceDriver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString driverName READ driverName)

public:
    // The native driver object stays the driver's own.
    explicit IMA_DeviceDriver(IMA_DriverInterface* driver, QObject* parent = nullptr);

    QString driverName() const;
    IMA_DriverInterface* nativeDriver() const { return m_driver; }

Q_SIGNALS:
    void errorMessage(QString text1, QString text2);
    void warningMessage(QString text1, QString text2);
    void debugMessage(QString text1, QString text2);

public Q_SLOTS:
    QVariant driverProperty(QString propertyName) const;
    void setDriverProperty(QString propertyName, QVariant newValue);
    QStringList driverPropertyList() const;

private:
    IMA_DriverInterface* m_driver;
};

/*
 * Wraps a native capture driver and answers property queries by forwarding them to it, with empty
 * results when there is none.
 */
#include "IMA_DeviceDriver.h"

#include "IMA_ObjectInterface.h"
#include "IMA_ParametersImpl.h"

IMA_DeviceDriver::IMA_DeviceDriver(IMA_DriverInterface* driver, QObject* parent)
    : QObject(parent)
    , m_driver(driver)
{ }

QString IMA_DeviceDriver::driverName() const
{
    return driverProperty(QStringLiteral("driverName")).toString();
}

QVariant IMA_DeviceDriver::driverProperty(QString propertyName) const
{
    if (!m_driver)
        return QVariant();
    // The input set names the one property wanted; the driver writes its answer to the separate
    // output set.
    const IMA_ParametersImpl in = IMA_ParametersImpl::naming(propertyName);
    IMA_ParametersImpl out;
    m_driver->readProperties(&in, &out);
    return out.values().value(propertyName);
}

void IMA_DeviceDriver::setDriverProperty(QString, QVariant)
{
    // Drivers take no property writes.
}

QStringList IMA_DeviceDriver::driverPropertyList() const
{
    IMA_ParametersImpl out;
    // A missing driver and a failed listing look the same to the caller: an empty list.
    if (!m_driver || !m_driver->listProperties(&out))
        return {};
    return out.propertyNames();
}

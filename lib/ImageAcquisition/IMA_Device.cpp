/*
 * Wraps one native device: property reads are forwarded to it, and sessions it opens are wrapped
 * in IMA_Session children and tracked in m_sessions. A session enters that list in openSession and
 * leaves it when its destroyed signal arrives, which keeps sessionCount in step with the live
 * sessions.
 */
#include "IMA_Device.h"

#include "IMA_ObjectInterface.h"
#include "IMA_ParametersImpl.h"
#include "IMA_Session.h"
#include "IMA_SessionInterface.h"

#include <algorithm>

IMA_Device::IMA_Device(IMA_DeviceDriver* driver, IMA_DeviceInterface* device, const QString& deviceID,
    const QString& deviceName, DeviceType deviceType, QObject* parent)
    : QObject(parent)
    , m_driver(driver)
    , m_device(device)
    , m_deviceID(deviceID)
    , m_deviceName(deviceName)
    , m_deviceType(deviceType)
{ }

QString IMA_Device::deviceNativeName() const
{
    return deviceProperty(QStringLiteral("deviceNativeName")).toString();
}

QString IMA_Device::protocolID() const
{
    return deviceProperty(QStringLiteral("protocolID")).toString();
}

QString IMA_Device::protocolName() const
{
    return deviceProperty(QStringLiteral("protocolName")).toString();
}

// The name travels in one parameter set and the answer comes back in another. The result of
// readProperties is not checked, so the caller gets whatever the output holds under that name.
// Without a native device the QVariant is invalid, which the string getters above turn into an
// empty string.
QVariant IMA_Device::deviceProperty(QString propertyName) const
{
    if (!m_device)
        return QVariant();
    const IMA_ParametersImpl in = IMA_ParametersImpl::naming(propertyName);
    IMA_ParametersImpl out;
    m_device->readProperties(&in, &out);
    return out.values().value(propertyName);
}

void IMA_Device::setDeviceProperty(QString, QVariant)
{
    // Devices take no property writes.
}

QStringList IMA_Device::devicePropertyList() const
{
    IMA_ParametersImpl out;
    if (!m_device || !m_device->listProperties(&out))
        return {};
    return out.propertyNames();
}

IMA_Session* IMA_Device::openSession(const IMA_Parameters* in, IMA_Parameters* out)
{
    IMA_SessionInterface* native = m_device ? m_device->openSession(in, out) : nullptr;
    if (!native)
        return nullptr;
    // The session is listed before sessionOpened goes out, so a slot on the first session already
    // sees a sessionCount of 1.
    auto* session = new IMA_Session(m_driver, this, native, this);
    m_sessions.push_back(session);
    connect(session, &QObject::destroyed, this, &IMA_Device::sessionDestroyed);
    Q_EMIT sessionOpened(session);
    return session;
}

void IMA_Device::sessionDestroyed(QObject* object)
{
    // The session is past its own destructor: compare addresses only, with
    // no cast that needs it to still be a session (QObject is its one base).
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
        [object](IMA_Session* s) { return static_cast<const void*>(s) == static_cast<const void*>(object); });
    if (it == m_sessions.end())
        return;
    IMA_Session* session = *it;
    // Erased before the signal, so receivers see the lowered count. The pointer they get no longer
    // refers to a live session and serves only as an identity.
    m_sessions.erase(it);
    Q_EMIT sessionClosed(session);
}

#pragma once

#include <QtGui/qwindowdefs.h>

class IMA_Parameters;
class IMA_PixelData;
class IMA_SessionInterface;

// The driver-side objects (drivers, devices, sessions), owned by their
// driver. Each stands behind one toolkit object of the framework.
class IMA_ObjectInterface
{
public:
    virtual ~IMA_ObjectInterface() = default;
};

class IMA_DriverInterface : public IMA_ObjectInterface
{
public:
    // Fills the vector "properties" of out with the property names.
    virtual bool listProperties(IMA_Parameters* out) = 0;
    // in names the properties in "properties"; out gets one value per name.
    virtual bool readProperties(const IMA_Parameters* in, IMA_Parameters* out) = 0;
    virtual void lookForDevices() = 0;
    // 1 to 3: a driver the manager polls for devices.
    virtual int driverKind() const = 0;
};

class IMA_DeviceInterface : public IMA_ObjectInterface
{
public:
    virtual bool listProperties(IMA_Parameters* out) = 0;
    virtual bool readProperties(const IMA_Parameters* in, IMA_Parameters* out) = 0;
    // The driver's new session object, or none.
    virtual IMA_SessionInterface* openSession(const IMA_Parameters* in, IMA_Parameters* out) = 0;
};

#pragma once

#include "IMA_ObjectInterface.h"

// The driver's session object; the session that wraps it owns it.
class IMA_SessionInterface : public IMA_ObjectInterface
{
public:
    virtual bool listProperties(IMA_Parameters* out) = 0;
    virtual bool readProperties(const IMA_Parameters* in, IMA_Parameters* out) = 0;
    // out gets a status integer per name, negative for a refused write.
    virtual bool writeProperties(const IMA_Parameters* in, IMA_Parameters* out) = 0;
    // Pixel format codes ended by 0.
    virtual const unsigned long long* pixelFormats() const = 0;
    virtual bool preview(const IMA_Parameters* in, IMA_Parameters* out, IMA_PixelData* buffer) = 0;
    virtual bool capture(const IMA_Parameters* in, IMA_Parameters* out, IMA_PixelData* buffer) = 0;
    virtual bool cancelCapture(const IMA_Parameters* in, IMA_Parameters* out) = 0;
    virtual bool startPreviewing(const IMA_Parameters* in, IMA_Parameters* out, IMA_PixelData* buffer) = 0;
    virtual bool stopPreviewing(const IMA_Parameters* in, IMA_Parameters* out) = 0;
    virtual bool close(const IMA_Parameters* in) = 0;
    // parent: the native handle of the dialog's parent window, 0 for none.
    virtual bool showSettingsDialog(WId parent) = 0;
};

#pragma once

#include "UT_Command.h"

// What a paste-special command reads of its dialog.
class TL_PasteSpecialDlgIntr : public UT_Dialog
{
public:
    // Which paste-special choices the dialog offers; the canvas views use
    // kCanvas.
    enum Config
    {
        kExposureSheet = 0,
        kTimeline = 1,
        kCanvas = 2
    };

    virtual Config GetConfig() const = 0;
};

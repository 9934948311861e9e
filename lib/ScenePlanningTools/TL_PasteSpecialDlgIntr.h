#pragma once

#include "DD_DropMode.h"
#include "UT_Command.h"

// The timeline's Paste Special dialog as its callers see it: it shows a
// drop mode, runs modally (0 when cancelled) and gives back the mode chosen.
// The timeline implements it; it is declared here because the scene views'
// paste, below the timeline's library, drives it.
class TL_PasteSpecialDlgIntr : public UT_Dialog
{
public:
    // What the dialog is opened for; the canvas views use kPasteSpecial.
    enum Config
    {
        kCutSpecial = 0,
        kDragAndDrop = 1,
        kPasteSpecial = 2,
        kAddDefaultKeyframe = 3
    };

    virtual void SetDropMode(const DD_DropMode& mode) = 0;
    virtual DD_DropMode GetDropMode() const = 0;
};

#pragma once

#include "DD_DropMode.h"

// The timeline's Paste Special dialog as its callers see it: it shows a
// drop mode, runs modally and gives back the mode chosen. The timeline
// implements it; it is declared here because the scene views' paste, below
// the timeline's library, drives it.
class TL_PasteSpecialDlgIntr
{
public:
    virtual ~TL_PasteSpecialDlgIntr() = default;
    virtual void SetDropMode(const DD_DropMode& mode) = 0;
    // 0 when cancelled.
    virtual int Exec() = 0;
    virtual DD_DropMode GetDropMode() const = 0;
};

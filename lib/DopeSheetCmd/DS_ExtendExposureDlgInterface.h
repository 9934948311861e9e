#pragma once

#include "UT_Command.h"

// The dialog that asks up to which frame levels are extended. Exec returns 1
// when the user accepts.
// The exposure sheet's DS_ExtendExposureDlg is the one the user sees.
class DS_ExtendExposureDlgInterface : public UT_Dialog
{
public:
    virtual int GetFrame() = 0;
    virtual void SetFrame(int frame) = 0;
    virtual void setFirstFrame(int frame) = 0;
    virtual void setMaxValue(unsigned value) = 0;
};

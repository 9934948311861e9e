#pragma once

#include "UT_Command.h"

// The dialog that asks up to which frame levels are extended. Exec returns 1
// when the user accepts.
// TODO(DopeSheet): the dialog itself belongs to the exposure-sheet window.
class DS_ExtendExposureDlgInterface : public UT_Dialog
{
public:
    virtual int GetFrame() = 0;
    virtual void SetFrame(int frame) = 0;
    virtual void setFirstFrame(int frame) = 0;
    virtual void setMaxValue(unsigned value) = 0;
};

#pragma once

#include "UT_Command.h"

class AS_PegLevelBase;
struct SP_SplinePointPasteSpec;

// The Paste Special dialog of a copied motion-path key: it shows which parts
// of the key to paste and writes the user's choice into the paste settings while it
// runs (Exec gives 1 when accepted).
class CPasteSpecialDlgIntr : public UT_Dialog
{
public:
    // `lockedInTime`: whether the key pasted onto is locked in time.
    virtual void SetPars(SP_SplinePointPasteSpec* spec, AS_PegLevelBase* peg, bool lockedInTime) = 0;
};

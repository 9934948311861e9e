#pragma once

#include "CM_Rgba.h"
#include "UT_Command.h"

class CM_FavoriteColorBase;

// Brings back the colour a favourite-colour slot (colour pot) held.
class CUI_EditFavoriteColorCommand : public UT_Command
{
public:
    // `slot` is not owned and must outlive the command.
    CUI_EditFavoriteColorCommand(CM_FavoriteColorBase* slot, const CM_Rgba& colour);
    ~CUI_EditFavoriteColorCommand() override;

    // Returns the command that brings back the slot's colour as it is now.
    UT_Command* Execute() override;

private:
    CM_FavoriteColorBase* m_slot;
    CM_Rgba m_colour;
};

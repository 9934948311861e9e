/*
 * Swaps a slot's colour with a stored one, so the command each run returns undoes that run.
 */
#include "CUI_EditFavoriteColorCommand.h"

#include "CM_FavoriteColorBase.h"

CUI_EditFavoriteColorCommand::CUI_EditFavoriteColorCommand(CM_FavoriteColorBase* slot, const CM_Rgba& colour)
    : m_slot(slot)
    , m_colour(colour)
{ }

CUI_EditFavoriteColorCommand::~CUI_EditFavoriteColorCommand() = default;

UT_Command* CUI_EditFavoriteColorCommand::Execute()
{
    if (!m_slot)
        return nullptr;
    // Reads the slot's colour before InitColor overwrites it.
    auto* reverse = new CUI_EditFavoriteColorCommand(m_slot, m_slot->GetColor());
    m_slot->InitColor(m_colour);
    m_slot->Activated();
    return reverse;
}

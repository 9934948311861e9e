/*
 * Finds a command's palette by id at each use and sends the list's observers notices about it.
 * Because commands hold ids and not palette pointers, one kept for undo finds that its palette has
 * gone instead of using a stale pointer. Without a list, look-ups fail and sending does nothing.
 */
#include "CUI_BaseCommand.h"

#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "DB_Exception.h"

CUI_BaseCommand::CUI_BaseCommand(CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : CM_BaseCommand(list, scene)
    , m_paletteId(paletteId)
{ }

CM_Palette* CUI_BaseCommand::FindPalette() const
{
    return m_list ? m_list->GetPalette(m_paletteId) : nullptr;
}

int CUI_BaseCommand::FindPaletteIndex() const
{
    if (!m_list)
        return -1;
    for (size_t i = 0; i < m_list->GetPaletteCount(); ++i)
        if (m_list->GetPalette(i)->GetPaletteId() == m_paletteId)
            return static_cast<int>(i);
    return -1;
}

void CUI_BaseCommand::Send(CM_PaletteListData notice) const
{
    if (!m_list)
        return;
    // Overwrites whatever palette id the caller's notice carried.
    notice.m_paletteId = m_paletteId;
    m_list->UpdateAllObserver(nullptr, notice);
}

void CUI_BaseCommand::Send(CM_PaletteListData::PaletteListNotif_t kind) const
{
    Send(CM_PaletteListData(kind, m_paletteId));
}

void CUI_ColorCommand::SendForColor(CM_PaletteListData::PaletteListNotif_t kind) const
{
    CM_PaletteListData notice(kind, m_paletteId);
    notice.m_colorId = m_colorId;
    Send(notice);
}

void CUI_ThrowBadSnapshot()
{
    throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
}

void CUI_BaseCommand::SelectType(CM_Palette& palette, uint32_t index) const
{
    // The type must change first: the style id stored for the scene is read from the new current
    // type. Needs a list.
    palette.SetCurrentType(index);
    m_list->SetPaletteStyleFor(m_context, m_paletteId, palette.GetCurrentStyleId());
}

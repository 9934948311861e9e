/*
 * Draws and erases the current cursor in the overlay, remembering which cursor was drawn and
 * where, so that a later erase reaches it even after SetCursor has chosen another one.
 */
#include "DT_Cursor.h"

#include "DT_CursorManager.h"

void DT_Cursor::EraseCursor(DT_OverlayWindow&, const UT_Point&) { }

void DT_Cursor::DrawCursor(DT_OverlayWindow&, const UT_Point&) { }

RM_CursorManagerInterface::Cursor DT_CursorManager::GetWindowsCursor() const
{
    return m_cursor.Get() ? m_cursor->GetWindowsCursor() : RM_CursorManagerInterface::kUnchanged;
}

void DT_CursorManager::DrawCursor(DT_OverlayWindow& overlay, const UT_Point& point)
{
    if (!m_cursor.Get())
        return;
    m_cursor->DrawCursor(overlay, point);
    m_drawnCursor = m_cursor;
    m_drawnPosition = point;
}

void DT_CursorManager::EraseCursor(DT_OverlayWindow& overlay)
{
    if (!m_drawnCursor.Get())
        return;
    m_drawnCursor->EraseCursor(overlay, m_drawnPosition);
    m_drawnCursor = nullptr;
}

void DT_CursorManager::UpdateCursor(DT_OverlayWindow& overlay, const UT_Point& point)
{
    if (!m_cursor.Get())
        return;
    // Erased first, because DrawCursor overwrites the remembered cursor and position that
    // EraseCursor works from.
    EraseCursor(overlay);
    DrawCursor(overlay, point);
}

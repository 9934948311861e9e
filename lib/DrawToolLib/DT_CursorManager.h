#pragma once

#include "DT_Cursor.h"
#include "UT_Point.h"

// The current cursor of a tool manager and the cursor last drawn into the
// view's overlay, so that a drawn cursor is erased where it was drawn.
class DT_CursorManager
{
public:
    void SetCursor(const UT_SharedPtr<DT_Cursor>& cursor) { m_cursor = cursor; }
    const UT_SharedPtr<DT_Cursor>& GetCursor() const { return m_cursor; }
    // 0 without a current cursor.
    RM_CursorManagerInterface::Cursor GetWindowsCursor() const;

    void DrawCursor(DT_OverlayWindow& overlay, const UT_Point& point);
    void EraseCursor(DT_OverlayWindow& overlay);
    void UpdateCursor(DT_OverlayWindow& overlay, const UT_Point& point);
    // Forgets the drawn cursor without erasing it: a repaint wiped it.
    void FlushNextErase() { m_drawnCursor = nullptr; }

    bool HasDrawnCursor() const { return m_drawnCursor.Get() != nullptr; }
    const UT_Point& GetDrawnPosition() const { return m_drawnPosition; }

private:
    UT_SharedPtr<DT_Cursor> m_cursor;
    UT_Point m_drawnPosition;
    UT_SharedPtr<DT_Cursor> m_drawnCursor;
};

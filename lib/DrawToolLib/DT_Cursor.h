#pragma once

#include "RM_CursorManagerInterface.h"
#include "UT_SharedPtr.h"

#include <cstdint>

class DT_OverlayWindow;
#include "UT_Point.h"

// A tool's cursor: an id of the cursor table, shared through
// UT_SharedPtr. The base draws nothing into the overlay: the cursor shown
// is the platform cursor of its id.
class DT_Cursor
{
public:
    explicit DT_Cursor(RM_CursorManagerInterface::Cursor id)
        : m_cursorId(id)
    { }
    virtual ~DT_Cursor() = default;

    virtual void EraseCursor(DT_OverlayWindow& overlay, const UT_Point& point);
    virtual void DrawCursor(DT_OverlayWindow& overlay, const UT_Point& point);

    void SetWindowsCursor(RM_CursorManagerInterface::Cursor id) { m_cursorId = id; }
    RM_CursorManagerInterface::Cursor GetWindowsCursor() const { return m_cursorId; }

private:
    friend class UT_SharedPtr<DT_Cursor>;

    int32_t m_refCount = 0;
    RM_CursorManagerInterface::Cursor m_cursorId;
};

#pragma once

#include <cstdint>

class CGraphicOps;

// The painted-zone selection the vector tools share, with a backup that
// survives the changes of the drawing.
// TODO(DrawToolLib): the drawing selection and its stored backup; for now
// the selection is always empty and only counts what was asked of it.
class DT_Selection
{
public:
    // Empties the selection, keeping a backup first when asked.
    void ClearSelection(bool backup)
    {
        ++m_clears;
        if (backup)
            ++m_backups;
    }
    // Puts the backed-up selection back when the drawing allows it.
    void RestoreSelection() { ++m_restores; }
    bool IsEmpty() const { return true; }
    // Draws the selected zones.
    void Draw(CGraphicOps&) { }

    int32_t GetClearCount() const { return m_clears; }
    int32_t GetBackupCount() const { return m_backups; }
    int32_t GetRestoreCount() const { return m_restores; }

private:
    int32_t m_clears = 0;
    int32_t m_backups = 0;
    int32_t m_restores = 0;
};

#pragma once

#include "DT_DrawingSelection.h"

#include <memory>

class CGraphicOps;
class CPersistentStore;
class DB_MemFile;
class DT_ToolContext;

// The painted-zone selection the vector tools share: one drawing selection
// and an optional backup of it as a selection record in memory, which
// brings the selection back after a change of the drawing cleared it.
class DT_Selection
{
public:
    DT_Selection();
    DT_Selection(const DT_Selection&) = delete;
    DT_Selection& operator=(const DT_Selection&) = delete;
    virtual ~DT_Selection();

    // The selection record of the drawing selection.
    virtual bool Store(DT_ToolContext& context, CPersistentStore& store) const;
    // Adds what a record still finds in the context's drawing.
    virtual bool Restore(DT_ToolContext& context, CPersistentStore& store);

    DT_DrawingSelection& GetPaintedZoneSelection() { return m_selection; }
    const DT_DrawingSelection& GetPaintedZoneSelection() const { return m_selection; }
    bool Empty() const { return m_selection.IsEmpty(); }
    bool IsEmpty() const { return Empty(); }
    // Empties the selection; the backup stays.
    void Clear() { m_selection.Clear(); }

    // Replaces the backup by the current selection; an empty selection
    // leaves no backup.
    void Backup(DT_ToolContext& context);
    // Adds the backup's selection, which applies only while the context's
    // drawing is the one it was taken from; the backup stays.
    void Restore(DT_ToolContext& context);
    void FlushBackup();
    bool HasBackup() const { return m_backup != nullptr; }

    void Draw(CGraphicOps& ops) const { m_selection.Draw(ops); }

private:
    DT_DrawingSelection m_selection;
    std::unique_ptr<DB_MemFile> m_backup;
};

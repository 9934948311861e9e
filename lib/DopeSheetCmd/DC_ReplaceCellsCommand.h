#pragma once

#include "AS_CellIterator.h"
#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

#include <memory>
#include <vector>

// Erases a range of cells and writes back the cells it held when the
// command was constructed (unless the write kind is 3, which keeps no
// snapshot); an embedded command runs between the two.
class DC_ReplaceCellsCommand : public DC_Command
{
public:
    DC_ReplaceCellsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, DD_DropMode mode,
        const AS_DopeSheetId& scene);

    // Takes the command over; set at most once.
    void SetEmbeddedCommand(UT_Command* command) { m_embedded.reset(command); }

    // True when the command takes the rows of its range out and writes
    // nothing back (the undo of an insertion).
    bool RemovesRows() const;

    // Rows one column gained.
    struct Rows
    {
        AS_COVisIdx m_column;
        int32_t m_first = 0;
        int32_t m_count = 0;
    };
    // For a drop that stopped half-way: only these rows are taken out, in
    // place of every column's rows of the range. Only for a command that
    // `RemovesRows`.
    void LimitRemovalTo(std::vector<Rows> rows)
    {
        m_limited = true;
        m_rows = std::move(rows);
    }

    UT_Command* Execute() override;
    uint32_t GetSize() override;
    void RestoreContext() override;

private:
    AS_CellIterator m_target;
    AS_CellIterator m_globalSelection;
    DD_DropMode m_mode;
    std::unique_ptr<DB_MemFile> m_snapshot;
    std::unique_ptr<UT_Command> m_embedded;
    bool m_limited = false;
    std::vector<Rows> m_rows;
};

#pragma once

#include "AS_CellIterator.h"
#include "DB_MemFile.h"
#include "DC_Command.h"
#include "DD_DropMode.h"

#include <memory>
#include <utility>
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

    // The drawing levels of the range end where they end now: after its
    // write the command takes away the cells they gained past their end
    // (the empty cells a write at or past the end leaves), so that their
    // records are as they were. Called when the state the command brings
    // back is the current one.
    void KeepLevelEnds();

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
    // Each drawing level's column and the cells it held, for
    // `KeepLevelEnds`.
    std::vector<std::pair<AS_COVisIdx, size_t>> m_ends;
    bool m_keepsEnds = false;
    // The command `Execute` returns brings back a state whose level ends
    // this command's reverse keeps.
    bool m_reverseKeepsEnds = false;
};

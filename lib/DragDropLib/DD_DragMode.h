#pragma once

// The options with which cells are collected for a drag.
class DD_DragMode
{
public:
    DD_DragMode() = default;
    // `undoSnapshot`: the drag is a command's undo snapshot, which carries
    // drawing names only and marks its sequences to restore exactly.
    explicit DD_DragMode(bool undoSnapshot)
        : m_undoSnapshot(undoSnapshot)
    { }

    bool IsUndoSnapshot() const { return m_undoSnapshot; }
    // Every drawing of a level travels, not only the exposed ones.
    void SetAllDrawings(bool all) { m_allDrawings = all; }
    bool IsAllDrawings() const { return m_allDrawings; }
    bool GetThirdFlag() const { return m_third; }

private:
    bool m_undoSnapshot = false;
    bool m_allDrawings = false;
    bool m_third = false;
};

#pragma once

#include "SmPtr.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <deque>
#include <memory>

class UT_ComplexCommand;

// The undo history of one animation set: executes commands, files their
// reverses under localised labels, moves entries between the undo and redo
// lists, groups commands between undo marks, bounds the history by entry count
// and by weight, and remembers which point of the history was last saved.
class UT_UndoRedoManager
{
public:
    UT_UndoRedoManager();
    UT_UndoRedoManager(const UT_UndoRedoManager&) = delete;
    UT_UndoRedoManager& operator=(const UT_UndoRedoManager&) = delete;
    ~UT_UndoRedoManager();

    // Executes the command, which stays the caller's, and files its reverse.
    // A command without reverse wipes both lists (the saved states become
    // unreachable) and gives false, unless it reports that it changed
    // nothing: then the history stays as it was.
    bool ExecuteCommand(UT_Command* command, const UT_String& label);

    // Files the reverse of a change already made and takes ownership of it.
    // While an undo mark is open the reverse joins the open group and the label
    // is not used; while an entry is being undone or redone, it joins that
    // entry, so the other list keeps its entries.
    void AddUndo(UT_Command* reverse, const UT_String& label);
    void AddUndo(std::unique_ptr<UT_Command> reverse, const UT_String& label);
    void AddUndoToList(UT_Command* reverse, const UT_String& label);

    // Marks do not nest: opening a mark while one is open discards the first
    // group and what it collected.
    void OpenUndoMark();
    // Files what was collected as one entry; a group that collected nothing
    // files nothing.
    void CloseUndoMark(const UT_String& label);
    void CancelUndoMark();
    // Takes back what the open mark collected (its reverses run, last
    // first) and drops it: the history is as it was before the mark opened.
    void RevertUndoMark();
    bool IsUndoMarkOpen() const { return m_openGroup != nullptr; }

    bool Undo();
    bool Redo();
    UT_String GetUndoLabel() const;
    UT_String GetRedoLabel() const;
    bool IsUndoListEmpty() const { return m_undoList.empty(); }
    bool IsRedoListEmpty() const { return m_redoList.empty(); }

    // Drops the oldest entries and returns count.
    unsigned ClipUndo(unsigned count);
    void ClearUndoList();
    void ClearAll();

    void SetAnimationSetUnmodifiedMarker();
    void SetGlobalTemplatesUnmodifiedMarker();
    // templatesOnly asks about the global templates alone.
    bool IsModified(bool templatesOnly) const;

private:
    struct Entry
    {
        SmPtr<UT_Command> command;
        UT_String label;
    };
    using List = std::deque<Entry>;

    static Entry MakeEntry(std::unique_ptr<UT_Command> command, const UT_String& label);
    bool UndoRedo(List& from, List& to);
    int32_t UndoLength() const;
    void ForgetMarkersBeyond(int32_t length);

    int32_t m_animationSetMarker = 0;
    int32_t m_templatesMarker = 0;
    // 64 bits so that commands reporting huge weights cannot wrap the sum and
    // slip past the weight bound.
    uint64_t m_totalWeight = 0;
    List m_undoList;
    List m_redoList;
    std::unique_ptr<UT_ComplexCommand> m_openGroup;
    // While an entry is undone or redone: the reverses of the changes its
    // command files itself (a palette repair while a drawing comes back),
    // which go with the entry instead of starting a history of their own.
    UT_ComplexCommand* m_runningGroup = nullptr;
    uint32_t m_entryLimit = 1000;
    uint32_t m_weightLimit = 20000000;
};

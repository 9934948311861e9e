#include "UT_UndoRedoManager.h"

#include "UT_ComplexCommand.h"

#include <QtGlobal>

#include <algorithm>

namespace {

constexpr int32_t kUnreachable = -1;

} // namespace

UT_UndoRedoManager::Entry UT_UndoRedoManager::MakeEntry(std::unique_ptr<UT_Command> command, const UT_String& label)
{
    SmPtr<UT_Command> handle(command.get());
    command.release();
    return Entry {handle, label};
}

UT_UndoRedoManager::UT_UndoRedoManager() = default;

UT_UndoRedoManager::~UT_UndoRedoManager() = default;

bool UT_UndoRedoManager::ExecuteCommand(UT_Command* command, const UT_String& label)
{
    if (command == nullptr) {
        qWarning("UT_UndoRedoManager::ExecuteCommand: no command given");
        return false;
    }
    command->m_changedNothing = false;
    std::unique_ptr<UT_Command> reverse(command->Execute());
    if (reverse) {
        AddUndo(std::move(reverse), label);
        return true;
    }
    if (command->m_changedNothing)
        return false;
    // The model moved to a state the history cannot lead back from.
    ClearUndoList();
    m_redoList.clear();
    return false;
}

void UT_UndoRedoManager::AddUndo(UT_Command* reverse, const UT_String& label)
{
    if (m_runningGroup) {
        m_runningGroup->AddCommand(reverse);
        return;
    }
    if (m_openGroup) {
        m_openGroup->AddCommand(reverse);
        return;
    }
    if (reverse == nullptr) {
        qWarning("UT_UndoRedoManager::AddUndo: null command with no undo mark open, ignored");
        return;
    }
    AddUndoToList(reverse, label);
}

void UT_UndoRedoManager::AddUndo(std::unique_ptr<UT_Command> reverse, const UT_String& label)
{
    AddUndo(reverse.release(), label);
}

void UT_UndoRedoManager::AddUndoToList(UT_Command* reverse, const UT_String& label)
{
    if (reverse == nullptr) {
        qWarning("UT_UndoRedoManager::AddUndoToList: null command ignored");
        return;
    }
    Entry entry = MakeEntry(std::unique_ptr<UT_Command>(reverse), label);
    m_totalWeight += reverse->GetSize();

    if (m_undoList.size() > m_entryLimit)
        ClipUndo(m_entryLimit / 5);

    if (m_totalWeight > m_weightLimit) {
        const uint64_t dropWeight = m_weightLimit / 5;
        uint64_t sum = 0;
        unsigned count = 0;
        for (const Entry& old : m_undoList) {
            sum += old.command->GetSize();
            ++count;
            if (sum > dropWeight)
                break;
        }
        ClipUndo(count);
    }

    ForgetMarkersBeyond(UndoLength());
    m_undoList.push_back(std::move(entry));
    m_redoList.clear();
}

void UT_UndoRedoManager::OpenUndoMark()
{
    if (m_openGroup) {
        // Marks do not nest; the reverses of the changes collected so far are
        // lost, so those changes can no longer be undone.
        qWarning("UT_UndoRedoManager::OpenUndoMark: an undo mark is already open; its collected commands are "
                 "discarded");
    }
    m_openGroup = std::make_unique<UT_ComplexCommand>();
}

void UT_UndoRedoManager::CloseUndoMark(const UT_String& label)
{
    std::unique_ptr<UT_ComplexCommand> group = std::move(m_openGroup);
    if (!group || group->IsEmpty())
        return;
    AddUndoToList(group.release(), label);
}

void UT_UndoRedoManager::CancelUndoMark()
{
    m_openGroup.reset();
}

void UT_UndoRedoManager::RevertUndoMark()
{
    std::unique_ptr<UT_ComplexCommand> group = std::move(m_openGroup);
    if (group && !group->IsEmpty())
        std::unique_ptr<UT_Command> redo(group->Execute());
}

bool UT_UndoRedoManager::Undo()
{
    return UndoRedo(m_undoList, m_redoList);
}

bool UT_UndoRedoManager::Redo()
{
    return UndoRedo(m_redoList, m_undoList);
}

bool UT_UndoRedoManager::UndoRedo(List& from, List& to)
{
    if (from.empty())
        return false;
    // Taken off the list before it runs: should it throw, the entry is gone and
    // the local handle releases the command.
    Entry taken = std::move(from.back());
    from.pop_back();

    taken.command->RestoreContext();
    auto filed = std::make_unique<UT_ComplexCommand>();
    std::unique_ptr<UT_Command> result;
    {
        struct Running
        {
            UT_ComplexCommand*& slot;
            UT_ComplexCommand* outer;
            ~Running() { slot = outer; }
        } running {m_runningGroup, m_runningGroup};
        m_runningGroup = filed.get();
        result.reset(taken.command->Execute());
    }
    if (result && !filed->IsEmpty()) {
        // The group runs its children last to first: the entry's own change
        // first, then what was filed is taken back, once nothing needs it;
        // the group's reverse brings that back before the entry's change.
        auto both = std::make_unique<UT_ComplexCommand>();
        both->AddCommand(filed.release());
        both->AddCommand(result.release());
        result = std::move(both);
    }
    if (result) {
        to.push_back(MakeEntry(std::move(result), taken.label));
    } else if (&to == &m_undoList) {
        // A redo without reverse leaves a state no saved marker describes; only
        // emptying the list would let the marker of an earlier save match again.
        ClearUndoList();
    } else {
        to.clear();
        ClipUndo(0);
    }
    return true;
}

UT_String UT_UndoRedoManager::GetUndoLabel() const
{
    return m_undoList.empty() ? UT_String() : m_undoList.back().label;
}

UT_String UT_UndoRedoManager::GetRedoLabel() const
{
    return m_redoList.empty() ? UT_String() : m_redoList.back().label;
}

unsigned UT_UndoRedoManager::ClipUndo(unsigned count)
{
    const auto dropped = static_cast<List::difference_type>(std::min<size_t>(count, m_undoList.size()));
    m_undoList.erase(m_undoList.begin(), m_undoList.begin() + dropped);

    m_totalWeight = 0;
    for (const Entry& entry : m_undoList)
        m_totalWeight += entry.command->GetSize();

    // Any negative marker means "unreachable"; keeping them at -1 avoids
    // overflowing with repeated clips.
    for (int32_t* marker : {&m_animationSetMarker, &m_templatesMarker}) {
        const int64_t moved = int64_t {*marker} - count;
        *marker = moved < 0 ? kUnreachable : static_cast<int32_t>(moved);
    }
    return count;
}

void UT_UndoRedoManager::ClearUndoList()
{
    m_undoList.clear();
    m_totalWeight = 0;
    m_animationSetMarker = kUnreachable;
    m_templatesMarker = kUnreachable;
}

void UT_UndoRedoManager::ClearAll()
{
    ClearUndoList();
    m_redoList.clear();
}

void UT_UndoRedoManager::SetAnimationSetUnmodifiedMarker()
{
    m_animationSetMarker = UndoLength();
}

void UT_UndoRedoManager::SetGlobalTemplatesUnmodifiedMarker()
{
    m_templatesMarker = UndoLength();
}

bool UT_UndoRedoManager::IsModified(bool templatesOnly) const
{
    const int32_t length = UndoLength();
    if (length != m_templatesMarker)
        return true;
    return !templatesOnly && length != m_animationSetMarker;
}

int32_t UT_UndoRedoManager::UndoLength() const
{
    // The entry bound keeps the list far below 2^31 entries.
    return static_cast<int32_t>(m_undoList.size());
}

void UT_UndoRedoManager::ForgetMarkersBeyond(int32_t length)
{
    for (int32_t* marker : {&m_animationSetMarker, &m_templatesMarker}) {
        if (*marker > length)
            *marker = kUnreachable;
    }
}

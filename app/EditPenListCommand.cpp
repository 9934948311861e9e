#include "EditPenListCommand.h"

#include "CPenStyleEditorIntr.h"
#include "CPenStyleList.h"
#include "GR_PenStyleManager.h"

#include <iterator>

EditPenListCommand::EditPenListCommand(const CPenStyle& pen, CPenStyleList* list, CPenStyleEditorIntr* editor,
    enCommandListType kind, int index, const AS_DopeSheetId& scene)
    : m_pen(pen)
    , m_list(list)
    , m_editor(editor)
    , m_kind(kind)
    , m_index(index)
    , m_context(scene)
{ }

UT_Command* EditPenListCommand::Execute()
{
    if (!m_list)
        return NothingChanged();
    switch (m_kind) {
    case kAdd:
        return Add();
    case kRemove:
        return Remove();
    }
    return NothingChanged();
}

void EditPenListCommand::RestoreContext()
{
    m_context.Restore();
}

UT_Command* EditPenListCommand::Add()
{
    const int size = static_cast<int>(m_list->Size());
    const int index = m_index == -1 ? size : m_index;
    // The list may have changed since the command was made: a position it
    // no longer has would put the preset elsewhere than its reverse removes.
    if (index < 0 || index > size)
        return NothingChanged();
    auto* inverse = new EditPenListCommand(m_pen, m_list, m_editor, kRemove, index, m_context.GetSceneId());
    m_list->AddPen(m_pen, static_cast<unsigned>(index));
    if (m_editor)
        m_editor->OnAddCommandExecute(m_pen, index);
    return inverse;
}

UT_Command* EditPenListCommand::Remove()
{
    const auto found = m_list->Find(m_pen);
    // A preset no longer in the list: removing "the end" would delete
    // nothing, yet the reverse would add a preset that was never removed.
    if (found == m_list->End())
        return NothingChanged();
    const int index = static_cast<int>(std::distance(m_list->Begin(), found));
    auto* inverse = new EditPenListCommand(m_pen, m_list, m_editor, kAdd, index, m_context.GetSceneId());
    m_list->RemovePen(static_cast<unsigned>(index));
    if (m_editor)
        m_editor->OnDeleteCommandExecute(index);
    GR_GlobalPenStyleManager.styleWasDelete(CPenStyle(m_pen));
    return inverse;
}

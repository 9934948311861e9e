/*
 * Carries out a rename or an edit on a preset of the pen list and on the global current pen, then
 * tells the pen observers. Each path first looks the preset up, next builds the inverse from the
 * values about to be lost, and only then writes. The inverse is a command of the same kind and
 * index, so executing it runs the same path with the old values.
 */
#include "PenStyleCommand.h"

#include "CPenStyleList.h"
#include "GR_PenStyleObservable.h"

namespace {

// The index is checked against the list as it is now: with 3 presets, 0 to 2 give an entry, while
// 3, -1 or a null list give null.
CPenStyle* Preset(CPenStyleList* list, int index)
{
    if (!list || index < 0 || static_cast<unsigned>(index) >= list->Size())
        return nullptr;
    return *(list->Begin() + index);
}

} // namespace

PenStyleCommand::PenStyleCommand(const CPenStyle& pen, CPenStyleList* list, enCommandPenType kind, int index,
    const AS_DopeSheetId& scene, OB_PenStyleUpdateData::Status status)
    : m_pen(pen)
    , m_list(list)
    , m_kind(kind)
    , m_index(index)
    , m_context(scene)
    , m_status(status)
{ }

UT_Command* PenStyleCommand::Execute()
{
    switch (m_kind) {
    case kRename:
        return Rename();
    case kEdit:
        return Edit();
    }
    return NothingChanged();
}

void PenStyleCommand::RestoreContext()
{
    m_context.Restore();
}

UT_Command* PenStyleCommand::Rename()
{
    CPenStyle* preset = Preset(m_list, m_index);
    if (!preset)
        return NothingChanged();
    auto* inverse = new PenStyleCommand(
        *preset, m_list, kRename, m_index, m_context.GetSceneId(), OB_PenStyleUpdateData::kSingle);
    preset->m_name = m_pen.m_name;
    if (CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen())
        current->m_name = m_pen.m_name;
    Notify(OB_PenStyleUpdateData::kPenRenamed);
    return inverse;
}

UT_Command* PenStyleCommand::Edit()
{
    CPenStyle* current = GR_GlobalPenStyleObservable.GetCurrentPen();
    CPenStyle* preset = Preset(m_list, m_index);
    // -1 is the current pen alone; any other index must name a preset.
    if (m_index == -1 ? !current : !preset)
        return NothingChanged();
    // Must be made before the writes below, since it copies the old pen. With index -1 there is no
    // preset, so the current pen is copied.
    auto* inverse = new PenStyleCommand(
        preset ? *preset : *current, m_list, kEdit, m_index, m_context.GetSceneId(), OB_PenStyleUpdateData::kSingle);
    // The effective minimum, not the raw m_minSize, is what gets stored.
    const uint32_t minimum = m_pen.GetEffectiveMinSize();
    if (preset) {
        preset->m_maxSize = m_pen.m_maxSize;
        preset->m_minSize = minimum;
        preset->m_smooth = m_pen.m_smooth;
    }
    if (current) {
        current->m_maxSize = m_pen.m_maxSize;
        current->m_minSize = minimum;
        current->m_smooth = m_pen.m_smooth;
        current->m_name = m_pen.m_name;
    }
    Notify(OB_PenStyleUpdateData::kPenEdited);
    return inverse;
}

void PenStyleCommand::Notify(int32_t kind) const
{
    GR_GlobalPenStyleObservable.UpdateAllObserver(nullptr, OB_PenStyleUpdateData(kind, true, true, m_status, 1));
}

/*
 * Undoable commands that add, remove, edit and move palette colours. Each Execute looks up its
 * target again, returns null if it cannot act, and otherwise builds the reverse command from the
 * present state before changing anything. It then makes the change, notifies the observers and
 * hands the reverse to the caller. Adding and editing work from a streamed snapshot of the colour,
 * so they do not depend on the original object staying alive.
 */
#include "CUI_ColorCommands.h"

#include "CM_BaseColorObj.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"

#include <memory>

namespace {

// Reads the snapshot back as a new colour owned by the caller. A null object or one of another
// class throws, and `read` still owns it then, so it is freed.
std::unique_ptr<CM_BaseColorObj> ReadColour(UT_StreamCommand& command)
{
    std::unique_ptr<CPersistentObjBase> read(command.StreamOut());
    auto* colour = dynamic_cast<CM_BaseColorObj*>(read.get());
    if (!colour)
        CUI_ThrowBadSnapshot();
    read.release();
    return std::unique_ptr<CM_BaseColorObj>(colour);
}

} // namespace

CUI_AddColorCommand::CUI_AddColorCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_BaseColorObj* colour, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CUI_ColorCommand(list, paletteId, colour ? colour->GetColorId() : CM_ColorId_t(), scene)
{
    if (!colour)
        return;
    StreamIn(colour);
    if (const CM_Palette* palette = FindPalette()) {
        // An index outside the palette means not found; m_position then stays -1 and Execute
        // appends the colour at the end.
        const size_t index = palette->Find(m_colorId);
        if (index < palette->GetColorCount())
            m_position = static_cast<int32_t>(index);
    }
}

CUI_AddColorCommand::~CUI_AddColorCommand() = default;

void CUI_AddColorCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_AddColorCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    // A palette that holds the id already keeps its colour: a second entry
    // with the same id would be hidden from every look-up.
    if (!palette || palette->GetColor(m_colorId))
        return nullptr;
    std::unique_ptr<CM_BaseColorObj> colour = ReadColour(*this);
    // Made before the insertion, as is the colour read above, so an exception in either leaves the
    // palette unchanged.
    auto reverse = std::make_unique<CUI_RemoveColorCommand>(m_list, m_paletteId, m_colorId, m_context);
    const size_t at = m_position < 0 ? palette->GetColorCount() : static_cast<size_t>(m_position);
    palette->InsertColor(colour.release(), at);
    Send(CM_PaletteListData::kColorsAdded);
    return reverse.release();
}

CUI_RemoveColorCommand::CUI_RemoveColorCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_ColorId_t& colorId, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CUI_ColorCommand(list, paletteId, colorId, scene)
{ }

CUI_RemoveColorCommand::~CUI_RemoveColorCommand() = default;

void CUI_RemoveColorCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_RemoveColorCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    const CM_BaseColorObj* colour = palette ? palette->GetColor(m_colorId) : nullptr;
    if (!colour)
        return nullptr;
    // Must come before the removal: the constructor streams the live colour and looks up its
    // index. A colour removed from index 2 is thus inserted at 2 again.
    auto reverse = std::make_unique<CUI_AddColorCommand>(m_list, m_paletteId, colour, m_context);
    palette->RemoveColor(m_colorId);
    SendForColor(CM_PaletteListData::kColorRemoving);
    return reverse.release();
}

CUI_EditColorCommand::CUI_EditColorCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_StylizedColor& colour, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CUI_ColorCommand(list, paletteId, colour.m_color ? colour.m_color->GetColorId() : CM_ColorId_t(), scene)
    , m_style(colour.m_style)
{
    if (colour.m_color)
        StreamIn(colour.m_color);
}

CUI_EditColorCommand::~CUI_EditColorCommand() = default;

void CUI_EditColorCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_EditColorCommand::Execute()
{
    if (!m_list)
        return nullptr;
    // Only a palette colour is edited: the built-in colours the list answers
    // with for unknown ids are never changed.
    CM_Palette* holder = m_list->GetPaletteForColor(m_colorId);
    // The palette is searched by colour, not by m_paletteId, so the edit follows the colour to
    // whichever palette holds it.
    CM_BaseColorObj* live = holder ? holder->GetColor(m_colorId) : nullptr;
    if (!live)
        return nullptr;
    std::unique_ptr<CM_BaseColorObj> saved = ReadColour(*this);
    // The reverse has to record the style that is about to be overwritten, with the live value it
    // still has here.
    const CM_StyleId style = m_list->GetColor(m_context, m_colorId).m_style;
    auto reverse
        = std::make_unique<CUI_EditColorCommand>(m_list, m_paletteId, CM_StylizedColor {live, style}, m_context);
    // One kind of colour takes all its values from the snapshot. The others take a single style's
    // value, and only if the snapshot has that style; the name comes back in either case.
    if (live->GetKindOfColor() == 1)
        live->CopyAllValuesFrom(*saved);
    else if (saved->HasStyle(m_style))
        live->TakeValueFrom(style, m_style, *saved);
    live->SetName(saved->GetName());
    SendForColor(CM_PaletteListData::kColorChanged);
    return reverse.release();
}

CUI_DragColorCommand::CUI_DragColorCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, int position, int from, const AS_DopeSheetId& scene)
    : CUI_BaseCommand(list, paletteId, scene)
    , m_position(position)
    , m_from(from)
{ }

CUI_DragColorCommand::~CUI_DragColorCommand() = default;

void CUI_DragColorCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_DragColorCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    // A missing palette counts as empty, so the range check below rejects it too.
    const int count = palette ? static_cast<int>(palette->GetColorCount()) : 0;
    if (m_from < 0 || m_from >= count || m_position < 0 || m_position >= count)
        return nullptr;
    // The reverse swaps the two indexes. Moving 1 to 3 calls Dropped(1, 4), and its reverse,
    // moving 3 to 1, calls Dropped(3, 1).
    auto reverse = std::make_unique<CUI_DragColorCommand>(m_list, m_paletteId, m_from, m_position, m_context);
    // Dropped places the colour before the one at its target, which lies one
    // further on when the colour moves towards the end.
    palette->Dropped(m_from, m_from < m_position ? m_position + 1 : m_position);
    CM_PaletteListData notice(CM_PaletteListData::kColorMoved, m_paletteId);
    notice.m_index = m_position;
    Send(notice);
    return reverse.release();
}

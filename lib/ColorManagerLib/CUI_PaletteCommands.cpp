/*
 * Undoes and redoes changes to a palette in a palette list. Except for removal, which needs only
 * the id, a command holds from construction the state it will bring back. Execute looks the
 * palette up again by id, builds the opposite command, applies its own state and then notifies the
 * observers. Because construction is the capture, the opposite command has to exist before
 * anything changes. Adding and removing a whole palette reverse each other, as do replacing a
 * palette and removing one of its types; the rename, type and tint commands each return another of
 * their own kind.
 */
#include "CUI_PaletteCommands.h"

#include "CM_BaseColorObj.h"
#include "CM_Palette.h"

#include <memory>

namespace {

std::unique_ptr<CM_Palette> ReadPalette(UT_StreamCommand& command)
{
    // Ownership moves to the typed pointer only after the cast succeeds. Until then `read` holds
    // the object, so it is deleted if the snapshot turns out to be something other than a palette.
    // A null result fails the cast as well.
    std::unique_ptr<CPersistentObjBase> read(command.StreamOut());
    auto* palette = dynamic_cast<CM_Palette*>(read.get());
    if (!palette)
        CUI_ThrowBadSnapshot();
    read.release();
    return std::unique_ptr<CM_Palette>(palette);
}

// The current type's name; empty for a palette without types.
UT_String CurrentTypeName(const CM_Palette& palette)
{
    const auto& types = palette.GetTypes();
    return palette.GetCurrentType() < types.size() ? types[palette.GetCurrentType()].m_name : UT_String();
}

} // namespace

CUI_PaletteSnapshotCommand::CUI_PaletteSnapshotCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CUI_BaseCommand(list, paletteId, scene)
{
    // When the list does not hold the palette, nothing is streamed and m_position stays -1, which
    // the derived commands test before they read the snapshot.
    if (const CM_Palette* palette = FindPalette()) {
        StreamIn(palette);
        m_position = FindPaletteIndex();
        m_sceneStyles = list->GetSceneStyles();
    }
}

CUI_PaletteSnapshotCommand::~CUI_PaletteSnapshotCommand() = default;

void CUI_PaletteSnapshotCommand::RestoreContext()
{
    RestoreScene();
}

CUI_AddPaletteCommand::CUI_AddPaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : CUI_PaletteSnapshotCommand(list, paletteId, scene)
{ }

CUI_AddPaletteCommand::~CUI_AddPaletteCommand() = default;

UT_Command* CUI_AddPaletteCommand::Execute()
{
    // Nothing was captured when the list did not hold the palette.
    if (m_position < 0 || FindPalette())
        return nullptr;
    // Read before the list is touched, so a bad snapshot throws with the list unchanged.
    std::unique_ptr<CM_Palette> palette = ReadPalette(*this);
    auto reverse = std::make_unique<CUI_RemovePaletteCommand>(m_list, m_paletteId, false, m_context);
    // The list takes the palette over only when Insert succeeds; otherwise the unique_ptr still
    // owns it and deletes it on return.
    if (!m_list->Insert(palette.get(), m_position))
        return nullptr;
    palette.release();
    // The scenes' choices go back in after the palette they refer to and before the notice, so
    // observers reacting to it find both in place.
    m_list->SetSceneStyles(m_sceneStyles);
    Send(CM_PaletteListData::kPaletteAdded);
    return reverse.release();
}

CUI_ClonePaletteCommand::CUI_ClonePaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : CUI_PaletteSnapshotCommand(list, paletteId, scene)
{ }

CUI_ClonePaletteCommand::~CUI_ClonePaletteCommand() = default;

UT_Command* CUI_ClonePaletteCommand::Execute()
{
    // Unlike adding, a palette with this id still being in the list is the expected case here, so
    // only the missing snapshot stops the command.
    if (m_position < 0)
        return nullptr;
    std::unique_ptr<CM_Palette> copy = ReadPalette(*this);
    auto reverse = std::make_unique<CUI_RemovePaletteCommand>(m_list, m_paletteId, true, m_context);
    // Sent while the old palette is still in the list, since RemovePalette comes next; the
    // matching kPaletteReplaced follows once the copy and the scenes' choices are in.
    Send(CM_PaletteListData::kPaletteRemoving);
    if (FindPalette())
        m_list->RemovePalette(m_paletteId);
    if (m_list->Insert(copy.get(), m_position))
        copy.release();
    m_list->SetSceneStyles(m_sceneStyles);
    Send(CM_PaletteListData::kPaletteReplaced);
    return reverse.release();
}

CUI_RemovePaletteCommand::CUI_RemovePaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, bool typeOnly, const AS_DopeSheetId& scene)
    : CUI_BaseCommand(list, paletteId, scene)
    , m_typeOnly(typeOnly)
{ }

CUI_RemovePaletteCommand::~CUI_RemovePaletteCommand() = default;

void CUI_RemovePaletteCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_RemovePaletteCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    if (!palette)
        return nullptr;
    if (m_typeOnly) {
        // Captures the whole palette, not just the type that goes, because the reverse replaces
        // the palette as a whole.
        auto reverse = std::make_unique<CUI_ClonePaletteCommand>(m_list, m_paletteId, m_context);
        m_list->RemovePaletteClone(palette, palette->GetCurrentStyleId());
        Send(CM_PaletteListData::kTypeRemoved);
        return reverse.release();
    }
    // Has to precede RemovePalette: the constructor finds the palette by id, and after the removal
    // it would capture nothing, keep position -1 and do nothing when executed.
    auto reverse = std::make_unique<CUI_AddPaletteCommand>(m_list, m_paletteId, m_context);
    m_list->RemovePalette(m_paletteId);
    Send(CM_PaletteListData::kPaletteRemoved);
    return reverse.release();
}

CUI_RenamePaletteCommand::CUI_RenamePaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : CUI_BaseCommand(list, paletteId, scene)
{
    if (const CM_Palette* palette = FindPalette())
        m_name = palette->GetName();
}

CUI_RenamePaletteCommand::~CUI_RenamePaletteCommand() = default;

void CUI_RenamePaletteCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_RenamePaletteCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    if (!palette)
        return nullptr;
    // The constructor picks up the name the palette has now, so this must come before SetName or
    // the reverse would hold the new name.
    auto reverse = std::make_unique<CUI_RenamePaletteCommand>(m_list, m_paletteId, m_context);
    palette->SetName(m_name);
    Send(CM_PaletteListData::kPaletteRenamed);
    return reverse.release();
}

CUI_RenameFlavourCommand::CUI_RenameFlavourCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : CUI_BaseCommand(list, paletteId, scene)
{
    // Index and name are captured together, because Execute needs the index to reach the type that
    // the name belongs to.
    if (const CM_Palette* palette = FindPalette()) {
        m_typeIndex = palette->GetCurrentType();
        m_typeName = CurrentTypeName(*palette);
    }
}

CUI_RenameFlavourCommand::~CUI_RenameFlavourCommand() = default;

void CUI_RenameFlavourCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_RenameFlavourCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    if (!palette)
        return nullptr;
    auto reverse = std::make_unique<CUI_RenameFlavourCommand>(m_list, m_paletteId, m_context);
    // SetStyleName is given no type, so the captured one is selected first. With type 1 captured
    // and type 0 current, index 1 becomes current before the name is written.
    SelectType(*palette, m_typeIndex);
    palette->SetStyleName(m_typeName);
    Send(CM_PaletteListData::kTypeRenamed);
    return reverse.release();
}

CUI_TypeChangePaletteCommand::CUI_TypeChangePaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene)
    : CUI_BaseCommand(list, paletteId, scene)
{
    if (const CM_Palette* palette = FindPalette())
        m_typeIndex = palette->GetCurrentType();
}

CUI_TypeChangePaletteCommand::~CUI_TypeChangePaletteCommand() = default;

void CUI_TypeChangePaletteCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_TypeChangePaletteCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    if (!palette)
        return nullptr;
    // Captures the type that is current now, so it has to be made before SelectType changes it.
    auto reverse = std::make_unique<CUI_TypeChangePaletteCommand>(m_list, m_paletteId, m_context);
    SelectType(*palette, m_typeIndex);
    Send(CM_PaletteListData::kTypeChoiceChanged);
    return reverse.release();
}

CUI_TintPaletteCommand::CUI_TintPaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const CM_Palette* state, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CUI_BaseCommand(list, paletteId, scene)
{
    // The state comes from the caller rather than from the list, so the command can still be made
    // once the live palette has been tinted.
    if (state)
        StreamIn(state);
}

CUI_TintPaletteCommand::~CUI_TintPaletteCommand() = default;

void CUI_TintPaletteCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_TintPaletteCommand::Execute()
{
    CM_Palette* palette = FindPalette();
    if (!palette)
        return nullptr;
    std::unique_ptr<CM_Palette> saved = ReadPalette(*this);
    // Here the live palette itself is the state: it is streamed in at once, before the colours
    // below are overwritten.
    auto reverse = std::make_unique<CUI_TintPaletteCommand>(m_list, m_paletteId, palette, m_context);
    SelectType(*palette, saved->GetCurrentType());
    // Read after SelectType, so it is the style of the type just selected. The saved palette's
    // style is looked up separately, and values are copied from that one to this one.
    const CM_StyleId style = palette->GetCurrentStyleId();
    const CM_StyleId savedStyle = saved->GetCurrentStyleId();
    // Values are written into the live colour objects, so the palette stays in the list instead of
    // being replaced. A colour whose saved counterpart lacks the saved style keeps its present
    // value.
    palette->PairColorsWith(*saved, [&](const CM_BaseColorObj& source, CM_BaseColorObj& live) {
        // Tints never touch textures.
        if (live.GetKindOfColor() == 0 && source.GetKindOfColor() == 0 && source.HasStyle(savedStyle))
            live.TakeValueFrom(style, savedStyle, source);
    });
    Send(CM_PaletteListData::kPaletteTinted);
    return reverse.release();
}

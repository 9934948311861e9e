/*
 * Undoes and redoes changes to palette colours from a snapshot held in a stream, not from pointers
 * to live objects. A command streams its data in while it is constructed; Execute streams it out
 * again, changes the palette list and returns a new command for the opposite step. For a recovery,
 * taking colours out and putting them back alternate this way. Each reverse command has to be
 * built at a point where the objects it snapshots still exist.
 */
#include "CM_RecoverColors.h"

#include "CM_AnimationSetLink.h"
#include "CM_BaseColorObj.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "UT_LoadString.h"

#include <algorithm>

template <> const uint16_t CPersistentType<CM_RecoverColors>::s_id = DB_ClassId::CM_RecoverColors;
static CPersistentType<CM_RecoverColors> s_recoverColorsType(DB_ClassName::CM_RecoverColors);

namespace {

[[noreturn]] void ThrowBadSnapshot()
{
    throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
}

// Palette ids in the order they were first touched.
void Touch(std::vector<CM_ColorId_t>& touched, const CM_ColorId_t& id)
{
    // A linear search instead of a set keeps the order of first touch, which is the order in which
    // the observers are notified later.
    if (std::find(touched.begin(), touched.end(), id) == touched.end())
        touched.push_back(id);
}

} // namespace

void CM_BaseCommand::RestoreScene() const
{
    // Without a current animation set there is no scene to return to, and the call does nothing.
    if (CM_AnimationSetLink* set = CM_CurrentAnimationSet())
        set->RestoreScene(m_context);
}

CM_RecoverColors::CM_RecoverColors()
    : UT_StreamCommand(AS_DopeSheetId(), nullptr)
{ }

CM_RecoverColors::CM_RecoverColors(const std::vector<CM_ColorRecoveryInfo>* records,
    const std::vector<CM_Palette*>* palettes, bool mode, CM_PaletteList* list, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CM_BaseCommand(list, scene)
    , m_mode(mode)
    , m_records(records)
    , m_palettes(palettes)
{
    // Snapshotting reaches Store, which reads the two pointers, so they must be set before this
    // call. They are cleared afterwards because the vectors belong to the caller and may be
    // locals, as in TakeOut and PutBack.
    StreamIn(this);
    m_records = nullptr;
    m_palettes = nullptr;
}

CM_RecoverColors::~CM_RecoverColors()
{
    CM_DeleteRecoveryColors(m_readRecords);
}

void CM_RecoverColors::Store(CPersistentStore& store) const
{
    // A null pointer is written as an empty list, so Load finds the same layout in either mode.
    // The mode itself is not written; it stays in the member.
    CM_StoreRecoveryList(store, m_records ? *m_records : std::vector<CM_ColorRecoveryInfo>());
    const uint32_t count = m_palettes ? static_cast<uint32_t>(m_palettes->size()) : 0;
    store << count;
    for (uint32_t i = 0; i < count; ++i)
        store.StoreObject((*m_palettes)[i]);
}

void CM_RecoverColors::Load(CPersistentStore& store)
{
    CM_DeleteRecoveryColors(m_readRecords);
    m_readPalettes.clear();
    CM_LoadRecoveryList(store, m_readRecords);
    uint32_t count = 0;
    store >> count;
    // The count comes from the stream, so it is checked against what remains before the loop
    // relies on it. Widening first keeps the product from wrapping: a count of 0x80000000 times 2
    // would be 0 in 32 bits.
    store.RequireRemaining(uint64_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
        // Ownership passes to m_readPalettes only when the object is a palette; another type stays
        // with `read` and is deleted at the end of the pass.
        if (auto* palette = dynamic_cast<CM_Palette*>(read.get())) {
            read.release();
            m_readPalettes.emplace_back(palette);
        }
    }
}

void CM_RecoverColors::RestoreContext()
{
    RestoreScene();
}

UT_Command* CM_RecoverColors::Execute()
{
    if (!m_list || !StreamOut(this))
        ThrowBadSnapshot();
    UT_Command* reverse = m_mode ? TakeOut() : PutBack();
    // TakeOut has already made this call on the same records, and the destructor makes it again,
    // so the helper must tolerate being repeated. After PutBack it deletes the colours that found
    // no place.
    CM_DeleteRecoveryColors(m_readRecords);
    m_readRecords.clear();
    m_readPalettes.clear();
    return reverse;
}

UT_Command* CM_RecoverColors::TakeOut()
{
    CM_PaletteList& list = *m_list;
    std::vector<CM_Palette*> emptied;
    std::vector<CM_ColorId_t> touched;
    for (const CM_ColorRecoveryInfo& record : m_readRecords) {
        if (!record.m_color)
            continue;
        CM_Palette* palette = nullptr;
        int index = -1;
        // The colour is looked up by id, because it may have moved to another palette or been
        // deleted since the recovery. The record's own colour is the snapshot's copy, not the one
        // in the list.
        if (!list.WhereIsColor(record.m_color->GetColorId(), palette, index))
            continue;
        palette->RemoveColor(static_cast<size_t>(index));
        // A palette ends up in one of the two lists. With two recovered colours and no others, the
        // first removal leaves 1 and touches it; the second leaves 0, moves it to `emptied` and
        // drops the touch, so it gets removal notices only.
        if (palette->GetColorCount() == 0) {
            if (std::find(emptied.begin(), emptied.end(), palette) == emptied.end())
                emptied.push_back(palette);
            touched.erase(std::remove(touched.begin(), touched.end(), palette->GetPaletteId()), touched.end());
        } else {
            Touch(touched, palette->GetPaletteId());
        }
    }
    // Built before the records are deleted and the emptied palettes leave the list, since its
    // constructor reads both.
    auto reverse = std::make_unique<CM_RecoverColors>(&m_readRecords, &emptied, false, &list, m_context);
    CM_DeleteRecoveryColors(m_readRecords);
    for (CM_Palette* palette : emptied) {
        // A copy of the id, because the last notice still needs it when the palette is gone from
        // the list.
        const CM_ColorId_t id = palette->GetPaletteId();
        list.Notify(CM_PaletteListData::kPaletteRemoving, id);
        list.RemovePalette(id);
        list.Notify(CM_PaletteListData::kPaletteRemoved, id);
    }
    for (const CM_ColorId_t& id : touched)
        list.Notify(CM_PaletteListData::kColorsAdded, id);
    return reverse.release();
}

UT_Command* CM_RecoverColors::PutBack()
{
    CM_PaletteList& list = *m_list;
    // Palettes come back before the colours so that the lookup by name below can find them. One
    // that Insert refuses stays with its unique_ptr and is deleted when Execute clears the vector.
    for (auto& palette : m_readPalettes)
        if (list.Insert(palette.get(), static_cast<int>(list.GetPaletteCount())))
            palette.release();
    const UT_String recovered = UT_LoadString(UT_String(u"IDS_CM_RECOVERED"), "CM_Strings");
    std::vector<CM_ColorRecoveryInfo> putBack;
    std::vector<CM_ColorId_t> touched;
    for (CM_ColorRecoveryInfo& record : m_readRecords) {
        if (!record.m_color)
            continue;
        CM_Palette* holder = nullptr;
        int index = -1;
        // Out of order a palette may hold the id already; a second entry
        // with that id would shadow nothing and only confuse removal.
        if (list.WhereIsColor(record.m_color->GetColorId(), holder, index))
            continue;
        CM_Palette* palette = list.GetPaletteByName(record.m_paletteName);
        if (!palette)
            palette = list.CreateNewPalette(record.m_paletteName, recovered);
        Touch(touched, palette->GetPaletteId());
        palette->AddColor(record.m_color);
        // The palette now holds the colour. putBack keeps the pointer just for the snapshot below,
        // and clearing the record's pointer stops Execute from deleting a colour that is in use.
        putBack.push_back(record);
        record.m_color = nullptr;
    }
    auto reverse = std::make_unique<CM_RecoverColors>(&putBack, nullptr, true, &list, m_context);
    for (const CM_ColorId_t& id : touched)
        list.Notify(CM_PaletteListData::kColorsAdded, id);
    return reverse.release();
}

CM_EditColorCommand::CM_EditColorCommand(
    CM_PaletteList* list, const CM_BaseColorObj& colour, const AS_DopeSheetId& scene)
    : UT_StreamCommand(scene, list)
    , CM_BaseCommand(list, scene)
{
    StreamIn(&colour);
}

void CM_EditColorCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CM_EditColorCommand::Execute()
{
    // `read` owns the saved colour until the function returns, so values are copied out of it and
    // `saved` must not be kept.
    std::unique_ptr<CPersistentObjBase> read(StreamOut());
    auto* saved = dynamic_cast<CM_BaseColorObj*>(read.get());
    if (!saved || !m_list)
        ThrowBadSnapshot();
    CM_PaletteList& list = *m_list;
    const CM_ColorId_t id = saved->GetColorId();
    CM_Palette* palette = list.GetPaletteForColor(id);
    CM_BaseColorObj* live = palette ? palette->GetColor(id) : nullptr;
    if (!live) {
        // The colour is in no palette any more: nothing to restore, and redo
        // must still find the value it would have restored.
        return new CM_EditColorCommand(&list, *saved, m_context);
    }
    // The style is that of the command's scene, not of whichever scene is current when undo runs.
    const CM_StyleId style = list.GetSceneStyle(m_context, *palette);
    // Snapshots the live colour before anything below overwrites it.
    auto reverse = std::make_unique<CM_EditColorCommand>(&list, *live, m_context);
    // Kind 1, which textures report, gets the values of all styles back. Other kinds get the one
    // style back, and only if the snapshot has it; the name is restored either way.
    if (live->GetKindOfColor() == 1)
        live->CopyAllValuesFrom(*saved);
    else if (saved->HasStyle(style))
        live->TakeValueFrom(style, style, *saved);
    live->SetName(saved->GetName());
    CM_PaletteListData notice(CM_PaletteListData::kColorChanged, palette->GetPaletteId());
    notice.m_colorId = id;
    list.UpdateAllObserver(nullptr, notice);
    return reverse.release();
}

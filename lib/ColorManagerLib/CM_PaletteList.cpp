/*
 * Keeps a project's palettes and, for each scene, the style each palette is shown with. A colour
 * lookup searches the palettes in list order, pairs the hit with the scene's style, and falls back
 * to the built-in colours; results are cached until CM_ModelGeneration moves on, so code that
 * changes palettes or scene choices here bumps it. Scene notices add, set aside and bring back the
 * choices of a scene. After Load, CheckIntegrity has to run with the project's scenes to complete
 * the choices, above all for old files. RecoverPalette puts lost colours back into palettes and
 * files one undo step for them.
 */
#include "CM_PaletteList.h"

#include "CM_AnimationSetLink.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_RecoverColors.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_UtilitiesStream.h"
#include "UT_ComplexCommand.h"
#include "UT_LoadString.h"
#include "UT_MakeUnique.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <set>
#include <string>

template <> const uint16_t CPersistentType<CM_PaletteList>::s_id = DB_ClassId::CM_PaletteList;
static CPersistentType<CM_PaletteList> s_paletteListType(DB_ClassName::CM_PaletteList);

namespace {

UT_String CMText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "CM_Strings");
}

} // namespace

// The built-in colours share one style, m_builtInStyle, which FindColor returns along with them.
// They are owned by m_builtInColors, and m_builtIn only indexes them by id.
CM_PaletteList::CM_PaletteList(bool recordsUndo)
    : m_recordsUndo(recordsUndo)
{
    struct BuiltIn
    {
        const char16_t* name;
        int id;
        CM_Rgba colour;
    };
    const BuiltIn builtIns[] = {
        {u"NoColor", -1, CM_Rgba(255, 0, 0, 255)},
        {u"EraserColor", 1, CM_Rgba(255, 255, 255, 255)},
        {u"DefaultColor", 2, CM_Rgba(178, 24, 17, 255)},
    };
    for (const BuiltIn& b : builtIns) {
        auto colour = std::make_unique<CM_Color>(m_builtInStyle, UT_String(b.name), CM_Color::kSolid, b.id, true);
        colour->AddColorMarker(m_builtInStyle, CM_GradientData(0.0, b.colour));
        m_builtIn.AddColor(colour.get());
        m_builtInColors.push_back(std::move(colour));
    }
    // The first table entry is the fallback for unknown ids, so "NoColor" has to stay at the top
    // of the table.
    m_noColor = m_builtInColors.front().get();
}

// Observation ends first, so no scene notice can reach a list that is being torn down. The index
// is emptied while the colours it points to still exist.
CM_PaletteList::~CM_PaletteList()
{
    if (CM_AnimationSetLink* set = CM_CurrentAnimationSet())
        set->RemoveSceneObserver(this);
    m_palettes.clear();
    m_builtIn.Clear();
}

void CM_PaletteList::ObserveCurrentAnimationSet()
{
    if (CM_AnimationSetLink* set = CM_CurrentAnimationSet()) {
        // Registering twice would deliver every scene notice twice.
        set->RemoveSceneObserver(this);
        set->AddSceneObserver(this);
    }
}

void CM_PaletteList::Notify(CM_PaletteListData::PaletteListNotif_t kind, const CM_ColorId_t& paletteId)
{
    UpdateAllObserver(nullptr, CM_PaletteListData(kind, paletteId));
}

// Looks the palette up by its localised name and creates it only when missing, so repeated calls
// keep one default palette. It also switches undo recording on, whatever the constructor was
// given.
CM_Palette* CM_PaletteList::CreateDefaultPalette()
{
    ObserveCurrentAnimationSet();
    m_recordsUndo = true;
    const UT_String name = CMText(u"IDS_CM_DEFAULT");
    CM_Palette* palette = GetPaletteByName(name);
    if (!palette)
        palette = CreateNewPalette(name, name);
    palette->InsertDefaultColor();
    return palette;
}

// Appends without checking that the name is free; callers that need a distinct name get one from
// GetUniqueName first. The returned pointer is borrowed and survives growth of the vector, because
// the vector holds pointers to the palettes and not the palettes themselves.
CM_Palette* CM_PaletteList::CreateNewPalette(const UT_String& name, const UT_String& typeName)
{
    m_palettes.push_back(std::make_unique<CM_Palette>(name, typeName));
    CM_Palette* palette = m_palettes.back().get();
    OnAddNewPalette(palette);
    return palette;
}

// On false the caller still owns the palette, because the unique_ptr is made only after the
// checks.
bool CM_PaletteList::Insert(CM_Palette* palette, int index)
{
    CM_ModelGeneration::Bump();
    if (!palette || GetPalette(palette->GetPaletteId()))
        return false;
    // Clamps the position: with 4 palettes, -3 inserts at 0 and 9 inserts at 4. The sign is tested
    // before the cast, which would turn -3 into a huge value and so append.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_palettes.size());
    m_palettes.insert(m_palettes.begin() + at, std::unique_ptr<CM_Palette>(palette));
    OnAddNewPalette(palette);
    return true;
}

void CM_PaletteList::RemovePalette(const CM_ColorId_t& paletteId)
{
    for (size_t i = 0; i < m_palettes.size(); ++i)
        if (m_palettes[i]->GetPaletteId() == paletteId) {
            RemovePalette(i);
            return;
        }
}

// Returns the index now taken by the following palette: removing position 1 of 3 gives 1, and
// removing the last gives the new count. A position out of range removes nothing and gives the
// count.
size_t CM_PaletteList::RemovePalette(size_t position)
{
    CM_ModelGeneration::Bump();
    if (position >= m_palettes.size())
        return m_palettes.size();
    // Copied out before the erase, as the palette that holds the id is destroyed below.
    const CM_ColorId_t id = m_palettes[position]->GetPaletteId();
    for (auto& [scene, styles] : m_sceneStyles)
        styles.erase(id);
    m_palettes.erase(m_palettes.begin() + position);
    return position;
}

CM_Palette* CM_PaletteList::GetPalette(const CM_ColorId_t& paletteId) const
{
    const CM_PalEqual equal(paletteId);
    for (const auto& palette : m_palettes)
        if (equal(palette.get()))
            return palette.get();
    return nullptr;
}

// Names need not be unique; the first match in list order wins.
CM_Palette* CM_PaletteList::GetPaletteByName(const UT_String& name) const
{
    for (const auto& palette : m_palettes)
        if (palette->GetName() == name)
            return palette.get();
    return nullptr;
}

// Hands DoesNameExist to the name maker as its test for names already taken.
UT_String CM_PaletteList::GetUniqueName(const UT_String& name) const
{
    return UT_MakeUnique<CM_PaletteList>(*this, &CM_PaletteList::DoesNameExist).MakeUnique(name);
}

void CM_PaletteList::ClearModifiedFlag(bool flag)
{
    for (const auto& palette : m_palettes)
        palette->ClearModifiedFlag(flag);
}

CM_StyleId CM_PaletteList::GetSceneStyle(const AS_DopeSheetId& scene, const CM_Palette& palette) const
{
    auto sceneIt = m_sceneStyles.find(scene);
    if (sceneIt != m_sceneStyles.end()) {
        auto it = sceneIt->second.find(palette.GetPaletteId());
        if (it != sceneIt->second.end())
            return it->second;
    }
    // Only damaged files leave a scene without a choice; show the palette as
    // its editor does.
    return palette.GetCurrentStyleId();
}

// Cached results hold raw colour pointers, so the whole cache is dropped as soon as the generation
// differs from the one it was filled under. A change that destroys or moves a colour without a
// bump would leave dangling entries here. Fallback results for unknown ids are cached too.
CM_StylizedColor CM_PaletteList::GetColor(const AS_DopeSheetId& scene, const CM_ColorId_t& id) const
{
    if (m_cacheGeneration != CM_ModelGeneration::s_value) {
        m_lookupCache.clear();
        m_cacheGeneration = CM_ModelGeneration::s_value;
    }
    const LookupKey key {scene, id};
    if (auto it = m_lookupCache.find(key); it != m_lookupCache.end())
        return it->second;
    const CM_StylizedColor found = FindColor(scene, id);
    // Drawings name few colours; a flood of unknown ids must not grow the
    // cache without bound.
    if (m_lookupCache.size() >= kMaxCachedLookups)
        m_lookupCache.clear();
    m_lookupCache.emplace(key, found);
    return found;
}

// If two palettes hold the same id, the earlier one in the list answers. The built-in colours come
// last, so a palette colour with a built-in id hides the built-in one.
CM_StylizedColor CM_PaletteList::FindColor(const AS_DopeSheetId& scene, const CM_ColorId_t& id) const
{
    for (const auto& palette : m_palettes)
        if (const CM_BaseColorObj* colour = palette->GetColor(id))
            return {colour, GetSceneStyle(scene, *palette)};
    const CM_BaseColorObj* builtIn = m_builtIn.GetColor(id);
    return {builtIn ? builtIn : m_noColor, m_builtInStyle};
}

// Unlike GetColor, this bypasses the cache, never falls back to a built-in colour, and also
// answers for removed scenes. A live scene's choices go before those set aside by RemoveScene.
CM_StylizedColor CM_PaletteList::GetRealColor(const AS_DopeSheetId& scene, const CM_ColorId_t& id) const
{
    for (const auto& palette : m_palettes) {
        const CM_BaseColorObj* colour = palette->GetColor(id);
        if (!colour)
            continue;
        const StyleMap* styles = nullptr;
        if (auto it = m_sceneStyles.find(scene); it != m_sceneStyles.end())
            styles = &it->second;
        else if (auto removed = m_removedSceneStyles.find(scene); removed != m_removedSceneStyles.end())
            styles = &removed->second;
        if (!styles)
            return {};
        auto choice = styles->find(palette->GetPaletteId());
        // The scene may lack an entry for this palette, for instance when the palette was added
        // after the scene was removed.
        return {colour, choice != styles->end() ? choice->second : palette->GetCurrentStyleId()};
    }
    return {};
}

// Find answers the colour count for a missing id, so an index below the count means a hit.
CM_Palette* CM_PaletteList::GetPaletteForColor(const CM_ColorId_t& id) const
{
    for (const auto& palette : m_palettes)
        if (palette->Find(id) < palette->GetColorCount())
            return palette.get();
    return nullptr;
}

// Both outputs are set in either case: a miss gives a null palette and index -1.
bool CM_PaletteList::WhereIsColor(const CM_ColorId_t& id, CM_Palette*& palette, int& index) const
{
    for (const auto& p : m_palettes) {
        const size_t at = p->Find(id);
        if (at < p->GetColorCount()) {
            palette = p.get();
            index = static_cast<int>(at);
            return true;
        }
    }
    palette = nullptr;
    index = -1;
    return false;
}

// Collects matches from every palette, so several ids can come back. The result is empty only when
// there is no palette to search or add to.
std::vector<CM_ColorId_t> CM_PaletteList::GetOrAddColor(const AS_DopeSheetId& scene, uint32_t rgb)
{
    std::vector<CM_ColorId_t> found;
    for (const auto& palette : m_palettes) {
        const std::vector<CM_ColorId_t> ids = palette->GetColors(GetSceneStyle(scene, *palette), rgb);
        found.insert(found.end(), ids.begin(), ids.end());
    }
    if (!found.empty() || m_palettes.empty())
        return found;
    auto* colour = new CM_Color(m_builtInStyle, UT_String(u"Auto"), CM_Color::kSolid, -1, false);
    // The low byte of `rgb` is the first channel: 0x1118B2 gives 178, 24, 17, with alpha fixed at
    // 255.
    colour->AddColorMarker(m_builtInStyle,
        CM_GradientData(
            0.0, CM_Rgba(uint8_t(rgb & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t((rgb >> 16) & 0xFF), 255)));
    m_palettes.front()->AddColor(colour);
    return {colour->GetColorId()};
}

// Creates the scene's entry if there is none. Neither the scene nor the palette id is checked
// against what the list holds.
void CM_PaletteList::SetPaletteStyleFor(
    const AS_DopeSheetId& scene, const CM_ColorId_t& paletteId, const CM_StyleId& style)
{
    CM_ModelGeneration::Bump();
    m_sceneStyles[scene][paletteId] = style;
}

void CM_PaletteList::SetSceneStyles(const SceneStyles& styles)
{
    CM_ModelGeneration::Bump();
    m_sceneStyles = styles;
}

// Sets the choice for this palette in every live scene to its current style, overwriting one that
// is already there. Scenes set aside by RemoveScene are not touched.
void CM_PaletteList::OnAddNewPalette(const CM_Palette* palette)
{
    CM_ModelGeneration::Bump();
    for (auto& [scene, styles] : m_sceneStyles)
        styles[palette->GetPaletteId()] = palette->GetCurrentStyleId();
}

// The style is removed first because OnRemovePaletteStyle reads the palette's current style as the
// replacement for scenes that used the removed one.
void CM_PaletteList::RemovePaletteClone(CM_Palette* palette, const CM_StyleId& style)
{
    palette->RemoveStyle(style);
    OnRemovePaletteStyle(palette, style);
}

// Only scenes showing the palette with exactly this style are redirected; other choices stay.
void CM_PaletteList::OnRemovePaletteStyle(const CM_Palette* palette, const CM_StyleId& style)
{
    CM_ModelGeneration::Bump();
    for (auto& [scene, styles] : m_sceneStyles) {
        auto it = styles.find(palette->GetPaletteId());
        if (it != styles.end() && it->second == style)
            it->second = palette->GetCurrentStyleId();
    }
}

// The choices a brand new scene starts with: each palette's first type, or its current style if it
// has no types. The first type is used so that the start does not depend on which type happens to
// be current.
CM_PaletteList::StyleMap CM_PaletteList::FirstTypeStyles() const
{
    StyleMap styles;
    for (const auto& palette : m_palettes)
        styles[palette->GetPaletteId()]
            = palette->GetTypes().empty() ? palette->GetCurrentStyleId() : palette->GetTypes().front().m_style;
    return styles;
}

// Does nothing for a known scene. A scene removed earlier gets its old choices back, so undoing a
// scene removal restores how its palettes looked; any other scene starts from the first types.
void CM_PaletteList::AddNewScene(const AS_DopeSheetId& scene)
{
    CM_ModelGeneration::Bump();
    if (m_sceneStyles.count(scene))
        return;
    auto removed = m_removedSceneStyles.find(scene);
    if (removed != m_removedSceneStyles.end()) {
        m_sceneStyles[scene] = std::move(removed->second);
        m_removedSceneStyles.erase(removed);
        return;
    }
    m_sceneStyles[scene] = FirstTypeStyles();
}

// Sets the choices aside instead of dropping them, for AddNewScene to restore and for GetRealColor
// to keep consulting. An unknown scene is ignored.
void CM_PaletteList::RemoveScene(const AS_DopeSheetId& scene)
{
    CM_ModelGeneration::Bump();
    auto it = m_sceneStyles.find(scene);
    if (it == m_sceneStyles.end())
        return;
    m_removedSceneStyles[scene] = std::move(it->second);
    m_sceneStyles.erase(it);
}

// Makes each palette's current type follow the choice of the scene being entered. An unknown scene
// leaves the palettes as they are.
void CM_PaletteList::CurrentSceneChange(const AS_DopeSheetId& scene)
{
    CM_ModelGeneration::Bump();
    auto it = m_sceneStyles.find(scene);
    if (it == m_sceneStyles.end())
        return;
    for (const auto& palette : m_palettes) {
        // A palette the scene has no choice for gets a style no type has, so
        // it keeps its current type.
        auto [choice, added] = it->second.try_emplace(palette->GetPaletteId(), CM_StyleId());
        palette->SetCurrentStyle(choice->second);
    }
}

void CM_PaletteList::CheckIntegrity(const std::vector<AS_DopeSheetId>& scenes)
{
    CM_ModelGeneration::Bump();
    for (const AS_DopeSheetId& scene : scenes)
        AddNewScene(scene);
    for (auto& [scene, styles] : m_sceneStyles)
        for (const auto& palette : m_palettes)
            if (!styles.count(palette->GetPaletteId()))
                OnAddNewPalette(palette.get());
    // Files before version 55 carry one style per palette for the whole project, which Load parks
    // in m_oldFileStyles. It is given to every scene, after AddNewScene has run so that scenes
    // just added get it too. Clearing it afterwards keeps a later call from overwriting choices
    // made since.
    if (!m_oldFileStyles.empty()) {
        for (auto& [scene, styles] : m_sceneStyles)
            styles = m_oldFileStyles;
        m_oldFileStyles.clear();
    }
}

void CM_PaletteList::OnSceneNotice(const CM_SceneNotice& notice)
{
    // A default id names no scene, and recording choices under it would create a bogus entry.
    if (notice.m_scene == AS_DopeSheetId())
        return;
    switch (notice.m_kind) {
    case CM_SceneNotice::kSceneAdded:
        AddNewScene(notice.m_scene);
        break;
    case CM_SceneNotice::kSceneRemoved:
        RemoveScene(notice.m_scene);
        break;
    case CM_SceneNotice::kCurrentSceneChanged:
        CurrentSceneChange(notice.m_scene);
        break;
    }
}

// Returns the previous setting so that a caller can put it back afterwards.
bool CM_PaletteList::SetAutomaticColorUpdate(bool on)
{
    const bool previous = m_automaticColorUpdate;
    m_automaticColorUpdate = on;
    return previous;
}

// Load reads the same layout back: a count, the palettes, then from version 55 the choices per
// scene. A store that does not take all colours gets at most the first palette.
void CM_PaletteList::Store(CPersistentStore& store) const
{
    const size_t count = CM_StoresAllColors(store) ? m_palettes.size() : std::min<size_t>(m_palettes.size(), 1);
    store << static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i)
        m_palettes[i]->Store(store);
    // The limit must match the one in Load, which otherwise would read scene data that is not
    // there or leave it unread.
    if (store.GetFileVersion() < 55)
        return;
    store << static_cast<uint32_t>(m_sceneStyles.size());
    for (const auto& [scene, styles] : m_sceneStyles) {
        store << AS_DopeSheetId(scene) << static_cast<uint32_t>(styles.size());
        for (const auto& [paletteId, style] : styles)
            store << paletteId << style;
    }
}

namespace {

// Reads a count and checks it against the bytes left before a caller loops on it, so a damaged
// count is caught early. A count of 1000 at 24 bytes each asks for 24000 remaining bytes. The
// product is taken in 64 bits and cannot overflow for the sizes used here.
int32_t ReadCount(CPersistentStore& store, uint64_t leastBytesEach)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(count) * leastBytesEach);
    return count;
}

} // namespace

void CM_PaletteList::Load(CPersistentStore& store)
{
    CM_ModelGeneration::Bump();
    // Everything is read before anything changes, so a damaged record leaves
    // the list as it was.
    std::vector<std::unique_ptr<CM_Palette>> palettes;
    const int32_t count = ReadCount(store, 24);
    std::set<CM_ColorId_t> ids;
    for (int32_t i = 0; i < count; ++i) {
        auto palette = std::make_unique<CM_Palette>();
        // A duplicate is still read in full before it is dropped, which keeps the stream
        // positioned at the next record; the first palette with an id wins.
        palette->Load(store);
        // Two palettes with one id would share their scene choices.
        if (!ids.insert(palette->GetPaletteId()).second)
            continue;
        palettes.push_back(std::move(palette));
    }
    SceneStyles scenes;
    StyleMap oldFileStyles;
    if (store.GetFileVersion() >= 55) {
        const int32_t sceneCount = ReadCount(store, 8);
        for (int32_t s = 0; s < sceneCount; ++s) {
            AS_DopeSheetId scene;
            store >> scene;
            StyleMap& styles = scenes[scene];
            const int32_t entries = ReadCount(store, 16);
            for (int32_t e = 0; e < entries; ++e) {
                CM_ColorId_t paletteId(0);
                CM_StyleId style(0);
                store >> paletteId >> style;
                // If a palette id is repeated within a scene, the last style read wins.
                styles[paletteId] = style;
            }
        }
    } else {
        // Without scene records, the styles the palettes were saved with are kept until
        // CheckIntegrity knows the scenes.
        for (const auto& palette : palettes)
            oldFileStyles[palette->GetPaletteId()] = palette->GetCurrentStyleId();
    }
    // The old palettes are destroyed here, so palette and colour pointers taken before the load
    // are no longer valid.
    m_palettes = std::move(palettes);
    m_sceneStyles = std::move(scenes);
    m_oldFileStyles = std::move(oldFileStyles);
    ObserveCurrentAnimationSet();
}

// Handles each record in one of two ways. If a palette already holds the id, the live colour takes
// the recorded value, but only with automatic update on; otherwise the recorded colour is added to
// a palette found or created by name. Undo and notices follow once all records are done.
void CM_PaletteList::RecoverPalette(std::map<CM_ColorId_t, CM_ColorRecoveryInfo>& entries, const AS_DopeSheetId& scene)
{
    try {
        const UT_String recovered = CMText(u"IDS_CM_RECOVERED");
        std::unique_ptr<UT_ComplexCommand> edits;
        std::vector<CM_ColorRecoveryInfo> added;
        std::vector<CM_ColorId_t> touched;
        const auto touch = [&touched](const CM_ColorId_t& id) {
            if (std::find(touched.begin(), touched.end(), id) == touched.end())
                touched.push_back(id);
        };
        for (auto& [id, record] : entries) {
            // Ownership leaves the record at once, so the cleanup in the catch block cannot delete
            // this colour a second time.
            std::unique_ptr<CM_BaseColorObj> colour(record.m_color);
            record.m_color = nullptr;
            // Whether a palette holds the id does not depend on the scene: a
            // scene this list has not seen must not make a second entry.
            if (CM_Palette* holder = GetPaletteForColor(id)) {
                if (m_automaticColorUpdate && colour && colour->GetStyleCount() != 0) {
                    CM_BaseColorObj* live = holder->GetColor(id);
                    const CM_StylizedColor real = GetRealColor(scene, id);
                    // GetRealColor has no colour for a scene the list does not know; GetSceneStyle
                    // then gives the palette's current style.
                    const CM_StyleId style = real.m_color ? real.m_style : GetSceneStyle(scene, *holder);
                    touch(holder->GetPaletteId());
                    if (!edits)
                        edits = std::make_unique<UT_ComplexCommand>();
                    // The command is built before TakeValueFrom, while the live colour still has
                    // its old value.
                    edits->AddCommand(new CM_EditColorCommand(this, *live, scene));
                    live->TakeValueFrom(style, colour->GetFirstStyle(), *colour);
                }
                continue;
            }
            // A record without a value cannot be put back.
            if (!colour || colour->GetStyleCount() == 0)
                continue;
            const UT_String paletteName = record.m_paletteName.empty() ? recovered : record.m_paletteName;
            const UT_String typeName = record.m_typeName.empty() ? recovered : record.m_typeName;
            // A palette created for one record is found again by later ones with the same name, so
            // three records naming one missing palette create it once. The type name matters only
            // at creation.
            CM_Palette* palette = GetPaletteByName(paletteName);
            if (!palette)
                palette = CreateNewPalette(paletteName, typeName);
            touch(palette->GetPaletteId());
            // Reduces the colour to one value and files it under the palette's current style. With
            // values for styles 5 and 7, a record asking for 7 keeps 7, and one asking for 9 keeps
            // the first style.
            const CM_StyleId style = colour->HasStyle(record.m_style) ? record.m_style : colour->GetFirstStyle();
            colour->RemoveValuesExcept(style);
            colour->ChangeStyle(style, palette->GetCurrentStyleId());
            // An id of -1 marks a colour without an identity of its own, so it gets a localised
            // "deleted" name, chosen by kind, as well as the record's id.
            if (colour->GetColorId() == CM_ColorId_t(-1)) {
                colour->SetName(
                    CMText(colour->GetKindOfColor() == 1 ? u"IDS_CM_DELETE_TEXTURE" : u"IDS_CM_DELETED_COLOR"));
                colour->SetColorId(id);
            } else if (colour->GetColorId() != id) {
                // Drawings look the colour up by the record's id.
                colour->SetColorId(id);
            }
            // The palette takes the colour over, while the raw pointer goes on to the undo
            // command's list.
            CM_BaseColorObj* raw = colour.release();
            palette->AddColor(raw);
            added.emplace_back(palette, raw, record.m_style);
        }
        if (added.empty() && !edits)
            return;
        if (m_recordsUndo) {
            std::unique_ptr<UT_Command> command;
            if (!added.empty()) {
                // Additions and edits become a single undo step, with the additions appended after
                // the edits.
                auto recover = std::make_unique<CM_RecoverColors>(&added, nullptr, true, this, scene);
                if (edits) {
                    edits->AddCommand(recover.release());
                    command = std::move(edits);
                } else {
                    command = std::move(recover);
                }
            } else {
                command = std::move(edits);
            }
            CM_AnimationSetLink* set = CM_CurrentAnimationSet();
            // Without a current animation set or undo manager the command is discarded, but the
            // recovered colours stay.
            if (UT_UndoRedoManager* undo = set ? set->GetUndoRedoManager() : nullptr)
                undo->AddUndo(std::move(command), CMText(u"IDS_CM_COLOR_RECOVERT"));
        }
        // Sent last, when the palettes are complete, and once per palette however many of its
        // colours changed. Edited palettes get the same notice kind as extended ones.
        for (const CM_ColorId_t& paletteId : touched)
            Notify(CM_PaletteListData::kColorsAdded, paletteId);
    } catch (...) {
        // Frees the colours of records not yet processed, then passes the error on. Palettes
        // changed up to this point keep their changes.
        CM_DeleteRecoveryColors(entries);
        throw;
    }
}

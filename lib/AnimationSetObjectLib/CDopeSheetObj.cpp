/*
 * Keeps one scene's levels in a list that owns them, with an id map as a lookup into the same
 * objects and a composition order that holds the level tree. Removal has two stages: DeleteLevel
 * flags the list entry and takes the id out of the tree, and a later Store into a project file
 * frees the level through PurgeRemovedLevels. Load rebuilds list, map and tree in the order Store
 * wrote them, then connects the tree with the scene and its pegs. A change to the map is followed
 * by a new revision number, so that levels cached by id can be looked up again.
 */
#include "CDopeSheetObj.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CameraLevelObj.h"
#include "AS_ClonableLevel.h"
#include "AS_DSCompositionOrder.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "AS_Strings.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "PR_Config.h"
#include "UT_Config.h"
#include "UT_MakeUnique.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

template <> const uint16_t CPersistentType<CDopeSheetObj>::s_id = DB_ClassId::CDopeSheetObj;
static CPersistentType<CDopeSheetObj> s_dopeSheetType(DB_ClassName::CDopeSheetObj);

namespace {

// Fields of the scene record by the version that brought them.
constexpr int32_t kVisibleVersion = 29;
constexpr int32_t kBackgroundVersion = 38;
constexpr int32_t kSingleOrderVersion = 53;

// The index counts from 0 and the configuration decides when there is one. Otherwise the first two
// levels have names of their own and later ones are numbered from 3: index 2 gives the base name
// followed by " 3".
UT_String DefaultDrawingLevelName(int index)
{
    if (const UT_Config* config = UT_Config::Instance())
        return config->GetDefaultDrawingLevelName(index);
    if (index == 0)
        return AS_LoadString("Foreground");
    if (index == 1)
        return AS_LoadString("Background");
    return AS_LoadString("IDS_AS_DRAWING_BASE_NAME") + u" " + UT_String(std::to_string(index + 1).c_str());
}

bool IsDrawingKind(AS_DopeSheetLevelType type)
{
    return type == kVectorDrawingLevel || type == kBitmapDrawingLevel;
}

} // namespace

// Leaves the scene without a level tree until Initialize or Load supplies one, which is why
// AddLevel, DeleteLevel and the frame range methods test for it.
CDopeSheetObj::CDopeSheetObj() = default;

CDopeSheetObj::CDopeSheetObj(const AS_DopeSheetId& id)
    : m_id(id)
    , m_compositionOrder(std::make_unique<AS_SPCompositionOrder>(this))
{ }

CDopeSheetObj::~CDopeSheetObj()
{
    // The levels go before the order, because pegs were handed a plain pointer to it.
    ClearLevels();
    m_defaultCamera.reset();
    m_compositionOrder.reset();
}

// Frees flagged levels too, since the list still owns them. The current camera is not reset, so a
// caller that goes on using the scene has to do that, as Load does.
void CDopeSheetObj::ClearLevels()
{
    for (LevelListElem& elem : m_levels)
        delete elem.m_level;
    m_levels.clear();
    m_levelMap.clear();
    m_levelMapRevision = NextLevelMapRevision();
}

// Call this before adding levels: AddLevel gives the palettes set here to drawing levels that have
// none. The palettes are not owned.
void CDopeSheetObj::Initialize(const AS_DopeSheetId& id, const UT_String& name, CM_PaletteList* palettes)
{
    m_id = id;
    m_name = name;
    m_palettes = palettes;
    m_compositionOrder = std::make_unique<AS_SPCompositionOrder>(this);
}

// One atomic counter serves all scenes, so scenes made on different threads cannot draw the same
// number. The first number is 1, which leaves 0 free for "nothing looked up yet".
uint64_t CDopeSheetObj::NextLevelMapRevision()
{
    static std::atomic<uint64_t> s_revision {0};
    return ++s_revision;
}

AS_DopeSheetLevelObj* CDopeSheetObj::GetLevelPtr(DopeSheetLevelId id) const
{
    const auto it = m_levelMap.find(id);
    return it == m_levelMap.end() ? nullptr : it->second;
}

AS_DopeSheetLevelObj* CDopeSheetObj::GetLevelPtrForCommonId(AS_CommonLevelId id) const
{
    for (const LevelListElem& elem : m_levels)
        if (!elem.m_removed && elem.m_level->GetCommonLevelId() == id)
            return elem.m_level;
    return nullptr;
}

// The default camera is in neither the list nor the map, so it is compared first. An id that names
// another kind of level gives null through the cast.
AS_CameraLevelObj* CDopeSheetObj::FindCamera(DopeSheetLevelId id) const
{
    if (m_defaultCamera && m_defaultCamera->GetLevelId() == id)
        return m_defaultCamera.get();
    return dynamic_cast<AS_CameraLevelObj*>(GetLevelPtr(id));
}

// If levels 5, 6 and 7 share data, asking for 5 while ignoring 5 and 6 gives 7; ignoring all three
// gives null. The level asked about may itself be flagged removed, the one returned may not.
AS_DopeSheetLevelObj* CDopeSheetObj::FindCloneBrotherLevel(DopeSheetLevelId id,
    std::vector<DopeSheetLevelId>::const_iterator ignoreBegin,
    std::vector<DopeSheetLevelId>::const_iterator ignoreEnd) const
{
    auto* level = dynamic_cast<AS_ClonableLevel*>(GetLevelPtr(id));
    if (!level)
        return nullptr;
    for (const LevelListElem& elem : m_levels) {
        if (elem.m_removed || elem.m_level == level || !level->IsCloneBrotherLevel(elem.m_level))
            continue;
        if (std::find(ignoreBegin, ignoreEnd, elem.m_level->GetLevelId()) == ignoreEnd)
            return elem.m_level;
    }
    return nullptr;
}

bool CDopeSheetObj::CheckLevelName(const UT_String& name) const
{
    return std::any_of(m_levels.begin(), m_levels.end(), [&](const LevelListElem& elem) {
        return !elem.m_removed && UT_CompareNoCase(elem.m_level->GetLevelName(), name) == 0;
    });
}

// CheckLevelName decides what counts as taken, so the name of a removed level can be given out
// again.
UT_String CDopeSheetObj::UniqLevelName(const UT_String& name) const
{
    return UT_MakeUnique<CDopeSheetObj>(*this, &CDopeSheetObj::CheckLevelName).MakeUnique(name);
}

bool CDopeSheetObj::IsColumnKind(AS_DopeSheetLevelType type)
{
    return type == kVectorDrawingLevel || type == kBitmapDrawingLevel || type == kSoundLevel || type == kMediaLinkLevel;
}

// Counts the live column levels and takes one off for each listed id that names one. With two such
// levels, listing both leaves 0 and gives false, while a camera id in the list changes nothing.
// The ids must be distinct, as a repeated one is taken off twice. A scene without column levels
// gives false even for an empty list.
bool CDopeSheetObj::CanDeleteLevelList(const std::vector<DopeSheetLevelId>& ids) const
{
    std::set<int32_t> kept;
    for (const LevelListElem& elem : m_levels) {
        if (!elem.m_removed && IsColumnKind(elem.m_level->GetLevelType()))
            kept.insert(elem.m_level->GetLevelId());
    }
    int count = static_cast<int>(kept.size());
    for (DopeSheetLevelId id : ids)
        if (kept.count(id))
            --count;
    return count > 0;
}

bool CDopeSheetObj::AddLevel(AS_DopeSheetLevelObj* level)
{
    if (!level)
        return true;
    const DopeSheetLevelId id = level->GetLevelId();
    const auto mapped = m_levelMap.find(id);
    if (mapped == m_levelMap.end()) {
        m_levels.push_back({level, false, false});
    } else {
        for (LevelListElem& elem : m_levels) {
            if (elem.m_level != mapped->second)
                continue;
            // This has to precede the delete, which would leave the pointer dangling. The camera
            // becomes null here and does not fall back to the default one as it does in
            // PurgeRemovedLevels.
            if (m_currentCamera == elem.m_level)
                m_currentCamera = nullptr;
            // The new level must be a different object from the mapped one, which ends here.
            delete elem.m_level;
            // Writing a fresh entry also clears the removed flag, so adding a level under the id
            // of a removed one makes that id live again at its old position.
            elem = {level, false, false};
            break;
        }
    }
    // The map is updated before the order is told, so the id already leads to the new level when
    // the order receives it.
    m_levelMap[id] = level;
    m_levelMapRevision = NextLevelMapRevision();
    if (m_compositionOrder)
        m_compositionOrder->AddLevel(id, true);
    // Pegs and elements find the child whose drawing pivot they follow
    // through the tree.
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level))
        peg->SetCompositionOrder(m_compositionOrder.get());
    // The manager may still be null here; SetMediaManager later passes it to the levels already in
    // the list.
    if (auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(level))
        media->SetMediaManager(m_mediaManager);
    // A drawing level made in the program, not read, has no colour context
    // yet: without one its drawings are written without the colours they
    // use, and a project file keeps only the first colour of its palettes.
    if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level); drawing && !drawing->GetPalettes() && m_palettes)
        drawing->SetColorContext(m_palettes, m_id);
    // Levels of this kind start out hidden in the scene. The index comes from the order, so this
    // can only follow the order's AddLevel; a negative index means the tree has no entry to hide.
    if (level->GetLevelType() == kParamGroupLevel && m_compositionOrder) {
        const int index = m_compositionOrder->GetIdxFromLevelId(id);
        if (index >= 0)
            m_compositionOrder->SetSceneVisible(index, false);
    }
    return true;
}

// Only records whether the files should go; PurgeRemovedLevels acts on it. A second call for the
// same id finds the entry flagged, so the first choice of deleteFiles stands. The current camera
// may keep pointing at a flagged level, which is still allocated until the purge.
void CDopeSheetObj::DeleteLevel(DopeSheetLevelId id, bool deleteFiles)
{
    if (AS_DopeSheetLevelObj* level = GetLevelPtr(id)) {
        for (LevelListElem& elem : m_levels) {
            if (elem.m_level != level || elem.m_removed)
                continue;
            elem.m_removed = true;
            elem.m_deleteFiles = deleteFiles;
            level->PurgeForDelete();
            break;
        }
    }
    if (m_compositionOrder)
        m_compositionOrder->DeleteLevel(id);
}

DopeSheetLevelId CDopeSheetObj::CloneLevel(DopeSheetLevelId id, DopeSheetLevelId newId, bool withContent)
{
    // The counter moves on even if cloning then fails, so ids can have gaps. An id chosen by the
    // caller does not move the counter, and one already mapped makes AddLevel replace that level.
    if (newId == -1)
        newId = GetNextLevelId();
    auto* level = dynamic_cast<AS_ClonableLevel*>(GetLevelPtr(id));
    AS_ClonableLevel* clone = level ? level->Clone(newId, withContent) : nullptr;
    if (!clone)
        return DopeSheetLevelId();
    AddLevel(clone);
    return newId;
}

// The camera takes an id from the level counter but stays out of the level list, so Store does not
// write it among the levels. A repeated call builds no second camera and leaves a chosen current
// camera alone.
void CDopeSheetObj::AddDefaultCamera(int width, int height)
{
    if (!m_defaultCamera) {
        const DopeSheetLevelId id = GetNextLevelId();
        m_defaultCamera.reset(AS_CameraLevelObj::BuildCamera(AS_LoadString("IDS_AS_CAMERA_DEF_NAME"), id,
            PR_ConfigInt(UT_ConfigKey::kCameraFrameRange, 1), width, height));
    }
    if (!m_currentCamera)
        m_currentCamera = m_defaultCamera.get();
}

// Tops the scene up to the configured numbers of levels, so levels already in the tree reduce what
// is added.
void CDopeSheetObj::AddDefaultLevels(int width, int height)
{
    AddDefaultCamera(width, height);
    if (!m_compositionOrder)
        return;
    int bitmaps = 0;
    for (int i = 0; i < m_compositionOrder->GetSize(); ++i)
        if (const AS_DopeSheetLevelObj* level = m_compositionOrder->GetLevelPtr(i))
            bitmaps += level->GetLevelType() == kBitmapDrawingLevel;
    // The bitmap levels every scene holds (none in this product); they count
    // as drawing levels below.
    for (const int wanted = PR_ConfigInt(UT_ConfigKey::kNewSceneImageLevels, 0); bitmaps < wanted; ++bitmaps)
        AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String(u"Image"), GetNextLevelId()));

    // Walking the tree leaves out removed levels and makes lastDrawing the last drawing level in
    // tree order.
    int drawings = 0;
    DopeSheetLevelId lastDrawing;
    for (int i = 0; i < m_compositionOrder->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = m_compositionOrder->GetLevelPtr(i);
        if (level && IsDrawingKind(level->GetLevelType())) {
            ++drawings;
            lastDrawing = level->GetLevelId();
        }
    }
    const int wanted = PR_ConfigInt(UT_ConfigKey::kNewSceneDrawingLevels, 1);
    // Starting at the number present keeps the default names in sequence: with one drawing level
    // and three wanted, only indexes 1 and 2 are built.
    for (int j = drawings; j < wanted; ++j) {
        const DopeSheetLevelId id = GetNextLevelId();
        AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(DefaultDrawingLevelName(j), id);
        AddLevel(level);
        // At index 0 there is no earlier drawing level and lastDrawing is unset. Both positions
        // are looked up after AddLevel, since adding an entry can shift them.
        if (j > 0) {
            const int from = m_compositionOrder->GetIdxFromLevelId(id);
            const int to = m_compositionOrder->GetIdxFromLevelId(lastDrawing);
            if (from >= 0 && to >= 0)
                m_compositionOrder->ReorderLevel(from, to, false);
        }
        // Only the last level built gets this type; when enough drawing levels exist already, none
        // is changed.
        if (j + 1 == wanted)
            level->SetElementType(AS_BaseLevelElement::kElementType2);
        lastDrawing = id;
    }
}

// The extra camera, if configured, takes over as the current one. AddDefaultLevels calls
// AddDefaultCamera again, which then finds both cameras set and changes nothing.
void CDopeSheetObj::AddDefaultLevelsForNewScene(int width, int height)
{
    AddDefaultCamera(width, height);
    if (PR_ConfigBool(UT_ConfigKey::kSecondCameraLevel, false)) {
        const UT_String name = UniqLevelName(AS_LoadString("IDS_AS_CAMERA_BASE_NAME"));
        AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(
            name, GetNextLevelId(), PR_ConfigInt(UT_ConfigKey::kCameraFrameRange, 1), width, height);
        AddLevel(camera);
        m_currentCamera = camera;
    }
    AddDefaultLevels(width, height);
}

// The default camera is outside the list and needs its own update. Flagged cameras are resized
// too, as a self-contained store can still carry them.
void CDopeSheetObj::UpdateCameraSettings(unsigned width, unsigned height)
{
    if (m_defaultCamera) {
        m_defaultCamera->SetWidth(width);
        m_defaultCamera->SetHeight(height);
    }
    for (LevelListElem& elem : m_levels)
        if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(elem.m_level)) {
            camera->SetWidth(width);
            camera->SetHeight(height);
        }
}

// Without a level tree the result is -1, the starting value.
int CDopeSheetObj::GetDSMaxRange() const
{
    int first = -1;
    int last = -1;
    if (m_compositionOrder)
        m_compositionOrder->GetFrameRange(first, last);
    return last;
}

void CDopeSheetObj::InvalidateFrameRange()
{
    if (m_compositionOrder)
        m_compositionOrder->InvalidateFrameRange();
}

// Takes the largest value, not a sum: levels ending at 12 and 30 give 30, and a scene without
// levels gives 0.
int CDopeSheetObj::GetNumberOfVisibleFrames() const
{
    int frames = 0;
    for (const LevelListElem& elem : m_levels)
        frames = std::max(frames, elem.m_level->LastDrawableFrame());
    return frames;
}

PL_FileSpec CDopeSheetObj::GetRootDir() const
{
    PL_FileSpec folder = m_rootDirectory;
    char name[32];
    // Three digits are a minimum width: id 7 gives "Scene-007" and id 1234 gives "Scene-1234".
    std::snprintf(name, sizeof name, "Scene-%03d", static_cast<int>(m_id));
    folder.Add(UT_String(name));
    return folder;
}

void CDopeSheetObj::SetRootDir(const PL_FileSpec& root)
{
    // Set first, because GetRootDir builds the scene folder from it. Only levels in the list at
    // this moment receive the folder; AddLevel does not pass it on.
    m_rootDirectory = root;
    const PL_FileSpec folder = GetRootDir();
    for (LevelListElem& elem : m_levels)
        elem.m_level->SetRootDir(folder);
}

bool CDopeSheetObj::CreateDirectories() const
{
    if (!m_rootDirectory.IsValid())
        return false;
    bool created = true;
    for (const char* sub : {"Bitmap", "Drawing"}) {
        PL_FileSpec folder = GetRootDir();
        // Testing the earlier result last lets the second folder be tried after the first has
        // failed, while the failure still makes the whole result false.
        created = folder.Add(UT_String(sub)) == 0 && folder.CreateFolder() == 0 && created;
    }
    return created;
}

void CDopeSheetObj::DeleteAllFiles()
{
    for (LevelListElem& elem : m_levels)
        elem.m_level->DeleteAllFiles();
    const PL_FileSpec folder = GetRootDir();
    // Without a valid root the path names no folder belonging to this scene, so nothing is
    // registered for deletion.
    if (m_rootDirectory.IsValid() && folder.IsFolder())
        CDatabaseManager::AddDeleteDirectoryEntry(folder);
}

void CDopeSheetObj::ClearModifiedFlag(bool flag)
{
    for (LevelListElem& elem : m_levels)
        elem.m_level->ClearModifiedFlag(flag);
}

// Rebuilds list and map from the unflagged entries. Pointers to flagged levels become invalid
// here, so no one may hold them across a project store.
void CDopeSheetObj::PurgeRemovedLevels()
{
    std::vector<LevelListElem> kept;
    m_levelMap.clear();
    for (LevelListElem& elem : m_levels) {
        if (!elem.m_removed) {
            kept.push_back(elem);
            m_levelMap[elem.m_level->GetLevelId()] = elem.m_level;
            continue;
        }
        // The files are dealt with first, while the level that knows them still exists.
        if (elem.m_deleteFiles)
            elem.m_level->DeleteAllFiles();
        if (m_currentCamera == elem.m_level)
            m_currentCamera = m_defaultCamera.get();
        delete elem.m_level;
    }
    m_levels = std::move(kept);
    // Renewed even if nothing was removed, so lookups cached by revision are repeated after every
    // purge.
    m_levelMapRevision = NextLevelMapRevision();
}

void CDopeSheetObj::Store(CPersistentStore& store) const
{
    // Remembered so that the last line can give the store back its earlier scene; in between, the
    // levels are written under this scene's id.
    const int32_t previousScene = store.GetDopeSheetId();
    store.SetColorContext(store.GetPalettes(), m_id);
    // Self-contained stores (copies, undo, clipboard, drag data) keep removed
    // levels so that what they carry comes back whole.
    if (!store.IsStream1File())
        const_cast<CDopeSheetObj*>(this)->PurgeRemovedLevels();

    const int32_t version = store.GetFileVersion();
    // Counted after the purge, so the number matches the levels that follow.
    store << static_cast<int32_t>(m_levels.size());
    // The removed flag is not written, so Load enters each level it reads as live.
    for (const LevelListElem& elem : m_levels)
        store.StoreObject(elem.m_level);
    store << m_id << m_name;
    if (version >= kBackgroundVersion)
        store << m_backgroundColor;
    if (version >= kVisibleVersion)
        store << m_visible;
    if (version >= kSingleOrderVersion) {
        store.StoreObject(m_compositionOrder.get());
    } else {
        // The two orders of older files: the exposure sheet's, now gone,
        // and the level tree.
        AS_DSCompositionOrder sheetOrder;
        // Load keeps the second of the two orders, so the level tree has to be written last.
        store << int32_t(2);
        store.StoreObject(&sheetOrder);
        store.StoreObject(m_compositionOrder.get());
    }
    store << m_levelIdCounter;
    // The camera is written as an id, which Load turns back into a pointer; no camera is written
    // as the default id.
    store << (m_currentCamera ? m_currentCamera->GetLevelId() : DopeSheetLevelId());
    store.SetColorContext(store.GetPalettes(), previousScene);
}

// Reads with the same version tests as Store; a field added to one must be added to the other at
// the same place.
void CDopeSheetObj::Load(CPersistentStore& store)
{
    ClearLevels();
    m_compositionOrder.reset();
    m_currentCamera = nullptr;
    m_palettes = store.GetPalettes();
    const int32_t version = store.GetFileVersion();

    int32_t count = 0;
    // A count of 1000 needs 2000 bytes still to come, so an impossible count is refused before any
    // level is built. The 64-bit product cannot overflow, and a zero or negative count reads no
    // levels.
    store >> count;
    // Every level takes at least its class id.
    if (count > 0)
        store.RequireRemaining(uint64_t(count) * 2u);
    for (; count > 0; --count) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        // A repeated id is refused as well, since the map can name only one level for it.
        auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(object.get());
        // Anything but a level here would be taken for one later.
        if (!level || m_levelMap.count(level->GetLevelId()))
            store.ThrowUnexpectedData();
        // Until both checks have passed, the unique_ptr frees the object if an exception leaves
        // the loop.
        object.release();
        m_levels.push_back({level, false, false});
        m_levelMap[level->GetLevelId()] = level;
        m_levelMapRevision = NextLevelMapRevision();
    }

    store >> m_id >> m_name;
    // The default comes first for files without the field: a version 30 file holds the visibility
    // but no colour, so it gets opaque white.
    m_backgroundColor = VS_RGBA(255, 255, 255, 255);
    if (version >= kBackgroundVersion)
        store >> m_backgroundColor;
    m_visible = true;
    if (version >= kVisibleVersion)
        store >> m_visible;

    if (version >= kSingleOrderVersion) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        // An object of another class is freed and leaves the order null, which is refused below.
        if (auto* order = dynamic_cast<AS_SPCompositionOrder*>(object.get())) {
            object.release();
            m_compositionOrder.reset(order);
        }
    } else {
        int32_t orders = 0;
        store >> orders;
        if (orders < 0)
            store.ThrowUnexpectedData();
        store.RequireRemaining(uint64_t(orders) * 2u);
        // Each order is read to move past it, but only the one at index 1 is kept. With fewer than
        // two there is no tree and loading fails below.
        for (int32_t i = 0; i < orders; ++i) {
            std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
            auto* order = dynamic_cast<AS_SPCompositionOrder*>(object.get());
            if (i == 1 && order) {
                object.release();
                m_compositionOrder.reset(order);
            }
        }
    }
    // Every later step needs the level tree.
    if (!m_compositionOrder)
        store.ThrowUnexpectedData();
    // The order gets its scene before its ids are checked, at a point where all levels are in the
    // map.
    m_compositionOrder->SetDopeSheet(this);
    m_compositionOrder->CheckLevelIds();
    // The tree follows the levels in the file, so pegs can be connected only now.
    for (const LevelListElem& elem : m_levels) {
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(elem.m_level))
            peg->SetCompositionOrder(m_compositionOrder.get());
    }

    DopeSheetLevelId cameraId;
    store >> m_levelIdCounter >> cameraId;
    // The default camera is not in the map, so its id gives null here; AddDefaultCamera fills the
    // gap when it is called.
    m_currentCamera = dynamic_cast<AS_CameraLevelObj*>(GetLevelPtr(cameraId));
    // The levels just read are new objects and have not received the manager set earlier.
    if (m_mediaManager)
        SetMediaManager(m_mediaManager);
}

void CDopeSheetObj::SetMediaManager(AS_MediaManager* manager)
{
    m_mediaManager = manager;
    for (const LevelListElem& elem : m_levels) {
        if (auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(elem.m_level))
            media->SetMediaManager(manager);
    }
}

// Red 10, green 20, blue 30, alpha 255 is written as 10, 30, 20, 255. Changing the order on one
// side only would swap green and blue.
CPersistentStore& operator<<(CPersistentStore& store, const VS_RGBA& color)
{
    return store << color.m_red << color.m_blue << color.m_green << color.m_alpha;
}

CPersistentStore& operator>>(CPersistentStore& store, VS_RGBA& color)
{
    return store >> color.m_red >> color.m_blue >> color.m_green >> color.m_alpha;
}

CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetLevelId& id)
{
    return store << static_cast<int32_t>(id);
}

CPersistentStore& operator>>(CPersistentStore& store, DopeSheetLevelId& id)
{
    int32_t value = -1;
    // Read into a plain integer first, so the caller's id stays unchanged if reading throws.
    store >> value;
    id = DopeSheetLevelId(value);
    return store;
}

AS_SoundCol CDopeSheetObj::GetSoundClips() const
{
    AS_SoundCol clips;
    AS_CollectSceneSound(this, false, true, clips, 0);
    return clips;
}

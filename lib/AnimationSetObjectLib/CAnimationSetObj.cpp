#include "CAnimationSetObj.h"

#include "AS_CellIteratorObservable.h"
#include "AS_CommonDrawingLevel.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_ScenePlanningSelection.h"
#include "AS_SoundFileManager.h"
#include "AS_Strings.h"
#include "CDopeSheetObj.h"
#include "CM_PaletteList.h"
#include "CPenStyleList.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "FontManager.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "PR_Preferences.h"
#include "PR_UserColorSettings.h"
#include "UT_Config.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <set>

template <> const uint16_t CPersistentType<CAnimationSetObj>::s_id = DB_ClassId::CAnimationSetObj;
static CPersistentType<CAnimationSetObj> s_animationSetType(DB_ClassName::CAnimationSetObj);

CAnimationSetObj* CAnimationSetObj::s_pAS = nullptr;

namespace {

// Versions of the project record.
constexpr int32_t kCurrentVersion = 58;
// Files up to this version are written again in the current format.
constexpr int32_t kLastRewrittenVersion = 57;
// The font table follows the sound-folder flag after this version.
constexpr int32_t kFontTableAfterVersion = 51;
// A font added for a stored name no font here has is listed with every style.
constexpr unsigned kAddedFontStyles = 15;

// Calls `visit` with the content of every vector drawing of the scene,
// loading it when it is not in memory. Clones share their drawings, so each
// shared data is visited once across every call with the same `seen`.
template <class Visit>
void ForEachVectorDrawing(const CDopeSheetObj& scene, std::set<const AS_CommonDrawingLevel*>& seen, Visit&& visit)
{
    for (const CDopeSheetObj::LevelListElem& elem : scene.GetLevelList()) {
        if (!elem.m_level || elem.m_level->GetLevelType() != kVectorDrawingLevel)
            continue;
        const auto* level = dynamic_cast<const AS_DrawingLevelObj*>(elem.m_level);
        AS_CommonDrawingLevel* common = level ? level->GetCommonDrawingLevel() : nullptr;
        if (!common || !seen.insert(common).second)
            continue;
        for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it)
            if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(it->second.GetDrawingObj()))
                visit(*drawing);
    }
}

template <class Visit> void ForEachTextLayer(const GR_VectorDrawingObj& drawing, Visit&& visit)
{
    for (GR_TextNode* node = drawing.GetBottomTextNode(); node; node = node->GetNextTextNode())
        if (node->m_textLayer)
            visit(*node->m_textLayer);
}

// The font table: for each font index the text layers use, the index and
// the font's name on the writing machine, so that a reader elsewhere can
// find the same font under its own numbering.
void StoreFontTable(CPersistentStore& store, const std::set<unsigned>& used)
{
    std::vector<std::pair<uint32_t, UT_String>> entries;
    for (unsigned index : used) {
        UT_String name;
        // Text may name a font this machine does not list; it has no name to
        // be found by, and a reader renumbers unknown fonts to the first.
        if (FontManager::getFontName(index, name) == FontManager::eOK)
            entries.emplace_back(index, name);
    }
    store << static_cast<uint32_t>(entries.size());
    for (const auto& [index, name] : entries)
        store << index << name;
}

// Reads the font table into stored index -> font name.
std::map<unsigned, UT_String> LoadFontTable(CPersistentStore& store)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    // An index and a name's length count each entry.
    store.RequireRemaining(uint64_t(count) * 8u);
    std::map<unsigned, UT_String> table;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        UT_String name;
        store >> index >> name;
        // The writer lists each font once; a second name for an index would
        // leave its text in either font.
        if (!table.emplace(index, name).second)
            store.ThrowUnexpectedData();
    }
    return table;
}

// Stored index -> index of the font of the same name here; a font this
// machine does not have is added to the list under the next index.
std::map<unsigned, unsigned> MapFonts(const std::map<unsigned, UT_String>& table)
{
    std::map<unsigned, unsigned> conversion;
    for (const auto& [stored, name] : table) {
        const FontManager::FontList* fonts = nullptr;
        FontManager::getAvailableFonts(fonts);
        const auto found = std::find_if(
            fonts->begin(), fonts->end(), [&wanted = name](const auto& font) { return font.first == wanted; });
        if (found != fonts->end()) {
            conversion[stored] = static_cast<unsigned>(found - fonts->begin());
            continue;
        }
        const auto next = static_cast<unsigned>(fonts->size());
        FontManager::addFont(name, kAddedFontStyles);
        conversion[stored] = next;
    }
    return conversion;
}

} // namespace

CAnimationSetObj::CAnimationSetObj()
    : m_mainPaletteList(std::make_unique<CM_PaletteList>(true))
    , m_penStyles(std::make_unique<CPenStyleList>())
    , m_columnSettings(std::make_unique<PR_UserColorSettings>())
    , m_undoRedoManager(std::make_unique<UT_UndoRedoManager>())
    , m_notifProxy(std::make_unique<AS_DopeSheetNotifProxy>(this))
    , m_mediaManager(std::make_unique<AS_MediaManager>())
    , m_soundFileManager(std::make_unique<AS_SoundFileManager>())
{
    m_columnSettings->SetAnimationSet(this);
}

CAnimationSetObj::~CAnimationSetObj()
{
    // The user's cursor must not keep pointing into scenes that go with the
    // project: the views and renderers read it until another project is open.
    // That includes the linked animations, which a template opened for
    // editing makes current.
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable();
    const CDopeSheetObj* bound = cursor.GetDopeSheet();
    bool ours = false;
    for (const auto& [id, node] : m_sceneMap)
        ours = ours || node.m_scene == bound;
    for (auto it = m_mediaManager->Begin(); it != m_mediaManager->End(); ++it)
        ours = ours || (*it && (*it)->GetDopeSheet() == bound);
    if (bound && ours)
        cursor.Initialize(nullptr, nullptr);
    for (auto& [id, node] : m_sceneMap)
        delete node.m_scene;
    m_sceneMap.clear();
    m_order.clear();
    m_mainPaletteList.reset();
    m_penStyles.reset();
    m_columnSettings.reset();
    m_undoRedoManager.reset();
    m_mediaManager.reset();
    m_notifProxy.reset();
    m_soundFileManager.reset();
    m_currentDopeSheet = nullptr;
    if (s_pAS == this)
        s_pAS = nullptr;
}

CM_PaletteList* CAnimationSetObj::GetCurrentPaletteList() const
{
    return m_currentDopeSheet ? m_currentDopeSheet->GetPalList() : nullptr;
}

CM_Palette* CAnimationSetObj::CreateDefaultPalette()
{
    return m_mainPaletteList->CreateDefaultPalette();
}

void CAnimationSetObj::CreateDefaultPenStyles()
{
    m_penStyles->CreateDefaultPenStyles();
}

CDopeSheetObj* CAnimationSetObj::GetDopeSheet(const AS_DopeSheetId& id) const
{
    const auto it = m_sceneMap.find(id);
    if (it != m_sceneMap.end())
        return it->second.m_removed ? nullptr : it->second.m_scene;
    const AS_MediaObj* media = m_mediaManager ? m_mediaManager->Find(id) : nullptr;
    return media ? media->GetDopeSheet() : nullptr;
}

void CAnimationSetObj::SetCurrentDopeSheet(CDopeSheetObj* scene, SceneType type)
{
    m_sceneType = type;
    m_currentDopeSheet = scene;
    if (!scene)
        return;
    scene->AddDefaultCamera(m_sceneWidth, m_sceneHeight);
    AS_GlobalCellIteratorObservable().Initialize(scene, scene->GetSPCompositionOrder());
    if (AS_ScenePlanningSelection* manager = AS_ScenePlanningSelection::Installed()) {
        manager->Disconnect();
        manager->Initialize(this);
    }
}

void CAnimationSetObj::ValidateIterator(AS_CellIterator& iterator, bool force) const
{
    CDopeSheetObj* scene = m_currentDopeSheet;
    if (!scene)
        return;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    CSelection cell = iterator.GetCurrentPos();
    // Compared unsigned: a scene without frames (last frame -1) keeps the
    // frame, and a negative frame ends on the last one.
    const int32_t last = scene->GetDSMaxRange();
    if (static_cast<uint32_t>(cell.GetFrame()) > static_cast<uint32_t>(last))
        cell.SetFrame(last);
    if (order != iterator.GetCompositionOrder()) {
        // The visible index belongs to the iterator's old tree: follow its
        // level into the scene's tree.
        AS_COVisIdx visIdx = cell.GetVisIdx();
        const AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
        const int index = level && order ? order->GetIdxFromLevelId(level->GetLevelId()) : -1;
        const bool kept = level && (!force || CDopeSheetObj::IsColumnKind(level->GetLevelType()));
        if (kept && index >= 0 && order->IsLevelVisible(index))
            visIdx = order->GetVisIdxFromIdx(AS_COVisIdx::kAllGroup, index);
        else
            visIdx.SetIndex(0);
        cell.SetVisIdx(visIdx);
    }
    iterator.Initialize(scene, order, cell, cell, cell);
}

void CAnimationSetObj::SetCurrentDopeSheet(const AS_DopeSheetId& id)
{
    const auto it = m_sceneMap.find(id);
    if (it != m_sceneMap.end()) {
        SetCurrentDopeSheet(it->second.m_scene, kScene);
        return;
    }
    const AS_MediaObj* media = m_mediaManager ? m_mediaManager->Find(id) : nullptr;
    if (media && media->Load())
        SetCurrentDopeSheet(media->GetDopeSheet(), kTemplate);
}

void CAnimationSetObj::AddDopeSheet(CDopeSheetObj* scene, int position)
{
    if (!scene)
        return;
    DopeSheetNode& node = m_sceneMap[scene->GetId()];
    if (node.m_scene && node.m_scene != scene) {
        std::erase(m_order, node.m_scene);
        if (m_currentDopeSheet == node.m_scene)
            m_currentDopeSheet = scene;
        delete node.m_scene;
    }
    node = {scene, false, false};
    if (static_cast<unsigned>(position) >= m_order.size())
        m_order.push_back(scene);
    else
        m_order.insert(m_order.begin() + position, scene);
    scene->SetMediaManager(m_mediaManager.get());
}

TB_TemplateNode* CAnimationSetObj::FindTemplateNode(const UT_Id& id) const
{
    return m_mediaManager ? m_mediaManager->FindTemplateNode(id) : nullptr;
}

void CAnimationSetObj::SettingsChanged(int frameRate, int width, int height)
{
    m_frameRate = frameRate;
    m_sceneWidth = width;
    m_sceneHeight = height;
    for (auto& [id, node] : m_sceneMap)
        node.m_scene->UpdateCameraSettings(width, height);
}

void CAnimationSetObj::SetRootDirectory(const PL_FileSpec& folder)
{
    m_rootDirectory = folder;
    for (auto& [id, node] : m_sceneMap)
        node.m_scene->SetRootDir(folder);
    m_soundFileManager->SetRootDirectory(folder);
}

bool CAnimationSetObj::CreateDirectories() const
{
    // Without a working folder the scene folders would land in the process's
    // current folder.
    if (!m_rootDirectory.IsValid())
        return false;
    bool created = true;
    for (const CDopeSheetObj* scene : m_order) {
        const bool folder = scene->GetRootDir().CreateFolder() == 0;
        created = folder && scene->CreateDirectories() && created;
    }
    return created;
}

bool CAnimationSetObj::IsSomethingModified() const
{
    return m_undoRedoManager->IsModified(false) || m_modified || m_columnSettings->IsModified();
}

void CAnimationSetObj::SaveWasSuccessfull()
{
    m_penStyles->ClearModifiedFlag(true);
    m_undoRedoManager->SetAnimationSetUnmodifiedMarker();
    m_modified = false;
    m_mainPaletteList->ClearModifiedFlag(true);
    for (auto& [id, node] : m_sceneMap)
        node.m_scene->ClearModifiedFlag(true);
    m_mediaManager->AfterStoreCompleted();
    m_soundFileManager->AfterStoreCompleted();
}

void CAnimationSetObj::InitializeEmptyAnim(const UT_String& name)
{
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    m_frameRate = preferences.GetAnimFrameRate();
    m_sceneHeight = preferences.GetAnimCameraHeight();
    m_sceneWidth = preferences.GetAnimCameraWidth();

    const AS_DopeSheetId id = m_nextSceneId++;
    auto* scene = new CDopeSheetObj;
    m_currentDopeSheet = scene;
    scene->Initialize(id, name.empty() ? AS_LoadString("IDS_AS_BASE_SCENE") : name, m_mainPaletteList.get());
    scene->AddDefaultLevelsForNewScene(m_sceneWidth, m_sceneHeight);
    scene->UpdateCameraSettings(m_sceneWidth, m_sceneHeight);
    AddDopeSheet(scene, -1);
    m_mainPaletteList->AddNewScene(id);
    m_name = AS_LoadString("IDS_AS_UNTITLED_AS");
}

void CAnimationSetObj::PurgeRemovedScenes()
{
    for (auto it = m_sceneMap.begin(); it != m_sceneMap.end();) {
        DopeSheetNode& node = it->second;
        if (!node.m_removed) {
            ++it;
            continue;
        }
        if (node.m_deleteFiles)
            node.m_scene->DeleteAllFiles();
        std::erase(m_order, node.m_scene);
        if (m_currentDopeSheet == node.m_scene)
            m_currentDopeSheet = nullptr;
        delete node.m_scene;
        it = m_sceneMap.erase(it);
    }
}

void CAnimationSetObj::RemapFonts(const std::map<unsigned, UT_String>& table)
{
    // Without a table no text names a font, and the drawings stay on disk
    // until they are first used.
    if (table.empty())
        return;
    const std::map<unsigned, unsigned> conversion = MapFonts(table);
    std::set<const AS_CommonDrawingLevel*> seen;
    for (auto& [id, node] : m_sceneMap) {
        ForEachVectorDrawing(*node.m_scene, seen, [&conversion](GR_VectorDrawingObj& drawing) {
            bool remapped = false;
            ForEachTextLayer(drawing, [&](GR_TextLayer& layer) {
                layer.swapFonts(conversion, nullptr);
                remapped = true;
            });
            // Saved again with the fonts numbered as here.
            if (remapped)
                drawing.SetDrawingModified(true);
        });
    }
}

void CAnimationSetObj::Store(CPersistentStore& store) const
{
    auto* self = const_cast<CAnimationSetObj*>(this);
    if (m_fileVersion <= kLastRewrittenVersion)
        store.m_rewriteAll = true;
    for (auto& [id, node] : m_sceneMap)
        node.m_scene->SetRootDir(m_rootDirectory);
    self->PurgeRemovedScenes();
    CreateDirectories();

    store << m_nextSceneId;
    store.StoreObject(m_mainPaletteList.get());
    m_mediaManager->Store(store);
    store << static_cast<uint32_t>(m_sceneMap.size());
    std::set<unsigned> usedFonts;
    std::set<const AS_CommonDrawingLevel*> seen;
    for (const auto& [id, node] : m_sceneMap) {
        store.StoreObject(node.m_scene);
        ForEachVectorDrawing(*node.m_scene, seen, [&usedFonts](GR_VectorDrawingObj& drawing) {
            ForEachTextLayer(drawing, [&usedFonts](const GR_TextLayer& layer) { layer.getUsedFonts(usedFonts); });
        });
    }
    store << static_cast<uint32_t>(m_order.size());
    for (const CDopeSheetObj* scene : m_order)
        store << scene->GetId();
    store.StoreObject(m_penStyles.get());
    store.StoreObject(m_columnSettings.get());
    store << m_frameRate << m_sceneHeight << m_sceneWidth << m_soundFolderFlag;
    m_soundFileManager->SaveAllSoundFiles(m_soundFolderFlag);
    StoreFontTable(store, usedFonts);
    m_fileVersion = kCurrentVersion;
}

void CAnimationSetObj::Load(CPersistentStore& store)
{
    m_fileVersion = store.GetFileVersion();
    store >> m_nextSceneId;
    m_mainPaletteList->LoadObject(store);
    m_mediaManager->Load(store);

    uint32_t sceneCount = 0;
    store >> sceneCount;
    // Every scene takes at least its class id.
    store.RequireRemaining(uint64_t(sceneCount) * 2u);
    for (uint32_t i = 0; i < sceneCount; ++i) {
        store.SetColorContext(m_mainPaletteList.get(), store.GetDopeSheetId());
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* scene = dynamic_cast<CDopeSheetObj*>(object.get());
        if (!scene)
            continue;
        // Two scenes under one id would leave one of them unowned.
        if (m_sceneMap.count(scene->GetId()))
            store.ThrowUnexpectedData();
        object.release();
        m_sceneMap[scene->GetId()] = {scene, false, false};
        scene->SetMediaManager(m_mediaManager.get());
    }
    if (m_sceneMap.empty())
        throw DB_Exception("Animation Set corrupted (invalid map)");

    uint32_t orderCount = 0;
    store >> orderCount;
    if (orderCount != m_sceneMap.size())
        throw DB_Exception("Animation Set Corrupted (invalid sequence)");
    m_order.clear();
    for (uint32_t i = 0; i < orderCount; ++i) {
        AS_DopeSheetId id;
        store >> id;
        CDopeSheetObj* scene = GetDopeSheet(id);
        // Every entry must name a scene, each once: later steps rely on it.
        if (!scene || std::find(m_order.begin(), m_order.end(), scene) != m_order.end())
            throw DB_Exception("Animation Set Corrupted (invalid sequence)");
        m_order.push_back(scene);
    }
    m_currentDopeSheet = m_order.front();
    m_sceneType = kScene;

    std::vector<AS_DopeSheetId> ids;
    for (auto& [id, node] : m_sceneMap) {
        node.m_scene->SetRootDir(m_rootDirectory);
        ids.push_back(id);
    }
    m_mainPaletteList->CheckIntegrity(ids);

    m_penStyles->LoadObject(store);
    m_columnSettings->LoadObject(store);
    store >> m_frameRate >> m_sceneHeight >> m_sceneWidth >> m_soundFolderFlag;
    if (store.GetFileVersion() > kFontTableAfterVersion)
        RemapFonts(LoadFontTable(store));

    for (CDopeSheetObj* scene : m_order)
        scene->AddDefaultLevels(m_sceneWidth, m_sceneHeight);
    SettingsChanged(m_frameRate, m_sceneWidth, m_sceneHeight);
    if (m_fileVersion <= kLastRewrittenVersion)
        m_modified = true;

    if (const UT_Config* config = UT_Config::Instance()) {
        CDopeSheetObj* first = m_order.front();
        if (!config->IsAnimationSetValid(static_cast<int>(m_sceneMap.size()), {first->GetNumberOfVisibleFrames() + 1},
                {first->GetNumberOfLevel()}))
            throw DB_Exception(AS_LoadString("IDS_INCOMPATIBLE_PROJECT"));
    }
}

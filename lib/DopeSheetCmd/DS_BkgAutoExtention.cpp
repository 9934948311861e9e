/*
 * Keeps a list of background levels as long as the rest of the scene. Scene notices reach
 * OnUpdateDopeSheetObj, which calls ExtendLevels; that measures the scene with GetMaxFrame and
 * stretches each listed drawing level through a timing command whose inverse is thrown away.
 * SetLevels, Clear, AddLevel, a rebuild and a removal notice all end in RefreshShownLevels,
 * because the composition order leaves out the levels that IsListed reports. Measuring must skip
 * those same levels, or the backgrounds would follow their own length.
 */
#include "DS_BkgAutoExtention.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_CompositionOrder.h"
#include "AS_DrawingLevelObj.h"
#include "AS_NamedCellLevelInterface.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DC_RestoreTimingCommand.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <algorithm>
#include <memory>

namespace {

// Plain function form of the list test, which DS_InstallBkgAutoExtention hands to the scene model.
// The first call creates the object and so also registers it as an observer.
bool Listed(DopeSheetLevelId id)
{
    return DS_BkgAutoExtention::GetInstance()->IsListed(id);
}

} // namespace

DS_BkgAutoExtention* DS_BkgAutoExtention::GetInstance()
{
    // Held by pointer and not deleted, so no destructor of it runs at program exit.
    static DS_BkgAutoExtention* instance = new DS_BkgAutoExtention;
    return instance;
}

DS_BkgAutoExtention::DS_BkgAutoExtention()
{
    Register();
}

void DS_BkgAutoExtention::Register()
{
    // Removing first keeps a second Register from adding the observer twice, and leaves
    // m_registered false when there is no set.
    UnRegister();
    if (!CAnimationSetObj::s_pAS)
        return;
    CAnimationSetObj::s_pAS->GetDopeSheetNotifProxy().AddObserver(this);
    m_registered = true;
}

void DS_BkgAutoExtention::UnRegister()
{
    // Works on the set that is current now, so call it while the set given to Register is still
    // the current one.
    if (CAnimationSetObj::s_pAS)
        CAnimationSetObj::s_pAS->GetDopeSheetNotifProxy().RemoveObserver(this);
    m_registered = false;
}

void DS_BkgAutoExtention::SetLevels(const std::vector<DopeSheetLevelId>& levels)
{
    m_levels = levels;
    RefreshShownLevels();
}

void DS_BkgAutoExtention::Clear()
{
    m_levels.clear();
    RefreshShownLevels();
}

void DS_BkgAutoExtention::AddLevel(DopeSheetLevelId level)
{
    m_levels.push_back(level);
    RefreshShownLevels();
}

void DS_BkgAutoExtention::RefreshShownLevels()
{
    // The refresh goes to the current scene, whichever scene SceneWorkedOn last remembered.
    CDopeSheetObj* current = CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetCurrentDopeSheet() : nullptr;
    if (AS_CompositionOrder* order = current ? current->GetSPCompositionOrder() : nullptr)
        order->UpdateVisibleLevels();
}

bool DS_BkgAutoExtention::IsListed(DopeSheetLevelId level) const
{
    return std::find(m_levels.begin(), m_levels.end(), level) != m_levels.end();
}

CDopeSheetObj* DS_BkgAutoExtention::SceneWorkedOn(CDopeSheetObj* scene)
{
    if (!scene && CAnimationSetObj::s_pAS)
        scene = CAnimationSetObj::s_pAS->GetCurrentDopeSheet();
    m_scene = scene;
    return scene;
}

int DS_BkgAutoExtention::GetMaxFrame(CDopeSheetObj* scene)
{
    const UT_Config* config = UT_Config::Instance();
    // A fixed length is answered before any scene is looked at, so it holds even without an
    // animation set.
    if (config && config->GetConfig(UT_ConfigKey::kFixedLengthScenes))
        return config->GetConfig(UT_ConfigKey::kFramesPerScene);
    if (!scene && !CAnimationSetObj::s_pAS)
        return 0;
    scene = SceneWorkedOn(scene);
    AS_CompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return 0;
    int last = 0;
    for (int i = 0; i < order->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
        // Listed levels are skipped because their length is derived from this result; counting
        // them would let a stretched background push the target further on each call.
        if (!level || !order->IsSceneVisible(i) || IsListed(level->GetLevelId()))
            continue;
        if (level->Range() == 0 || level->LastDrawableFrame() == -1)
            continue;
        // The search starts at 0, so a scene with nothing exposed gives the same answer as one
        // that ends on frame 0.
        last = std::max(last, level->LastFrame());
    }
    return last;
}

int DS_BkgAutoExtention::GetFirstFrame(CDopeSheetObj* scene)
{
    if (!CAnimationSetObj::s_pAS)
        return -1;
    scene = SceneWorkedOn(scene);
    AS_CompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return -1;
    int first = -1;
    int last = -1;
    order->GetFrameRange(first, last);
    return first;
}

// Unlike GetFirstFrame, this can answer for a scene passed in even when there is no animation set.
int DS_BkgAutoExtention::GetLastFrame(CDopeSheetObj* scene)
{
    scene = SceneWorkedOn(scene);
    AS_CompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return -1;
    int first = -1;
    int last = -1;
    order->GetFrameRange(first, last);
    return last;
}

void DS_BkgAutoExtention::ExtendLevels()
{
    // The selection and position set below go to this member copy, so the user's current cell
    // stays where it is.
    m_iterator = AS_GlobalCellIteratorObservable();
    // With a last exposed frame of 9 the target is 11, and a level whose last frame is 10 already
    // meets it (10 + 1 == 11).
    const int target = GetMaxFrame(nullptr) + 2;
    CDopeSheetObj* scene = SceneWorkedOn(nullptr);
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return;
    // The global cell may stand in another scene or in none; the command needs an iterator over
    // the scene being extended.
    if (m_iterator.GetDopeSheet() != scene)
        m_iterator.Initialize(scene, order);
    // A copy: executing a command may lead back here.
    const std::vector<DopeSheetLevelId> levels = m_levels;
    for (DopeSheetLevelId id : levels) {
        // Ids without a drawing level in this scene are passed over but stay listed. A level
        // already at the target is skipped too, so repeated calls run no further command for it.
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(id));
        if (!level || level->LastFrame() + 1 == target)
            continue;
        const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id);
        if (column.GetIndex() < 0)
            continue;
        const int last = level->LastFrame();
        m_iterator.SetSelection(last, column, last, column);
        m_iterator.SetCurrentPos(last, column);
        std::vector<int> exposures;
        // Reads only the exposure at the last frame, since that one is stretched or shrunk;
        // without any there is nothing to restore.
        level->GetRangeTiming(last, last, exposures);
        if (exposures.empty())
            continue;
        DC_RestoreTimingCommand stretch(
            CAnimationSetObj::s_pAS, false, true, target, exposures, 1, m_iterator, scene->GetId());
        // Execute hands over its inverse; deleting it here keeps the change out of undo.
        std::unique_ptr<UT_Command> discarded(stretch.Execute());
        m_changed = false;
    }
}

void DS_BkgAutoExtention::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // With an empty list, notices cost nothing and the remembered scene stays as it was.
    if (m_levels.empty())
        return;
    m_scene = data.m_dopeSheet;
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::kLevelsAdded:
    case AS_DopeSheetUpdateData::kLevelCreated:
    case AS_DopeSheetUpdateData::kCellsChanged:
    case AS_DopeSheetUpdateData::kCellsRemoved:
        // Extends the current scene, even when the notice came from another one.
        ExtendLevels();
        break;
    case AS_DopeSheetUpdateData::kLevelsRemoved:
        for (DopeSheetLevelId id : data.m_levelIds) {
            const auto found = std::find(m_levels.begin(), m_levels.end(), id);
            m_changed = found != m_levels.end();
            if (m_changed)
                m_levels.erase(found);
        }
        RefreshShownLevels();
        break;
    default:
        break;
    }
}

void DS_BkgAutoExtention::AllImageLevelsAsBkg(CDopeSheetObj* scene, bool addImages)
{
    m_levels.clear();
    scene = SceneWorkedOn(scene);
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    AS_COVisIdx firstDrawing(AS_COVisIdx::kAllGroup, -1);
    if (scene) {
        for (const auto& element : scene->GetLevelList()) {
            // Removed levels remain in the scene's list with a flag, so they must be filtered out.
            // Levels that hold no drawings are passed over without ending the run of backgrounds.
            if (element.m_removed || !dynamic_cast<AS_DrawingLevelObj*>(element.m_level))
                continue;
            // For bitmap A, bitmap B, another drawing level C, bitmap D, the list gets A and B; C
            // ends the loop, so D is not listed. Without addImages the loop ends at A, which
            // becomes the first drawing level.
            if (addImages && dynamic_cast<AS_BitmapLevelObj*>(element.m_level)) {
                m_levels.push_back(element.m_level->GetLevelId());
                continue;
            }
            if (order)
                firstDrawing = order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, element.m_level->GetLevelId());
            break;
        }
    }
    m_changed = m_levels.empty();
    RefreshShownLevels();
    if (addImages)
        ExtendLevels();
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    m_iterator = global;
    // An index of -1 means no drawing level or no column was found. A global cell in another scene
    // is left alone, as the column belongs to this scene.
    if (firstDrawing.GetIndex() < 0 || global.GetDopeSheet() != scene)
        return;
    global.SetSelection(0, firstDrawing, 0, firstDrawing);
    global.SetCurrentPos(0, firstDrawing);
    global.UpdateAllObserver(nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kSelectionChanged, -1});
}

void DS_BkgAutoExtention::Load(CPersistentStore& store)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        count = 0;
    // Checks the claimed count against the data left before memory is reserved for it. The product
    // is taken in 64 bits: 2^30 ids give 2^32 bytes, which would wrap to 0 in 32.
    store.RequireRemaining(uint64_t(count) * sizeof(int32_t));
    m_levels.assign(size_t(count), DopeSheetLevelId());
    for (DopeSheetLevelId& id : m_levels)
        store >> id;
}

void DS_BkgAutoExtention::Store(CPersistentStore& store) const
{
    // The count goes first, then the ids in list order, as Load reads them.
    store << int32_t(m_levels.size());
    for (DopeSheetLevelId id : m_levels)
        store << id;
}

void DS_InstallBkgAutoExtention()
{
    AS_SetBkgAutoExtentionQuery(&Listed);
}

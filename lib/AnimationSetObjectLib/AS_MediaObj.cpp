/*
 * Stands for an animation linked from the library, known by id, name and template node, whose
 * private scene and palettes are built when first needed. Queries for length, drawing, bounds,
 * sounds and hits go through LoadFirstTime, which drops the template into a fresh scene and
 * remembers a failure. ClearDopeSheet discards that state, so the next query loads again if a node
 * is still set. The members that loading and caching fill are changed even from const methods.
 * Storing writes the identity alone, not the scene.
 */
#include "AS_MediaObj.h"

#include "AS_COVisIdx.h"
#include "AS_CellIterator.h"
#include "AS_DopeSheetCompositor.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetRenderData.h"
#include "AS_DopeSheetRenderer.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_Strings.h"
#include "AS_TemplateLibraryAccess.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_UtilitiesStream.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "DD_DropMode.h"
#include "DopeSheetLevelId.h"
#include "GR_BezierPath2d.h"
#include "GR_Box2d.h"
#include "SP_Cube.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"
#include "VS_Matrix.h"

#include <algorithm>
#include <memory>
#include <vector>

template <> const uint16_t CPersistentType<AS_MediaObj>::s_id = DB_ClassId::AS_MediaObj;
static CPersistentType<AS_MediaObj> s_mediaObjType(DB_ClassName::AS_MediaObj);

namespace {

// Files of these versions name the template by its library path.
bool IsPathVersion(int32_t version)
{
    return version == 30 || version == 31;
}

// The templates being loaded, outermost first (GUI thread only).
std::vector<UT_Id>& LoadingTemplates()
{
    static std::vector<UT_Id> loading;
    return loading;
}

// Null when the node is null or no library is open. A non-null result therefore also proves that
// the library exists, which is why callers then use Get() without testing it.
const TB_Node* AsNode(const TB_TemplateNode* node)
{
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    return node && access ? access->AsNode(const_cast<TB_TemplateNode*>(node)) : nullptr;
}

UT_Id NodeId(const TB_TemplateNode& node)
{
    const TB_Node* base = AsNode(&node);
    return base ? AS_TemplateLibraryAccess::Get()->GetGuid(*base) : UT_Id(0);
}

UT_String NodeName(const TB_TemplateNode* node)
{
    const TB_Node* base = AsNode(node);
    return base ? AS_TemplateLibraryAccess::Get()->GetName(*base) : UT_String();
}

} // namespace

AS_MediaObj::AS_MediaObj()
    : m_id(0)
{ }

AS_MediaObj::AS_MediaObj(const TB_TemplateNode& node, AS_DopeSheetId sceneId)
    : m_sceneId(sceneId)
    , m_id(NodeId(node))
    , m_node(const_cast<TB_TemplateNode*>(&node))
    , m_hasTemplateId(true)
{ }

// Wraps a scene that belongs to someone else: DeleteScene forgets it without deleting it, so the
// owner must keep scene and palettes alive while this object uses them. A null scene counts as a
// failed load, which stops any attempt to load one.
AS_MediaObj::AS_MediaObj(CDopeSheetObj* scene, CM_PaletteList* palettes)
    : m_sceneId(scene ? scene->GetId() : AS_DopeSheetId())
    , m_id(0)
    , m_scene(scene)
    , m_palettes(palettes)
    , m_loadFailed(scene == nullptr)
    , m_ownsScene(false)
{ }

// The scene, palettes, cached length and load state are left out. Copying the owned pointers would
// make two objects delete the same scene.
AS_MediaObj::AS_MediaObj(const AS_MediaObj& other)
    : CPersistentObjBase(other)
    , UT_ShareBase(other)
    , m_sceneId(other.m_sceneId)
    , m_id(other.m_id)
    , m_name(other.m_name)
    , m_node(other.m_node)
    , m_hasTemplateId(other.m_hasTemplateId)
{ }

AS_MediaObj::~AS_MediaObj()
{
    DeleteScene();
}

// Also marks the id as a real template id, which LoadFirstTime requires before comparing it with
// the templates being loaded.
void AS_MediaObj::SetGuid(const UT_Id& id)
{
    m_id = id;
    m_hasTemplateId = true;
}

// Refreshes the cached name from the node while there is one, so the last name seen survives the
// node's removal. The reference is to that cache, and a later call may change its text.
const UT_String& AS_MediaObj::GetName() const
{
    if (const TB_Node* base = AsNode(m_node))
        m_name = AS_TemplateLibraryAccess::Get()->GetName(*base);
    return m_name;
}

void AS_MediaObj::GetFullPath(UT_String& path) const
{
    const TB_Node* base = AsNode(m_node);
    path = base ? AS_TemplateLibraryAccess::Get()->GetFullDisplayName(*base) : m_name;
}

// For objects read from path versions the name holds the library path, which the manager uses to
// find the template.
void AS_MediaObj::GetCompatibilityURL(UT_String& path, bool& compatibility) const
{
    path = m_name;
    compatibility = m_compatibility;
}

void AS_MediaObj::DeleteScene() const
{
    // The scene was initialized with a pointer to the palettes, so it is deleted first.
    if (m_ownsScene) {
        delete m_scene;
        delete m_palettes;
    }
    m_scene = nullptr;
    m_palettes = nullptr;
    // Whatever scene comes next is built by LoadMedia and belongs to this object, even if the last
    // one was borrowed.
    m_ownsScene = true;
}

void AS_MediaObj::LoadMedia() const
{
    if (m_loadFailed)
        return;
    DeleteScene();
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    if (!access || !m_node)
        return;
    // Both stay in local owners until the drop succeeds, so a failed drop or an exception frees
    // them. Declaring the palettes first means the scene is destroyed before them.
    auto palettes = std::make_unique<CM_PaletteList>(false);
    auto scene = std::make_unique<CDopeSheetObj>();
    scene->Initialize(m_sceneId, UT_FormatMessage(AS_LoadString("IDS_AS_MEDIA_DOPESHEET_BASE_NAME"), NodeName(m_node)),
        palettes.get());
    palettes->AddNewScene(m_sceneId);
    // The template's levels are copied in as new levels at the top of the
    // tree, drawings and all, with no exposure extended.
    DD_DropMode mode;
    mode.m_copy = true;
    mode.m_writeKind = DD_DropMode::kInsertCells;
    mode.m_drawingMode = DD_DropMode::kNewDrawings;
    mode.m_autoExtendExposure = false;
    if (access->DropTemplateToDopeSheet(*m_node, *scene, *scene->GetSPCompositionOrder(), CAnimationSetObj::s_pAS, mode,
            AS_COVisIdx(AS_COVisIdx::kAllGroup, 1), -1, false, true)) {
        m_scene = scene.release();
        m_palettes = palettes.release();
    } else {
        m_loadFailed = true;
    }
}

void AS_MediaObj::LoadFirstTime() const
{
    // A failed load is not tried again until ClearDopeSheet resets the flag, so the user is not
    // warned on each query.
    if (m_scene || m_loadFailed || !m_node)
        return;
    // A template that links to itself asks for itself again while it is
    // being dropped: that inner link stays empty instead of recursing.
    std::vector<UT_Id>& loading = LoadingTemplates();
    // Stops re-entry by this object, nesting that is too deep, and a template already being loaded
    // through another object. If A shows B and B shows A, the list is A, B when A is asked for
    // again, and that inner request returns without a scene. No failure is recorded, so a later
    // query can still load it.
    if (m_loading || int(loading.size()) >= kMaxLoadNesting
        || (m_hasTemplateId && std::find(loading.begin(), loading.end(), m_id) != loading.end()))
        return;
    m_loading = true;
    loading.push_back(m_id);
    // Undoes the two steps above on every way out, exceptions included. It runs at the end of the
    // function, so the object still counts as loading while the warning below is shown.
    struct Unwind
    {
        const AS_MediaObj& self;
        ~Unwind()
        {
            self.m_loading = false;
            LoadingTemplates().pop_back();
        }
    } unwind {*this};

    LoadMedia();
    if (!m_scene) {
        // LoadMedia can also return without a scene and without setting the flag, as when no
        // library is open; setting it here covers that case too.
        m_loadFailed = true;
        if (const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get())
            access->FailToLoad(*m_node);
        UT_WarningMessage(UT_FormatMessage(AS_LoadString("IDS_AS_MEDIA_NO_LOAD"), GetName()));
    }
}

bool AS_MediaObj::Load() const
{
    LoadFirstTime();
    return m_scene != nullptr;
}

CM_PaletteList* AS_MediaObj::GetPaletteList() const
{
    LoadFirstTime();
    return m_palettes;
}

// The common gate for the queries below: it loads on demand, and false means there is no scene to
// read.
bool AS_MediaObj::GetCellIterator(AS_CellIterator& cursor) const
{
    LoadFirstTime();
    if (!m_scene)
        return false;
    cursor.InitializeOnlyCompOrder(m_scene, m_scene->GetSPCompositionOrder());
    return true;
}

// Computes the length once and keeps it until ClearDopeSheet sets it back to -1. The 0 returned
// without a scene is not cached, so a later successful load still gives the real length.
int32_t AS_MediaObj::GetLength() const
{
    if (m_length >= 0)
        return m_length;
    AS_CellIterator cursor;
    if (!GetCellIterator(cursor))
        return 0;
    // Used as it stands when the iteration finds nothing to start on, which gives a length of 2.
    uint32_t last = 1;
    if (cursor.BeginVisibleFullIteration(true)) {
        last = 0;
        do {
            if (const AS_DopeSheetLevelObj* level = cursor.GetCurrentLevelPtr())
                last = std::max(last, static_cast<uint32_t>(level->LastFrame()));
        } while (cursor.NextTopLevel());
    }
    // Turns the highest last frame into a count: levels ending at 11 and 23 give 24. The sum is
    // 64-bit, so 4294967295 is capped at 2147483647 instead of wrapping to 0.
    m_length = static_cast<int32_t>(std::min<uint64_t>(uint64_t(last) + 1, INT32_MAX));
    return m_length;
}

// Composes one frame of the private scene, then flattens linked animations nested in it, so
// callers can walk a single rendering list. On false `data` is untouched.
bool AS_MediaObj::ComposeFlattened(int frame, AS_DopeSheetRenderData& data) const
{
    AS_CellIterator cursor;
    if (!GetCellIterator(cursor))
        return false;
    AS_DopeSheetCompositor compositor;
    compositor.Compose(
        &data, cursor.GetCompositionOrder(), frame, DopeSheetLevelId(-1), nullptr, false, false, false, true, 1);
    compositor.FlattenAndClipMediaList(&data);
    return true;
}

void AS_MediaObj::Draw(CGraphicOps& ops, int frame) const
{
    AS_DopeSheetRenderData data;
    if (!ComposeFlattened(frame, data))
        return;
    // Read before the attach, which replaces the scene along with the palettes. Both are put back
    // after drawing, so whatever the caller draws next uses its own palettes again.
    const AS_DopeSheetId previousScene = ops.GetScene();
    const CM_PaletteList* previous = ops.AttachPalettes(m_palettes, m_scene->GetId());
    AS_DopeSheetRenderer renderer;
    renderer.Draw(ops, data, nullptr);
    ops.AttachPalettes(previous, previousScene);
}

// Only extends the cube: the caller's starting contents stay, and nothing is added when the scene
// cannot be loaded. Levels other than drawing levels and empty boxes are skipped.
void AS_MediaObj::GetBoundingCube(int frame, SP_Cube& cube) const
{
    AS_DopeSheetRenderData data;
    if (!ComposeFlattened(frame, data))
        return;
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(entry.m_level);
        if (!level)
            continue;
        VS_Matrix matrix = entry.m_matrix;
        const GR_Box2d box = level->GetTransformedBBox(frame, matrix);
        if (box.m_empty)
            continue;
        cube.ExtendToInclude(VS_Vector(float(box.m_min.m_x), float(box.m_min.m_y), 0.0f));
        cube.ExtendToInclude(VS_Vector(float(box.m_max.m_x), float(box.m_max.m_y), 0.0f));
    }
}

void AS_MediaObj::GetSoundBuffers(std::vector<MMX_SoundBuffer*>& buffers, bool onlyStreamed) const
{
    AS_CellIterator cursor;
    if (!GetCellIterator(cursor) || !cursor.BeginFullIteration(true))
        return;
    do {
        // Levels of other kinds fail the cast and are passed over.
        const auto* level = dynamic_cast<const AS_SoundLevel*>(cursor.GetCurrentLevelPtr());
        if (level && (!onlyStreamed || level->IsStreamed()))
            level->GetBuffers(buffers);
    } while (cursor.NextTopLevel());
}

// Brings the path into each level's own coordinates instead of transforming the drawings. For a
// level moved by (10, 0), the path point (15, 5) is tested as (5, 5). The first level hit ends the
// search.
bool AS_MediaObj::IsIntersecting(int frame, const GR_BezierPath2d& path) const
{
    AS_DopeSheetRenderData data;
    if (!ComposeFlattened(frame, data))
        return false;
    for (const AS_DopeSheetRenderData::LevelInfo& entry : data.GetRenderingList()) {
        const auto* level = dynamic_cast<const AS_DrawingLevelObj*>(entry.m_level);
        if (!level)
            continue;
        VS_Matrix inverse;
        // A matrix without an inverse, such as one that scales to zero, offers no way to map the
        // path back, so its level cannot be hit.
        if (!inverse.MatrixInverse(entry.m_matrix))
            continue;
        // Copied afresh for each level, because every level applies its own inverse to the
        // caller's path.
        GR_BezierPath2d mapped(path);
        for (unsigned i = 0; i < mapped.GetNumPoints(); ++i) {
            const GR_Point2d p = mapped.GetPoint(i);
            double x = 0;
            double y = 0;
            inverse.TransformVector2D(p.m_x, p.m_y, &x, &y);
            mapped.SetPoint(i, GR_Point2d {x, y});
        }
        if (level->IsIntersecting(frame, mapped))
            return true;
    }
    return false;
}

// Never returns null: without a scene the caller gets an adapter built with no cells.
std::unique_ptr<DD_DragObject> AS_MediaObj::GetDragObject() const
{
    AS_CellIterator cursor;
    if (!GetCellIterator(cursor))
        return std::make_unique<DD_CellItrDragAdapter>();
    cursor.BeginFullIteration(true);
    DD_DragMode mode;
    mode.SetAllDrawings(true);
    return std::make_unique<DD_CellItrDragAdapter>(cursor, mode);
}

// Takes effect only when a palette list is present and empty; it does not load the scene itself.
// The edited mark keeps the manager's clean-up from dropping the object, and makes a second call
// do nothing.
void AS_MediaObj::Edit()
{
    if (!m_edited && m_palettes && m_palettes->GetPaletteCount() == 0) {
        m_palettes->CreateDefaultPalette();
        m_edited = true;
    }
}

// Returns the object to its unloaded state but keeps id, name and node. Clearing the edited mark
// lets the clean-up drop it again.
void AS_MediaObj::ClearDopeSheet()
{
    DeleteScene();
    m_length = -1;
    m_loadFailed = false;
    m_edited = false;
    m_compatibility = false;
}

void AS_MediaObj::NotifyNodeDeleted()
{
    // With no node, LoadFirstTime returns at once, so the cleared scene is not rebuilt. The id and
    // name stay for a later relink.
    m_node = nullptr;
    ClearDopeSheet();
}

void AS_MediaObj::NotifyNodeRenamed()
{
    // A scene not yet loaded needs no renaming, since LoadMedia takes the node's current name.
    if (m_node && m_scene)
        m_scene->Rename(UT_FormatMessage(AS_LoadString("IDS_AS_MEDIA_BASE_NAME"), GetName()));
}

// The order of fields must match Load: the flag in version 40 alone, then id and name, then the
// scene id for stream-1 files.
void AS_MediaObj::Store(CPersistentStore& store) const
{
    const int32_t version = store.GetFileVersion();
    // Stores are written in the current form; the path form of old files
    // is only read.
    if (version == 40)
        store << m_compatibility;
    store << m_id << GetName();
    if (store.IsStream1File())
        store << m_sceneId;
}

// Reads everything into locals before touching the members, so an exception midway leaves the
// object unchanged. Versions 30 and 31 hold flag, path and a descriptor; version 40 holds flag, id
// and name; others hold id and name.
void AS_MediaObj::Load(CPersistentStore& store)
{
    const int32_t version = store.GetFileVersion();
    bool compatibility = false;
    UT_Id id(0);
    UT_String name;
    AS_DopeSheetId sceneId;
    if (IsPathVersion(version) || version == 40)
        store >> compatibility;
    if (IsPathVersion(version)) {
        store >> name;
        // Gives stored paths one separator, so Props\Ball becomes Props/Ball.
        std::replace(name.begin(), name.end(), u'\\', u'/');
        // The drag file descriptor these versions kept is not used.
        std::unique_ptr<CPersistentObjBase> descriptor(store.LoadDynamic());
    } else {
        store >> id >> name;
    }
    if (store.IsStream1File())
        store >> sceneId;
    m_compatibility = compatibility;
    m_name = std::move(name);
    m_sceneId = sceneId;
    if (!IsPathVersion(version))
        SetGuid(id);
}

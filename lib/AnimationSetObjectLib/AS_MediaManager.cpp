/*
 * Keeps the shared list of linked animations and ties each to its template node in the art library
 * by id. Lookups return the object on the list, and the FindOrAdd calls create and announce one
 * when the lookup misses. Node insertion and removal relink or unlink the listed objects, while
 * the clean-up drops those that nothing but the list holds, unless they were edited. Storing runs
 * that clean-up first. Loading reads the whole record aside, then repairs scene ids and node links
 * before each object joins the list.
 */
#include "AS_MediaManager.h"

#include "AS_MediaObj.h"
#include "AS_NodeMap.h"
#include "AS_TemplateLibraryAccess.h"
#include "CAnimationSetObj.h"
#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"

#include <algorithm>

namespace {

// The least a shared object takes in a store: its 16-bit marker.
constexpr uint64_t kLeastMediaBytes = 2;

} // namespace

bool AS_MediaManagerObjectFunc::IsMediaEqual::operator()(const UT_SharedPtr<AS_MediaObj>& media) const
{
    return media && media->GetGuid() == m_id;
}

// The node's id is looked up again for each object, and nothing changes without an open library or
// when the ids differ.
void AS_MediaManagerObjectFunc::AS_UpdateNodePointer::operator()(const UT_SharedPtr<AS_MediaObj>& media) const
{
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    const TB_Node* node = access && m_node ? access->AsNode(m_node) : nullptr;
    if (media && node && media->GetGuid() == access->GetGuid(*node))
        media->SetTemplateNode(m_node);
}

AS_MediaManager::AS_MediaManager()
    : m_nodes(std::make_unique<AS_NodeMap>())
{ }

AS_MediaManager::~AS_MediaManager()
{
    // Linked animations that show one another, or themselves, hold each
    // other through their scenes' media-link levels; clearing every loaded
    // scene first breaks those rings, so releasing the list frees them.
    for (std::size_t i = 0; i < m_media.size(); ++i) {
        if (AS_MediaObj* media = m_media[i].Get())
            media->ClearDopeSheet();
    }
}

AS_MediaManager* AS_MediaManager::GetInstance()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetMediaManager() : nullptr;
}

AS_MediaObj* AS_MediaManager::Find(const UT_Id& id) const
{
    const auto found = std::find_if(m_media.begin(), m_media.end(), AS_MediaManagerObjectFunc::IsMediaEqual {id});
    return found == m_media.end() ? nullptr : found->Get();
}

AS_MediaObj* AS_MediaManager::Find(const AS_DopeSheetId& id) const
{
    for (const UT_SharedPtr<AS_MediaObj>& media : m_media) {
        if (media && media->GetDopeSheetId() == id)
            return media.Get();
    }
    return nullptr;
}

void AS_MediaManager::Add(AS_MediaObj* media)
{
    if (!media)
        return;
    // The list takes its reference before the notice goes out, so an observer that searches the
    // manager already finds the object.
    m_media.emplace_back(media);
    UpdateAllObserver(nullptr, {AS_MediaManagerUpdateData::kMediaAdded, media});
}

AS_MediaObj* AS_MediaManager::FindOrAddTemplate(const TB_TemplateNode& node)
{
    // A temporary object, built just to get the node's id; constructing it loads no scene.
    AS_MediaObj candidate(node, AS_DopeSheetId());
    if (AS_MediaObj* found = Find(candidate.GetGuid()))
        return found;
    // A scene id is used up on a miss alone: the first new object gets 2147483647, the next
    // 2147483646.
    auto* media = new AS_MediaObj(node, m_nextSceneId--);
    Add(media);
    return media;
}

AS_MediaObj* AS_MediaManager::FindOrAddMedia(const AS_MediaObj& media)
{
    if (AS_MediaObj* found = Find(media.GetGuid()))
        return found;
    // The copy takes over id, name, node and scene id but not a loaded scene, so it loads its own
    // when first asked.
    auto* copy = new AS_MediaObj(media);
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    if (TB_Node* node = m_nodes->Find(media.GetGuid()); node && access) {
        if (TB_TemplateNode* templ = access->AsTemplate(node))
            copy->SetTemplateNode(templ);
    }
    Add(copy);
    return copy;
}

AS_MediaObj* AS_MediaManager::CreateMediaObjPtr(TB_TemplateNode& node, int sceneId)
{
    return new AS_MediaObj(node, sceneId);
}

// Returns where to go on, so a caller's loop neither skips nor revisits an entry: erasing A from
// A, B, C gives the position of B. An empty entry is erased without a notice. Observers must not
// change the list during the notice, because that could invalidate `position`.
AS_MediaManager::MediaList::iterator AS_MediaManager::CheckDeleteMediaObj(MediaList::iterator position)
{
    if (position == m_media.end())
        return position;
    AS_MediaObj* media = position->Get();
    // A count of 1 is the list's own reference; any other holder raises it and keeps the object.
    if (!media || (media->GetRefCount() == 1 && !media->IsEdited())) {
        // The notice still reaches a live object: the list holds it until
        // it is erased.
        if (media)
            UpdateAllObserver(nullptr, {AS_MediaManagerUpdateData::kMediaRemoved, media});
        return m_media.erase(position);
    }
    return position + 1;
}

void AS_MediaManager::ReleaseMediaObj(AS_MediaObj* media)
{
    // Matches by address, not by id. An object that is not listed gives the end position, which
    // CheckDeleteMediaObj returns unchanged. After a drop the caller's raw pointer is dangling.
    const auto found = std::find_if(
        m_media.begin(), m_media.end(), [media](const UT_SharedPtr<AS_MediaObj>& held) { return held.Get() == media; });
    CheckDeleteMediaObj(found);
}

void AS_MediaManager::Cleanup()
{
    for (auto it = m_media.begin(); it != m_media.end();)
        it = CheckDeleteMediaObj(it);
}

TB_TemplateNode* AS_MediaManager::FindTemplateNode(const UT_Id& id) const
{
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    TB_Node* node = m_nodes->Find(id);
    return node && access ? access->AsTemplate(node) : nullptr;
}

bool AS_MediaManager::InsertTemplateNode(TB_Node* node)
{
    const bool inserted = m_nodes->Insert(node);
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    // Objects that were loaded before their template appeared, or whose template was removed
    // earlier, get their node here by matching ids.
    if (TB_TemplateNode* templ = node && access ? access->AsTemplate(node) : nullptr)
        std::for_each(m_media.begin(), m_media.end(), AS_MediaManagerObjectFunc::AS_UpdateNodePointer {templ});
    return inserted;
}

TB_Node* AS_MediaManager::RemoveTemplateNode(const UT_Id& id)
{
    // The object lets go of its node and scene before the index does. It stays on the list with
    // its id, so inserting a node with that id later links it again.
    if (AS_MediaObj* media = Find(id)) {
        media->NotifyNodeDeleted();
        UpdateAllObserver(nullptr, {AS_MediaManagerUpdateData::kTemplateRemoved, media});
    }
    return m_nodes->Remove(id);
}

void AS_MediaManager::FixMediaNodePtr(bool compatibility, AS_MediaObj* media)
{
    if (!media)
        return;
    // A default id means the object was given none. This runs before the library check, so the
    // object gets an id even when no library is open.
    if (media->GetDopeSheetId() == AS_DopeSheetId())
        media->SetDopeSheetId(m_nextSceneId--);
    const AS_TemplateLibraryAccess* access = AS_TemplateLibraryAccess::Get();
    if (!access)
        return;
    // Old files hold a path instead of an id. The path lookup supplies just the id, and the
    // ordinary lookup by id below then sets the node.
    if (compatibility) {
        UT_String path;
        bool flag = false;
        media->GetCompatibilityURL(path, flag);
        if (TB_TemplateNode* found = m_nodes->CompatibilityFind(path, flag)) {
            if (const TB_Node* node = access->AsNode(found))
                media->SetGuid(access->GetGuid(*node));
        }
    }
    if (TB_Node* node = m_nodes->Find(media->GetGuid())) {
        if (TB_TemplateNode* templ = access->AsTemplate(node))
            media->SetTemplateNode(templ);
    }
}

void AS_MediaManager::RecoverLostMedia(bool compatibility, AS_MediaObj* media)
{
    FixMediaNodePtr(compatibility, media);
    Add(media);
}

void AS_MediaManager::Store(CPersistentStore& store)
{
    Cleanup();
    store << m_media;
}

void AS_MediaManager::Load(CPersistentStore& store)
{
    // Read into a local list first, so an exception partway through the record leaves the
    // manager's list as it was.
    MediaList loaded;
    store >> loaded;
    const int32_t version = store.GetFileVersion();
    for (UT_SharedPtr<AS_MediaObj>& media : loaded) {
        // A record may name one object twice; the list holds it once.
        if (!media || std::any_of(m_media.begin(), m_media.end(), [&media](const UT_SharedPtr<AS_MediaObj>& held) {
                return held.Get() == media.Get();
            }))
            continue;
        FixMediaNodePtr(version == 30 || version == 31, media.Get());
        // Appended directly rather than through Add, so observers get no notice for loaded
        // objects.
        m_media.push_back(std::move(media));
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const std::vector<UT_SharedPtr<AS_MediaObj>>& media)
{
    store << static_cast<uint32_t>(media.size());
    for (const UT_SharedPtr<AS_MediaObj>& each : media)
        store << each;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, std::vector<UT_SharedPtr<AS_MediaObj>>& media)
{
    uint32_t count = 0;
    store >> count;
    // Checked before the reserve, so a damaged count is tested against the store's size before
    // memory is set aside for it. The product is 64-bit: a count of 4294967295 asks for 8589934590
    // bytes instead of wrapping round.
    store.RequireRemaining(uint64_t(count) * kLeastMediaBytes);
    std::vector<UT_SharedPtr<AS_MediaObj>> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        UT_SharedPtr<AS_MediaObj> each;
        store >> each;
        read.push_back(std::move(each));
    }
    // The caller's list is replaced only once every entry has been read.
    media = std::move(read);
    return store;
}

/*
 * Keeps a level's drawings in a map by id, beside a name index built from their suffixes, and
 * takes both through records, renames, cloning and file deletion. The map is the source: code that
 * adds, removes or renames a drawing must bring the index along, because name lookup and the next
 * free number read the index alone. A level rename spans three calls: SetLevelName notes the old
 * files, Store registers their deletion, and ClearModifiedFlag forgets them after the save. File
 * paths come from GetFullFileSpec, which joins the root folder with the sub-folder and extension
 * of the derived class.
 */
#include "AS_CommonDrawingLevel.h"

#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_CopyObject.h"
#include "GR_DrawingObj.h"
#include "UT_FormatMessage.h"

#include <algorithm>
#include <limits>

namespace {
// The least bytes of one drawing in the record: its id, an empty suffix, the
// id again, the lock and the has-file or content flag.
constexpr uint64_t kLeastDrawingBytes = 4 + 4 + 4 + 1 + 1;
} // namespace

AS_CommonDrawingLevel::AS_CommonDrawingLevel(const UT_String& name, AS_CommonLevelId id)
    : AS_CommonLevel(name, id)
{ }

AS_CommonDrawingLevel::~AS_CommonDrawingLevel() = default;

void AS_CommonDrawingLevel::Load(CPersistentStore& store)
{
    // CloneDrawings later hands these palettes and this scene id to the deep copy of each
    // drawing's content.
    SetColorContext(store.GetPalettes(), AS_DopeSheetId(store.GetDopeSheetId()));
    AS_CommonLevel::Load(store);
    int32_t lastId = kFirstLastDrawingId;
    uint32_t count = 0;
    store >> lastId >> count;
    // The count is held against the bytes left before anything is built from it: 1000 drawings ask
    // for at least 14000 bytes. The product is formed in 64 bits so that a huge count cannot wrap
    // to a small one.
    store.RequireRemaining(uint64_t(count) * kLeastDrawingBytes);
    // Drawings are read into a local map and swapped in once all are there, so a read that throws
    // part way leaves the level's drawings and index as they were.
    DrawingMap drawings;
    for (uint32_t i = 0; i < count; ++i) {
        DopeSheetDrawingId id = -1;
        store >> id;
        AS_DopeSheetDrawingObj drawing;
        drawing.Load(store);
        // The key is the id in the drawing's own record, not the one read ahead of it; if an id
        // comes twice, the later drawing wins.
        AS_DopeSheetDrawingObj& slot = drawings[drawing.GetDrawingId()];
        slot = drawing;
        slot.SetCreator(this);
    }
    m_drawings.swap(drawings);
    RebuildNameIndex();
    // A new drawing must never take the id of one read here.
    m_lastDrawingId = lastId;
    // The map is ordered, so its last key is the highest id. With a stored last id of 1001 and a
    // drawing 1005, the next new drawing gets 1006.
    if (!m_drawings.empty())
        m_lastDrawingId = std::max(m_lastDrawingId, m_drawings.rbegin()->first);
}

void AS_CommonDrawingLevel::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    store << m_lastDrawingId << static_cast<uint32_t>(m_drawings.size());
    // Storing loads and flags drawing content, which is no change to the
    // shared data itself.
    auto& drawings = const_cast<DrawingMap&>(m_drawings);
    for (auto& [id, drawing] : drawings) {
        store << id;
        drawing.Store(store);
    }
    // Only a store that writes drawing files replaces the old ones.
    if (!store.IsStream1File())
        const_cast<AS_CommonDrawingLevel*>(this)->DeleteFilesUnderOldNames();
}

void AS_CommonDrawingLevel::SetLevelName(const UT_String& name)
{
    if (name == GetLevelName())
        return;
    // Old full names must be collected before the base class takes the new name, because
    // GetDrawingBaseName gives out the current one. Of two renames before one save, A to B to C,
    // the second normally adds nothing: no file was written under B.
    for (auto& entry : m_drawings) {
        AS_DopeSheetDrawingObj& drawing = entry.second;
        const UT_String oldName = drawing.GetName();
        drawing.Rename();
        if (drawing.GetDrawingObj() && FileExists(oldName))
            m_filesUnderOldNames.insert(oldName);
    }
    AS_CommonLevel::SetLevelName(name);
}

void AS_CommonDrawingLevel::DeleteFilesUnderOldNames()
{
    // The set is not emptied here but in ClearModifiedFlag, after a successful save, so a save
    // that failed can register the same files again on the next try.
    for (const UT_String& oldName : m_filesUnderOldNames) {
        // Named back (ignoring case, as some disks do): the file is a
        // drawing's own again.
        const bool named = std::any_of(m_drawings.begin(), m_drawings.end(),
            [&](const auto& entry) { return UT_CompareNoCase(entry.second.GetName(), oldName) == 0; });
        // A plain deletion, recorded after the stores: it runs after a
        // bitmap's pixels were copied from the old file to the new one.
        PL_FileSpec path;
        if (!named && GetFullFileSpec(oldName, path) && CDatabaseManager::FileExists(path))
            CDatabaseManager::AddDeleteFileEntry(path);
    }
}

void AS_CommonDrawingLevel::ClearModifiedFlag(bool)
{
    for (auto& entry : m_drawings)
        entry.second.ClearDrawingModifiedFlag();
    m_filesUnderOldNames.clear();
}

UT_String AS_CommonDrawingLevel::GetDrawingBaseName() const
{
    return GetLevelName();
}

bool AS_CommonDrawingLevel::FileExists(const UT_String& name)
{
    PL_FileSpec path;
    return GetFullFileSpec(name, path) && CDatabaseManager::FileExists(path);
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::InsertDrawing(const DopeSheetDrawingId& id)
{
    // Only a new entry is initialised and indexed. Map nodes do not move, so the returned pointer
    // holds until that drawing is deleted. The last id is left alone: a caller passing a higher
    // one must raise it, as CloneDrawings does, or CreateDrawing could later hand out an existing
    // drawing.
    auto [it, inserted] = m_drawings.try_emplace(id);
    if (inserted) {
        it->second.Init(id, this);
        IndexName(id, it->second.GetNameSuffix());
    }
    return &it->second;
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::CreateDrawing()
{
    return InsertDrawing(++m_lastDrawingId);
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::GetDrawing(const DopeSheetDrawingId& id)
{
    const auto it = m_drawings.find(id);
    return it == m_drawings.end() ? nullptr : &it->second;
}

AS_DopeSheetDrawingObj* AS_CommonDrawingLevel::GetDrawing(const UT_String& name)
{
    // The smallest possible id makes the key sort ahead of each real entry of that name: with "5"
    // used by 1003 and 1007, the search lands on 1003.
    const auto it = m_names.lower_bound(NameKey {name, std::numeric_limits<DopeSheetDrawingId>::min()});
    if (it == m_names.end() || UT_CompareNoCase(it->m_suffix, name) != 0)
        return nullptr;
    return GetDrawing(it->m_id);
}

std::vector<AS_DopeSheetDrawingObj*> AS_CommonDrawingLevel::GetDrawingsNamed(const UT_String& name)
{
    std::vector<AS_DopeSheetDrawingObj*> named;
    for (auto it = m_names.lower_bound(NameKey {name, std::numeric_limits<DopeSheetDrawingId>::min()});
         it != m_names.end() && UT_CompareNoCase(it->m_suffix, name) == 0; ++it) {
        if (AS_DopeSheetDrawingObj* drawing = GetDrawing(it->m_id))
            named.push_back(drawing);
    }
    return named;
}

void AS_CommonDrawingLevel::DeleteDrawing(const DopeSheetDrawingId& id)
{
    // The index keeps its own copy of the suffix, so the entry can still be found after the
    // drawing is gone.
    if (m_drawings.erase(id))
        UnindexName(id);
}

UT_String AS_CommonDrawingLevel::GetNextDrawingName() const
{
    // Only positive numbers can be the largest: an empty level, or one
    // whose names start with no number, proposes 1.
    const int64_t largest = m_numbers.empty() ? 0 : m_numbers.rbegin()->first;
    // The sum is made in 64 bits and capped, so a largest number of INT32_MAX is proposed again
    // instead of overflowing. Suffixes 3 and 12 propose 13.
    return UT_FormatMessage(u"%d", static_cast<int32_t>(std::min<int64_t>(largest + 1, INT32_MAX)));
}

DopeSheetDrawingId AS_CommonDrawingLevel::LoadDrawing(CPersistentStore& store)
{
    AS_DopeSheetDrawingObj drawing;
    drawing.Load(store);
    const DopeSheetDrawingId id = drawing.GetDrawingId();
    // A drawing already held under this id is overwritten, and IndexName then replaces its old
    // index entry.
    AS_DopeSheetDrawingObj& slot = m_drawings[id];
    slot = drawing;
    slot.SetCreator(this);
    IndexName(id, slot.GetNameSuffix());
    m_lastDrawingId = std::max(m_lastDrawingId, id);
    return id;
}

void AS_CommonDrawingLevel::StoreDrawing(CPersistentStore& store, const DopeSheetDrawingId& id)
{
    // An unknown id writes nothing, not even a marker.
    if (AS_DopeSheetDrawingObj* drawing = GetDrawing(id))
        drawing->Store(store);
}

void AS_CommonDrawingLevel::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    m_palettes = palettes;
    m_sceneId = scene;
}

void AS_CommonDrawingLevel::SetCreator()
{
    for (auto& entry : m_drawings)
        entry.second.SetCreator(this);
}

void AS_CommonDrawingLevel::PurgeForDelete()
{
    for (auto& entry : m_drawings)
        entry.second.DeleteDrawing();
}

void AS_CommonDrawingLevel::DeleteAllDrawingFiles()
{
    for (auto& entry : m_drawings) {
        const UT_String name = entry.second.GetName();
        if (FileExists(name))
            DeleteDrawingFiles(name);
    }
}

void AS_CommonDrawingLevel::CloneDrawings(AS_CommonDrawingLevel* source)
{
    if (!source || source == this)
        return;
    // Raised first, because the copies keep the ids of their originals and later new drawings must
    // start above them.
    m_lastDrawingId = std::max(m_lastDrawingId, source->m_lastDrawingId);
    for (auto& [id, original] : source->m_drawings) {
        // If this level already holds the id, that drawing is reused and takes over the original's
        // suffix and template.
        AS_DopeSheetDrawingObj* copy = InsertDrawing(id);
        copy->SetNameSuffix(original.GetNameSuffix());
        copy->SetTemplateId(original.GetTemplateDrawingId(), original.GetTemplateId(), original.GetTemplateVersionId());
        if (GR_DrawingObj* content = original.GetDrawingObj()) {
            GR_DrawingObj* deep = nullptr;
            DB_CopyObject<GR_DrawingObj>(content, deep, m_palettes, m_sceneId);
            if (deep)
                copy->SetDrawingObj(deep);
        }
    }
}

bool AS_CommonDrawingLevel::GetFullFileSpec(const UT_String& name, PL_FileSpec& path) const
{
    // Both folders are tested for access but the file is not, so a drawing that was never saved
    // still gets a path. On false, `path` may be left half built.
    path = m_root;
    if (path.TestAccess(false) != 0)
        return false;
    if (path.Add(GetSubDir()) != 0 || path.TestAccess(false) != 0)
        return false;
    if (path.Add(name) != 0)
        return false;
    path.AddExtension(GetExtension());
    return true;
}

void AS_CommonDrawingLevel::NameSuffixChanged(const AS_DopeSheetDrawingObj& drawing)
{
    // The drawing tells its own id; a copy held elsewhere that points here
    // is not the drawing in the map.
    const auto it = m_drawings.find(drawing.GetDrawingId());
    if (it != m_drawings.end() && &it->second == &drawing)
        IndexName(it->first, drawing.GetNameSuffix());
}

bool AS_CommonDrawingLevel::NameKeyLess::operator()(const NameKey& a, const NameKey& b) const
{
    const int order = UT_CompareNoCase(a.m_suffix, b.m_suffix);
    // The id breaks ties, which lets the set hold several drawings of one name.
    return order != 0 ? order < 0 : a.m_id < b.m_id;
}

void AS_CommonDrawingLevel::IndexName(DopeSheetDrawingId id, const UT_String& suffix)
{
    // Removing the old entry first makes this serve for renames too: going from 4 to 9 lowers the
    // count of 4 and raises that of 9. Set iterators survive other insertions and removals, so
    // they can be kept by id.
    UnindexName(id);
    m_nameOfId[id] = m_names.insert(NameKey {suffix, id}).first;
    if (const int32_t number = UT_W2Int(suffix); number > 0)
        ++m_numbers[number];
}

void AS_CommonDrawingLevel::UnindexName(DopeSheetDrawingId id)
{
    const auto found = m_nameOfId.find(id);
    if (found == m_nameOfId.end())
        return;
    // The number comes from the indexed suffix, since the drawing may already carry its new one. A
    // number goes only when its count reaches zero, so the last key of m_numbers is one still in
    // use.
    if (const int32_t number = UT_W2Int(found->second->m_suffix); number > 0) {
        const auto count = m_numbers.find(number);
        if (count != m_numbers.end() && --count->second == 0)
            m_numbers.erase(count);
    }
    m_names.erase(found->second);
    m_nameOfId.erase(found);
}

void AS_CommonDrawingLevel::RebuildNameIndex()
{
    m_names.clear();
    m_nameOfId.clear();
    m_numbers.clear();
    for (const auto& [id, drawing] : m_drawings)
        IndexName(id, drawing.GetNameSuffix());
}

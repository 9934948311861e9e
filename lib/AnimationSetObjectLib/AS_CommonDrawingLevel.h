#pragma once

#include "AS_CommonLevel.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetId.h"
#include "AS_DrawingObjCreator.h"
#include "PL_FilePath.h"

#include <map>
#include <set>
#include <unordered_map>
#include <vector>

class CM_PaletteList;

// Shared data of drawing levels: every drawing of a set of clones, by id,
// and where their files are kept. The vector and bitmap kinds supply the
// file operations.
class AS_CommonDrawingLevel : public AS_CommonLevel, public AS_DrawingObjCreator
{
public:
    using DrawingMap = std::map<DopeSheetDrawingId, AS_DopeSheetDrawingObj>;

    // Drawing ids handed out start after this one.
    static constexpr DopeSheetDrawingId kFirstLastDrawingId = 1001;

    AS_CommonDrawingLevel() = default;
    explicit AS_CommonDrawingLevel(const UT_String& name, AS_CommonLevelId id = -1);
    ~AS_CommonDrawingLevel() override;
    AS_CommonDrawingLevel(const AS_CommonDrawingLevel&) = delete;
    AS_CommonDrawingLevel& operator=(const AS_CommonDrawingLevel&) = delete;

    // The shared-data record, the last drawing id, then the drawings in id
    // order, each after its id. Reading takes the store's colour context.
    // A store that writes the drawing files also registers the deletion of
    // the files left under the level's earlier names.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    // Reading a drawing's content file stays the creator's.
    using AS_DrawingObjCreator::Load;
    // A new name marks every drawing changed, so that the next save writes
    // each file under its new full name; that save deletes the files under
    // the old names whose content it rewrote, unless a drawing of the level
    // has such a name again by then.
    void SetLevelName(const UT_String& name) override;
    // After a successful save: the files under old names are gone.
    void ClearModifiedFlag(bool all) override;

    UT_String GetDrawingBaseName() const override;
    // Whether the file at the drawing's path exists; false when the path
    // cannot be built.
    bool FileExists(const UT_String& name) override;
    virtual UT_String GetExtension() const = 0;
    virtual UT_String GetSubDir() const = 0;

    // A blank drawing with that id; an existing one stays as it is.
    AS_DopeSheetDrawingObj* InsertDrawing(const DopeSheetDrawingId& id);
    // A blank drawing under the next id.
    AS_DopeSheetDrawingObj* CreateDrawing();
    AS_DopeSheetDrawingObj* GetDrawing(const DopeSheetDrawingId& id);
    // The first drawing, in id order, whose suffix equals `name` ignoring
    // case. Found through the name index, not by walking the drawings.
    AS_DopeSheetDrawingObj* GetDrawing(const UT_String& name);
    // Every drawing whose suffix equals `name` ignoring case, in id order.
    std::vector<AS_DopeSheetDrawingObj*> GetDrawingsNamed(const UT_String& name);
    void DeleteDrawing(const DopeSheetDrawingId& id);
    // One more than the largest number the suffixes start with ("1" when
    // there is none).
    UT_String GetNextDrawingName() const;
    DopeSheetDrawingId LoadDrawing(CPersistentStore& store);
    void StoreDrawing(CPersistentStore& store, const DopeSheetDrawingId& id);
    DrawingMap::iterator BeginDrawing() { return m_drawings.begin(); }
    DrawingMap::iterator EndDrawing() { return m_drawings.end(); }
    std::size_t GetDrawingCount() const { return m_drawings.size(); }
    DopeSheetDrawingId GetLastDrawingId() const { return m_lastDrawingId; }

    void SetRoot(const PL_FileSpec& folder) { m_root = folder; }
    const PL_FileSpec& GetRoot() const { return m_root; }
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    AS_DopeSheetId GetSceneId() const { return m_sceneId; }
    void SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene);
    // Points every drawing at this data's file operations.
    void SetCreator();
    // Drops the content of every drawing; the files stay.
    void PurgeForDelete();
    // Registers the deletion of every drawing file that exists.
    void DeleteAllDrawingFiles();
    // Copies every drawing of `source`, content deep-copied, for a
    // duplicate: the copies count as changed and get files of their own.
    void CloneDrawings(AS_CommonDrawingLevel* source);
    // The folder, the sub-folder, the full drawing name and the extension;
    // false when the folders cannot be read or the path cannot be built.
    bool GetFullFileSpec(const UT_String& name, PL_FileSpec& path) const;
    // Keeps the name index in step when one of this data's drawings is
    // renamed; drawings held elsewhere are ignored.
    void NameSuffixChanged(const AS_DopeSheetDrawingObj& drawing) override;

private:
    // Name index: every drawing under its suffix, ordered by the
    // case-insensitive comparison of names and then by id, so the first
    // entry of an equal name is the one with the lowest id; and how many
    // suffixes start with each positive number, for the next free name.
    struct NameKey
    {
        UT_String m_suffix;
        DopeSheetDrawingId m_id;
    };
    struct NameKeyLess
    {
        bool operator()(const NameKey& a, const NameKey& b) const;
    };
    using NameIndex = std::set<NameKey, NameKeyLess>;

    void IndexName(DopeSheetDrawingId id, const UT_String& suffix);
    void UnindexName(DopeSheetDrawingId id);
    void RebuildNameIndex();

    // Registers the deletion of the files under earlier names.
    void DeleteFilesUnderOldNames();

    DopeSheetDrawingId m_lastDrawingId = kFirstLastDrawingId;
    DrawingMap m_drawings;
    // Full names whose files a rename left behind, their content in memory
    // under the new names. Only these are ever deleted: a file whose
    // content could not be read stays.
    std::set<UT_String> m_filesUnderOldNames;
    PL_FileSpec m_root;
    CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId;
    NameIndex m_names;
    std::unordered_map<DopeSheetDrawingId, NameIndex::iterator> m_nameOfId;
    std::map<int32_t, uint32_t> m_numbers;
};

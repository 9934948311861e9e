#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetLevelType.h"
#include "AS_SoundCol.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"
#include "PL_FilePath.h"
#include "UT_String.h"
#include "VS_RGBA.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AS_CameraLevelObj;
class AS_MediaManager;
class AS_SPCompositionOrder;
class CM_PaletteList;

// One scene: its levels, the level tree that orders them, its name,
// background colour and visibility, its cameras and the folder of its
// drawing files. Removing a level only flags it; the level stays, with its
// id taken, until the scene is stored into a project file.
class CDopeSheetObj : public CPersistentObjBase
{
public:
    struct LevelListElem
    {
        AS_DopeSheetLevelObj* m_level = nullptr;
        bool m_removed = false;
        bool m_deleteFiles = false;
    };

    CDopeSheetObj();
    // A scene with its id and an empty level tree.
    explicit CDopeSheetObj(const AS_DopeSheetId& id);
    ~CDopeSheetObj() override;
    CDopeSheetObj(const CDopeSheetObj&) = delete;
    CDopeSheetObj& operator=(const CDopeSheetObj&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The clips of the sound levels the scene shows, in column order.
    AS_SoundCol GetSoundClips() const;

    void Initialize(const AS_DopeSheetId& id, const UT_String& name, CM_PaletteList* palettes);

    const AS_DopeSheetId& GetId() const { return m_id; }
    AS_SPCompositionOrder* GetSPCompositionOrder() { return m_compositionOrder.get(); }
    const AS_SPCompositionOrder* GetSPCompositionOrder() const { return m_compositionOrder.get(); }
    AS_CameraLevelObj* GetCurrentCamera() const { return m_currentCamera; }
    void SetCurrentCamera(AS_CameraLevelObj* camera) { m_currentCamera = camera; }
    AS_CameraLevelObj* GetDefaultCamera() const { return m_defaultCamera.get(); }
    CM_PaletteList* GetPalList() const { return m_palettes; }
    VS_RGBA GetBackgroundColor() const { return m_backgroundColor; }
    bool IsVisible() const { return m_visible; }
    // Whether the scene takes part in whole-project exports.
    void SetVisible(bool visible) { m_visible = visible; }
    UT_String GetName() const { return m_name; }
    void Rename(const UT_String& name) { m_name = name; }
    // Entries of the level list, removed ones included.
    int GetNumberOfLevel() const { return static_cast<int>(m_levels.size()); }
    bool CanAddLevel(AS_DopeSheetLevelType, int) const { return true; }

    DopeSheetLevelId GetNextLevelId() { return ++m_levelIdCounter; }
    // Null when the id was never added; removed levels are found until the
    // next project store.
    AS_DopeSheetLevelObj* GetLevelPtr(DopeSheetLevelId id) const;
    // The first live level on that shared data. Not an overload of
    // GetLevelPtr: both ids are plain 32-bit integers, so a bare level id
    // would pick the shared-data lookup.
    AS_DopeSheetLevelObj* GetLevelPtrForCommonId(AS_CommonLevelId id) const;
    bool IsLevelIdExist(DopeSheetLevelId id) const { return m_levelMap.count(id) != 0; }
    // Changes whenever a level id comes to name another level or none, and
    // differs between any two scenes of the process: a level found by id
    // stays the one found while this number stays.
    uint64_t GetLevelMapRevision() const { return m_levelMapRevision; }
    AS_CameraLevelObj* FindCamera(DopeSheetLevelId id) const;
    // A live level other than `id` sharing its data whose id is not among
    // [ignoreBegin, ignoreEnd) of a caller's list of ids (a removal asks
    // whether the data outlives the levels it takes away); null when `id`
    // names no clonable level or there is none.
    AS_DopeSheetLevelObj* FindCloneBrotherLevel(DopeSheetLevelId id,
        std::vector<DopeSheetLevelId>::const_iterator ignoreBegin,
        std::vector<DopeSheetLevelId>::const_iterator ignoreEnd) const;

    // Whether a live level has the name, ignoring case.
    bool CheckLevelName(const UT_String& name) const;
    UT_String UniqLevelName(const UT_String& name) const;
    // Vector, bitmap, sound and media-link levels: the kinds the exposure
    // sheet shows as columns, one of which a scene always keeps.
    static bool IsColumnKind(AS_DopeSheetLevelType type);
    // Whether a live level of a column kind would remain.
    bool CanDeleteLevelList(const std::vector<DopeSheetLevelId>& ids) const;

    // Takes ownership. A level whose id is mapped already replaces the
    // mapped one in its place in the list. True, also for null (ignored).
    bool AddLevel(AS_DopeSheetLevelObj* level);
    // Flags the level removed and takes it out of the level tree.
    void DeleteLevel(DopeSheetLevelId id, bool deleteFiles);
    // Adds a clone of the level sharing its data under `newId` (-1: the
    // next id of the counter); `withContent` is handed to the clone. The
    // clone's id, or -1 when the level is missing or cannot be cloned.
    DopeSheetLevelId CloneLevel(DopeSheetLevelId id, DopeSheetLevelId newId, bool withContent);

    void AddDefaultCamera(int width, int height);
    void AddDefaultLevels(int width, int height);
    void AddDefaultLevelsForNewScene(int width, int height);
    void UpdateCameraSettings(unsigned width, unsigned height);

    // The last frame of the level tree's frame range.
    int GetDSMaxRange() const;
    void InvalidateFrameRange();
    int GetNumberOfVisibleFrames() const;

    // The project's media; the scene's media-link levels take it too.
    void SetMediaManager(AS_MediaManager* manager);
    AS_MediaManager* GetMediaManager() const { return m_mediaManager; }
    // The scene's own folder: "Scene-%03d" of the id below the root.
    PL_FileSpec GetRootDir() const;
    void SetRootDir(const PL_FileSpec& root);
    // The "Bitmap" and "Drawing" subfolders; true when both exist after.
    bool CreateDirectories() const;
    void DeleteAllFiles();
    void ClearModifiedFlag(bool flag);

    const std::vector<LevelListElem>& GetLevelList() const { return m_levels; }

private:
    void PurgeRemovedLevels();
    void ClearLevels();
    static uint64_t NextLevelMapRevision();

    std::vector<LevelListElem> m_levels;
    std::map<int32_t, AS_DopeSheetLevelObj*> m_levelMap;
    uint64_t m_levelMapRevision = NextLevelMapRevision();
    int32_t m_levelIdCounter = 2000;
    AS_DopeSheetId m_id;
    UT_String m_name;
    bool m_visible = true;
    std::unique_ptr<AS_SPCompositionOrder> m_compositionOrder;
    PL_FileSpec m_rootDirectory;
    AS_CameraLevelObj* m_currentCamera = nullptr;
    std::unique_ptr<AS_CameraLevelObj> m_defaultCamera;
    CM_PaletteList* m_palettes = nullptr;
    AS_MediaManager* m_mediaManager = nullptr;
    VS_RGBA m_backgroundColor {255, 255, 255, 255};
};

// Scene ids as one 32-bit integer; background colours as four bytes in the
// order red, blue, green, alpha.
CPersistentStore& operator<<(CPersistentStore& store, const VS_RGBA& color);
CPersistentStore& operator>>(CPersistentStore& store, VS_RGBA& color);

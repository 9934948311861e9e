#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetNotifProxy.h"
#include "CPersistentObjBase.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <map>
#include <memory>
#include <vector>

class AS_CellIterator;
class AS_MediaManager;
class AS_SoundFileManager;
class CDopeSheetObj;
class CM_Palette;
class CM_PaletteList;
class CPenStyleList;
class PR_UserColorSettings;
class TB_TemplateNode;
class UT_Id;
class UT_UndoRedoManager;

// The whole project in memory: the scenes with their order, the current
// scene and everything the scenes share. The root record of the project
// file ("AnimationSet").
class CAnimationSetObj : public CPersistentObjBase
{
public:
    // 1: the current dope sheet is a scene of the project; 0: a linked
    // template opened for editing.
    enum SceneType : int32_t
    {
        kTemplate = 0,
        kScene = 1
    };

    struct DopeSheetNode
    {
        CDopeSheetObj* m_scene = nullptr;
        bool m_removed = false;
        bool m_deleteFiles = false;
    };

    // The current animation set (the open project); null while none is open.
    static CAnimationSetObj* s_pAS;

    CAnimationSetObj();
    ~CAnimationSetObj() override;
    CAnimationSetObj(const CAnimationSetObj&) = delete;
    CAnimationSetObj& operator=(const CAnimationSetObj&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    AS_DopeSheetNotifProxy& GetDopeSheetNotifProxy() { return *m_notifProxy; }
    CM_PaletteList* GetMainPaletteList() const { return m_mainPaletteList.get(); }
    CPenStyleList* GetPenStyles() const { return m_penStyles.get(); }
    UT_UndoRedoManager* GetUndoRedoManager() const { return m_undoRedoManager.get(); }
    PR_UserColorSettings* GetTimelineSettings() const { return m_columnSettings.get(); }
    AS_MediaManager* GetMediaManager() const { return m_mediaManager.get(); }
    AS_SoundFileManager* GetSoundFileManager() const { return m_soundFileManager.get(); }
    int32_t GetFrameRate() const { return m_frameRate; }
    int32_t GetSceneWidth() const { return m_sceneWidth; }
    int32_t GetSceneHeight() const { return m_sceneHeight; }
    int32_t GetFileVersion() const { return m_fileVersion; }
    CDopeSheetObj* GetCurrentDopeSheet() const { return m_currentDopeSheet; }
    PL_FileSpec GetRootDirectory() const { return m_rootDirectory; }
    UT_String Get_AnimationSet_Name() const { return m_name; }
    void Set_AnimationSet_Name(const UT_String& name) { m_name = name; }
    void SetModified(bool modified) { m_modified = modified; }
    bool GetSoundFolderFlag() const { return m_soundFolderFlag; }
    void SetSoundFolderFlag(bool flag) { m_soundFolderFlag = flag; }

    // The current scene's palette list; null without a current scene.
    CM_PaletteList* GetCurrentPaletteList() const;
    CM_Palette* CreateDefaultPalette();
    void CreateDefaultPenStyles();
    bool IsCurrDSaScene() const { return m_sceneType == kScene; }
    bool IsCurrDSaTemplate() const { return m_sceneType == kTemplate; }

    // The live scene of that id, else the dope sheet of the linked animation
    // (media object) with that id when it is loaded; null otherwise. Nothing
    // is loaded here.
    CDopeSheetObj* GetDopeSheet(const AS_DopeSheetId& id) const;
    // The scenes in the user's order.
    const std::vector<CDopeSheetObj*>& GetDopeSheetOrder() const { return m_order; }
    // Makes the dope sheet current, with its default camera, and points the
    // global cell iterator and the selection manager at it. Sends no notice.
    void SetCurrentDopeSheet(CDopeSheetObj* scene, SceneType type);
    // The scene of that id (removed or not) as a scene, else the linked
    // animation with that id, loaded first, as a template. Nothing changes
    // when neither has the id or the linked animation cannot be loaded.
    void SetCurrentDopeSheet(const AS_DopeSheetId& id);
    // Takes ownership. A scene whose id is mapped replaces the mapped one;
    // the scene goes before the one at `position`, or last when `position`
    // (taken as unsigned) is past the end.
    void AddDopeSheet(CDopeSheetObj* scene, int position);
    TB_TemplateNode* FindTemplateNode(const UT_Id& id) const;

    void SettingsChanged(int frameRate, int width, int height);
    void SetRootDirectory(const PL_FileSpec& folder);
    bool CreateDirectories() const;
    bool IsSomethingModified() const;
    void SaveWasSuccessfull();

    // Binds the iterator to the current scene with one cell selected: its
    // current cell, the frame kept within the scene's frames and the level
    // followed into the scene's tree (visible index 0 when it is not shown
    // there, or, with `force`, when it is not a drawing, sound or media-link
    // level). Nothing without a current scene.
    void ValidateIterator(AS_CellIterator& iterator, bool force) const;

    // A new project with a first scene of the given name (the default scene
    // name when empty), sized from the preferences.
    void InitializeEmptyAnim(const UT_String& name);

private:
    void PurgeRemovedScenes();
    // Renumbers the fonts of every text layer from the stored table's
    // numbering (index -> name) to this machine's.
    void RemapFonts(const std::map<unsigned, UT_String>& table);

    int32_t m_nextSceneId = 1;
    std::map<int32_t, DopeSheetNode> m_sceneMap;
    std::vector<CDopeSheetObj*> m_order;
    CDopeSheetObj* m_currentDopeSheet = nullptr;
    SceneType m_sceneType = kScene;
    UT_String m_name;
    PL_FileSpec m_rootDirectory;
    std::unique_ptr<CM_PaletteList> m_mainPaletteList;
    std::unique_ptr<CPenStyleList> m_penStyles;
    std::unique_ptr<PR_UserColorSettings> m_columnSettings;
    std::unique_ptr<UT_UndoRedoManager> m_undoRedoManager;
    std::unique_ptr<AS_DopeSheetNotifProxy> m_notifProxy;
    bool m_modified = false;
    std::unique_ptr<AS_MediaManager> m_mediaManager;
    std::unique_ptr<AS_SoundFileManager> m_soundFileManager;
    int32_t m_frameRate = 12;
    int32_t m_sceneHeight = 375;
    int32_t m_sceneWidth = 500;
    mutable int32_t m_fileVersion = 58;
    bool m_soundFolderFlag = true;
};

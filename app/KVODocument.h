#pragma once

#include "KUI_PrjFile.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <QObject>

#include <memory>

class CAnimationSetObj;
class GUT_CmdUI;
class SPO_SettingsMgr;

// The open project: its animation set, which is the current one while the
// document lives, and the packed project file it is saved to, with the
// working folder the project lives in meanwhile. The document has the
// application build its GUI once the animation set exists and tear it down
// again when the document goes. A save that fails in any step says so and
// leaves the document modified and the old project file whole.
class KVODocument : public QObject
{
    Q_OBJECT

public:
    static constexpr unsigned kThumbnailSize = 100;

    // Where a document was saved away so that it can be reopened as it was.
    struct TemporarySavedDocumentInfo
    {
        bool modified = false;
        KUI_PreviewPrjFile descriptor;
        // Working folder + project name + "." + project extension.
        UT_String projectPath;
    };

    explicit KVODocument(QObject* parent = nullptr);
    ~KVODocument() override;

    // A new project.
    void InitDocument();
    // A project opened from a packed file; throws std::runtime_error
    // ("cannot open file") after the user was told why.
    void InitDocument(const PL_FileSpec& projectFile);
    // A project reopened from a temporary save; throws as above.
    void InitDocument(const TemporarySavedDocumentInfo& info);

    CAnimationSetObj* GetAnimationSet() const { return m_animationSet.get(); }
    // The project's scene-planning settings, made with its animation set.
    SPO_SettingsMgr* GetSceneSettings() const { return m_sceneSettings.get(); }
    const KUI_PreviewPrjFile& GetProjectFile() const { return m_projectFile; }
    UT_String GetTitle() const;
    bool IsModified() const;
    void SetModifiedFlag(bool modified);

    // True when the document may close: unmodified, or the user chose not
    // to save, or chose to save and the save succeeded.
    bool CanCloseDocument(bool quitting);
    // Saves the document into a working folder of its own and describes it
    // in `info` (changed only on success).
    bool SaveToTmpFolder(TemporarySavedDocumentInfo& info);

    // Opens the library's global templates when the product keeps them.
    void InitTemplateManager();
    bool UpgradeWantedOrNotNeeded();
    void BeforeSave();
    void AfterSave(bool saved);

    // Copies the files of `source` into `destination`, folders included,
    // leaving out names beginning with "."; false, naming the file, when a
    // folder cannot be made or a file cannot be read or written.
    static bool copyDirectoryContent(const PL_FileSpec& source, const PL_FileSpec& destination);
    // The project's thumbnail: the first cell of the current scene, 100 by
    // 100 pixels on white, as a PNG file.
    static bool WriteThumbnail(const CAnimationSetObj& set, const UT_String& path);

public Q_SLOTS:
    bool save();
    void updateSave(GUT_CmdUI* i_cmdUI);
    bool saveAs();
    void undo();
    void updateUndo(GUT_CmdUI* i_cmdUI);
    void redo();
    void updateRedo(GUT_CmdUI* i_cmdUI);

private:
    bool DoFileSave(bool keepModifiedMarks, bool force);
    bool DoFileSaveAs();
    void GenerateThumbnailAndTemplateAndColorPots();

    // Preview files, then the pack; false when packing failed.
    bool FinishSave();
    void CreateAnimationSet();
    // Loads the newest project file of the working folder; false on failure.
    bool LoadFromWorkingFolder(const UT_String& folder);
    void ResetBackgroundList();
    void DiscardAnimationSet();
    void ResetUndo();

    // Drops the unpack cache's copy of a project file that the working
    // folder has run ahead of, so that the next open reads the file.
    void ForgetWorkingFolderIfAhead();

    bool m_beforeSave = false;
    bool m_afterSave = false;
    // The working folder holds writes that the packed file does not (a save
    // whose pack failed, or a store that failed half-way).
    bool m_workingFolderAhead = false;
    std::unique_ptr<CAnimationSetObj> m_animationSet;
    std::unique_ptr<SPO_SettingsMgr> m_sceneSettings;
    KUI_PreviewPrjFile m_projectFile;
};

/*
 * Holds one open project: it creates or loads the animation set, saves it, and answers the undo
 * and save commands. A save runs in two stages: DoFileSave stores the set into the project's
 * working folder, then FinishSave adds the by-products and packs that folder into the project
 * file. m_workingFolderAhead links the stages: it is raised before a store and lowered once the
 * packing succeeds, so that closing in between drops the stale folder. Loading goes the other way,
 * from the newest project file in the working folder into a fresh set. Code outside the class
 * finds the current set through CAnimationSetObj::s_pAS, so creating and discarding the set also
 * maintain that pointer.
 */
#include "KVODocument.h"

#include "AS_CellIterator.h"
#include "CAnimationSetObj.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_SaveLog.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "DS_BkgAutoExtention.h"
#include "GUT_CmdUI.h"
#include "GUT_FileDialog.h"
#include "GUT_IdleTimeValidator.h"
#include "GUT_ProgressWnd.h"
#include "GUT_WaitCursor.h"
#include "KVOApplication.h"
#include "KVO_RecentFileList.h"
#include "MMX_FrameRenderer.h"
#include "SPO_SettingsMgr.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "TB_ArtLibrary.h"
#include "TB_CatalogRootNode.h"
#include "TB_TemplateMgr.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_MultipleInstancesUtil.h"
#include "UT_UndoRedoManager.h"
#include "UT_UnzipMgr.h"
#include "VL_CameraView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Text of the exceptions thrown by the InitDocument overloads. Where the user is to see a reason,
// a separate message is shown before the throw.
const char* const kCannotOpen = "cannot open file";
// Format versions up to this one are upgraded when written.
constexpr int32_t kLastOldFormat = 57;

// The extension comes without its dot; callers put "." or "*." in front. Without a configuration
// it falls back to "plp".
UT_String ProjectExtension()
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_ConfigKey::kProjectExtension) : UT_String(u"plp");
}

// A missing configuration reads as false, so the optional steps guarded by such a flag are then
// skipped.
bool ConfigFlag(UT_Config::BoolConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(key);
}

// The newest file of `folder` with the project extension: the first in name
// order (ignoring case) among those modified last.
QString NewestProjectFile(const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.") + ProjectExtension().ToQString()},
        QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QString chosen;
    QDateTime newest;
    for (const QFileInfo& entry : entries) {
        const QDateTime time = entry.lastModified();
        // The first entry is taken whatever its time. After that only a strictly later time wins,
        // so a tie keeps the earlier name: with a.plp and b.plp both modified at 10:00, a.plp is
        // chosen.
        if (chosen.isEmpty() || time > newest) {
            chosen = entry.absoluteFilePath();
            newest = time;
        }
    }
    return chosen;
}

UT_String Text(const char16_t* id, const char* table = nullptr)
{
    return UT_LoadString(UT_String(id), table);
}

// The art library's templates go with every save of the project; the
// library's panel saves them when there is one, else the template manager
// does it alone. Either way the project's undo history takes its present
// depth as the templates' saved state.
void SaveLibraryTemplates()
{
    KVOApplication* application = KVOApplication::Instance();
    if (TB_ArtLibrary* library = application ? application->GetTemplateBrowser() : nullptr) {
        library->SaveTemplates();
        return;
    }
    TB_TemplateMgr::SaveTemplates(false, false);
    TB_TemplateMgr::GetInstance()->SaveWasSuccessfull(false);
}

// The window's unsaved-changes mark follows the document at once after the
// document's own commands; after every other change it follows on the next
// pass over the commands' states.
void ShowModifiedState()
{
    if (KVOApplication* application = KVOApplication::Instance())
        application->UpdateWindowModified();
}

// Packed projects left at the top of the temporary folder belong to no open
// project: a temporary save, which replaces the project's files, takes them
// away.
void RemoveProjectFilesOfTempFolder()
{
    const UT_Config* config = UT_Config::Instance();
    if (!config)
        return;
    const QDir folder(UT_ProductTempFolder().ToQString());
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (config->IsProjectFile(UT_String(entry.fileName())))
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

KVODocument::KVODocument(QObject*)
{
    setObjectName(QStringLiteral("Document"));
    // Passing this as the context ties the connection to the document: Qt drops it when the
    // document is destroyed, so the idle signal needs no explicit disconnect.
    connect(GUT_IdleTimeValidator::GetInstance(), &GUT_IdleTimeValidator::validate, this, &ShowModifiedState);
}

// The order matters: the application hears of the close while the set still exists, then the set
// goes, and only then is the working folder forgotten, as the decision rests on m_projectFile and
// the flag rather than on the set.
KVODocument::~KVODocument()
{
    // A document whose opening failed has already discarded its set, so no close is announced for
    // it.
    if (m_animationSet) {
        if (KVOApplication* application = KVOApplication::Instance())
            application->OnCloseDocument();
    }
    DiscardAnimationSet();
    ForgetWorkingFolderIfAhead();
    if (KVOApplication* application = KVOApplication::Instance())
        application->setStyleSheet(QString());
    TB_TemplateMgr::Clear();
}

// Called on closing. If stores went into the working folder without being packed, the folder's
// cache entry is cleared, so that the abandoned state does not stand in for the content of the
// project file. The flag is lowered first, which makes a second call do nothing.
void KVODocument::ForgetWorkingFolderIfAhead()
{
    if (!m_workingFolderAhead)
        return;
    m_workingFolderAhead = false;
    // A project never packed has nothing to read back: its folder stays.
    const QFileInfo packed(m_projectFile.filePath().ToQString());
    // A new project has a relative path such as "Untitled.plp" and fails the first test; a project
    // whose file has vanished fails the second. Both keep their folder, the one place that holds
    // their data.
    if (packed.isAbsolute() && packed.isFile())
        UT_UnzipMgr::GetInstance()->ClearCacheEntry(m_projectFile.filePath());
}

// The settings manager is given the raw pointer of the set, so the set has to be created first.
// The global pointer is published here too, before anything is loaded or initialized.
void KVODocument::CreateAnimationSet()
{
    m_animationSet = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::s_pAS = m_animationSet.get();
    m_sceneSettings = std::make_unique<SPO_SettingsMgr>(m_animationSet.get());
}

void KVODocument::DiscardAnimationSet()
{
    // The global pointer is cleared only while it still names this document's set. If another
    // document has published its own set since, that one stays current.
    if (CAnimationSetObj::s_pAS == m_animationSet.get())
        CAnimationSetObj::s_pAS = nullptr;
    m_animationSet.reset();
    m_sceneSettings.reset();
}

// Run at the end of each InitDocument, so that the steps of building or loading cannot be undone
// and the state reached counts as unmodified, both for the set and for the global templates. The
// set must exist.
void KVODocument::ResetUndo()
{
    if (UT_UndoRedoManager* undo = m_animationSet->GetUndoRedoManager()) {
        undo->ClearAll();
        undo->SetAnimationSetUnmodifiedMarker();
        undo->SetGlobalTemplatesUnmodifiedMarker();
    }
}

void KVODocument::InitTemplateManager()
{
    if (ConfigFlag(UT_ConfigKey::kLoadGlobalTemplates))
        TB_TemplateMgr::GetInstance()->LoadGlobals();
}

// Builds an empty, untitled project. The set is filled before the application is told of the new
// document, and the undo history is cleared last, so that nothing done here counts as a change.
void KVODocument::InitDocument()
{
    CreateAnimationSet();
    m_animationSet->InitializeEmptyAnim(UT_String());
    const UT_String name = Text(u"Untitled");
    m_animationSet->Set_AnimationSet_Name(name);
    // A relative path: the first Save of a new project asks where to go.
    m_projectFile = KUI_PreviewPrjFile(name + u"." + ProjectExtension(), true);
    // The scene's palette list is there from the start, empty: the strip's
    // colours come from the default palette.
    if (m_animationSet->GetMainPaletteList())
        m_animationSet->CreateDefaultPalette();
    m_animationSet->CreateDefaultPenStyles();
    InitTemplateManager();
    m_animationSet->SetCurrentDopeSheet(m_animationSet->GetCurrentDopeSheet(), CAnimationSetObj::kScene);
    if (KVOApplication* application = KVOApplication::Instance())
        application->OnNewDocument();
    ResetBackgroundList();
    ResetUndo();
}

void KVODocument::ResetBackgroundList()
{
    // At the first user level the backgrounds follow the project just made
    // or opened, and none of another project stays listed.
    KVOApplication* application = KVOApplication::Instance();
    // Does nothing in a phase other than 1 or while there is no set, so callers need not check
    // either.
    if (!application || application->GetPhase() != 1 || !m_animationSet)
        return;
    DS_BkgAutoExtention* backgrounds = DS_BkgAutoExtention::GetInstance();
    backgrounds->Register();
    backgrounds->AllImageLevelsAsBkg(m_animationSet->GetCurrentDopeSheet(), false);
}

bool KVODocument::LoadFromWorkingFolder(const UT_String& folder)
{
    const QString file = folder.empty() ? QString() : NewestProjectFile(folder.ToQString());
    if (file.isEmpty())
        return false;
    return CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String(file)), m_animationSet.get());
}

// Opens a packed project. The set gets its root folder and name first, then the file and the
// unpacked folder are checked, and only then is anything loaded. On failure the set is discarded
// and the exception goes on to the caller, who must be ready for it.
void KVODocument::InitDocument(const PL_FileSpec& projectFile)
{
    try {
        CreateAnimationSet();
        m_projectFile = KUI_PreviewPrjFile(projectFile.GetFilePath(), false);
        const UT_String folder = m_projectFile.workingFolder();
        if (!folder.empty())
            m_animationSet->SetRootDirectory(PL_FileSpec(folder));
        m_animationSet->Set_AnimationSet_Name(projectFile.GetName(false));
        // Checked ahead of the folder's content so that a missing file gets its own message
        // instead of being reported as something that is not a project.
        if (!projectFile.IsValid() || !projectFile.IsFile()) {
            UT_ErrorMessage(UT_FormatMessage(Text(u"IDS_QYR_ANIM_NOT_FOUND"), projectFile.GetFilePath()));
            throw std::runtime_error(kCannotOpen);
        }
        // A refused or broken archive (nothing could be unpacked), or one
        // that holds no project, such as an empty or a foreign zip file.
        if (folder.empty() || NewestProjectFile(folder.ToQString()).isEmpty()) {
            UT_ErrorMessage(UT_FormatMessage(Text(u"IDS_QYR_NOT_A_PROJECT"), projectFile.GetFilePath()));
            throw std::runtime_error(kCannotOpen);
        }
        InitTemplateManager();
        // A load that fails here throws without a message of its own, unlike the two checks above.
        if (!LoadFromWorkingFolder(folder))
            throw std::runtime_error(kCannotOpen);
        // Name and root folder are set again because the load has just filled the set: the title
        // must follow the file that was opened, and the root must be the working folder, whatever
        // the stored data says.
        m_animationSet->Set_AnimationSet_Name(projectFile.GetName(false));
        m_animationSet->SetRootDirectory(PL_FileSpec(folder));
        m_animationSet->SetCurrentDopeSheet(m_animationSet->GetCurrentDopeSheet(), CAnimationSetObj::kScene);
        if (KVOApplication* application = KVOApplication::Instance())
            application->OnNewDocument();
        ResetBackgroundList();
        // A project of an older format keeps its own modified flag.
        ResetUndo();
    } catch (...) {
        // Discarding also clears the global pointer, so that no half-loaded set can be reached
        // through it after the exception.
        DiscardAnimationSet();
        throw;
    }
}

// Reopens what SaveToTmpFolder wrote, from the info it filled in. The descriptor is taken over as
// it is, so the working folder is used directly, and that folder must still exist. Failure
// discards the set and rethrows, as for a packed project.
void KVODocument::InitDocument(const TemporarySavedDocumentInfo& info)
{
    try {
        CreateAnimationSet();
        m_projectFile = info.descriptor;
        const PL_FileSpec path(info.projectPath);
        // The root is the folder that contains the project file: for a path "/work/Walk.plp" it
        // becomes "/work".
        PL_FileSpec root = path;
        root.Up();
        m_animationSet->SetRootDirectory(root);
        const UT_String folder = m_projectFile.workingFolder();
        if (folder.empty() || !QFileInfo(folder.ToQString()).isDir())
            throw std::runtime_error(kCannotOpen);
        InitTemplateManager();
        if (!LoadFromWorkingFolder(folder))
            throw std::runtime_error(kCannotOpen);
        m_animationSet->Set_AnimationSet_Name(path.GetName(false));
        m_animationSet->SetRootDirectory(root);
        m_animationSet->SetCurrentDopeSheet(m_animationSet->GetCurrentDopeSheet(), CAnimationSetObj::kScene);
        if (KVOApplication* application = KVOApplication::Instance())
            application->OnNewDocument();
        ResetBackgroundList();
        ResetUndo();
        // Changes saved only into the working folder are not in the file.
        m_workingFolderAhead = info.modified;
        // This has to come after ResetUndo, which marks the present state as unmodified. The set's
        // own flag then carries the change over, as the undo history is empty.
        if (info.modified)
            m_animationSet->SetModified(true);
    } catch (...) {
        DiscardAnimationSet();
        throw;
    }
}

UT_String KVODocument::GetTitle() const
{
    return m_animationSet ? m_animationSet->Get_AnimationSet_Name() : Text(u"Untitled");
}

bool KVODocument::IsModified() const
{
    return m_animationSet && m_animationSet->IsSomethingModified();
}

void KVODocument::SetModifiedFlag(bool modified)
{
    if (m_animationSet)
        m_animationSet->SetModified(modified);
}

// Tells whether the document may go. Answer 1 saves, and the close depends on the result, so
// cancelling the file dialog or a failed save keeps the document open. Answer 2 gives up the
// changes; any other answer stops the close.
bool KVODocument::CanCloseDocument(bool quitting)
{
    if (!IsModified())
        return true;
    switch (UT_AskSaveChange(quitting, GetTitle(), UT_String())) {
    case 1:
        return save();
    case 2:
        return true;
    default:
        return false;
    }
}

// Asks before an old project is rewritten in the newer format. A file version of 58 passes without
// a question, one of 57 brings up the message box, and only its first button, Yes, lets the save
// go on.
bool KVODocument::UpgradeWantedOrNotNeeded()
{
    if (!m_animationSet || m_animationSet->GetFileVersion() > kLastOldFormat)
        return true;
    return UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
               UT_LoadString(UT_String(u"IDS_DB_WILL_UPGRADE_AS"), "DB_Strings"), UT_String(u"Yes"), UT_String(u"No"),
               UT_String())
        == 1;
}

// Opens the bracket that AfterSave closes. While m_beforeSave is set a further call does nothing,
// so the background import is not reverted twice; lowering m_afterSave is what lets the next
// AfterSave run.
void KVODocument::BeforeSave()
{
    if (m_beforeSave)
        return;
    m_afterSave = false;
    // An imported background image is never written into the project.
    if (KVOApplication* application = KVOApplication::Instance())
        application->RevertBkgImport();
    m_beforeSave = true;
}

// Brings the background import back whether or not the save worked, then raises m_afterSave so
// that a repeated call has no effect until the next BeforeSave.
void KVODocument::AfterSave(bool saved)
{
    if (m_afterSave)
        return;
    m_beforeSave = false;
    if (KVOApplication* application = KVOApplication::Instance())
        application->RepeatBkgImport();
    // The set's own flag may be the only mark of a change (after a reload):
    // it goes only with a save that worked.
    if (saved && m_animationSet)
        m_animationSet->SetModified(false);
    m_afterSave = true;
}

// Returns true only when the project file itself was written. An unmodified document or a refused
// upgrade stores nothing and gives false as well. A project without a valid target goes through
// the file dialog instead.
bool KVODocument::save()
{
    if (ConfigFlag(UT_ConfigKey::kSaveAlwaysSavesAs))
        return saveAs();
    if (!m_animationSet)
        return false;
    BeforeSave();
    bool saved = false;
    const PL_FileSpec target = m_projectFile.AsFileSpec();
    if (!target.IsValid())
        saved = DoFileSaveAs();
    else if (DoFileSave(false, false))
        saved = FinishSave();
    // Runs on success and failure alike, since the background import has to be restored in both
    // cases; the result only decides whether the modified flag is lowered.
    AfterSave(saved);
    ShowModifiedState();
    return saved;
}

bool KVODocument::saveAs()
{
    if (!m_animationSet)
        return false;
    BeforeSave();
    const bool saved = DoFileSaveAs();
    AfterSave(saved);
    ShowModifiedState();
    return saved;
}

// Second stage of a save, for a working folder that DoFileSave has just filled. The thumbnail,
// template and colours are made before the packing so that they go into the project file; if one
// of them cannot be made, the save still goes on.
bool KVODocument::FinishSave()
{
    GenerateThumbnailAndTemplateAndColorPots();
    if (m_projectFile.Save()) {
        m_workingFolderAhead = false;
        return true;
    }
    // The working folder holds the saved state, the project file does not:
    // the document stays modified.
    m_animationSet->SetModified(true);
    return false;
}

// First stage of a save: stores the set into the working folder under a save journal held here, so
// that the commit happens in this method. With force the set is stored even if unmodified, and the
// upgrade question is skipped. Without force, keepModifiedMarks set to true means nothing is
// stored.
bool KVODocument::DoFileSave(bool keepModifiedMarks, bool force)
{
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    const UT_String caption = UT_LoadString(UT_String(u"IDS_DB_ERROR_SAVE_AS"), "DB_Strings");
    errors->SetHeaderIfNone(caption);
    bool stored = false;
    {
        GUT_WaitCursor wait;
        const bool wanted = force || (!keepModifiedMarks && m_animationSet->IsSomethingModified());
        if (wanted && (force || UpgradeWantedOrNotNeeded())) {
            m_animationSet->SetSoundFolderFlag(false);
            const UT_String folder = m_projectFile.workingFolder();
            // Even a store that fails may have written some of its files.
            m_workingFolderAhead = true;
            stored = !folder.empty() && CDatabaseManager::StoreAnimationSet(PL_FileSpec(folder), m_animationSet.get());
        }
    }
    errors.Dec();
    UT_String why;
    // The journal is released even if nothing was stored. The message below is for one case only:
    // the store went through but its commit did not.
    const bool committed = CDatabaseManager::ReleaseSaveLog(journal, &why);
    if (stored && !committed)
        UT_MessageBox(UT_MessageHandler::kError, caption, why, UT_String(), UT_String(), UT_String());
    stored = stored && committed;
    // The modified marks are cleared only after the commit, so a store that was rolled back at the
    // end leaves the document modified.
    if (stored && !keepModifiedMarks)
        m_animationSet->SaveWasSuccessfull();
    if (stored)
        SaveLibraryTemplates();
    return stored;
}

// Asks for a file, moves the project to a working folder of its own and saves it there. Refusing
// the upgrade or cancelling the dialog returns false before anything has changed; a later failure
// restores the old name, root and project file.
bool KVODocument::DoFileSaveAs()
{
    if (!UpgradeWantedOrNotNeeded())
        return false;
    const UT_String extension = ProjectExtension();
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    UT_String name = m_animationSet->Get_AnimationSet_Name();
    // The extension is added only if the name lacks it: "Walk" is proposed as "Walk.plp", while
    // "Walk.plp" stays as it is.
    if (!PL_FileSpec(documents.GetFilePath() + u"/" + name).HasExtension(extension))
        name = name + u"." + extension;
    PL_FileSpec chosen = GUT_FileDialog::GetSaveAsFileName(
        documents, name, UT_String(), extension, nullptr, "OpenSaveDoc", Text(u"IDS_QYR_SAVE_AS"));
    if (!chosen.IsValid())
        return false;
    GUT_WaitCursor wait;
    if (!chosen.HasExtension(extension))
        chosen.AddExtension(extension);

    // State to go back to if the save fails; it must be taken before the name, root and project
    // file are switched below.
    const UT_String oldName = m_animationSet->Get_AnimationSet_Name();
    const PL_FileSpec oldRoot = m_animationSet->GetRootDirectory();
    const KUI_PreviewPrjFile oldFile = m_projectFile;
    const bool oldFolderAhead = m_workingFolderAhead;

    // A project saved over is replaced as a whole: none of its files join
    // this one.
    // Saving as the project's own file keeps its working folder, which
    // holds the project.
    const bool sameFile = chosen == m_projectFile.AsFileSpec();
    // Reserved before the descriptor for the chosen path is built and asked for its working
    // folder, so that the folder obtained is the fresh one.
    if (!sameFile)
        KUI_PrjFile::ReserveFreshWorkingFolder(chosen.GetFilePath());
    KUI_PreviewPrjFile target = sameFile ? m_projectFile : KUI_PreviewPrjFile(chosen.GetFilePath(), false);
    const UT_String folder = target.workingFolder();
    bool ready = !folder.empty();
    if (ready && !sameFile && oldRoot.IsValid() && oldRoot.IsFolder()) {
        ready = copyDirectoryContent(oldRoot, PL_FileSpec(folder));
        // The copy brought along the project file under its old name. Saving "Walk" as "Run"
        // removes the copied Walk.plp, so that a later load, which takes the newest project file,
        // cannot pick it.
        if (ready)
            QFile::remove(folder.ToQString() + oldName.ToQString() + QLatin1Char('.') + extension.ToQString());
    }
    KVOApplication* application = KVOApplication::Instance();
    if (ready) {
        // The descriptor, name and root are switched before the store, because DoFileSave takes
        // its folder from m_projectFile and the thumbnail and template take their names from the
        // set.
        m_projectFile = target;
        m_animationSet->Set_AnimationSet_Name(chosen.GetName(false));
        m_animationSet->SetRootDirectory(PL_FileSpec(folder));
        if (application)
            application->SetupMainWindowTitle();
        // Forced, since a new file must be written even if nothing has changed; the upgrade
        // question was already asked at the top.
        if (DoFileSave(false, true) && FinishSave()) {
            if (KVO_RecentFileList* recent = application ? application->GetRecentFileList() : nullptr)
                recent->Add(chosen);
            return true;
        }
    }
    // Nothing of the failed attempt stays: the document keeps its old
    // place, name and working folder, and stays modified. The folder made
    // for the chosen file holds this project, not what the file holds.
    if (!sameFile) {
        UT_UnzipMgr::GetInstance()->ClearCacheEntry(chosen.GetFilePath());
        // When saving as the same file the flag is left alone: the failed attempt may have written
        // into this very working folder, so it can really be ahead of the project file.
        m_workingFolderAhead = oldFolderAhead;
    }
    m_projectFile = oldFile;
    m_animationSet->Set_AnimationSet_Name(oldName);
    if (oldRoot.IsValid())
        m_animationSet->SetRootDirectory(oldRoot);
    // Needed because DoFileSave may already have cleared the modified marks before the packing
    // failed.
    m_animationSet->SetModified(true);
    if (application)
        application->SetupMainWindowTitle();
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
        UT_FormatMessage(Text(u"IDS_QYR_SAVE_AS_ERROR"), chosen.GetFilePath()), UT_String(), UT_String(), UT_String());
    return false;
}

// Renders the current scene of the set into a square picture, kThumbnailSize on each side, and
// writes it as PNG. False means there is no scene, the renderer could not be set up, or the
// picture could not be written; the caller then registers no thumbnail.
bool KVODocument::WriteThumbnail(const CAnimationSetObj& set, const UT_String& path)
{
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    if (!scene)
        return false;
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    VL_CameraView view;
    MMX_FrameRenderer frames;
    if (!frames.Setup(true, kThumbnailSize, kThumbnailSize, &canvas, &view, &renderer, 32))
        return false;
    frames.SetRenderScene(scene);
    // The scene gives the canvas its own, transparent ground; a project's
    // picture in the lists is always on opaque white.
    canvas.SetBackground(VS_RGBA(255, 255, 255, 255));
    AS_CellIterator first(scene, scene->GetSPCompositionOrder());
    first.BeginFullIteration(true);
    frames.Render(first);
    const QImage* image = canvas.GetImage();
    return image && image->save(path.ToQString(), "PNG");
}

namespace {

// The current scene as a template file "<name>.kvt" in `folder`; `written`
// names the file the journal committed.
bool kvoDocWriteProjectTemplate(
    const CAnimationSetObj& set, const UT_String& folder, const UT_String& name, UT_String& written)
{
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    if (!scene)
        return false;
    // A throw-away catalogue whose template folder is the added-files
    // folder: storing its item writes the item's file there, nothing else.
    TB_CatalogRootNode root(UT_String(u"projectRootNode"));
    root.SetTemplateFolder(PL_FileSpec(folder));
    AS_CellIterator cells(scene, scene->GetSPCompositionOrder());
    cells.BeginFullIteration(true);
    DD_CellItrDragAdapter drag(cells, DD_DragMode());
    // Holding the journal here makes its commit ours: a failed write leaves
    // no file registered.
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    // Declared outside the try block because the file name is read from it after the commit, and
    // after the root so that it is destroyed before the root.
    std::unique_ptr<TB_Node> item;
    try {
        item.reset(root.CreateFileNode(name + u".kvt", drag, nullptr));
        if (item) {
            // The bytes of the stored node go to memory and are dropped with it; what counts is
            // the template file written along the way.
            DB_MemFile scratch;
            CPersistentStore store(&scratch, false);
            store.StoreObject(item.get());
        }
    } catch (const std::exception&) {
        journal->SetAborted(true);
    }
    // The aborted state is read while the journal is still held. A node that was never created
    // counts as a failure too.
    const bool failed = journal->IsAborted() || !item;
    // The release stands first in the condition so that it also runs after a failure; with the
    // operands swapped, a failed write would skip it.
    const bool committed = CDatabaseManager::ReleaseSaveLog(journal) && !failed;
    if (!committed)
        return false;
    written = item->GetFileName().GetFilePath();
    return !written.empty();
}

} // namespace

// Makes the optional files that travel with the project and registers each with m_projectFile only
// once it has been written. A failure here is not reported to the caller, so these files cannot
// make a save fail.
void KVODocument::GenerateThumbnailAndTemplateAndColorPots()
{
    const UT_String added = m_projectFile.addedFilesFolder();
    if (added.empty())
        return;
    if (ConfigFlag(UT_ConfigKey::kSaveWritesTemplate)) {
        UT_String templateFile;
        if (kvoDocWriteProjectTemplate(*m_animationSet, added, m_animationSet->Get_AnimationSet_Name(), templateFile))
            m_projectFile.SetTemplateFilePath(templateFile);
    }
    // Returning here also leaves out the colours below, so this one setting governs both files.
    if (!ConfigFlag(UT_ConfigKey::kSaveWritesThumbnail))
        return;
    const UT_String thumbnail = added + m_animationSet->Get_AnimationSet_Name() + u".png";
    if (WriteThumbnail(*m_animationSet, thumbnail))
        m_projectFile.SetThumbnailFilePath(thumbnail);
    KVOApplication* application = KVOApplication::Instance();
    if (!application)
        return;
    const UT_String colors = added + u"colors.xml";
    if (application->SaveColorPots(colors))
        m_projectFile.AddFile(UT_String(u"colors"), colors);
}

// Copies a folder tree in two passes: a breadth-first walk creates the subfolders and lists the
// files, then the files are copied with a progress range equal to their number. The destination
// folder itself must exist. A failure returns false and leaves behind what was already copied.
bool KVODocument::copyDirectoryContent(const PL_FileSpec& source, const PL_FileSpec& destination)
{
    const QString from = source.GetFilePath().ToQString();
    const QString to = destination.GetFilePath().ToQString();
    // Copying a folder onto itself would truncate each file before reading it, so it counts as
    // done. The existence test is needed because canonicalFilePath() is empty for a missing path,
    // which would make two missing folders look equal.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo(from).exists())
        return true;
    std::deque<std::pair<QString, QString>> queue {{from, to}};
    std::vector<std::pair<QString, QString>> files;
    while (!queue.empty()) {
        // Bound by value, so the pair outlives the pop on the next line.
        const auto [folder, target] = queue.front();
        queue.pop_front();
        const QDir dir(folder);
        const QFileInfoList entries
            = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString destinationPath = target + QLatin1Char('/') + entry.fileName();
            // Links are not followed, which keeps the walk from leaving the tree or running in
            // circles.
            if (entry.isSymLink())
                continue;
            if (entry.isDir()) {
                if (!QDir().mkpath(destinationPath)) {
                    qWarning("ERROR: Cannot create the folder %s", qPrintable(destinationPath));
                    return false;
                }
                // Only files are filtered by a leading dot: a file ".lock" is left out, while a
                // folder ".data" is created and walked like the others.
                queue.emplace_back(entry.absoluteFilePath(), destinationPath);
            } else if (!entry.fileName().startsWith(QLatin1Char('.'))) {
                files.emplace_back(entry.absoluteFilePath(), destinationPath);
            }
        }
    }
    GUT_ProgressWnd progress(nullptr, "copyProgress", true);
    progress.setCaption(Text(u"IDS_QYR_SAVE_AS"));
    progress.SetRange(0, static_cast<unsigned>(files.size()), 1);
    progress.DisallowCancel();
    for (const auto& [file, target] : files) {
        QFile input(file);
        QFile output(target);
        bool copied = input.open(QIODevice::ReadOnly) && output.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Copied in blocks of up to 4096 bytes: 10000 bytes take reads of 4096, 4096 and 1808. An
        // empty file never enters the loop and still counts as copied; an empty block before the
        // end means a read error.
        while (copied && !input.atEnd()) {
            const QByteArray block = input.read(4096);
            copied = !block.isEmpty() && output.write(block) == block.size();
        }
        // The flush is checked by itself because close() ignores errors from its own flush, and a
        // full disk may only show at this point.
        copied = copied && output.flush();
        output.close();
        if (!copied || output.error() != QFileDevice::NoError) {
            progress.close();
            UT_ErrorMessage(UT_FormatMessage(Text(u"IDS_QYR_COPY_FILE_ERROR"), UT_String(file)));
            return false;
        }
        progress.NextStep();
    }
    progress.close();
    return true;
}

// Moves the project into a temporary working folder and stores it there without packing, so that a
// document can be reopened from info. After success this document stays attached to the temporary
// folder; info is written only in that case.
bool KVODocument::SaveToTmpFolder(TemporarySavedDocumentInfo& info)
{
    if (!m_animationSet)
        return false;
    const UT_String extension = ProjectExtension();
    QString path = m_projectFile.filePath().ToQString();
    // Swaps the extension for the configured one: "Walk.old" becomes "Walk.plp", and a path
    // without a dot, "Walk", gets ".plp" added.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        path.truncate(dot + 1);
    else
        path += QLatin1Char('.');
    path += extension.ToQString();
    const KUI_PreviewPrjFile oldFile = m_projectFile;
    const PL_FileSpec oldRoot = m_animationSet->GetRootDirectory();
    const bool oldFolderAhead = m_workingFolderAhead;
    m_projectFile = KUI_PreviewPrjFile(UT_String(path), true);
    const UT_String folder = m_projectFile.workingFolder();
    bool ready = !folder.empty();
    if (ready && oldRoot.IsValid() && oldRoot.IsFolder()) {
        ready = copyDirectoryContent(oldRoot, PL_FileSpec(folder));
        if (ready)
            RemoveProjectFilesOfTempFolder();
    }
    // The set's root has not been touched yet, so putting back the descriptor is enough.
    if (!ready) {
        m_projectFile = oldFile;
        return false;
    }
    m_animationSet->SetRootDirectory(PL_FileSpec(folder));
    TemporarySavedDocumentInfo saved;
    saved.descriptor = m_projectFile;
    saved.projectPath = folder + m_animationSet->Get_AnimationSet_Name() + u"." + extension;
    // Read before the store, because DoFileSave clears the modified marks; read afterwards, the
    // reopened document would take unsaved changes for saved ones.
    saved.modified = m_animationSet->IsSomethingModified();
    BeforeSave();
    // Forced, so an unmodified project is stored too and no upgrade question appears.
    if (!DoFileSave(false, true)) {
        // A failed store into another file's folder left this one as it was.
        if (!(m_projectFile == oldFile))
            m_workingFolderAhead = oldFolderAhead;
        m_projectFile = oldFile;
        if (oldRoot.IsValid())
            m_animationSet->SetRootDirectory(oldRoot);
        return false;
    }
    info = saved;
    // The folder goes to the document reopened from `info`.
    m_workingFolderAhead = false;
    return true;
}

void KVODocument::updateSave(GUT_CmdUI* i_cmdUI)
{
    i_cmdUI->SetEnabled(IsModified());
}

// The window mark is refreshed at once, since stepping through the history can reach or leave the
// saved state.
void KVODocument::undo()
{
    if (m_animationSet && m_animationSet->GetUndoRedoManager())
        m_animationSet->GetUndoRedoManager()->Undo();
    ShowModifiedState();
}

void KVODocument::redo()
{
    if (m_animationSet && m_animationSet->GetUndoRedoManager())
        m_animationSet->GetUndoRedoManager()->Redo();
    ShowModifiedState();
}

// With no set, no manager or an empty list the command shows its plain label and is disabled;
// otherwise the label names the step that would be undone.
void KVODocument::updateUndo(GUT_CmdUI* i_cmdUI)
{
    const UT_UndoRedoManager* undo = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    if (!undo || undo->IsUndoListEmpty()) {
        i_cmdUI->SetText(Text(u"Undo"));
        i_cmdUI->SetEnabled(false);
        return;
    }
    i_cmdUI->SetText(UT_FormatMessage(Text(u"IDS_QYR_UNDO_LABEL"), undo->GetUndoLabel()));
}

// Follows the same pattern as updateUndo, with the redo list and its label.
void KVODocument::updateRedo(GUT_CmdUI* i_cmdUI)
{
    const UT_UndoRedoManager* undo = m_animationSet ? m_animationSet->GetUndoRedoManager() : nullptr;
    if (!undo || undo->IsRedoListEmpty()) {
        i_cmdUI->SetText(Text(u"Redo"));
        i_cmdUI->SetEnabled(false);
        return;
    }
    i_cmdUI->SetText(UT_FormatMessage(Text(u"IDS_QYR_REDO_LABEL"), undo->GetRedoLabel()));
}

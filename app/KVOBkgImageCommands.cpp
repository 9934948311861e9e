// The application's background-image commands, which bring an image into the
// current scene and take it out around saves, and its export commands.
#include "KVOApplication.h"

#include "AS_BitmapLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CInteractivePlaybackControl.h"
#include "DC_ImportBkgImageCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DT_DrawingToolManager.h"
#include "EX_Export.h"
#include "EX_FlashExporter.h"
#include "EX_PagerowExportDialog.h"
#include "GUT_CmdUI.h"
#include "GUT_FileDialog.h"
#include "GUT_ProgressWnd.h"
#include "IM_GeneralFileImporter.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "MMX_QuickTimePlaybackDlg.h"
#include "SPO_SettingsMgr.h"
#include "TL_WebQuibLayerList.h"
#include "TL_WebQuibTimeline.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"
#include "VL_DrawingView.h"
#include "VYX_View.h"

#include <QLoggingCategory>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// With Info as the default threshold, the debug line in OnUpdateBkgImageImport stays hidden until
// debug output is enabled for this category.
Q_LOGGING_CATEGORY(lcApp, "pellar.app", QtInfoMsg)

UT_String DcText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "DC_Strings");
}

// Whether the level has a place in the scene's level tree.
bool InLevelTree(const CDopeSheetObj& scene, DopeSheetLevelId id)
{
    // A negative index means that the level is not in the tree; a scene without a composition
    // order has no level in it.
    const AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    return order && order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id).GetIndex() >= 0;
}

// The scene's image levels that have a place in its level tree.
std::vector<DopeSheetLevelId> ImageLevels(const CDopeSheetObj& scene)
{
    std::vector<DopeSheetLevelId> ids;
    for (const auto& elem : scene.GetLevelList()) {
        // Removed levels stay in the list with a mark, so they have to be skipped here. The cast
        // drops levels that are not images.
        if (elem.m_removed || !dynamic_cast<AS_BitmapLevelObj*>(elem.m_level))
            continue;
        if (InLevelTree(scene, elem.m_level->GetLevelId()))
            ids.push_back(elem.m_level->GetLevelId());
    }
    return ids;
}

} // namespace

// Lets the user pick an image, replaces the earlier import with it and records what
// RevertBkgImport needs to take it out again. It returns true only when the import command has run
// and given back its reverse.
bool KVOApplication::ImportBkgImage()
{
    IM_GeneralFileImporter* importer = IM_GeneralFileImporter::GetInstance();
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(false, documents,
        importer->GetFileFilter(IM_GeneralFileImporter::kImages), m_mainWindow.get(), "LastImport", UT_String());
    // An empty list covers cancelling too. The old background is still untouched here, because it
    // is removed only further down.
    if (files.empty()) {
        importer->ShowError(DcText(u"IDS_DC_FOLLOWING_ERR_DURING_INSERTION"));
        return false;
    }
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return false;
    // The new image replaces the earlier one, which does not come back.
    RevertBkgImport();
    // RevertBkgImport leaves behind a command that would bring the old image back. Dropping it
    // makes the removal final.
    m_pendingRepeat.reset();
    importer->ClearErrors();

    // Taken after the old image has gone and before the new one arrives, so that comparing the two
    // lists leaves just the new level. With levels 4 and 7 before and 4, 7 and 9 after, the result
    // is 9.
    const std::vector<DopeSheetLevelId> before = ImageLevels(*scene);
    const KVOEditorEnvironment* drawing = GetEnvironment(kDrawingEditor);
    const bool outsideFirstLevel = m_phase != 1;
    DC_ImportBkgImageCommand import(set, true, scene->GetId(), AS_GlobalCellIteratorObservable(), files.front(),
        drawing ? drawing->GetDrawingToolManager() : nullptr, nullptr, outsideFirstLevel, outsideFirstLevel, true);
    // Execute hands back the command that undoes the import; null is treated as a failed import,
    // and the fields below are left as they were.
    std::unique_ptr<UT_Command> reverse(import.Execute());
    if (!reverse)
        return false;

    // The import's own level is the one image level that was not there
    // before: saves take out only that one.
    m_backgroundLevel = DopeSheetLevelId();
    // The scene is kept by id because the user may switch to another one before the next save.
    m_backgroundScene = scene->GetId();
    for (const DopeSheetLevelId id : ImageLevels(*scene))
        if (std::find(before.begin(), before.end(), id) == before.end())
            m_backgroundLevel = id;
    // The undo list gets a copy of its own, so that dropping the pending reverse during a save
    // does not touch the user's undo step.
    if (const auto* removal = dynamic_cast<DC_DelImportBkgImageCommand*>(reverse.get()))
        if (UT_UndoRedoManager* undo = set->GetUndoRedoManager())
            undo->AddUndo(std::make_unique<DC_DelImportBkgImageCommand>(*removal), DcText(u"IDS_DC_INSERT_BKG_IMAGE"));
    m_pendingImportReverse = std::move(reverse);
    // A traced background is seen through the onion skin.
    m_onionSkin = false;
    OnTurnOnOffOnion();
    return true;
}

// Takes the imported image out, for instance before a save, and keeps the command that brings it
// back for RepeatBkgImport. After an import m_pendingImportReverse is set, and after this call at
// most m_pendingRepeat is, so calling it twice in a row removes nothing more.
void KVOApplication::RevertBkgImport()
{
    if (!m_pendingImportReverse)
        return;
    m_pendingRepeat.reset();
    // Removing a level can disturb the selection, so a copy is kept for RepeatBkgImport to
    // restore.
    m_savedCellIterator = AS_GlobalCellIteratorObservable();
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    const CDopeSheetObj* scene = set ? set->GetDopeSheet(m_backgroundScene) : nullptr;
    // Only the imported image leaves: the user's own image levels are saved.
    if (scene && m_backgroundLevel != DopeSheetLevelId() && DC_IsLiveLevel(*scene, m_backgroundLevel)
        && InLevelTree(*scene, m_backgroundLevel)) {
        // Reached only if the level is still live. If the user has deleted it, m_pendingRepeat
        // stays empty and RepeatBkgImport has nothing to do.
        DC_RemoveLevelCommand removal(set, true, m_backgroundScene, {m_backgroundLevel});
        m_pendingRepeat.reset(removal.Execute());
    }
    m_pendingImportReverse.reset();
}

// The counterpart of RevertBkgImport. m_backgroundLevel is not renewed here, so the next revert
// still looks for the same id.
void KVOApplication::RepeatBkgImport()
{
    if (!m_pendingRepeat)
        return;
    // Running the repeat yields a new reverse, which arms RevertBkgImport for the next save.
    m_pendingImportReverse.reset(m_pendingRepeat->Execute());
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    global.CopySelection(m_savedCellIterator);
    // Observers are told once the old selection is back, so they see the restored one.
    global.UpdateAllObserver(nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kSelectionChanged, -1});
    if (DT_DrawingToolManager* tools = CurrentDrawingToolManager()) {
        // Selects the tool that is already current again, now that the scene has changed under it.
        tools->SelectTool(tools->GetDrawingToolID());
        if (tools->GetDrawingTool())
            tools->SetCurrentToolManager(true);
    }
    m_pendingRepeat.reset();
}

void KVOApplication::OnBkgImageImport()
{
    // A fresh import counts as shown, so the next OnShowHideBkg hides it.
    if (ImportBkgImage())
        m_backgroundShown = true;
}

void KVOApplication::OnUpdateBkgImageImport(GUT_CmdUI* state)
{
    if (!state)
        return;
    // Playback blocks the import in every phase, which is why this test comes first.
    if (m_playback && m_playback->IsPlaying()) {
        state->SetEnabled(false);
        return;
    }
    if (!m_document) {
        qCDebug(lcApp) << "NULL document";
        return;
    }
    // In phase 1 the image can be brought in only on the first frame, index 0. The other phases
    // leave the state as the caller set it.
    if (m_phase == 1)
        state->SetEnabled(AS_GlobalCellIteratorObservable().GetCurrentFrame() == 0);
}

// Switches all image levels of the current scene together, the user's own included, following one
// shared flag.
void KVOApplication::OnShowHideBkg()
{
    const AS_CellIterator iterator(AS_GlobalCellIteratorObservable());
    const CDopeSheetObj* scene = iterator.GetDopeSheet();
    const AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return;
    std::vector<int> layers;
    // ImageLevels returns only levels that have a place in the tree, so no negative index gets
    // into the list.
    for (const DopeSheetLevelId id : ImageLevels(*scene))
        layers.push_back(order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id).GetIndex());
    // Leaving here keeps the flag unchanged when there is no image to show or hide.
    if (layers.empty())
        return;
    m_backgroundShown = !m_backgroundShown;
    if (m_timeline)
        m_timeline->GetLayerList()->ShowHideLayers(layers, m_backgroundShown);
}

void KVOApplication::OnUpdateShowHideBkg(GUT_CmdUI*) { }

namespace {

// A copy of the drawing view's model for an export to work with.
std::optional<VL_DrawingView> DrawingViewCopy(const KVOEditorEnvironment* drawing)
{
    // The cast gives null both for missing parameters and for a model of another type, and either
    // one ends in an empty result.
    const auto* view = drawing ? dynamic_cast<const VL_DrawingView*>(drawing->GetViewParameters()) : nullptr;
    if (!view)
        return std::nullopt;
    // Returned by value, so whatever an export changes in the model does not reach the view on
    // screen.
    return *view;
}

} // namespace

// Hands the export code the dialogs, progress window and link handling of this application. Two of
// the callbacks hold this object's pointer, so the application must outlive their use.
void KVOApplication::InstallExportServices()
{
    EX_Export::Services services;
    services.createDialog = [this](const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project,
                                QWidget* parent) { return CreateExportDialog(exporters, project, parent); };
    services.createProgress = [](QWidget* parent, const UT_String& caption) -> std::unique_ptr<UT_Progress> {
        auto progress = std::make_unique<GUT_ProgressWnd>(parent, "Export", true);
        progress->setCaption(caption);
        progress->Show();
        return progress;
    };
    services.showUrl = [this](const UT_String& url) { ShowURL(url, UT_String()); };
    EX_Export::SetServices(std::move(services));
    EX_PagerowExportDialog::SetViewBuilder(
        [](QWidget* owner, QWidget* container, const QString& path) { return VYX_View(owner, container).parse(path); });
}

void KVOApplication::OnAppExport()
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    std::optional<VL_DrawingView> view = DrawingViewCopy(GetEnvironment(kDrawingEditor));
    if (!set || !view)
        return;
    InstallExportServices();
    PL_FileSpec file;
    // Starts false, so a movie is played afterwards only if the export turns it on and the file
    // really exists.
    bool play = false;
    UT_String message;
    try {
        EX_Export::DoUserExport(set, &*view, file, play, message, m_mainWindow.get());
    } catch (const std::exception&) {
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_QUICKTIME_PLAYBACK_ERROR"), "MMX_Strings"));
        return;
    } catch (...) {
        return;
    }
    if (play && file.IsFile())
        ShowQuickTimePlayback(file, &message);
}

void KVOApplication::OnUpdateAppExport(GUT_CmdUI* state)
{
    // Without a current dope sheet there is nothing to export, even when a document is open.
    if (state)
        state->SetEnabled(m_document && AS_GlobalCellIteratorObservable().GetDopeSheet());
}

void KVOApplication::OnPdfDrawingExport()
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    std::optional<VL_DrawingView> view = DrawingViewCopy(GetEnvironment(kDrawingEditor));
    if (!set || !view)
        return;
    // The call needs these three, but nothing reads them afterwards: no playback follows a PDF
    // export.
    PL_FileSpec file;
    bool play = true;
    UT_String message;
    // The export says itself what became of it.
    try {
        EX_Export::DoPdfExport(set, &*view, file, play, message, m_mainWindow.get());
    } catch (const std::exception& e) {
        // The log keeps the reason; the user sees the same message as for an unknown exception.
        qCWarning(lcApp) << "PDF export stopped:" << e.what();
        UT_ErrorMessage(UT_LoadString(UT_String(u"IDS_EX_PDF_FAILED"), "EX_Strings"));
    } catch (...) {
        UT_ErrorMessage(UT_LoadString(UT_String(u"IDS_EX_PDF_FAILED"), "EX_Strings"));
    }
}

void KVOApplication::OnUpdatePdfDrawingExport(GUT_CmdUI* state)
{
    OnUpdateAppExport(state);
}

void KVOApplication::OnPrintCurrentFrame()
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    std::optional<VL_DrawingView> view = DrawingViewCopy(GetEnvironment(kDrawingEditor));
    if (!set || !view)
        return;
    InstallExportServices();
    UT_String message;
    try {
        EX_Export::DoPrinterExport(set, &*view, message, m_mainWindow.get());
    } catch (const std::exception&) {
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_QUICKTIME_PLAYBACK_ERROR"), "MMX_Strings"));
    } catch (...) { }
}

void KVOApplication::OnUpdatePrintCurrentFrame(GUT_CmdUI* state)
{
    OnUpdateAppExport(state);
}

void KVOApplication::ShowQuickTimePlayback(const PL_FileSpec& movie, const UT_String* message)
{
    try {
        // A refusal is turned into an exception so that it ends in the same warning as a failure
        // thrown by the player.
        if (!MMX_QuickTimePlaybackDlg::DoPlayBack(movie, true, true, message, m_mainWindow.get()))
            throw std::runtime_error("the movie could not be played");
    } catch (const std::exception&) {
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_QUICKTIME_PLAYBACK_ERROR"), "MMX_Strings"));
    } catch (...) { }
}

// Exports to a temporary movie without asking for a file name, plays it and deletes it.
void KVOApplication::OnQuickFlashExport()
{
    CAnimationSetObj* set = m_document ? m_document->GetAnimationSet() : nullptr;
    // The flag stops a second export from starting while the first one runs, as the command could
    // be triggered again from the progress window's event handling.
    if (!set || m_quickExportRunning)
        return;
    // The exporter writes beside a fresh temporary file of our own; both go
    // when the export ends, whatever happened.
    PL_FileSpec placeholder;
    if (placeholder.InitTempFile() != 0)
        return;
    PL_FileSpec file(placeholder);
    file.AddExtension(UT_String(u"swf"));
    struct TemporaryFiles
    {
        const PL_FileSpec& placeholder;
        const PL_FileSpec& movie;
        // Runs on each return below. The struct holds references, so it has to be declared after
        // both file specs to be destroyed before them.
        ~TemporaryFiles()
        {
            for (const PL_FileSpec* spec : {&movie, &placeholder})
                if (spec->IsOwnTempFile())
                    spec->Delete();
        }
    } cleanup {placeholder, file};

    AS_SceneExportIterator frames;
    // With the exposure sheet's window active the selection decides the range; otherwise the
    // playback range does.
    if (m_dopeSheetView && m_dopeSheetView->isActiveWindow()) {
        const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        // A single selected cell is treated like no selection, since the cursor alone does not
        // mark a range.
        if (global.IsEmptySelection() || global.IsOneCellSelection())
            frames.InitIterator(set, false, -1, -1);
        else
            frames.InitIterator(set, false, 0, -1);
    } else {
        // Adding one turns a range of 0 to 11 into 1 to 12, and an unset pair of -1 and -1 into 0
        // and 0. Missing settings give 0 and 0 as well, which the test below reports as nothing to
        // export.
        const int32_t first = m_sceneSettings ? m_sceneSettings->GetPlaybackStartFrame() + 1 : 0;
        const int32_t last = m_sceneSettings ? m_sceneSettings->GetPlaybackEndFrame() + 1 : 0;
        if ((first == 0 && last == 0) || first > last) {
            UT_InfoMessage(UT_String(QObject::tr("Nothing to export")));
            return;
        }
        frames.InitIterator(set, true, first, last);
    }
    std::optional<VL_DrawingView> view = DrawingViewCopy(GetEnvironment(kDrawingEditor));
    if (!view)
        return;
    // Set only after the early returns above, none of which would clear it again.
    m_quickExportRunning = true;
    EX_FlashExporter exporter;
    if (exporter.PrepareExport(0, file, frames, &*view, EX_ExporterBase::kDefaultSettings, nullptr)) {
        UT_String message;
        bool exported = false;
        {
            // The inner block closes and destroys the progress window before the playback dialog
            // opens.
            GUT_ProgressWnd progress(m_mainWindow.get(), "QuickExport", true);
            progress.setCaption(UT_LoadString(UT_String(u"Exporting")));
            const int noOps = 0;
            exported = exporter.DoExport(&progress, &message, noOps);
            progress.close();
        }
        // Played before the function returns, because the cleanup then deletes the movie.
        if (exported && file.IsFile())
            ShowQuickTimePlayback(file, &message);
    }
    m_quickExportRunning = false;
}

void KVOApplication::OnUpdateQuickFlashExport(GUT_CmdUI* state)
{
    if (!state)
        return;
    // Null when the current manager is not the drawing one. In that case no drawing tool can hold
    // the export back.
    const auto* tools = dynamic_cast<DT_DrawingToolManager*>(GetCurrentToolManager());
    state->SetEnabled(m_document && AS_GlobalCellIteratorObservable().GetDopeSheet() && !(tools && tools->ToolInUse()));
}

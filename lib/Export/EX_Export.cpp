/*
 * Runs the exports a user starts: a movie or image export through a dialog, the current drawing to
 * PDF, and the current frame to the printer. The dialog, the progress window and the web page
 * opener come from one shared set of callbacks, which has to be installed before they are needed.
 * The general and printer exports settle the frames first, then call PrepareExport, and call
 * DoExport only if that succeeded. The PDF export takes its drawing from the global cell iterator
 * instead and writes it with PDFExport.
 */
#include "EX_Export.h"
#include "EX_FlashExporter.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SceneExportIterator.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDopeSheetObj.h"
#include "EX_ExportDialogInterface.h"
#include "EX_FrameCapture.h"
#include "EX_PagerowExporter.h"
#include "EX_PrinterExporter.h"
#include "GR_VectorDrawingObj.h"
#include "PDFExport.h"
#include "PDF_Framework.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>

namespace {

// Holds the one set of callbacks the entry points share. It is built on first use, so the order in
// which static objects start does not matter. Until SetServices runs, each callback is an empty
// std::function, and calling one would throw, so the code tests a callback before it uses it.
EX_Export::Services& Installed()
{
    static EX_Export::Services services;
    return services;
}

UT_String GutText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "GUT_Strings");
}

// Asks about replacing an existing file. Nothing is deleted here: the
// exporters write beside the old file and put the new one in its place only
// once it is complete, so a cancelled or failed export keeps the old one.
bool MayReplace(const PL_FileSpec& file)
{
    const QString name = QFileInfo(file.GetFilePath().ToQString()).fileName();
    if (UT_MessageBox(UT_MessageHandler::kInformation, GutText(u"IDS_GUT_SAVE_AS"),
            UT_FormatMessage(GutText(u"IDS_GUT_FILENAME_EXIST"), UT_String(name)), UT_String(u"Yes"), UT_String(u"No"),
            UT_String())
        != 1)
        return false;
    // The user has agreed by now, but a file that fails the access test still counts as a refusal,
    // so the caller need not tell a locked file from a "No".
    if (file.TestAccess(true) != 0) {
        UT_MessageBox(UT_MessageHandler::kWarning, GutText(u"IDS_GUT_FILE_EXIST_N_LOCK_TITLE"),
            GutText(u"IDS_GUT_FILE_EXIST_N_LOCK_MSG"), UT_String(u"OK"), UT_String(), UT_String());
        return false;
    }
    return true;
}

} // namespace

void EX_Export::SetServices(Services services)
{
    // Replaces the whole set, so a callback left empty in the new set is gone even if the old one
    // had it. References from GetServices see the change.
    Installed() = std::move(services);
}

const EX_Export::Services& EX_Export::GetServices()
{
    return Installed();
}

UT_String EX_Export::NotBuiltMessage()
{
    return UT_LoadString(UT_String(u"IDS_EX_NOT_BUILT"), "EX_Strings");
}

bool EX_Export::DoUserExport(CAnimationSetObj* project, VL_DrawingView* view, PL_FileSpec& file, bool& launchPlayer,
    UT_String& report, QWidget* parent)
{
    file = PL_FileSpec();
    launchPlayer = false;
    report = UT_String();
    const Services& services = Installed();
    if (!services.createDialog)
        return false;
    // TODO(Export): the platform-movie exporter joins this list.
    std::vector<std::unique_ptr<EX_ExporterBase>> owned;
    // The exporters are declared before the dialog and so are destroyed after it. The dialog keeps
    // plain pointers to them, and the chosen one is still used for the export below.
    owned.push_back(std::make_unique<EX_PagerowExporter>());
    owned.push_back(std::make_unique<EX_FlashExporter>());
    std::vector<EX_ExporterBase*> exporters;
    for (const auto& exporter : owned)
        exporters.push_back(exporter.get());
    std::unique_ptr<EX_ExportDialogInterface> dialog(services.createDialog(exporters, project, nullptr));
    if (!dialog)
        return false;

    AS_SceneExportIterator frames;
    for (;;) {
        // Each round starts from a fresh iterator, because GetIterator returns without touching it
        // for some range choices. Without the reset, a second round could export the frames chosen
        // in the first.
        frames = AS_SceneExportIterator();
        if (!dialog->Execute())
            return false;
        dialog->GetFileSpec(file);
        dialog->GetIterator(frames);
        if (frames.GetTotalNbOfFrames() == 0) {
            UT_InfoMessage(UT_LoadString(UT_String(u"IDS_MMX_NOTHING_TO_EXPORT"), "MMX_Strings"));
            file = PL_FileSpec();
            return false;
        }
        EX_ExporterBase* chosen = dialog->GetExporter();
        if (!chosen)
            return false;
        // The question about replacing comes up only for a real file and an exporter that would
        // overwrite it. A refusal goes round the loop, so the user gets the same dialog again and
        // can pick another name.
        if (!file.IsFile() || !chosen->ExportWillOverwriteExistingFiles() || MayReplace(file))
            break;
    }

    EX_ExporterBase* exporter = dialog->GetExporter();
    // TODO(Export): the SWF settings dialog goes to PrepareExport.
    if (!exporter->PrepareExport(dialog->GetFormat(), file, frames, view, dialog->GetExporterSettings(), nullptr)) {
        file = PL_FileSpec();
        return false;
    }
    UT_String* reportTarget = dialog->GetLaunchPlayer() ? &report : nullptr;
    const int postExportOps = dialog->GetPostExportationOp();
    bool exported = false;
    {
        // The block limits the life of the progress window: it is destroyed before any of the
        // messages below appear. Without a createProgress callback the pointer stays null, and the
        // exporter runs without progress.
        std::unique_ptr<UT_Progress> progress = services.createProgress
            ? services.createProgress(parent, UT_LoadString(UT_String(u"Exporting")))
            : nullptr;
        // The form with author and title is tried first. The base class version of it just returns
        // false, so an exporter that does not override it, such as the Flash one, does its work in
        // the shorter call.
        exported
            = exporter->DoExport(progress.get(), reportTarget, postExportOps, dialog->GetAuthor(), dialog->GetTitle())
            || exporter->DoExport(progress.get(), reportTarget, postExportOps);
    }
    if (!exported) {
        file = PL_FileSpec();
        return false;
    }
    // Both masks must hold the bit: the user asked for the page and the exporter supports it. With
    // operations 3 (1 + 2) and an exporter that reports 0, as the Flash one does, nothing is
    // opened.
    if ((postExportOps & EX_ExporterBase::kOpenUploadPage)
        && (exporter->GetSpportedPostExportOperations() & EX_ExporterBase::kOpenUploadPage)) {
        if (services.showUrl)
            services.showUrl(UT_LoadString(UT_String(u"IDS_YOUTUBE_UPLOAD_WEBPAGE"), "MMX_Strings"));
        UT_InfoMessage(UT_LoadString(UT_String(u"IDS_EXPORT_FINISH_BROWSER_ON_YOUTUBE"), "MMX_Strings"));
    }
    launchPlayer = dialog->GetLaunchPlayer();
    return true;
}

bool EX_Export::openFrameWork()
{
    static const char kWriter[] = "QPdfWriter";
    if (PDF_Framework::initFramework(kWriter))
        return true;
    std::printf("PDF export failed.... could not initialize pdf exporter (%s) %s\n", kWriter,
        PDF_Framework::lastError().toLocal8Bit().constData());
    std::fflush(stdout);
    return false;
}

// Checks run from the cheapest refusal on: a selected element, a vector level, a drawing in the
// current cell. The file dialog opens only when there is something to write. The caller's project
// and view are not used.
bool EX_Export::DoPdfExport(CAnimationSetObj*, VL_DrawingView*, PL_FileSpec& file, bool&, UT_String&, QWidget*)
{
    // Where the save dialog starts: the folder of the last PDF written in
    // this run.
    static QString s_lastFolder;

    const AS_CellIterator cells = AS_GlobalCellIteratorObservable();
    const auto refuse = [](const char16_t* id) {
        QApplication::beep();
        UT_InfoMessage(UT_LoadString(UT_String(id)));
        return false;
    };
    AS_BaseLevelElement* element = cells.GetCurrentBaseLevelElementPtr();
    if (!element)
        return refuse(u"IDS_NO_DRAWING_COLUMN_SELECTED");
    auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(element);
    if (!level)
        return refuse(u"IDS_NOT_A_XRV_COLUMN");
    const int32_t frame = cells.GetCurrentFrame();
    // The frame is tested before the cast, since -1 as unsigned would become a huge frame number.
    AS_DopeSheetDrawingObj* cell = frame >= 0 ? level->GetDrawing(unsigned(frame)) : nullptr;
    auto* drawing = cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
    if (!drawing)
        return refuse(u"IDS_EX_EMPTY_CELL");

    // Qt's own overwrite question is switched off because the name may still change. If the user
    // types "scene", the file to ask about is "scene.pdf", which is known only after the suffix is
    // added.
    QString path
        = QFileDialog::getSaveFileName(nullptr, UT_LoadString(UT_String(u"IDS_QYR_SAVE_AS")).ToQString(), s_lastFolder,
            UT_LoadString(UT_String(u"IDS_PDF_FILE_FILTER")).ToQString(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const QFileInfo chosen(path);
    if (chosen.exists()
        && UT_MessageBox(UT_MessageHandler::kWarning, GutText(u"IDS_GUT_SAVE_AS"),
               UT_FormatMessage(GutText(u"IDS_GUT_FILENAME_EXIST"), UT_String(chosen.fileName())), UT_String(u"Yes"),
               UT_String(u"No"), UT_String())
            != 1)
        return false;
    // Remembered before the write, so the next dialog starts here even if this export fails.
    s_lastFolder = chosen.absolutePath();

    if (!openFrameWork())
        return false;
    PDFExport exporter;
    CDopeSheetObj* scene = cells.GetDopeSheet();
    // The level's own palettes win, then the scene's. With neither, the exporter is given null.
    exporter.setPaletteList(level->GetPalettes() ? level->GetPalettes() : scene ? scene->GetPalList() : nullptr);
    exporter.setSceneId(scene ? scene->GetId() : AS_DopeSheetId(-1));
    // The file is announced only once it is really there.
    if (!exporter.ExportXRV(drawing, path, 12.0)) {
        UT_ErrorMessage(
            UT_FormatMessage(UT_LoadString(UT_String(u"IDS_EX_PDF_WRITE_FAILED"), "EX_Strings"), UT_String(path)));
        return false;
    }
    file = PL_FileSpec(UT_String(path));
    UT_InfoMessage(UT_LoadString(UT_String(u"IDS_EXPORTED_TO_MESS")) + UT_String(path));
    return true;
}

bool EX_Export::DoPrinterExport(CAnimationSetObj* project, VL_DrawingView* view, UT_String& report, QWidget* parent)
{
    if (!project)
        return false;
    if (UT_MessageBox(UT_MessageHandler::kInformation, UT_LoadString(UT_String(u"IDS_PRINT_CURRENT_FRAME")),
            UT_LoadString(UT_String(u"IDS_DO_YOU_WANT_PRINT_CURRENT_FRAME")), UT_String(u"Yes"), UT_String(u"No"),
            UT_String())
        != 1)
        return false;
    // Exactly the current frame, in scene-planning order whatever order the
    // exposure sheet shows.
    const int32_t current = AS_GlobalCellIteratorObservable().GetCurrentFrame();
    AS_SceneExportIterator frames;
    // The iterator counts frames from 1 and the cell iterator from 0, hence the + 1. With current
    // frame 4, the range is 5 to 5.
    frames.InitIterator(project, true, current + 1, current + 1);
    if (frames.GetTotalNbOfFrames() == 0) {
        UT_InfoMessage(UT_LoadString(UT_String(u"IDS_MMX_NOTHING_TO_EXPORT"), "MMX_Strings"));
        return false;
    }
    EX_PrinterExporter exporter;
    if (!exporter.PrepareExport(
            EX_FrameCapture::kImageSequence, PL_FileSpec(), frames, view, EX_ExporterBase::kDefaultSettings, nullptr))
        return false;
    const Services& services = Installed();
    std::unique_ptr<UT_Progress> progress
        = services.createProgress ? services.createProgress(parent, UT_LoadString(UT_String(u"Printing"))) : nullptr;
    return exporter.DoExport(progress.get(), &report, 0);
}

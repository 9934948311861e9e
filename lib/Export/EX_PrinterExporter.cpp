/*
 * Prints one frame by rendering it to a PNG in a temporary folder and then drawing that image on a
 * single page. PrepareExport has to come first, because it stores the frames, the view and the
 * capture size that DoExport hands to EX_FrameCapture. DoExport then passes the image's base name
 * to PrintFile, which loads the PNG and sends it to the default printer, or to a PDF when an
 * output file was set. PrintFile uses nothing from PrepareExport, so it can also print an existing
 * PNG by itself.
 */
#include "EX_PrinterExporter.h"

#include "CAnimationSetObj.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

UT_String PrinterExporterText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "EX_Strings");
}

} // namespace

void EX_PrinterExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    formats.push_back({kFormat, UT_LoadString(UT_String(u"Printer")), UT_String()});
}

bool EX_PrinterExporter::LoadSettings(uint32_t subtype)
{
    return EX_FrameCapture::LoadSettings(subtype, m_settings);
}

void EX_PrinterExporter::SaveSettings(uint32_t subtype)
{
    EX_FrameCapture::SaveSettings(subtype, m_settings);
}

bool EX_PrinterExporter::PrepareExport(uint32_t format, const PL_FileSpec&, const AS_SceneExportIterator& frames,
    VL_DrawingView* view, Settings settings, UT_Dialog*)
{
    m_subtype = format;
    m_frames = frames;
    m_view = view;
    m_settingsMode = settings;
    LoadSettings(m_subtype);
    const CAnimationSetObj* project = frames.GetAnimationSet();
    // The products are 64-bit so that tripling a large scene size cannot overflow an int. A 1920
    // by 1080 scene gives 5760 by 3240; no project or a negative size gives 0.
    const int64_t width = project ? 3 * static_cast<int64_t>(std::max(0, project->GetSceneWidth())) : 0;
    const int64_t height = project ? 3 * static_cast<int64_t>(std::max(0, project->GetSceneHeight())) : 0;
    // A scene too large to render at three times its size is rendered as
    // large as a capture goes, in the same proportions.
    const int64_t side = std::max(width, height);
    // One factor serves both sides, which keeps the proportions. A longer side of twice kMaxSide
    // gives 0.5, so both sides are halved; fractions are cut off in the casts below.
    const double shrink = side > EX_FrameCapture::kMaxSide ? double(EX_FrameCapture::kMaxSide) / double(side) : 1.0;
    m_width = static_cast<int>(double(width) * shrink);
    m_height = static_cast<int>(double(height) * shrink);
    SaveSettings(m_subtype);
    return true;
}

bool EX_PrinterExporter::DoExport(UT_Progress* progress, UT_String*, const int&)
{
    // A folder of this printout's own, so no image of an earlier run can be
    // printed in place of this one.
    const std::unique_ptr<QTemporaryDir> folder = EX_FrameCapture::NewFolder();
    if (!folder) {
        UT_WarningMessage(PrinterExporterText(u"IDS_EX_WRITE_FAILED"));
        return false;
    }
    // This base name has to match the name the capture callback returns, since PrintFile sets the
    // extension to png and opens the result. By default QTemporaryDir deletes its directory when
    // destroyed, so printing has to be done before this function returns.
    const QString output = QDir(folder->path()).filePath(QStringLiteral("ouput"));
    try {
        if (!EX_FrameCapture::Capture(m_frames, m_view, m_width, m_height, m_settings, folder->path(), progress,
                [](int64_t) { return QStringLiteral("ouput.png"); })) {
            // A cancelled capture ends without a message, because the user asked for it. Without a
            // progress object there is no cancelling, and each failed capture is reported.
            if (!(progress && progress->Cancelled()))
                UT_WarningMessage(PrinterExporterText(u"IDS_EX_PRINT_NO_IMAGE"));
            return false;
        }
        return PrintFile(PL_FileSpec(UT_String(output)));
    } catch (const std::exception&) {
        return false;
    }
}

bool EX_PrinterExporter::PrintFile(const PL_FileSpec& file)
{
    PL_FileSpec png(file);
    png.SetExtension(UT_String(u"png"));
    QImageReader reader(png.GetFilePath().ToQString(), "PNG");
    // The size is asked for before the image is decoded, so an oversized picture is turned down
    // without allocating its pixels. An invalid or too large size leaves the image null and ends
    // in the same message as a failed read.
    const QSize size = reader.size();
    QImage image;
    if (size.isValid() && size.width() <= EX_FrameCapture::kMaxSide && size.height() <= EX_FrameCapture::kMaxSide)
        image = reader.read();
    if (image.isNull()) {
        UT_WarningMessage(PrinterExporterText(u"IDS_EX_PRINT_NO_IMAGE"));
        return false;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    if (!m_outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFile);
    } else {
        const QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
        if (chosen.isNull()) {
            UT_WarningMessage(PrinterExporterText(u"IDS_EX_NO_PRINTER"));
            return false;
        }
        printer.setPrinterName(chosen.printerName());
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Full-page mode makes the painter's viewport cover the whole sheet instead of the area inside
    // the margins, and the image is scaled to fill that viewport.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        painter.drawImage(painter.viewport(), image);
        // Ending the painter completes the print job, so its result counts as well as that of
        // begin.
        printed = painter.end();
    }
    if (!printed)
        UT_WarningMessage(PrinterExporterText(u"IDS_EX_PRINT_FAILED"));
    return printed;
}

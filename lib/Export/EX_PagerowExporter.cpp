/*
 * Renders the scene's frames to temporary PNG files and turns them into strip pages as PDF, JPEG,
 * HTML or print. PrepareExport has to run first, since it keeps the format, frames, view and panel
 * size that DoExport works from. DoExport captures into a private folder, lists the files in name
 * order and hands them to ExportFromFiles. For PDF, JPEG and print, ComposePages draws them into
 * m_pages, which the writers then read; HTML skips composing and copies the frames beside a
 * filled-in template. The failures of the writers are reported in a message where they occur, and
 * callers get a bool.
 */
#include "EX_PagerowExporter.h"

#include "EX_Export.h"
#include "RM_CoreResource.h"
#include "UT_Command.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <map>

namespace {

constexpr int kMaxPanelPixels = 4096;
// A template page larger than this is not one of ours.
constexpr qint64 kMaxHtmlTemplateBytes = 16 * 1024 * 1024;

// A format id is a destination OR-ed with a layout in the low three bits: 0x2012 gives 0x2010
// (kJpeg) here and 2 (kVertical) from LayoutOf.
uint32_t Destination(uint32_t format)
{
    return format & 0xFFF8u;
}

uint32_t LayoutOf(uint32_t format)
{
    return format & 7u;
}

UT_String ExportText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "EX_Strings");
}

} // namespace

EX_PagerowExporter::EX_PagerowExporter()
    : EX_PagerowExporter(RM_CoreResource::RM_GetResourcePath(UT_String(u"export_format.xml")))
{ }

EX_PagerowExporter::EX_PagerowExporter(const UT_String& layoutFile)
    : m_subtype(EX_FrameCapture::kImageSequence)
    , m_layouts(std::make_unique<ExLayoutMgr>(layoutFile))
{ }

EX_PagerowExporter::~EX_PagerowExporter() = default;

void EX_PagerowExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    static const struct
    {
        // Each id has to be one destination constant OR-ed with one layout constant, such as
        // 0x100A for kPdf | kVertical, because the rest of the class takes it apart by bits. The
        // empty printer extension keeps a suffix from being added to a path.
        uint32_t id;
        const char16_t* name;
        const char16_t* extension;
    } table[] = {
        {0x1009, u"PDF Horizontal", u"pdf"},
        {0x100A, u"PDF Vertical", u"pdf"},
        {0x100C, u"PDF 4 Pages", u"pdf"},
        {0x2011, u"JPG Horizontal", u"jpg"},
        {0x2012, u"JPG Vertical", u"jpg"},
        {0x2014, u"JPG 4 Pages", u"jpg"},
        {0x3021, u"HTML Horizontal", u"html"},
        {0x3022, u"HTML Vertical", u"html"},
        {0x3024, u"HTML 4 Pages", u"html"},
        {0x41, u"Printer Horizontal", u""},
        {0x42, u"Printer Vertical", u""},
        {0x44, u"Printer 4 Pages", u""},
    };
    for (const auto& row : table)
        formats.push_back({row.id, UT_LoadString(UT_String(row.name)), UT_String(row.extension)});
}

// A negative depth counts as not set; 0 is a value and is returned as it is.
int EX_PagerowExporter::TryGetDepth(const CaptureSettings& settings, int fallback)
{
    return settings.depth >= 0 ? settings.depth : fallback;
}

// Zero in the quality or key frame field means it is not in use and stays zero. Otherwise the
// quality becomes 512 and the key frame rate two seconds' worth of frames, 24 for 12 frames per
// second.
void EX_PagerowExporter::TrySetFrameRate(CaptureSettings& settings, int framesPerSecond)
{
    settings.framesPerSecond = framesPerSecond;
    if (settings.temporalQuality != 0)
        settings.temporalQuality = 512;
    if (settings.keyFrameRate != 0)
        settings.keyFrameRate = 2 * framesPerSecond;
}

bool EX_PagerowExporter::LoadSettings(uint32_t subtype)
{
    return EX_FrameCapture::LoadSettings(subtype, m_settings);
}

void EX_PagerowExporter::SaveSettings(uint32_t subtype)
{
    EX_FrameCapture::SaveSettings(subtype, m_settings);
}

bool EX_PagerowExporter::PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
    VL_DrawingView* view, Settings settings, UT_Dialog*)
{
    m_subtype = EX_FrameCapture::kImageSequence;
    m_format = format;
    m_frames = frames;
    m_view = view;
    m_settingsMode = settings;
    m_file = file;
    // The result can be ignored: a failed load still leaves usable values in m_settings, and these
    // are what gets saved below.
    LoadSettings(m_subtype);
    // A layout that is not found gives 0 x 0 and preparing still succeeds; DoExport then skips the
    // capture and ExportFromFiles reports the problem.
    GetExportResolution(format, m_width, m_height);
    SaveSettings(m_subtype);
    return true;
}

// Always fails, as this form carries no title or author; exports go through the overload below.
bool EX_PagerowExporter::DoExport(UT_Progress*, UT_String*, const int&)
{
    return false;
}

bool EX_PagerowExporter::DoExport(UT_Progress* progress, UT_String*, const int&, UT_String author, UT_String title)
{
    m_author = author;
    m_title = title;
    // A folder of this export's own: two exports never share their frames,
    // and it goes with everything in it however the export ends.
    const std::unique_ptr<QTemporaryDir> folder = EX_FrameCapture::NewFolder();
    if (!folder) {
        UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
        return false;
    }
    try {
        // Each side is capped by itself, so 5000 x 3000 is captured at 4096 x 3000. Drawing into
        // the panel rectangle later scales the image to the panel's shape.
        const int width = std::min(m_width, kMaxPanelPixels);
        const int height = std::min(m_height, kMaxPanelPixels);
        // Without a layout there is nothing to capture for; ExportFromFiles
        // reports it.
        if (width > 0 && height > 0
            && !EX_FrameCapture::Capture(m_frames, m_view, width, height, m_settings, folder->path(), progress,
                [](int64_t n) { return QStringLiteral("ouput%1.png").arg(n, 5, 10, QLatin1Char('0')); }))
            return false;
        // Everything that reads the captured files has to finish inside this call, because the
        // folder is deleted when the function returns.
        return ExportFromFiles(BuildFileList(UT_String(folder->path())));
    } catch (const std::exception&) {
        return false;
    }
}

// Only builds the name and does not look at the disk. Number 0 keeps the name; otherwise the
// number goes before the last suffix, so "strip.v2.jpg" with 3 becomes "strip.v2-3.jpg".
PL_FileSpec EX_PagerowExporter::GetUniqueFileName(const PL_FileSpec& file, int number)
{
    const QFileInfo info(file.GetFilePath().ToQString());
    QString name = info.completeBaseName();
    if (number != 0)
        name += QStringLiteral("-%1").arg(number);
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return PL_FileSpec(UT_String(info.dir().filePath(name)));
}

// Name order has to be frame order, since ComposePages and ExportToHtml assign panels by position.
// The five-digit padding of the capture names provides it: "ouput00009.png" sorts before
// "ouput00010.png".
std::vector<UT_String> EX_PagerowExporter::BuildFileList(const UT_String& folder)
{
    std::vector<UT_String> files;
    const QDir dir(folder.ToQString());
    for (const QFileInfo& entry :
        dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable, QDir::Name))
        files.emplace_back(entry.absoluteFilePath());
    return files;
}

int EX_PagerowExporter::GetFrameCount(uint32_t format)
{
    const ExLayoutMgr::ExLayoutDef layout = m_layouts->layout(LayoutOf(format));
    // An id other than the one asked for means the layout was not found.
    if (static_cast<uint32_t>(layout.id) != LayoutOf(format))
        return 0;
    int count = 0;
    for (const ExLayoutMgr::PageDef& page : layout.pages)
        count += static_cast<int>(page.frames.size());
    return count;
}

void EX_PagerowExporter::GetExportResolution(uint32_t format, int& width, int& height)
{
    width = 0;
    height = 0;
    const ExLayoutMgr::ExLayoutDef layout = m_layouts->layout(LayoutOf(format));
    if (static_cast<uint32_t>(layout.id) != LayoutOf(format))
        return;
    // Width and height are taken separately and may come from different panels: 600 x 400 and 300
    // x 500 give 600 x 500.
    for (const ExLayoutMgr::PageDef& page : layout.pages)
        for (const ExLayoutMgr::FrameDef& frame : page.frames) {
            width = std::max(width, frame.width);
            height = std::max(height, frame.height);
        }
}

std::vector<QImage> EX_PagerowExporter::ComposePages(
    const ExLayoutMgr::ExLayoutDef& layout, const std::vector<UT_String>& files) const
{
    size_t panels = 0;
    for (const ExLayoutMgr::PageDef& page : layout.pages)
        panels += page.frames.size();
    // Also keeps the division for the number of passes below from dividing by zero.
    if (panels == 0)
        return {};
    const UT_Config* config = UT_Config::Instance();
    const int32_t perScene = config ? config->GetConfig(UT_ConfigKey::kFramesPerScene) : 0;
    // A positive frames-per-scene setting caps how many files are used; zero or less uses them
    // all.
    const size_t wanted = perScene > 0 ? std::min(files.size(), static_cast<size_t>(perScene)) : files.size();
    // Rounds up, so 10 frames on a layout of 4 panels take (10 + 3) / 4 = 3 passes, with the last
    // two panels left blank. No frames at all still give one pass of blank panels.
    const size_t passes = std::max<size_t>(1, (wanted + panels - 1) / panels);

    // Stands in for a panel whose frame has run out or whose file cannot be read. A side of at
    // least 1 keeps the image valid when no size was set.
    QImage blank(std::max(1, m_width), std::max(1, m_height), QImage::Format_RGB32);
    blank.fill(Qt::white);
    std::vector<QImage> pages;
    // Pages of a layout mostly share their image: each is read once.
    std::map<QString, QImage> backgrounds;
    // Runs on across pages and passes, so a second pass through the layout continues with the
    // frame after the last one drawn.
    size_t next = 0;
    for (size_t pass = 0; pass < passes; ++pass) {
        for (const ExLayoutMgr::PageDef& page : layout.pages) {
            const QString imagePath = page.image.ToQString();
            auto known = backgrounds.find(imagePath);
            if (known == backgrounds.end())
                known = backgrounds.emplace(imagePath, QImage(imagePath)).first;
            const QImage& background = known->second;
            QImage canvas(background.size(), QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            for (const ExLayoutMgr::FrameDef& frame : page.frames) {
                const QImage panel = next < wanted ? QImage(files[next].ToQString()) : QImage();
                ++next;
                painter.drawImage(QRect(frame.x, frame.y, frame.width, frame.height), panel.isNull() ? blank : panel);
            }
            // Goes over the panels, so they show only where the page image is transparent. The
            // title and author are drawn afterwards to stay on top.
            painter.drawImage(QPoint(0, 0), background);
            QFont font(QString(), 48);
            font.setWeight(QFont::Thin);
            font.setItalic(false);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(30, 95), m_title.ToQString());
            // The band is 75 pixels high and ends 20 above the bottom edge and 30 from the right.
            // On a 2550 x 3300 page it starts at y 3205 and is 2520 wide.
            const QRect band(0, canvas.height() - 95, canvas.width() - 31 + 1, 95 - 21 + 1);
            painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, m_author.ToQString());
            // The painter has to let go of the canvas before the image is moved into the list.
            painter.end();
            pages.push_back(std::move(canvas));
        }
    }
    return pages;
}

bool EX_PagerowExporter::ExportFromFiles(const std::vector<UT_String>& files)
{
    // Cleared before anything can fail, so Pages() never shows the pages of an earlier export;
    // after an HTML export it is empty.
    m_pages.clear();
    const uint32_t destination = Destination(m_format);
    if (destination == kHtml)
        return ExportToHtml(files);
    const ExLayoutMgr::ExLayoutDef layout = m_layouts->layout(LayoutOf(m_format));
    // Layout 0 needs its own test because a result with id 0 would match a format without layout
    // bits. kNotPrepared has none of the three low bits set, so an export that was never prepared
    // stops here too.
    if (static_cast<uint32_t>(layout.id) != LayoutOf(m_format) || layout.id == 0) {
        UT_WarningMessage(ExportText(u"IDS_EX_LAYOUT_MISSING"));
        return false;
    }
    if (GetFrameCount(m_format) == 0) {
        // No panel could ever take a frame, so no number of pages would do.
        UT_WarningMessage(ExportText(u"IDS_EX_LAYOUT_NO_PANEL"));
        return false;
    }
    m_pages = ComposePages(layout, files);
    switch (destination) {
    case kPdf:
        return WritePdf(layout);
    case kJpeg:
        return WriteJpegs();
    case kPrinter:
        return Print(layout);
    default:
        return false;
    }
}

bool EX_PagerowExporter::WritePdf(const ExLayoutMgr::ExLayoutDef& layout)
{
    // Written beside the old file and put in its place only when complete.
    QSaveFile out(GetUniqueFileName(m_file, 0).GetFilePath().ToQString());
    bool written = out.open(QIODevice::WriteOnly);
    if (written) {
        // The writer and its painter live in this block so that the PDF is finished before the
        // file is committed.
        QPdfWriter writer(&out);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageOrientation(layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Pellar"));
        writer.setTitle(m_title.ToQString());
        QPainter painter;
        written = painter.begin(&writer);
        for (size_t i = 0; written && i < m_pages.size(); ++i) {
            // The writer starts with a page already open, so a new one is begun before every image
            // except the first.
            if (i > 0)
                written = writer.newPage();
            // With no margins the viewport is the whole Letter sheet, 2550 x 3300 pixels in
            // portrait at 300 dpi, and the image is stretched to fill it.
            const QRect target = painter.viewport();
            painter.drawImage(target, m_pages[i]);
        }
        // end() stands first so that it runs even after a page has failed; the other order would
        // skip it.
        written = painter.end() && written;
    }
    written = written && out.commit();
    if (!written)
        UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
    return written;
}

bool EX_PagerowExporter::WriteJpegs()
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // A single page keeps the chosen name, while several are numbered from 1 as "strip-1.jpg",
        // "strip-2.jpg". Each file is committed by itself, so those written before a failure stay.
        const int number = m_pages.size() == 1 ? 0 : static_cast<int>(i + 1);
        QSaveFile out(GetUniqueFileName(m_file, number).GetFilePath().ToQString());
        if (!out.open(QIODevice::WriteOnly) || !m_pages[i].save(&out, "JPG") || !out.commit()) {
            UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
            return false;
        }
    }
    return true;
}

bool EX_PagerowExporter::Print(const ExLayoutMgr::ExLayoutDef& layout)
{
    if (QPrinterInfo::defaultPrinter().isNull()) {
        UT_WarningMessage(ExportText(u"IDS_EX_NO_PRINTER"));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // Makes the painter cover the whole sheet rather than the printable area, to match the
    // borderless page of the PDF.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setResolution(150);
    QPainter painter;
    bool printed = painter.begin(&printer);
    for (size_t i = 0; printed && i < m_pages.size(); ++i) {
        if (i > 0)
            printed = printer.newPage();
        const QRect target = painter.viewport();
        // scaled() ignores the aspect ratio by default, so the page fills the sheet as it does in
        // WritePdf.
        painter.drawImage(target, m_pages[i].scaled(target.size()));
    }
    printed = painter.end() && printed;
    if (!printed)
        UT_WarningMessage(ExportText(u"IDS_EX_PRINT_FAILED"));
    return printed;
}

bool EX_PagerowExporter::CanUseFileNameFor(uint32_t format, const UT_String& path)
{
    const QFileInfo info(path.ToQString());
    QString name = info.completeBaseName();
    // The separate layout is checked under its first numbered name: "strip.jpg" is looked up as
    // "strip-1.jpg". The suffix has to be built as in GetUniqueFileName, or the wrong file would
    // be tested.
    if (Destination(format) == kJpeg && LayoutOf(format) == kSeparate)
        name += QStringLiteral("-1");
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    const QFileInfo target(info.dir().filePath(name));
    if (!target.exists())
        return true;
    const UT_String text = UT_FormatMessage(
        UT_LoadString(UT_String(u"IDS_GUT_FILENAME_EXIST"), "GUT_Strings"), UT_String(target.fileName()));
    // Answer 1 accepts the overwrite; with any other the export dialog asks for a file again.
    return UT_MessageBox(UT_MessageHandler::kInformation, UT_LoadString(UT_String(u"IDS_GUT_SAVE_AS"), "GUT_Strings"),
               text, UT_String(u"Yes"), UT_String(u"No"), UT_String())
        == 1;
}

QByteArray EX_PagerowExporter::FillHtmlPlaceholders(
    const QByteArray& page, const QString& baseName, const QString& title, const QString& author)
{
    // toHtmlEscaped leaves the apostrophe alone, so it is replaced here, which matters inside
    // single-quoted attributes. Doing it first would have the ampersand of the new entity escaped
    // again.
    const auto asText = [](const QString& text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")).toUtf8();
    };
    const QByteArray link = QUrl::toPercentEncoding(baseName);
    const std::pair<QByteArray, QByteArray> fills[] = {
        {QByteArrayLiteral("$$$INDEXFILE$$$"), link},
        {QByteArrayLiteral("$$$IMAGESFOLDER$$$"), link},
        {QByteArrayLiteral("$$$TITLE$$$"), asText(title)},
        {QByteArrayLiteral("$$$AUTHOR$$$"), asText(author)},
    };
    QByteArray out;
    out.reserve(page.size());
    qsizetype at = 0;
    while (at < page.size()) {
        const qsizetype mark = page.indexOf("$$$", at);
        if (mark < 0)
            break;
        out.append(page.constData() + at, mark - at);
        at = mark;
        bool filled = false;
        for (const auto& fill : fills)
            if (page.mid(mark, fill.first.size()) == fill.first) {
                out.append(fill.second);
                at = mark + fill.first.size();
                filled = true;
                break;
            }
        // An unknown mark gives up only one character, so a placeholder starting one later is
        // still found: "$$$$TITLE$$$" yields "$" followed by the title.
        if (!filled) {
            out.append('$');
            ++at;
        }
    }
    out.append(page.constData() + at, page.size() - at);
    return out;
}

bool EX_PagerowExporter::ExportToHtml(const std::vector<UT_String>& frameFiles)
{
    // Indexed by the layout bits 1, 2 and 4. The null entries and the bounds check below turn
    // every other value into the missing-template message.
    static const char16_t* const kTemplateFolders[] = {nullptr, u"Horizontal", u"Vertical", nullptr, u"Separate"};
    const uint32_t layout = LayoutOf(m_format);
    const QString root = m_htmlTemplates.empty()
        ? RM_CoreResource::RM_GetResourcePath(UT_String(u"export/HTML")).ToQString()
        : m_htmlTemplates.ToQString();
    const char16_t* templateName = layout < 5 ? kTemplateFolders[layout] : nullptr;
    const QString templates
        = root.isEmpty() || !templateName ? QString() : QDir(root).filePath(QString::fromUtf16(templateName));
    const QString templateIndex = QDir(templates).filePath(QStringLiteral("index.html"));
    // The empty test is needed because QDir of an empty path means the working directory, where an
    // unrelated index.html could be found.
    if (templates.isEmpty() || !QFileInfo(templateIndex).isReadable()) {
        UT_WarningMessage(ExportText(u"IDS_EX_HTML_TEMPLATE_MISSING"));
        return false;
    }
    // For "strip.html" the images go into a folder "strip" beside it. The same base name fills the
    // page's links, so the two have to stay in step.
    const QFileInfo index(GetUniqueFileName(m_file, 0).GetFilePath().ToQString());
    const QString baseName = index.completeBaseName();
    const QString images = index.dir().filePath(baseName);
    if (!QDir().mkpath(images)) {
        UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
        return false;
    }

    // Order matters: the frames are added last, so a frame replaces a template image of the same
    // name.
    std::vector<std::pair<QString, QString>> copies {{templateIndex, index.filePath()}};
    const QDir templateImages(QDir(templates).filePath(QStringLiteral("images")));
    for (const QFileInfo& entry :
        templateImages.entryInfoList({QStringLiteral("*.*")}, QDir::Files | QDir::Readable, QDir::Name))
        copies.emplace_back(entry.absoluteFilePath(), QDir(images).filePath(entry.fileName()));
    // The number follows a fixed "panel0" without padding, so the tenth frame is "panel010.png".
    for (size_t k = 0; k < frameFiles.size(); ++k)
        copies.emplace_back(
            frameFiles[k].ToQString(), QDir(images).filePath(QStringLiteral("panel0%1.png").arg(k + 1)));

    for (const auto& [source, target] : copies) {
        // QFile::copy refuses to replace an existing file, so a target from an earlier export has
        // to go first.
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            UT_WarningMessage(UT_FormatMessage(ExportText(u"IDS_EX_HTML_COPY_FAILED"), UT_String(target)));
            return false;
        }
        if (QFileInfo(target).suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) != 0)
            continue;
        QFile copied(target);
        if (!copied.open(QIODevice::ReadOnly) || copied.size() > kMaxHtmlTemplateBytes) {
            UT_WarningMessage(UT_FormatMessage(ExportText(u"IDS_EX_HTML_COPY_FAILED"), UT_String(target)));
            return false;
        }
        const QByteArray page = copied.readAll();
        // Closed before the same path is replaced below, since an open file can block that on
        // Windows.
        copied.close();
        QSaveFile filled(target);
        if (!filled.open(QIODevice::WriteOnly)
            || filled.write(FillHtmlPlaceholders(page, baseName, m_title.ToQString(), m_author.ToQString())) < 0
            || !filled.commit()) {
            UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
            return false;
        }
    }
    // Opening the page is optional: without the service the export still counts as done.
    if (const auto& showUrl = EX_Export::GetServices().showUrl)
        showUrl(UT_String(QUrl::fromLocalFile(index.absoluteFilePath()).toString(QUrl::FullyEncoded)));
    return true;
}

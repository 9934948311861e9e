#include "EX_PagerowExporter.h"

#include "AS_CellIterator.h"
#include "MMX_FrameRenderer.h"
#include "PR_Preferences.h"
#include "RM_CoreResource.h"
#include "SR_BitMapCanvas.h"
#include "SR_BitMapRenderer.h"
#include "UT_Command.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "VL_CameraView.h"
#include "VL_DrawingView.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kImageSequence = 0x67726578; // "grex"
constexpr char kSettingsMagic[4] = {'P', 'C', 'S', '1'};
constexpr int kMaxPanelPixels = 4096;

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

// The reversed four characters of the subtype: "grex" is kept as "xerg".
UT_String SettingsKey(uint32_t subtype)
{
    std::u16string key;
    for (int shift = 0; shift < 32; shift += 8)
        key.push_back(static_cast<char16_t>((subtype >> shift) & 0xFF));
    return UT_String(key);
}

void WriteInt(std::string& out, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
}

int32_t ReadInt(const std::string& in, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(value);
}

} // namespace

std::string EX_PagerowExporter::CaptureSettings::Encode() const
{
    std::string out(kSettingsMagic, sizeof kSettingsMagic);
    for (int32_t value : {depth, framesPerSecond, temporalQuality, keyFrameRate})
        WriteInt(out, value);
    return out;
}

EX_PagerowExporter::CaptureSettings EX_PagerowExporter::CaptureSettings::Decode(const std::string& bytes)
{
    CaptureSettings settings;
    if (bytes.size() != 20 || std::memcmp(bytes.data(), kSettingsMagic, 4) != 0)
        return settings;
    const int32_t depth = ReadInt(bytes, 4);
    const int32_t rate = ReadInt(bytes, 8);
    settings.depth = (depth == 0 || depth == 32) ? depth : 32;
    settings.framesPerSecond = std::clamp(rate, 1, 120);
    settings.temporalQuality = std::clamp(ReadInt(bytes, 12), 0, 1024);
    settings.keyFrameRate = std::clamp(ReadInt(bytes, 16), 0, 240);
    return settings;
}

EX_PagerowExporter::EX_PagerowExporter()
    : EX_PagerowExporter(RM_CoreResource::RM_GetResourcePath(UT_String(u"export_format.xml")))
{ }

EX_PagerowExporter::EX_PagerowExporter(const UT_String& layoutFile)
    : m_subtype(kImageSequence)
    , m_layouts(std::make_unique<ExLayoutMgr>(layoutFile))
{ }

EX_PagerowExporter::~EX_PagerowExporter() = default;

void EX_PagerowExporter::GetFormatsInfo(std::vector<FormatInfo>& formats) const
{
    static const struct
    {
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

int EX_PagerowExporter::TryGetDepth(const CaptureSettings& settings, int fallback)
{
    return settings.depth >= 0 ? settings.depth : fallback;
}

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
    const std::string bytes
        = PR_Preferences::GetInstance().LoadUserBinaryPref(UT_String(u"ExportQuickTime"), SettingsKey(subtype));
    if (bytes.empty())
        return false;
    m_settings = CaptureSettings::Decode(bytes);
    return m_settings.Encode() == bytes;
}

void EX_PagerowExporter::SaveSettings(uint32_t subtype)
{
    PR_Preferences::GetInstance().StoreUserBinaryPref(
        UT_String(u"ExportQuickTime"), SettingsKey(subtype), m_settings.Encode());
}

bool EX_PagerowExporter::PrepareExport(uint32_t format, const PL_FileSpec& file, const AS_SceneExportIterator& frames,
    VL_DrawingView* view, Settings settings, UT_Dialog*)
{
    m_subtype = kImageSequence;
    m_format = format;
    m_frames = frames;
    m_view = view;
    m_settingsMode = settings;
    m_file = file;
    LoadSettings(m_subtype);
    GetExportResolution(format, m_width, m_height);
    SaveSettings(m_subtype);
    return true;
}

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
    const QString base = UT_Config::Instance()
        ? UT_Config::Instance()->GetConfig(UT_ConfigKey::kPrivateTempFolder).ToQString()
        : QString();
    QTemporaryDir folder(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/PellarExport-XXXXXX")
                                        : base + QStringLiteral("/PellarExport-XXXXXX"));
    if (!folder.isValid()) {
        UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
        return false;
    }
    try {
        if (!CaptureFrames(UT_String(folder.path()), progress))
            return false;
        return ExportFromFiles(BuildFileList(UT_String(folder.path())));
    } catch (const std::exception&) {
        return false;
    }
}

bool EX_PagerowExporter::CaptureFrames(const UT_String& folder, UT_Progress* progress)
{
    int width = std::clamp(m_width, 0, kMaxPanelPixels);
    int height = std::clamp(m_height, 0, kMaxPanelPixels);
    if (width == 0 || height == 0)
        return true; // no layout: ExportFromFiles reports it
    int depth = TryGetDepth(m_settings, 32);
    if (depth == 0)
        depth = 32;
    SR_BitMapCanvasQImage canvas;
    SR_BitMapRenderer renderer(true, true, false, false, true, true, false);
    // Scene planning frames the camera, the exposure sheet the drawing view;
    // without a view the frame renderer makes the one its mode needs.
    const bool sceneMode = m_frames.InScenePlanning();
    VL_View* view = sceneMode ? nullptr : m_view;
    MMX_FrameRenderer frameRenderer;
    if (!frameRenderer.Setup(
            sceneMode, static_cast<unsigned>(width), static_cast<unsigned>(height), &canvas, view, &renderer, depth))
        return false;
    const int64_t total = std::max<int64_t>(1, m_frames.GetTotalNbOfFrames());
    if (progress)
        progress->SetRange(0, 65536, 65536);
    AS_SceneExportIterator frames = m_frames;
    AS_CellIterator it;
    int64_t done = 0;
    while (frames.GetNextIterator(it)) {
        frameRenderer.SetRenderScene(it.GetDopeSheet());
        for (int32_t frame = it.GetTopFrame(); frame <= it.GetBottomFrame(); ++frame) {
            if (progress) {
                progress->PeekAndPump();
                if (progress->Cancelled())
                    return false;
            }
            it.SetCurrentFrame(frame);
            frameRenderer.Render(it);
            const QString name
                = QStringLiteral("%1/ouput%2.png").arg(folder.ToQString()).arg(done, 5, 10, QLatin1Char('0'));
            if (!canvas.GetImage() || !canvas.GetImage()->save(name, "PNG")) {
                UT_WarningMessage(ExportText(u"IDS_EX_WRITE_FAILED"));
                return false;
            }
            ++done;
            if (progress)
                progress->SetPos(static_cast<unsigned>(std::min<int64_t>(65536, done * 65536 / total)));
        }
    }
    return true;
}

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
    if (panels == 0)
        return {};
    const UT_Config* config = UT_Config::Instance();
    const int32_t perScene = config ? config->GetConfig(UT_ConfigKey::kFramesPerScene) : 0;
    const size_t wanted = perScene > 0 ? std::min(files.size(), static_cast<size_t>(perScene)) : files.size();
    const size_t passes = std::max<size_t>(1, (wanted + panels - 1) / panels);

    QImage blank(std::max(1, m_width), std::max(1, m_height), QImage::Format_RGB32);
    blank.fill(Qt::white);
    std::vector<QImage> pages;
    size_t next = 0;
    for (size_t pass = 0; pass < passes; ++pass) {
        for (const ExLayoutMgr::PageDef& page : layout.pages) {
            const QImage background(page.image.ToQString());
            QImage canvas(background.size(), QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            for (const ExLayoutMgr::FrameDef& frame : page.frames) {
                const QImage panel = next < wanted ? QImage(files[next].ToQString()) : QImage();
                ++next;
                painter.drawImage(QRect(frame.x, frame.y, frame.width, frame.height), panel.isNull() ? blank : panel);
            }
            painter.drawImage(QPoint(0, 0), background);
            QFont font(QString(), 48);
            font.setWeight(QFont::Thin);
            font.setItalic(false);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(30, 95), m_title.ToQString());
            const QRect band(0, canvas.height() - 95, canvas.width() - 31 + 1, 95 - 21 + 1);
            painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, m_author.ToQString());
            painter.end();
            pages.push_back(std::move(canvas));
        }
    }
    return pages;
}

bool EX_PagerowExporter::ExportFromFiles(const std::vector<UT_String>& files)
{
    m_pages.clear();
    const uint32_t destination = Destination(m_format);
    if (destination == kHtml) {
        // TODO(Export): the HTML strip pages.
        UT_WarningMessage(ExportText(u"IDS_EX_HTML_NOT_BUILT"));
        return false;
    }
    const ExLayoutMgr::ExLayoutDef layout = m_layouts->layout(LayoutOf(m_format));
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
            if (i > 0)
                written = writer.newPage();
            const QRect target = painter.viewport();
            painter.drawImage(target, m_pages[i]);
        }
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
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setResolution(150);
    QPainter painter;
    bool printed = painter.begin(&printer);
    for (size_t i = 0; printed && i < m_pages.size(); ++i) {
        if (i > 0)
            printed = printer.newPage();
        const QRect target = painter.viewport();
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
    if (Destination(format) == kJpeg && LayoutOf(format) == kSeparate)
        name += QStringLiteral("-1");
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    const QFileInfo target(info.dir().filePath(name));
    if (!target.exists())
        return true;
    const UT_String text = UT_FormatMessage(
        UT_LoadString(UT_String(u"IDS_GUT_FILENAME_EXIST"), "GUT_Strings"), UT_String(target.fileName()));
    return UT_MessageBox(UT_MessageHandler::kInformation, UT_LoadString(UT_String(u"IDS_GUT_SAVE_AS"), "GUT_Strings"),
               text, UT_String(u"Yes"), UT_String(u"No"), UT_String())
        == 1;
}

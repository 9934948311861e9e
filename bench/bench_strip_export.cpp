// A four-panel strip exported as strip pages, against cairo composing the
// same frame images into a PDF.
//
// The strip: one drawing level showing a drawing of 2,000 strokes in each of
// its four frames (thick lines with two curved and one straight segment,
// spread over the camera's field). Layouts: 1, the horizontal strip (four
// 360 x 270 panels on one landscape page) and 4, one panel per page (four
// pages, panels of 1380 x 1035).
//
// Ours, whole: EX_PagerowExporter as the export dialog runs it: PrepareExport
// then DoExport, that is the four frames rendered by the software renderer
// into PNG files of a temporary folder, the pages composed on the layout's
// page images with the title and author, then written as PDF (QPdfWriter,
// 300 dpi Letter) or as JPEG files.
// Ours, from files: ExportFromFiles alone on the four PNG files the capture
// wrote (taken once before timing), the part that matches the peer.
// The peer: cairo 1.16 reads the same four PNG files and the same page image,
// and on a Letter PDF surface paints, per page, white, each panel's image
// scaled into its rectangle, the page image over them, and the title and
// author (cairo's toy text), then finishes the file.
//
// Checks after the timed loop: the PDF files begin "%PDF" and hold as many
// pages as the layout has pages (both sides); the JPEG files are there, one a
// page, 1650 x 1275; the captured frames are opaque and carry ink. A failed check fails the
// run.
//
// Counters: peak_MB, the process's peak resident memory during the case
// (reset before it through /proc/self/clear_refs), and start_MB, the memory
// resident when it began (the strip built, and whatever the allocator kept
// from earlier cases: run one case a process for the peak of each).

#include "AS_DopeSheetDrawingObj.h"
#include "AS_SceneExportIterator.h"
#include "AS_SceneModelHooks.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "EX_PagerowExporter.h"
#include "ExLayoutMgr.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "PL_FilePath.h"
#include "RM_CoreResource.h"
#include "UT_MessageHandler.h"

#include "BenchSmoke.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 4;

int StrokesPerFrame()
{
    return BenchSize(2000, 200);
}

// Resident and peak resident memory of the process, in kB.
long ProcStatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

// Starts a fresh peak-memory measurement; the memory resident now, in kB.
long ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return ProcStatusKb("VmRSS");
}

GR_VectorDrawingObj* BuildDrawing(int frame, int strokes)
{
    auto* drawing = new GR_VectorDrawingObj;
    auto* layer = new GR_Layer(drawing, GR_Layer::kBrush);
    drawing->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
    for (int i = 0; i < strokes; ++i) {
        // A grid over the camera's field (about 7,000 x 5,250 units for the
        // 500 x 375 scene), shifted a little every frame.
        const double x = -3400.0 + (i % 50) * 136.0 + frame * 28.0;
        const double y = -2550.0 + (i / 50 % 40) * 127.0 + frame * 21.0;
        GR_StrokeData data;
        data.m_path.Append(GR_Point2d(x, y), true);
        data.m_path.Append(GR_Point2d(x + 28.0, y + 70.0), false);
        data.m_path.Append(GR_Point2d(x + 84.0, y + 70.0), false);
        data.m_path.Append(GR_Point2d(x + 112.0, y), true);
        data.m_path.Append(GR_Point2d(x + 56.0, y - 42.0), true);
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 16.0f);
        layer->Insert(data);
    }
    return drawing;
}

class Silent : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_last = text.utf8();
        return 1;
    }
    std::string m_last;
};

struct Strip
{
    std::unique_ptr<CAnimationSetObj> set;
    AS_SceneExportIterator frames;
    QTemporaryDir folder;
    // The frames as our capture wrote them, per layout.
    std::vector<UT_String> captured[5];
    Silent messages;
    UT_MsgHandlerSetter setter {&messages};

    Strip()
    {
        AS_InstallSceneModelHooks();
        set = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::s_pAS = set.get();
        set->InitializeEmptyAnim(UT_String(u"Strip"));
        CDopeSheetObj* scene = set->GetCurrentDopeSheet();
        set->SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Ink"), 3000));
        auto& level = dynamic_cast<AS_DrawingLevelObj&>(*scene->GetLevelPtr(3000));
        for (int frame = 0; frame < kFrames; ++frame) {
            const DopeSheetDrawingId id = level.CreateDrawing();
            level.GetDrawing(id)->SetDrawingObj(BuildDrawing(frame, StrokesPerFrame()));
            level.SetCellDrawingId(id, unsigned(frame), 1);
        }
        frames.InitIterator(set.get(), true, -1, -1);
    }

    const std::vector<UT_String>& Captured(uint32_t layout)
    {
        if (captured[layout].empty()) {
            EX_PagerowExporter exporter;
            int width = 0;
            int height = 0;
            exporter.GetExportResolution(layout, width, height);
            const QString into = folder.filePath(QStringLiteral("frames%1").arg(layout));
            QDir().mkpath(into);
            EX_FrameCapture::Capture(frames, nullptr, width, height, EX_FrameCapture::Settings(), into, nullptr,
                [](int64_t n) { return QStringLiteral("ouput%1.png").arg(n, 5, 10, QLatin1Char('0')); });
            captured[layout] = EX_PagerowExporter::BuildFileList(UT_String(into));
        }
        return captured[layout];
    }
    QString Out(const char* name) const { return folder.filePath(QLatin1String(name)); }
};

Strip& TheStrip()
{
    static QGuiApplication* app = [] {
        static int argc = 1;
        static char name[] = "bench_strip_export";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static Strip strip;
    return strip;
}

// Pages of a PDF file: the page objects its writer put in.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        if (at + 11 < bytes.size() && bytes[at + 11] != 's')
            ++pages;
    return pages;
}

// Whether an opaque picture has ink on at least a hundredth of it.
bool HasInk(const UT_String& file)
{
    const QImage image(file.ToQString());
    int64_t inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 255)
                return false;
            inked += pixel != qRgb(255, 255, 255);
        }
    return !image.isNull() && inked * 100 >= int64_t(image.width()) * image.height();
}

int LayoutPages(uint32_t layout)
{
    ExLayoutMgr layouts(RM_CoreResource::RM_GetResourcePath(UT_String(u"export_format.xml")));
    return static_cast<int>(layouts.layout(layout).pages.size());
}

bool CheckOutput(benchmark::State& state, uint32_t format, const QString& file)
{
    const uint32_t layout = format & 7u;
    if ((format & 0xFFF8u) == EX_PagerowExporter::kPdf) {
        if (PdfPages(file) != LayoutPages(layout)) {
            state.SkipWithError("the PDF does not hold the layout's pages");
            return false;
        }
        return true;
    }
    const int pages = LayoutPages(layout);
    for (int k = 1; k <= pages; ++k) {
        const PL_FileSpec page
            = EX_PagerowExporter::GetUniqueFileName(PL_FileSpec(UT_String(file)), pages == 1 ? 0 : k);
        if (QImageReader(page.GetFilePath().ToQString()).size() != QSize(1650, 1275)) {
            state.SkipWithError("a JPEG page is missing or of the wrong size");
            return false;
        }
    }
    return true;
}

void ReportPeak(benchmark::State& state, long startKb)
{
    state.counters["peak_MB"] = double(ProcStatusKb("VmHWM")) / 1024.0;
    state.counters["start_MB"] = double(startKb) / 1024.0;
}

// Arguments: destination (0 PDF, 1 JPEG), layout (1 or 4).
uint32_t FormatOf(const benchmark::State& state)
{
    return (state.range(0) == 0 ? EX_PagerowExporter::kPdf : EX_PagerowExporter::kJpeg)
        | static_cast<uint32_t>(state.range(1));
}

void BM_OursWhole(benchmark::State& state)
{
    Strip& strip = TheStrip();
    const uint32_t format = FormatOf(state);
    const QString file = strip.Out(state.range(0) == 0 ? "whole.pdf" : "whole.jpg");
    const long start = ResetPeak();
    for (auto _ : state) {
        EX_PagerowExporter exporter;
        exporter.PrepareExport(
            format, PL_FileSpec(UT_String(file)), strip.frames, nullptr, EX_ExporterBase::kDefaultSettings, nullptr);
        if (!exporter.DoExport(nullptr, nullptr, 0, UT_String(u"Ann Author"), UT_String(u"The Cats"))) {
            state.SkipWithError(("the export failed: " + strip.messages.m_last).c_str());
            return;
        }
    }
    ReportPeak(state, start);
    CheckOutput(state, format, file);
}

void BM_OursFromFiles(benchmark::State& state)
{
    Strip& strip = TheStrip();
    const uint32_t format = FormatOf(state);
    const std::vector<UT_String>& frames = strip.Captured(format & 7u);
    for (const UT_String& frame : frames)
        if (!HasInk(frame)) {
            state.SkipWithError("a captured frame carries no ink");
            return;
        }
    const QString file = strip.Out(state.range(0) == 0 ? "files.pdf" : "files.jpg");
    const long start = ResetPeak();
    for (auto _ : state) {
        EX_PagerowExporter exporter;
        exporter.PrepareExport(
            format, PL_FileSpec(UT_String(file)), strip.frames, nullptr, EX_ExporterBase::kDefaultSettings, nullptr);
        exporter.SetTitleAndAuthor(UT_String(u"The Cats"), UT_String(u"Ann Author"));
        if (!exporter.ExportFromFiles(frames)) {
            state.SkipWithError(("the export failed: " + strip.messages.m_last).c_str());
            return;
        }
    }
    ReportPeak(state, start);
    CheckOutput(state, format, file);
}

// The peer: the same pages composed by cairo on a Letter PDF surface.
void BM_CairoPdf(benchmark::State& state)
{
    Strip& strip = TheStrip();
    const uint32_t layout = static_cast<uint32_t>(state.range(1));
    const std::vector<UT_String>& frames = strip.Captured(layout);
    ExLayoutMgr layouts(RM_CoreResource::RM_GetResourcePath(UT_String(u"export_format.xml")));
    const ExLayoutMgr::ExLayoutDef def = layouts.layout(layout);
    const std::string file = strip.Out("cairo.pdf").toStdString();
    const double pageWidth = def.landscape ? 792.0 : 612.0;
    const double pageHeight = def.landscape ? 612.0 : 792.0;
    const long start = ResetPeak();
    for (auto _ : state) {
        cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), pageWidth, pageHeight);
        cairo_t* cr = cairo_create(pdf);
        size_t next = 0;
        for (const ExLayoutMgr::PageDef& page : def.pages) {
            cairo_surface_t* background = cairo_image_surface_create_from_png(page.image.utf8().c_str());
            const double scale = pageWidth / std::max(1, cairo_image_surface_get_width(background));
            cairo_save(cr);
            cairo_scale(cr, scale, scale);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            for (const ExLayoutMgr::FrameDef& panel : page.frames) {
                if (next >= frames.size())
                    break;
                cairo_surface_t* image = cairo_image_surface_create_from_png(frames[next++].utf8().c_str());
                cairo_save(cr);
                cairo_translate(cr, panel.x, panel.y);
                cairo_scale(cr, double(panel.width) / std::max(1, cairo_image_surface_get_width(image)),
                    double(panel.height) / std::max(1, cairo_image_surface_get_height(image)));
                cairo_set_source_surface(cr, image, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                cairo_surface_destroy(image);
            }
            cairo_set_source_surface(cr, background, 0, 0);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_font_size(cr, 48);
            cairo_move_to(cr, 30, 95);
            cairo_show_text(cr, "The Cats");
            cairo_move_to(cr, 1300, cairo_image_surface_get_height(background) - 40);
            cairo_show_text(cr, "Ann Author");
            cairo_restore(cr);
            cairo_show_page(cr);
            cairo_surface_destroy(background);
        }
        cairo_destroy(cr);
        cairo_surface_finish(pdf);
        const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(pdf);
        if (!ok) {
            state.SkipWithError("cairo could not write the PDF");
            return;
        }
    }
    ReportPeak(state, start);
    if (PdfPages(QString::fromStdString(file)) != static_cast<int>(def.pages.size()))
        state.SkipWithError("cairo's PDF does not hold the layout's pages");
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"jpeg", "layout"})->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int destination : {0, 1})
        for (int layout : {1, 4})
            b->Args({destination, layout});
}

BENCHMARK(BM_OursWhole)->Apply(Cases);
BENCHMARK(BM_OursFromFiles)->Apply(Cases);
BENCHMARK(BM_CairoPdf)
    ->ArgNames({"jpeg", "layout"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Args({0, 1})
    ->Args({0, 4});

} // namespace

BENCHMARK_MAIN();

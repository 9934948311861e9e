// Laying out a paragraph against QTextLayout on the same text and font.
//
// The text: words of 2 to 9 lower-case letters separated by single spaces,
// 100, 1,000 and 10,000 characters, in DejaVu Sans (book) at 36 points with
// kerning, wrapped at 2,000 drawing units (345.6 points). Qt lays the same
// string out in the same font at 36 pixels (a point is a pixel at 72 dpi),
// unhinted, at the same line width.
//
// Layout throughput. Wrapped: ours breaks the text into lines (their counts
// and widths); the
// peer creates its lines. Justified: ours gives the pen position of every
// character of the justified text (both passes of the layout); the peer
// lays out justified and asks every line for its glyph runs, where Qt
// applies justification. Before timing, the line counts of both are checked
// equal; lines whose character counts differ (widths within a fraction of a
// point of the line width break on different sides) are counted.
//
// Keystroke latency: a text layer holding the text (fixed width, wrapped or
// justified) takes a typed character at its end and a backspace, and after
// each asks what the text tool asks: the caret and the box. The peer inserts
// and removes the character in its string and lays the paragraph out again,
// with the caret's x and the bounding rectangle. The full keystroke adds the
// glyph drawing rebuilt from the outlines (strokes merged, fills resolved)
// and its display list recorded and replayed into a recording canvas; the
// peer's full keystroke paints its layout into an image. The layer draws
// line by line and builds again only the lines a keystroke changed; before
// timing, what a keystroke draws is checked against the same text drawn from
// scratch. The full keystroke runs at 100 and 1,000 characters.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CGraphicOps.h"
#include "FontManager.h"
#include "GR_TextLayer.h"
#include "GR_TextLayout.h"
#include "GR_VectorDrawingObj.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr int kWidth = 2000;
constexpr double kPoint = GR_TextLayout::kWorldUnitsPerFontPoint;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::u16string MakeText(size_t n)
{
    std::u16string s;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    while (s.size() < n) {
        if (!s.empty())
            s.push_back(u' ');
        const unsigned len = 2 + next() % 8;
        for (unsigned i = 0; i < len && s.size() < n; ++i)
            s.push_back(char16_t(u'a' + next() % 26));
    }
    return s;
}

unsigned BookFont()
{
    const FontManager::FontList* fonts = nullptr;
    FontManager::getAvailableFonts(fonts);
    for (size_t i = 0; i < fonts->size(); ++i)
        if ((*fonts)[i].first == UT_String(u"DejaVu Sans book"))
            return unsigned(i);
    return 0;
}

struct OurText
{
    std::vector<uint8_t> bytes;
    std::vector<GR_TextRun> runs;

    explicit OurText(const std::u16string& s)
    {
        for (char16_t c : s) {
            bytes.push_back(uint8_t(c & 0xFF));
            bytes.push_back(uint8_t(c >> 8));
        }
        GR_TextRun run;
        run.font = BookFont();
        run.size = 36;
        run.chars = bytes.data();
        run.count = uint32_t(s.size());
        runs.push_back(run);
    }
};

QFont PeerFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

GR_TextLayoutSettings Settings(int32_t alignment)
{
    GR_TextLayoutSettings s;
    s.width = kWidth;
    s.alignment = alignment;
    return s;
}

std::vector<int> PeerLines(QTextLayout& layout, bool glyphs)
{
    std::vector<int> counts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kWidth / kPoint);
        counts.push_back(line.textLength());
    }
    layout.endLayout();
    if (glyphs) {
        for (int i = 0; i < layout.lineCount(); ++i)
            benchmark::DoNotOptimize(layout.lineAt(i).glyphRuns());
    }
    return counts;
}

bool CheckEqual(benchmark::State& state, const std::u16string& text)
{
    OurText ours(text);
    std::vector<GR_TextMetrix> lines;
    GR_TextFrameOutputs out;
    out.lines = &lines;
    GR_TextLayout::Frame(eFrameLines, ours.runs, nullptr, 0, 0, 0, Settings(0), out);
    QTextLayout layout(QString::fromStdU16String(text), PeerFont());
    const std::vector<int> peer = PeerLines(layout, false);
    if (peer.size() != lines.size()) {
        state.SkipWithError("line counts differ");
        return false;
    }
    int differing = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        differing += lines[i].count != peer[i];
    state.counters["lines"] = double(lines.size());
    state.counters["differing"] = differing;
    return true;
}

void BM_OurLayoutWrapped(benchmark::State& state)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    if (!CheckEqual(state, text))
        return;
    OurText ours(text);
    std::vector<GR_TextMetrix> lines;
    GR_TextFrameOutputs out;
    out.lines = &lines;
    for (auto _ : state) {
        GR_TextLayout::Frame(eFrameLines, ours.runs, nullptr, 0, 0, 0, Settings(0), out);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QtLayoutWrapped(benchmark::State& state)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    if (!CheckEqual(state, text))
        return;
    const QString qtext = QString::fromStdU16String(text);
    const QFont font = PeerFont();
    for (auto _ : state) {
        QTextLayout layout(qtext, font);
        benchmark::DoNotOptimize(PeerLines(layout, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_OurLayoutJustified(benchmark::State& state)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    if (!CheckEqual(state, text))
        return;
    OurText ours(text);
    std::vector<GR_Point2d> points;
    GR_TextFrameOutputs out;
    out.points = &points;
    for (auto _ : state) {
        points.clear();
        GR_TextLayout::Frame(eFrameCharPositions, ours.runs, nullptr, 0, 0, 0, Settings(3), out);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QtLayoutJustified(benchmark::State& state)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    if (!CheckEqual(state, text))
        return;
    const QString qtext = QString::fromStdU16String(text);
    const QFont font = PeerFont();
    QTextOption option;
    option.setAlignment(Qt::AlignJustify);
    for (auto _ : state) {
        QTextLayout layout(qtext, font);
        layout.setTextOption(option);
        benchmark::DoNotOptimize(PeerLines(layout, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A layer holding the text at 36 points, wrapped at the benchmark's width.
std::unique_ptr<GR_TextLayer> MakeLayer(const std::u16string& text, bool justified)
{
    auto layer = std::make_unique<GR_TextLayer>();
    layer->setTextWidth(kWidth);
    layer->setFixedWidth(true);
    if (justified)
        layer->setAlignment(GR_TextLayer::eJustify);
    layer->setFont(BookFont());
    layer->insertString(UT_String(text));
    return layer;
}

struct Keystroke
{
    GR_Point2d caret[2];
    GR_Box2d box;
};

void OurQueries(GR_TextLayer& layer, Keystroke& k)
{
    layer.compCursor(k.caret);
    k.box = layer.getPlainBox();
}

struct PeerResult
{
    qreal caretX = 0;
    QRectF box;
};

void PeerQueries(const QString& text, const QFont& font, const QTextOption& option, PeerResult& k,
    QImage* image)
{
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    PeerLines(layout, false);
    k.caretX = layout.lineForTextPosition(int(text.size())).cursorToX(int(text.size()));
    k.box = layout.boundingRect();
    if (image) {
        QPainter painter(image);
        layout.draw(&painter, QPointF(0, 0));
    }
}

// The context the glyph drawing is rebuilt and drawn with: 200 drawing units
// on a 200 x 200 canvas that records what it is given.
struct DrawContext
{
    VS_RecordingCanvas canvas { 200, 200 };
    CGraphicOps ops;
    DrawContext()
    {
        ops.SetWindowCoord(0, 0, 200, 200);
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        projection.Scale(0.01f, 0.01f, 1.0f);
        ops.SetProjectionMatrix(projection);
        ops.SetVisualCanvas(&canvas);
    }
};

// The vertices a canvas recorded, placed.
std::vector<VS_Vector> Drawn(const VS_RecordingCanvas& canvas)
{
    std::vector<VS_Vector> points;
    for (const VS_RecordingCanvas::Event* e : canvas.GetPrimitives())
        for (const VS_Vector& v : e->m_vertices)
            points.push_back(canvas.GetTransform(*e).TransformVector(v));
    return points;
}

// A keystroke draws the lines it changed anew and keeps the others: what it
// draws must be what the same text drawn from scratch draws.
bool CheckIncremental(benchmark::State& state, GR_TextLayer& layer, DrawContext& context)
{
    context.canvas.BeginDraw(true, true, false);
    layer.Draw(context.ops);
    layer.insertCharacter(u'x');
    context.canvas.ClearEvents();
    layer.Draw(context.ops);
    const std::vector<VS_Vector> typed = Drawn(context.canvas);
    GR_TextLayer fresh;
    fresh = layer;
    context.canvas.ClearEvents();
    fresh.Draw(context.ops);
    const std::vector<VS_Vector> whole = Drawn(context.canvas);
    layer.backSpace();
    bool same = typed.size() == whole.size() && !typed.empty();
    for (size_t i = 0; same && i < typed.size(); ++i)
        same = typed[i].m_x == whole[i].m_x && typed[i].m_y == whole[i].m_y;
    if (!same)
        state.SkipWithError("the keystroke drew otherwise than the text drawn from scratch");
    return same;
}

void OurKeystroke(benchmark::State& state, bool justified, bool full)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    std::unique_ptr<GR_TextLayer> layer = MakeLayer(text, justified);
    DrawContext context;
    if (full && !CheckIncremental(state, *layer, context))
        return;
    Keystroke k;
    for (auto _ : state) {
        for (bool typing : { true, false }) {
            if (typing)
                layer->insertCharacter(u'x');
            else
                layer->backSpace();
            OurQueries(*layer, k);
            benchmark::DoNotOptimize(k);
            if (full) {
                context.canvas.BeginDraw(true, true, false);
                layer->Draw(context.ops);
            }
        }
    }
    state.counters["keystrokes"] = benchmark::Counter(double(2 * state.iterations()), benchmark::Counter::kIsRate);
}

void RunPeerKeystroke(benchmark::State& state, bool justified, bool full)
{
    QString text = QString::fromStdU16String(MakeText(size_t(state.range(0))));
    const QFont font = PeerFont();
    QTextOption option;
    option.setAlignment(justified ? Qt::AlignJustify : Qt::AlignLeft);
    QImage image;
    if (full) {
        image = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
    }
    PeerResult k;
    for (auto _ : state) {
        for (bool typing : { true, false }) {
            if (typing)
                text.append(QChar(u'x'));
            else
                text.chop(1);
            PeerQueries(text, font, option, k, full ? &image : nullptr);
            benchmark::DoNotOptimize(k);
        }
    }
    state.counters["keystrokes"] = benchmark::Counter(double(2 * state.iterations()), benchmark::Counter::kIsRate);
}

// Both sides see the same lines: the caret ends on the same line.
bool CheckKeystroke(benchmark::State& state, bool justified)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    std::unique_ptr<GR_TextLayer> layer = MakeLayer(text, justified);
    Keystroke ours;
    OurQueries(*layer, ours);
    QTextOption option;
    option.setAlignment(justified ? Qt::AlignJustify : Qt::AlignLeft);
    QTextLayout layout(QString::fromStdU16String(text), PeerFont());
    layout.setTextOption(option);
    const std::vector<int> lines = PeerLines(layout, false);
    const double lineHeight = ours.caret[1].m_y - ours.caret[0].m_y;
    const double ourLine = std::round(-ours.caret[0].m_y / lineHeight);
    if (int(ourLine) + 1 != int(lines.size())) {
        state.SkipWithError("the caret stands on another line than the peer's last");
        return false;
    }
    return true;
}

void BM_OurKeystroke(benchmark::State& state)
{
    if (CheckKeystroke(state, state.range(1) != 0))
        OurKeystroke(state, state.range(1) != 0, false);
}
void BM_QtKeystroke(benchmark::State& state)
{
    if (CheckKeystroke(state, state.range(1) != 0))
        RunPeerKeystroke(state, state.range(1) != 0, false);
}
void BM_OurKeystrokeFull(benchmark::State& state)
{
    if (CheckKeystroke(state, state.range(1) != 0))
        OurKeystroke(state, state.range(1) != 0, true);
}
void BM_QtKeystrokeFull(benchmark::State& state)
{
    if (CheckKeystroke(state, state.range(1) != 0))
        RunPeerKeystroke(state, state.range(1) != 0, true);
}

BENCHMARK(BM_OurKeystroke)->ArgsProduct({ { 100, 1000, 10000 }, { 0, 1 } })->ArgNames({ "chars", "justified" });
BENCHMARK(BM_QtKeystroke)->ArgsProduct({ { 100, 1000, 10000 }, { 0, 1 } })->ArgNames({ "chars", "justified" });
BENCHMARK(BM_OurKeystrokeFull)->ArgsProduct({ { 100, 1000 }, { 0, 1 } })->ArgNames({ "chars", "justified" });
BENCHMARK(BM_QtKeystrokeFull)->ArgsProduct({ { 100, 1000 }, { 0, 1 } })->ArgNames({ "chars", "justified" });
BENCHMARK(BM_OurLayoutWrapped)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_QtLayoutWrapped)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OurLayoutJustified)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_QtLayoutJustified)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QString::fromUtf8(kFontFile));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One keystroke in a text object against QTextDocument with its undo stack
// on, on the same text.
//
// The text: words of 2 to 9 lower-case letters separated by single spaces,
// 100, 1,000 and 10,000 characters, in DejaVu Sans (book) at 36 points,
// wrapped at 2,000 drawing units (345.6 points). Each iteration types a
// character at the end and takes it back with Backspace, two keystrokes.
//
// Ours: the text access of the drawing tools takes each key as the text tool
// hands it on (a copy of the layer edited and taken over, the font panel
// told), then the caret line and the box are asked, and the layer is drawn
// into a canvas that records its display lists. "Recorded": every key opens
// a new typing run, so each one also files an undo step (a snapshot of the
// text node and of the tool selection); otherwise the keys extend one run.
//
// Peer: a QTextDocument of the same text, font and width with undo on
// (consecutive typing merges into one undo step, as a typing run does);
// QTextCursor::insertText and deletePreviousChar, the caret's x on its line
// and the document size, then the document painted into an image. In the
// recorded variant each key is its own undo step (joinPreviousEditBlock is
// not used and the edit block closed).
//
// Before timing, both sides hold the same text, and ours the same text after
// a keystroke pair as before it.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <string>

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BenchDrawingScene.h"
#include "BenchSmoke.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "DT_DrawingToolManager.h"
#include "DT_TextAccess.h"
#include "DT_ToolContext.h"
#include "FUI_FontPropObservable.h"
#include "FontManager.h"
#include "GR_TextLayer.h"
#include "GR_VectorDrawingObj.h"
#include "UT_UndoRedoManager.h"
#include "VS_Matrix.h"
#include "VS_RecordingCanvas.h"

namespace {

constexpr int kWidth = 2000;
constexpr double kPointsWide = 345.6;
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
    for (size_t i = 0; fonts && i < fonts->size(); ++i)
        if ((*fonts)[i].first == UT_String(u"DejaVu Sans book"))
            return unsigned(i);
    return 0;
}

QFont PeerFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

std::u16string TextOf(const GR_TextLayer& layer)
{
    GR_TextLayer copy(layer);
    copy.selectAll();
    return copy.getSelectedText();
}

// A project with one vector drawing current, the drawing tools over it, and
// a text object holding the text with the caret at its end.
struct OurWorld
{
    CAnimationSetObj set;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_TextAccess* access = nullptr;
    VS_RecordingCanvas canvas {200, 200};
    CGraphicOps ops;

    explicit OurWorld(const std::u16string& text)
    {
        manager = BenchOneDrawingScene(set);
        auto& context = dynamic_cast<DT_VectorToolContext&>(*manager->GetCurrentToolContext());
        access = &context.GetCurrentTextAccess();
        access->CreateNewTextObject({0, 0}, {0, 0}, false, nullptr, {});
        GR_TextLayer* layer = access->GetCurrentTextLayer();
        layer->setTextWidth(kWidth);
        layer->setFixedWidth(true);
        layer->setFont(BookFont());
        layer->insertString(UT_String(text));
        layer->goToLastChar();

        ops.SetWindowCoord(0, 0, 200, 200);
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        projection.Scale(0.01f, 0.01f, 1.0f);
        ops.SetProjectionMatrix(projection);
        ops.SetVisualCanvas(&canvas);
        canvas.BeginDraw(true, true, false);
        layer->Draw(ops);
    }
    ~OurWorld()
    {
        manager.reset();
        CAnimationSetObj::s_pAS = nullptr;
    }

    void Key(bool typing, bool recorded)
    {
        if (recorded) // closes the typing run: the key records a step
            access->SetFontProperties(OB_FontPropUpdateData {15, false}, false);
        if (typing)
            access->ManageKeyboardInput(PL_Keyboard::Key('X'), UT_String(u"x"));
        else
            access->ManageKeyboardInput(PL_Keyboard::Key(0x01000003), UT_String());
        GR_Point2d caret[2];
        GR_Point2d box[4];
        access->GetTextCursorWPos(caret[0], caret[1]);
        access->GetCurrentBox(box);
        benchmark::DoNotOptimize(caret);
        benchmark::DoNotOptimize(box);
        canvas.BeginDraw(true, true, false);
        access->GetCurrentTextLayer()->Draw(ops);
    }
};

struct PeerWorld
{
    QTextDocument document;
    QTextCursor cursor;
    QImage image {400, 400, QImage::Format_ARGB32_Premultiplied};

    explicit PeerWorld(const std::u16string& text)
        : cursor(&document)
    {
        document.setUndoRedoEnabled(true);
        document.setDefaultFont(PeerFont());
        document.setTextWidth(kPointsWide);
        document.setDocumentMargin(0);
        cursor.insertText(QString::fromStdU16String(text));
        cursor.movePosition(QTextCursor::End);
        image.fill(Qt::white);
    }

    void Key(bool typing, bool recorded)
    {
        if (recorded)
            cursor.beginEditBlock();
        if (typing)
            cursor.insertText(QStringLiteral("x"));
        else
            cursor.deletePreviousChar();
        if (recorded)
            cursor.endEditBlock();
        // The size lays the document out; the caret is asked of the laid out
        // line.
        const QSizeF size = document.documentLayout()->documentSize();
        const QTextBlock block = cursor.block();
        const int position = cursor.position() - block.position();
        qreal x = 0;
        if (QTextLayout* layout = block.layout()) {
            const QTextLine line = layout->lineForTextPosition(position);
            if (line.isValid())
                x = line.cursorToX(position);
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(size);
        QPainter painter(&image);
        document.drawContents(&painter);
    }
};

bool Check(benchmark::State& state, OurWorld& ours, PeerWorld& peer)
{
    const std::u16string before = TextOf(*ours.access->GetCurrentTextLayer());
    ours.Key(true, false);
    const std::u16string typed = TextOf(*ours.access->GetCurrentTextLayer());
    ours.Key(false, false);
    const bool same = typed == before + u"x" && TextOf(*ours.access->GetCurrentTextLayer()) == before
        && before == peer.document.toPlainText().toStdU16String();
    if (!same)
        state.SkipWithError("the two sides hold different texts");
    return same;
}

void BM_OurKeystroke(benchmark::State& state)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    OurWorld ours(text);
    PeerWorld peer(text);
    if (!Check(state, ours, peer))
        return;
    const bool recorded = state.range(1) != 0;
    for (auto _ : state) {
        ours.Key(true, recorded);
        ours.Key(false, recorded);
    }
    state.counters["keystrokes"] = benchmark::Counter(double(2 * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QtKeystroke(benchmark::State& state)
{
    const std::u16string text = MakeText(size_t(state.range(0)));
    OurWorld ours(text);
    PeerWorld peer(text);
    if (!Check(state, ours, peer))
        return;
    const bool recorded = state.range(1) != 0;
    for (auto _ : state) {
        peer.Key(true, recorded);
        peer.Key(false, recorded);
    }
    state.counters["keystrokes"] = benchmark::Counter(double(2 * state.iterations()), benchmark::Counter::kIsRate);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    const std::vector<int64_t> sizes
        = BenchSmokeRun() ? std::vector<int64_t> {100, 1000} : std::vector<int64_t> {100, 1000, 10000};
    b->ArgsProduct({sizes, {0, 1}})->ArgNames({"chars", "recorded"});
}

BENCHMARK(BM_OurKeystroke)->Apply(Sizes);
BENCHMARK(BM_QtKeystroke)->Apply(Sizes);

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

// One paint of the timeline's tracks through TL_GraphicToolbox against the
// same primitives drawn with QPainter directly.
//
// The tracks: 1,000 rows of 16,000 frames at the smallest zoom (3 pixels a
// frame, 48,000 pixels), each row a run of exposure boxes of 50 frames with
// a tick on every frame and a label, scrolled to the end in both directions
// in a 1,200 x 800 pane. As the tracks pane does, only the rows the pane
// shows are painted, but every box of such a row is, so most coordinates lie
// far outside the 16-bit range the toolbox clamps to. After the timed
// loops, both pictures must be equal pixel for pixel.

#include "BenchSmoke.h"
#include "TL_GraphicToolbox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kRows = 1000;
constexpr int kRowHeight = 20;
constexpr int kFrameWidth = 3;
constexpr int kFramesPerBox = 50;

int Frames()
{
    return BenchSize(16000, 400);
}

// The scroll offsets that show the last frame and the last row.
int OriginX()
{
    return kWidth - Frames() * kFrameWidth;
}

int OriginY()
{
    return kHeight - kRows * kRowHeight;
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_timeline_paint";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(argc, argv);
    return application;
}

constexpr uint32_t kLine = 0x000000;
constexpr uint32_t kFills[2] = {0x008000, 0x008080};

void PaintWithToolbox(QImage& image)
{
    QPainter painter(&image);
    TL_GraphicToolbox toolbox(&painter, nullptr);
    toolbox.DrawSolidRectangle(0, 0, kWidth, kHeight, 0xFFFFFF);
    const int firstRow = -OriginY() / kRowHeight;
    for (int row = firstRow; row < kRows; ++row) {
        const int y = OriginY() + row * kRowHeight;
        const uint32_t fill = kFills[row % 2];
        for (int frame = 0; frame < Frames(); frame += kFramesPerBox) {
            const int x = OriginX() + frame * kFrameWidth;
            toolbox.DrawBox(
                x, y, kFramesPerBox * kFrameWidth, kRowHeight, kLine, fill, kLine, true, true, true, true, kFrameWidth);
            toolbox.DrawText(x + 4, y + 4, 10, QString::number(frame + 1), kLine, 0);
        }
    }
}

QRect PeerRect(int x, int y, int width, int height)
{
    return QRect(x, y, width, height);
}

void PaintWithQPainter(QImage& image)
{
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, kWidth, kHeight), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    const QPen line(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QColor fills[2] = {TL_GraphicToolbox::ToQColor(kFills[0]), TL_GraphicToolbox::ToQColor(kFills[1])};
    const int firstRow = -OriginY() / kRowHeight;
    for (int row = firstRow; row < kRows; ++row) {
        const int y = OriginY() + row * kRowHeight;
        for (int frame = 0; frame < Frames(); frame += kFramesPerBox) {
            const int x = OriginX() + frame * kFrameWidth;
            const QRect box = PeerRect(x, y, kFramesPerBox * kFrameWidth, kRowHeight);
            painter.fillRect(box, fills[row % 2]);
            painter.setPen(line);
            painter.drawLine(box.left(), box.top(), box.left(), box.bottom());
            painter.drawLine(box.right(), box.top(), box.right(), box.bottom());
            painter.drawLine(box.left(), box.top(), box.right(), box.top());
            painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
            for (int i = 1; i < kFramesPerBox; ++i) {
                const int tick = box.left() + i * kFrameWidth;
                if (tick > 0)
                    painter.drawLine(tick, box.bottom(), tick, box.bottom() - 2);
            }
            painter.drawText(QRect(x + 4, y + 4, kWidth, kRowHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                QString::number(frame + 1));
        }
    }
}

template <void (*Paint)(QImage&)> void BM_Paint(benchmark::State& state)
{
    Application();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Paint(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage peer(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    PaintWithToolbox(ours);
    PaintWithQPainter(peer);
    if (ours != peer) {
        if (const char* dump = std::getenv("PELLAR_BENCH_IMAGES")) {
            ours.save(QString::fromUtf8(dump) + QStringLiteral("/timeline-toolbox.png"));
            peer.save(QString::fromUtf8(dump) + QStringLiteral("/timeline-qpainter.png"));
        }
        state.SkipWithError("the toolbox and QPainter pictures differ");
    }
    state.counters["rows_shown"] = double(kHeight / kRowHeight);
    state.counters["boxes"] = double(kHeight / kRowHeight) * (Frames() / kFramesPerBox);
}

BENCHMARK_TEMPLATE(BM_Paint, PaintWithToolbox)->Name("BM_TimelinePaint_Toolbox")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Paint, PaintWithQPainter)->Name("BM_TimelinePaint_QPainter")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// One move of the sound editor's playback pointer against a full repaint of
// the same pane with QPainter.
//
// The pane: 1,000 x 128 pixels over a 10-minute clip at the widest zoom
// (960 pixels a second, an image of 576,000 pixels), scrolled to the middle,
// a waveform column of min and max for every pixel under a ruler. Ours:
// SE_ScrollerQt hosting a view that draws the waveform on full paints and a
// SE_PlaybackPointerDisplay on every paint; a move is Refresh(false) and one
// repaint, so the strip is restored, the pointer drawn and the off-screen
// pixmap copied to the widget. Peer: a plain widget that paints the ruler
// line, the waveform columns and the pointer on every repaint. After the
// timed loops both widgets show the pointer at the same place and the
// pixels that differ are counted (`differing`; the pentagon's edge may
// differ by the path against polygon fill).

#include "BenchSmoke.h"
#include "PL_DeviceContext.h"
#include "SE_PlaybackPointerDisplay.h"
#include "SE_ScrollerQt.h"
#include "SE_View.h"
#include "UT_Rect.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QElapsedTimer>
#include <QWindow>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 128;
constexpr int kImageWidth = 600 * 960;
constexpr int kScroll = kImageWidth / 2;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_sound_pointer";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: its input devices outlive the platform at exit.
    static QApplication* s_application = new QApplication(argc, argv);
    return *s_application;
}

bool WaitExposed(QWidget* widget)
{
    QElapsedTimer waited;
    waited.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return widget->windowHandle() && widget->windowHandle()->isExposed();
}

// The min/max column of each image pixel, as the clip's overview gives it.
const std::vector<QLine>& Columns()
{
    static const std::vector<QLine> columns = [] {
        std::vector<QLine> lines;
        lines.reserve(kImageWidth);
        for (int x = 0; x < kImageWidth; ++x) {
            const double a = 40 * std::fabs(std::sin(x * 0.013)) * (0.5 + 0.5 * std::sin(x * 0.0007));
            lines.emplace_back(x, 70 - int(a), x, 70 + int(a));
        }
        return lines;
    }();
    return columns;
}

void DrawWave(QPainter& painter, int scroll)
{
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawLine(0, 21, kWidth, 21);
    painter.setPen(QPen(QColor(0, 0, 160), 1));
    const std::vector<QLine>& columns = Columns();
    const int first = std::max(0, scroll);
    const int last = std::min(kImageWidth, scroll + kWidth);
    painter.save();
    painter.translate(-scroll, 0);
    painter.drawLines(columns.data() + first, last - first);
    painter.restore();
}

// As the wave panes do, the waveform is a sub view as wide as the pane's
// image, which the pane scrolls.
class WaveView : public SE_View
{
public:
    int m_pointerX = kScroll + 100;

protected:
    void OnDraw(PL_DeviceContext& dc, bool incremental) override
    {
        if (!incremental) {
            QPainter& painter = *dc.GetPainter();
            DrawWave(painter, -dc.GetOrigin().x);
        }
        m_pointer.DrawPointer(dc, 1, m_viewSize.height - 1, m_pointerX, incremental);
    }

private:
    SE_PlaybackPointerDisplay m_pointer {true};
};

class PeerPane : public QWidget
{
public:
    int m_pointerX = 100;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        DrawWave(painter, kScroll);
        painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor(255, 0, 0));
        const int x = m_pointerX;
        const QPoint head[] = {{x - 3, 1}, {x - 3, 21}, {x, 24}, {x + 3, 21}, {x + 3, 1}};
        painter.drawPolygon(head, 5);
        painter.drawLine(x, 1, x, kHeight - 2);
    }
};

struct OurPane
{
    OurPane()
    {
        host.resize(kWidth, kHeight);
        pane = new SE_View;
        pane->Init(9, UT_Size(kWidth, kHeight), UT_Point(0, 0), nullptr, UT_Size(kImageWidth, kHeight));
        wave = new WaveView;
        wave->Init(10, UT_Size(kImageWidth, kHeight), UT_Point(0, 0), pane, UT_Size(kImageWidth, kHeight));
        SE_View::BoolRect all;
        all.left = all.top = all.right = all.bottom = true;
        pane->SetBinding(all);
        pane->CreateInit();
        host.InstallView(pane);
        pane->ScrollImageTo(kScroll, 0);
        host.show();
        if (!WaitExposed(&host))
            std::abort();
        host.repaint();
    }
    SE_ScrollerQt host {nullptr, "bufferScroller"};
    SE_View* pane = nullptr;
    WaveView* wave = nullptr;
};

int CountDiffering(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

void BM_PointerMove_Ours(benchmark::State& state)
{
    Application();
    OurPane ours;
    int step = 0;
    for (auto _ : state) {
        ours.wave->m_pointerX = kScroll + 100 + (step++ % 800);
        ours.host.Refresh(false);
        ours.host.repaint();
    }
    PeerPane peer;
    peer.resize(kWidth, kHeight);
    peer.m_pointerX = ours.wave->m_pointerX - kScroll;
    peer.show();
    if (!WaitExposed(&peer))
        state.SkipWithError("the peer never showed");
    const QImage mine = ours.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage theirs = peer.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (std::getenv("PELLAR_BENCH_IMAGES")) {
        mine.save(QString::fromUtf8(std::getenv("PELLAR_BENCH_IMAGES")) + QStringLiteral("/sound_pointer_ours.png"));
        theirs.save(QString::fromUtf8(std::getenv("PELLAR_BENCH_IMAGES")) + QStringLiteral("/sound_pointer_peer.png"));
    }
    if (mine.pixel(peer.m_pointerX, 60) != qRgb(255, 0, 0))
        state.SkipWithError("the pointer is not where it was moved");
    state.counters["differing"] = CountDiffering(mine, theirs);
}

void BM_PointerMove_QPainterFullRepaint(benchmark::State& state)
{
    Application();
    PeerPane peer;
    peer.resize(kWidth, kHeight);
    peer.show();
    if (!WaitExposed(&peer))
        state.SkipWithError("the peer never showed");
    int step = 0;
    for (auto _ : state) {
        peer.m_pointerX = 100 + (step++ % 800);
        peer.repaint();
    }
}

} // namespace

BENCHMARK(BM_PointerMove_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerMove_QPainterFullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// A full repaint of the sound editor's wave pane against QPainter::drawLines
// of the same waveform columns.
//
// The pane: 1,000 x 128 pixels over a 10-minute stereo clip at the widest
// zoom (960 pixels a second), scrolled to the middle of the file; the clip's
// overview holds 1,500 min/max entries a second. Ours: SE_ScrollerQt hosting
// SE_SingleWaveView, Refresh(true) and one repaint: the ruler, the selection,
// the waveform of both channels from the overview entries, the envelope
// lines and the pointer. Peer: one widget that turns the entries under the
// pane into the same min/max columns per channel and draws them with one
// drawLines call each, nothing else. The pictures differ on purpose (the
// peer has no ruler, fill or marks), so the output check is that both show
// ink in each channel's lane over the whole width; `columns` counts the
// peer's lines.

#include "AS_DopeSheetSoundCell.h"
#include "BenchSmoke.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "SE_ScrollerQt.h"
#include "SE_SingleWaveView.h"
#include "SE_SoundLevelDlgData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 128;
constexpr int kPps = 960;

float Seconds()
{
    return BenchSize(600.0f, 20.0f);
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_wave_pane";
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

MMX_SoundData::WaveForm* Overview()
{
    const size_t count = size_t(Seconds() * MMX_SoundData::kWaveFormRate);
    auto* entries = new MMX_SoundData::WaveForm(count);
    for (size_t i = 0; i < count; ++i) {
        const double a = 120 * std::fabs(std::sin(double(i) * 0.01)) * (0.5 + 0.5 * std::sin(double(i) * 0.0003));
        (*entries)[i] = MMX_SoundData::WaveFormEntry(int8_t(a), int8_t(-a * 0.7));
    }
    return entries;
}

// The pane's scroll position: the middle of the file.
int Scroll()
{
    return int(Seconds() * kPps / 2);
}

struct OurPane
{
    OurPane()
    {
        UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
        MMX_SoundData::SoundFormat format;
        format.sampleRate = 22050;
        format.bitsPerSample = 16;
        format.channels = 2;
        format.duration = Seconds();
        sound->SetSoundFormat(format);
        sound->SetWFFData(Overview());
        auto* buffer = new MMX_SoundBuffer(sound);
        buffer->m_startFrame = 0;
        buffer->m_endFrame = uint32_t(Seconds() * 12);
        buffer->m_inPoint = 0;
        buffer->m_outPoint = Seconds();
        clips.emplace_back(buffer);
        data.SetPars(&clips, streamed, 12, 0xC0C0FF);
        data.SetZoomFactor(1.0f);
        data.SetSelection(0);
        host.resize(kWidth, kHeight);
        view = new SE_SingleWaveView(kHeight);
        view->CreateInit();
        SE_View::BoolRect all;
        all.left = all.top = all.right = all.bottom = true;
        view->SetBinding(all);
        host.InstallView(view);
        view->SetDisplayData(&data);
        view->UpdateDisplay();
        view->ScrollImageTo(Scroll(), 0);
        view->SetPlaybackPointer(float(Scroll() + 300) / kPps, SE_SingleWaveView::kKeepInView);
        host.show();
    }
    ~OurPane()
    {
        for (AS_DopeSheetSoundCell& clip : clips)
            if (!clip.OwnsSoundBuffer())
                delete clip.GetSoundBuffer();
    }
    std::vector<AS_DopeSheetSoundCell> clips;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    SE_ScrollerQt host {nullptr, "bufferScroller"};
    SE_SingleWaveView* view = nullptr;
};

// The entries under the pane as one min/max column a pixel per channel.
class PeerPane : public QWidget
{
public:
    explicit PeerPane(const MMX_SoundData::WaveForm& entries)
        : m_entries(entries)
    { }
    size_t m_columns = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(QColor(0, 0, 0), 1));
        const double perPixel = double(MMX_SoundData::kWaveFormRate) / kPps;
        const double scale = 106.0 / 512.0;
        for (int channel = 0; channel < 2; ++channel) {
            const int centre = channel == 0 ? 23 + 106 / 4 : 23 + 3 * 106 / 4;
            m_lines.clear();
            for (int x = 0; x < kWidth; ++x) {
                const size_t first = size_t((Scroll() + x) * perPixel);
                const size_t last = std::min(m_entries.size(), size_t((Scroll() + x + 1) * perPixel) + 1);
                int low = 127, high = -128;
                for (size_t k = first; k < last; ++k) {
                    const int v = channel == 0 ? m_entries[k].first : m_entries[k].second;
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
                if (low <= high)
                    m_lines.emplace_back(x, centre + int(scale * low), x, centre + int(scale * high));
            }
            painter.drawLines(m_lines.data(), int(m_lines.size()));
            m_columns += m_lines.size();
        }
    }

private:
    const MMX_SoundData::WaveForm& m_entries;
    std::vector<QLine> m_lines;
};

// Ink (a non-white, non-fill pixel) in both lanes at the left, middle and
// right of the pane.
bool InkInBothLanes(const QImage& image, QRgb fill)
{
    for (int x : {5, kWidth / 2, kWidth - 5})
        for (int lane = 0; lane < 2; ++lane) {
            bool ink = false;
            for (int y = 23 + lane * 53; y < 23 + (lane + 1) * 53 && !ink; ++y) {
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                ink = qGray(c) < 100 && c != fill;
            }
            if (!ink)
                return false;
        }
    return true;
}

void BM_WavePaneRepaint_Ours(benchmark::State& state)
{
    Application();
    OurPane ours;
    if (!WaitExposed(&ours.host))
        state.SkipWithError("the pane never showed");
    for (auto _ : state) {
        ours.host.Refresh(true);
        ours.host.repaint();
    }
    const QImage image = ours.host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!InkInBothLanes(image, qRgb(0xFF, 0xC0, 0xC0)))
        state.SkipWithError("no waveform in a lane");
    if (const char* dir = std::getenv("PELLAR_BENCH_IMAGES"))
        image.save(QString::fromUtf8(dir) + QStringLiteral("/wave_pane_ours.png"));
}

void BM_WavePaneRepaint_QPainterDrawLines(benchmark::State& state)
{
    Application();
    const std::unique_ptr<MMX_SoundData::WaveForm> entries(Overview());
    PeerPane peer(*entries);
    peer.resize(kWidth, kHeight);
    peer.show();
    if (!WaitExposed(&peer))
        state.SkipWithError("the peer never showed");
    for (auto _ : state)
        peer.repaint();
    const QImage image = peer.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!InkInBothLanes(image, qRgb(255, 255, 255)))
        state.SkipWithError("no waveform in a lane");
    if (const char* dir = std::getenv("PELLAR_BENCH_IMAGES"))
        image.save(QString::fromUtf8(dir) + QStringLiteral("/wave_pane_peer.png"));
    state.counters["columns"] = double(peer.m_columns) / double(state.iterations() + 1);
}

} // namespace

BENCHMARK(BM_WavePaneRepaint_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WavePaneRepaint_QPainterDrawLines)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// Movie frames: RenderFrame of a 10-level scene through the software
// renderer at 640 x 480 and 1280 x 720, beside QPainter drawing the same
// strokes anti-aliased into a QImage of that size; and the encoder's share
// of a movie export: the same frames encoded by FFmpeg's qtrle (the pixels
// read in place) and libx264 (after a conversion to YUV 4:2:0). Rates are
// reported as frames per second (items_per_second).
#include "AS_SceneExportIterator.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "MMX_BitmapExporter.h"
#include "MMX_QuickTimeCanvas.h"
#include "MMX_VideoTrackSource.h"
#include "SR_BitMapRenderer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times the drawing and encoding of one synthetic scene that is built on first use and then
// shared. The renderer benchmark goes through the scene's export iterator, while the QPainter one
// draws plain copies of the same strokes, kept per frame. The two encoder benchmarks first pull
// the whole sequence from the video source into memory, so rendering stays out of their timed
// loops, and they stamp and count frames in the same way.
constexpr int kLevels = 10;
constexpr int kStrokesPerLevel = 12;
constexpr int kPointsPerStroke = 8;
constexpr int kFrames = 24;
constexpr float kThickness = 40.0f;

struct BenchStroke
{
    std::vector<GR_Point2d> points;
};

// A project of one scene, 24 frames at 12 a second, of ten vector levels,
// each showing a drawing of twelve wavy thick strokes across the camera
// field that moves a little every frame. Keeps the strokes for the peer.
class FrameScene
{
public:
    FrameScene()
    {
        auto* scene = new CDopeSheetObj;
        scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        m_set.SettingsChanged(12, 640, 480);
        scene->AddDefaultCamera(640, 480);
        CAnimationSetObj::s_pAS = &m_set;
        std::mt19937 random(7);
        std::uniform_real_distribution<double> across(-2300.0, 2300.0);
        m_strokes.resize(kFrames);
        for (int l = 0; l < kLevels; ++l) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), scene->GetNextLevelId());
            scene->AddLevel(level);
            std::vector<BenchStroke> strokes(kStrokesPerLevel);
            for (BenchStroke& stroke : strokes) {
                // The starting y stays within 1610 units of the centre and the wave adds at most
                // 150, so centre lines keep inside the half height of 1875. A start near x = 2300
                // can run past the right edge at 2500, as the points go on for 7 * 120 = 840
                // units.
                const double x = across(random), y = across(random) * 0.7;
                for (int p = 0; p < kPointsPerStroke; ++p)
                    stroke.points.emplace_back(x + p * 120.0, y + 150.0 * std::sin(p + l));
            }
            for (int frame = 0; frame < kFrames; ++frame) {
                const DopeSheetDrawingId id = level->CreateDrawing();
                auto* content = new GR_VectorDrawingObj;
                auto* layer = new GR_Layer(content, GR_Layer::kBrush);
                content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
                for (const BenchStroke& stroke : strokes) {
                    BenchStroke moved;
                    GR_StrokeData data;
                    for (const GR_Point2d& p : stroke.points) {
                        // Each frame shifts every stroke 20 units further right, 460 by frame 23,
                        // so no two frames hold the same geometry.
                        moved.points.emplace_back(p.m_x + 20.0 * frame, p.m_y);
                        data.m_path.Append(moved.points.back(), true);
                    }
                    data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), kThickness);
                    layer->Insert(data);
                    m_strokes[std::size_t(frame)].push_back(std::move(moved));
                }
                level->GetDrawing(id)->SetDrawingObj(content);
                level->SetCellDrawingId(id, unsigned(frame), 1);
            }
        }
        m_sequence.InitIterator(&m_set);
    }
    // The body runs before the members are destroyed, so the static pointer is cleared while the
    // set it refers to still exists.
    ~FrameScene() { CAnimationSetObj::s_pAS = nullptr; }

    AS_SceneExportIterator& Sequence() { return m_sequence; }
    const std::vector<BenchStroke>& Strokes(int frame) const { return m_strokes[std::size_t(frame)]; }

private:
    CAnimationSetObj m_set;
    // Initialised with the address of m_set, so it is declared after it and destroyed before it.
    AS_SceneExportIterator m_sequence;
    std::vector<std::vector<BenchStroke>> m_strokes;
};

FrameScene& Scene()
{
    static FrameScene scene;
    return scene;
}

void BM_RenderFrame(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    MMX_QuickTimeCanvas canvas;
    if (!canvas.Create(unsigned(width), unsigned(height), 32)) {
        state.SkipWithError("no canvas");
        return;
    }
    canvas.SetWindowPos(0, 0, unsigned(width), unsigned(height));
    SR_BitMapRenderer renderer(true, true, true, true, true, true, true);
    MMX_BitmapExporter exporter(&renderer, &canvas, Scene().Sequence(), nullptr);
    int frame = 0;
    for (auto _ : state) {
        if (!exporter.RenderFrame(frame)) {
            state.SkipWithError("no frame");
            return;
        }
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_QPainterFrame(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The camera field, 5000 units across the 4:3 frame, fitted in height.
    const double scale = std::min(width / 5000.0, height / 3750.0);
    int frame = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Puts the origin in the image centre; the negative scale then turns y upwards. At 640 x
        // 480 the scale is 0.128, so the point (1000, 500) lands at x = 320 + 128 = 448 and y =
        // 240 - 64 = 176.
        painter.translate(width / 2.0, height / 2.0);
        // At 1280 x 720 the height decides the scale: 720 / 3750 = 0.192 against 1280 / 5000 =
        // 0.256. The field then covers 960 pixels, with 160 left over on either side.
        painter.scale(scale, -scale);
        // The pen width is in scene units and is scaled with the drawing: 5.12 pixels at 640 x 480
        // and 7.68 at 1280 x 720.
        painter.setPen(QPen(QColor(180, 20, 20), kThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const BenchStroke& stroke : Scene().Strokes(frame)) {
            QPainterPath path(QPointF(stroke.points[0].m_x, stroke.points[0].m_y));
            for (std::size_t i = 1; i < stroke.points.size(); ++i)
                path.lineTo(stroke.points[i].m_x, stroke.points[i].m_y);
            painter.drawPath(path);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        frame = (frame + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QPainterFrame)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// The movie's frames pulled once from the video source: 'ARGB' rows.
std::vector<std::vector<uint8_t>> PulledFrames(int width, int height)
{
    std::vector<std::vector<uint8_t>> frames;
    MMX_VideoTrackSource video(nullptr, width, height, 32, Scene().Sequence(), nullptr);
    // Asks for one time after another until the source returns a non-zero code, which is taken as
    // the end of the movie. The step of 100 matches the pts step of the encoder loops.
    for (int64_t time = 0;; time += 100) {
        MovieExportGetDataParams params;
        params.requestedTime = time;
        if (video.GetData(&params) != 0)
            break;
        const auto* bytes = static_cast<const uint8_t*>(params.dataPtr);
        frames.emplace_back(bytes, bytes + params.dataSize);
    }
    return frames;
}

using CodecContext = std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)>;

// Looks the encoder up by name when one is given and otherwise by id. The result is empty when the
// codec is not found, cannot be allocated or does not open, so callers must test it.
CodecContext OpenEncoder(AVCodecID id, const char* name, int width, int height, AVPixelFormat format)
{
    const AVCodec* codec = name ? avcodec_find_encoder_by_name(name) : avcodec_find_encoder(id);
    CodecContext context(
        codec ? avcodec_alloc_context3(codec) : nullptr, [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!context)
        return context;
    context->width = width;
    context->height = height;
    context->pix_fmt = format;
    // Ticks of 1/1200 s divide evenly at 12 frames a second: 1200 / 12 = 100 ticks for each frame.
    context->time_base = AVRational {1, 1200};
    context->framerate = AVRational {12, 1};
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        context.reset();
    return context;
}

// Sends one frame and takes whatever packets are ready; the bytes written.
int64_t EncodeOne(AVCodecContext* context, AVFrame* frame, AVPacket* packet)
{
    int64_t bytes = 0;
    if (avcodec_send_frame(context, frame) < 0)
        return -1;
    // One frame in does not mean one packet out. The loop stops at the first non-zero code,
    // normally the request for more input, so a call can return 0 while the encoder holds frames
    // back.
    while (avcodec_receive_packet(context, packet) == 0) {
        bytes += packet->size;
        av_packet_unref(packet);
    }
    return bytes;
}

void BM_EncodeQtrle(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto frames = PulledFrames(width, height);
    CodecContext context = OpenEncoder(AV_CODEC_ID_QTRLE, nullptr, width, height, AV_PIX_FMT_ARGB);
    if (!context || frames.empty()) {
        state.SkipWithError("no qtrle encoder or no frames");
        return;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // The struct gets a layout but no pixel buffer of its own, so av_frame_free later leaves the
    // pulled pixels alone. Rows are taken as tightly packed, 640 * 4 = 2560 bytes at the smaller
    // size.
    frame->format = AV_PIX_FMT_ARGB;
    frame->width = width;
    frame->height = height;
    frame->linesize[0] = width * 4;
    int64_t index = 0, bytes = 0;
    for (auto _ : state) {
        frame->data[0] = const_cast<uint8_t*>(frames[std::size_t(index) % frames.size()].data());
        // Time stamps go on rising when the pictures start again from the first, since an encoder
        // expects increasing pts.
        frame->pts = index++ * 100;
        bytes += EncodeOne(context.get(), frame, packet);
    }
    state.SetItemsProcessed(state.iterations());
    // The maximum keeps the division valid when no iteration ran.
    state.counters["bytes_per_frame"] = double(bytes) / double(std::max<int64_t>(index, 1));
    av_packet_free(&packet);
    av_frame_free(&frame);
}
BENCHMARK(BM_EncodeQtrle)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_EncodeX264(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto frames = PulledFrames(width, height);
    CodecContext context = OpenEncoder(AV_CODEC_ID_NONE, "libx264", width, height, AV_PIX_FMT_YUV420P);
    SwsContext* convert = sws_getContext(
        width, height, AV_PIX_FMT_ARGB, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context || !convert || frames.empty()) {
        sws_freeContext(convert);
        state.SkipWithError("no libx264 encoder or no frames");
        return;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    int64_t index = 0, bytes = 0;
    for (auto _ : state) {
        const uint8_t* source[1] = {frames[std::size_t(index) % frames.size()].data()};
        const int stride[1] = {width * 4};
        // The encoder may still hold a reference to the planes sent last time. In that case this
        // gives the frame its own buffers, so the conversion does not overwrite a picture still
        // waiting to be encoded.
        av_frame_make_writable(frame);
        sws_scale(convert, source, stride, 0, height, frame->data, frame->linesize);
        frame->pts = index++ * 100;
        bytes += EncodeOne(context.get(), frame, packet);
    }
    // The frames still in the encoder's look-ahead are part of the work.
    avcodec_send_frame(context.get(), nullptr);
    // After the null frame the encoder hands out all it has left and takes no more input. These
    // bytes complete the total that is divided by the frames sent.
    while (avcodec_receive_packet(context.get(), packet) == 0) {
        bytes += packet->size;
        av_packet_unref(packet);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_frame"] = double(bytes) / double(std::max<int64_t>(index, 1));
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(convert);
}
BENCHMARK(BM_EncodeX264)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The on-screen back ends against the toolkit drawing the same things:
// - a display list of 200,000 triangles (20,000 primitives of ten) replayed
//   on the OpenGL canvas, beside one draw of the same triangles from a
//   vertex buffer; and replayed on the QPainter canvas (a 1920 x 1080
//   bitmap canvas, smoothed), beside QPainter filling each primitive's
//   triangles as one path, as a mesh of one colour is filled smoothed
//   without seams (each triangle a sub-path turning the same way, winding
//   fill);
// - a 4000 x 3000 bitmap added to the OpenGL canvas (cut into textures and
//   drawn) with the 256 texture cap on and off, beside QPainter::drawImage
//   of it scaled into the frame.
// The replayed frames are checked equal to their peers' (on QPainter pixel
// for pixel, over the same black ground), and the
// bitmap's frame with the cap on to the one with it off (within the rounding
// of the bilinear weights: both sides filter as the application does by
// default and as the peer's smooth transform does).
// The OpenGL workloads need a GL context (run under xvfb-run); without one
// they are not registered.
#include "BM_PixelMap.h"
#include "CGraphicOps.h"
#include "PR_Preferences.h"
#include "VS_CanvasCG.h"
#include "VS_CanvasGL.h"
#include "VS_CanvasObj.h"
#include "VS_FrameworkGL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSurfaceFormat>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPrimitives = 20000;
constexpr int kTrianglesEach = 10;

struct Triangles
{
    std::vector<VS_Vector> vertices;
    std::vector<VS_RGBA> colours; // one per primitive
};

const Triangles& Geometry()
{
    static const Triangles t = [] {
        Triangles out;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), d(-12, 12);
        std::uniform_int_distribution<int> c(0, 255);
        for (int p = 0; p < kPrimitives; ++p) {
            out.colours.emplace_back(uint8_t(c(random)), uint8_t(c(random)), uint8_t(c(random)), 255);
            for (int t = 0; t < kTrianglesEach; ++t) {
                const float cx = x(random), cy = y(random);
                for (int v = 0; v < 3; ++v)
                    out.vertices.emplace_back(cx + d(random), cy + d(random), 0.0f);
            }
        }
        return out;
    }();
    return t;
}

void PixelProjection(VS_CanvasObjBuilder& b)
{
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.Scale(2.0f / kWidth, -2.0f / kHeight, 1.0f);
    p.Translate(-1.0f, 1.0f, 0.0f);
    b.SetProjectionMatrix(p);
}

std::unique_ptr<VS_CanvasObj> Record(VS_Canvas& canvas)
{
    const Triangles& t = Geometry();
    canvas.Begin(false);
    for (int p = 0; p < kPrimitives; ++p) {
        canvas.AddColor(t.colours[size_t(p)]);
        canvas.BeginTriangleList();
        for (int v = 0; v < kTrianglesEach * 3; ++v)
            canvas.AddVertice(t.vertices[size_t(p) * kTrianglesEach * 3 + size_t(v)]);
        canvas.EndObject();
    }
    return std::unique_ptr<VS_CanvasObj>(canvas.End());
}

// The QPainter side's frames: the canvas's replay must paint what the
// painter's own paths paint.
QImage g_replayedImage;
QImage g_polygonImage;

void CompareQPainterFrames(benchmark::State& state)
{
    if (g_replayedImage.isNull() || g_polygonImage.isNull())
        return;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(g_replayedImage.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(g_polygonImage.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            differing += a[x] != b[x];
    }
    state.counters["differing_pixels"] = differing;
    if (differing != 0)
        state.SkipWithError("the replayed frame differs from the painter's");
}

void BM_QPainterCanvasReplay(benchmark::State& state)
{
    VS_CanvasCG canvas(kWidth, kHeight, true);
    canvas.SetBackground(VS_RGBA(0, 0, 0, 255));
    PixelProjection(canvas);
    std::unique_ptr<VS_CanvasObj> list = Record(canvas);
    CGraphicOps ops;
    for (auto _ : state) {
        canvas.BeginDraw(true, true, false);
        list->DrawOn(canvas, ops, nullptr, false, VS_Vector(), VS_Vector(), 0xFF);
        canvas.EndDraw(true);
    }
    if (canvas.GetPixel(0, 0).m_alpha != 255 && canvas.GetBackground().m_alpha == 255)
        state.SkipWithError("nothing drawn");
    g_replayedImage = canvas.GetImage().copy();
    CompareQPainterFrames(state);
}
BENCHMARK(BM_QPainterCanvasReplay)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawPolygon(benchmark::State& state)
{
    const Triangles& t = Geometry();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QPainterPath mesh;
        for (int p = 0; p < kPrimitives; ++p) {
            const VS_RGBA c = t.colours[size_t(p)];
            painter.setBrush(QColor(c.m_red, c.m_green, c.m_blue));
            mesh.clear();
            mesh.setFillRule(Qt::WindingFill);
            for (int k = 0; k < kTrianglesEach; ++k) {
                const VS_Vector* v = &t.vertices[(size_t(p) * kTrianglesEach + size_t(k)) * 3];
                const QPointF a(v[0].m_x, v[0].m_y), b(v[1].m_x, v[1].m_y), d(v[2].m_x, v[2].m_y);
                const double area = (b.x() - a.x()) * (d.y() - a.y()) - (d.x() - a.x()) * (b.y() - a.y());
                if (area == 0.0)
                    continue;
                mesh.moveTo(a);
                mesh.lineTo(area > 0.0 ? b : d);
                mesh.lineTo(area > 0.0 ? d : b);
                mesh.closeSubpath();
            }
            painter.drawPath(mesh);
        }
    }
    g_polygonImage = image.copy();
    CompareQPainterFrames(state);
}
BENCHMARK(BM_QPainterDrawPolygon)->Unit(benchmark::kMillisecond);

const BM_PixelMap<BM_PixelRgba32>& LargeBitmap()
{
    static const BM_PixelMap<BM_PixelRgba32> map = [] {
        BM_PixelMap<BM_PixelRgba32> m(4000, 3000, BM_PixelMap<BM_PixelRgba32>::OwnerPersData {true, true});
        BM_Bitmap::BufferRef ref;
        m.GetRef(ref, true);
        unsigned char* p = m.GetBufferStart();
        for (size_t i = 0; i < size_t(4000) * 3000 * 4; ++i)
            p[i] = uint8_t(i * 7);
        return m;
    }();
    return map;
}

void BM_QPainterDrawImage(benchmark::State& state)
{
    const BM_PixelMap<BM_PixelRgba32>& map = LargeBitmap();
    const QImage source(map.GetBufferStart(), 4000, 3000, QImage::Format_RGBA8888);
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, kWidth, kHeight), source);
    }
}
BENCHMARK(BM_QPainterDrawImage)->Unit(benchmark::kMillisecond);

// The GL side: one widget of the frame's size, shown on the X server.
struct GLSetup
{
    std::unique_ptr<QOpenGLWidget> widget;
    std::unique_ptr<VS_CanvasGLQt> canvas;
};

GLSetup* g_gl = nullptr;

// The replayed frame, which the vertex buffer's frame must equal.
std::vector<unsigned char> g_replayedFrame;

std::vector<unsigned char> ReadFrame(VS_CanvasGLQt& canvas)
{
    std::vector<unsigned char> frame(size_t(kWidth) * kHeight * 4);
    canvas.GetBuffer(0, 0, kWidth, kHeight, true, frame.data());
    return frame;
}

void BM_GLCanvasReplay(benchmark::State& state)
{
    VS_CanvasGLQt& canvas = *g_gl->canvas;
    PixelProjection(canvas);
    std::unique_ptr<VS_CanvasObj> list = Record(canvas);
    CGraphicOps ops;
    for (auto _ : state) {
        if (!canvas.BeginDraw(true, true, false)) {
            state.SkipWithError("no frame");
            break;
        }
        list->DrawOn(canvas, ops, nullptr, false, VS_Vector(), VS_Vector(), 0xFF);
        canvas.GL()->glFinish();
        canvas.EndDraw(false);
    }
    g_replayedFrame = ReadFrame(canvas);
}

void BM_GLVertexBuffer(benchmark::State& state)
{
    VS_CanvasGLQt& canvas = *g_gl->canvas;
    PixelProjection(canvas);
    const Triangles& t = Geometry();
    // Colours per vertex, as one draw needs them.
    std::vector<VS_RGBA> colours;
    for (int p = 0; p < kPrimitives; ++p)
        colours.insert(colours.end(), size_t(kTrianglesEach) * 3, t.colours[size_t(p)]);
    if (!canvas.BeginDraw(true, true, false)) {
        state.SkipWithError("no frame");
        return;
    }
    QOpenGLFunctions_2_1* gl = canvas.GL();
    QOpenGLBuffer vertices(QOpenGLBuffer::VertexBuffer), colourBuffer(QOpenGLBuffer::VertexBuffer);
    vertices.create();
    vertices.bind();
    vertices.allocate(t.vertices.data(), int(t.vertices.size() * sizeof(VS_Vector)));
    colourBuffer.create();
    colourBuffer.bind();
    colourBuffer.allocate(colours.data(), int(colours.size() * sizeof(VS_RGBA)));
    canvas.EndDraw(false);
    for (auto _ : state) {
        canvas.BeginDraw(true, true, false);
        vertices.bind();
        gl->glEnableClientState(GL_VERTEX_ARRAY);
        gl->glVertexPointer(3, GL_FLOAT, 0, nullptr);
        colourBuffer.bind();
        gl->glEnableClientState(GL_COLOR_ARRAY);
        gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        gl->glDrawArrays(GL_TRIANGLES, 0, GLsizei(t.vertices.size()));
        colourBuffer.release();
        gl->glDisableClientState(GL_VERTEX_ARRAY);
        gl->glDisableClientState(GL_COLOR_ARRAY);
        gl->glFinish();
        canvas.EndDraw(false);
    }
    if (!g_replayedFrame.empty() && ReadFrame(canvas) != g_replayedFrame)
        state.SkipWithError("the replayed frame differs");
    canvas.BeginDraw(true, false, false);
    vertices.destroy();
    colourBuffer.destroy();
    canvas.EndDraw(false);
}

void BM_GLBitmap(benchmark::State& state)
{
    VS_CanvasGLQt& canvas = *g_gl->canvas;
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    const bool saved = prefs.m_conservativeTextureManagement;
    const bool savedSmooth = prefs.m_smoothTextures;
    prefs.m_conservativeTextureManagement = state.range(0) != 0;
    // Sampled bilinearly, as the application's default preference and the
    // peer's smooth transform do.
    prefs.m_smoothTextures = true;
    const BM_PixelMap<BM_PixelRgba32>& map = LargeBitmap();
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.Scale(kWidth, kHeight, 1.0f);
    m.Translate(kWidth / 2.0f, kHeight / 2.0f, 0.0f);
    const auto frame = [&] {
        canvas.BeginDraw(true, true, false);
        PixelProjection(canvas);
        canvas.SetModelMatrix(m);
        canvas.AddBitmap(map);
        canvas.GL()->glFinish();
        canvas.EndDraw(false);
    };
    // The driver compiles its shaders for the first frame.
    frame();
    for (auto _ : state)
        frame();
    prefs.m_conservativeTextureManagement = saved;
    prefs.m_smoothTextures = savedSmooth;
    // Tiles of the capped textures meet without seams: the frame is the
    // one a single texture gives, but for the rounding of the filter's
    // weights, which the tiles' own coordinates move by a step or two. The
    // bitmap's neighbouring pixels differ widely, so a tile that samples
    // past its border shows far more.
    static std::vector<unsigned char> other;
    std::vector<unsigned char> drawn = ReadFrame(canvas);
    if (!other.empty()) {
        const auto near = [](unsigned char a, unsigned char b) { return std::abs(int(a) - int(b)) <= 2; };
        if (drawn.size() != other.size() || !std::equal(drawn.begin(), drawn.end(), other.begin(), near))
            state.SkipWithError("the frames with the cap on and off differ");
    }
    other = std::move(drawn);
}

bool PrepareGL(int& argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        return false;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    new QApplication(argc, argv);
    if (!VS_FrameworkGL::MapGLFunctions())
        return false;
    g_gl = new GLSetup;
    g_gl->widget = std::make_unique<QOpenGLWidget>();
    g_gl->widget->resize(kWidth, kHeight);
    g_gl->widget->show();
    QElapsedTimer timer;
    timer.start();
    while (!g_gl->widget->isValid() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!g_gl->widget->isValid())
        return false;
    g_gl->canvas = std::make_unique<VS_CanvasGLQt>();
    g_gl->canvas->Create(PL_Window(g_gl->widget.get()));
    g_gl->canvas->SetWindowPos(0, 0, kWidth, kHeight);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool gl = PrepareGL(argc, argv);
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    if (gl) {
        benchmark::RegisterBenchmark("BM_GLCanvasReplay", BM_GLCanvasReplay)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_GLVertexBuffer", BM_GLVertexBuffer)->Unit(benchmark::kMillisecond);
        // The driver's first fills of new texture storage are slow: frames
        // enough to see the steady state.
        benchmark::RegisterBenchmark("BM_GLBitmap", BM_GLBitmap)
            ->Arg(1)
            ->Arg(0)
            ->MinTime(2.0)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_gl) {
        g_gl->canvas.reset();
        g_gl->widget.reset();
        delete g_gl;
    }
    delete QCoreApplication::instance();
    return 0;
}

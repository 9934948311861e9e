// The OpenGL canvases on a real context: run under an X server (xvfb-run).
// Where no GL context can be had, every test is skipped.
#include "KVOCanvasGL.h"
#include "CanvasViewTestSupport.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "VL_DrawingView.h"
#include "VS_BackEnds.h"
#include "VS_Framework.h"
#include "ViewsTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Sets the default surface format and then makes the application, in that order: with shared
// contexts Qt creates the global share context along with QApplication, from the default format of
// that moment. The function-local static runs the body once, so later calls return the first
// answer.
bool PrepareApplication()
{
    static const bool ready = [] {
        // QApplication aborts the process when it cannot reach an X server, so a missing DISPLAY
        // has to be caught before it is made.
        if (!std::getenv("DISPLAY"))
            return false;
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(2, 1);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        // As the program's main sets it.
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(8);
        format.setAlphaBufferSize(8);
        QSurfaceFormat::setDefaultFormat(format);
        EnsureApplication();
        return true;
    }();
    return ready;
}

// Paints the canvas it is the delegate of in one colour, counting paints.
class FillingDelegate : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void HandlePaintEvent()
    {
        ++m_paints;
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (!context)
            return;
        QOpenGLFunctions* gl = context->functions();
        // Green 0.5 is 127.5 of 255 and is expected back as 128; red is the value tests vary to
        // tell paints apart.
        gl->glClearColor(m_red, 0.5f, 0.25f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    float m_red = 1.0f;
    int m_paints = 0;
};

// Runs the event loop until the shown canvas has its GL resources, which it gets while events are
// handled. After 5 seconds it gives up and returns false, so a canvas that stays invalid fails the
// test instead of hanging it.
bool WaitValid(KVOCanvasGL& canvas)
{
    QElapsedTimer timer;
    timer.start();
    while (!canvas.isValid() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return canvas.isValid();
}

class CanvasGLTest : public ::testing::Test
{
protected:
    // A skip here keeps the test body from running, but GoogleTest still calls TearDown, then with
    // m_window empty.
    void SetUp() override
    {
        if (!PrepareApplication())
            GTEST_SKIP() << "no X server";
        if (!KVOCanvasGL::CommonContextGLCreate())
            GTEST_SKIP() << "no GL context";
    }
    void TearDown() override
    {
        // The test body's locals are gone by now, canvases included. The window goes next and the
        // common context last, after whatever shares with it.
        m_window.reset();
        KVOCanvasGL::CommonContextGLDestroy();
    }

    // A canvas in the window, as frames hold them.
    std::unique_ptr<KVOCanvasGL> Show(FillingDelegate& delegate)
    {
        if (!m_window) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(200, 100);
            m_window->show();
        }
        // Both the returned pointer and the window own the canvas. Deleting a child removes it
        // from its parent, so this works as long as the pointer lets go before the window does.
        auto canvas = std::make_unique<KVOCanvasGL>(m_window.get());
        canvas->SetDelegate(&delegate);
        canvas->setGeometry(m_count++ * 70, 0, 64, 48);
        canvas->show();
        if (!WaitValid(*canvas))
            return nullptr;
        return canvas;
    }

    std::unique_ptr<QWidget> m_window;
    int m_count = 0;
};

} // namespace

TEST_F(CanvasGLTest, CanvasesShareOneContextWithAlphaAndStencil)
{
    FillingDelegate first, second;
    auto a = Show(first);
    auto b = Show(second);
    ASSERT_TRUE(a && b);
    SaveScreenshot(m_window->grab().toImage(), QStringLiteral("gl_canvases"));
    EXPECT_TRUE(QOpenGLContext::areSharing(a->context(), b->context()));
    EXPECT_TRUE(QOpenGLContext::areSharing(a->context(), KVOCanvasGL::SharedContext()));
    EXPECT_EQ(a->format().stencilBufferSize(), 8);
    EXPECT_GE(a->format().alphaBufferSize(), 8);

    // The paint is the delegate's; the chain of command reaches it too.
    second.m_red = 0.0f;
    // grabFramebuffer paints afresh before reading the pixels, so the red set just above is in the
    // picture without an update().
    const QImage one = a->grabFramebuffer();
    const QImage two = b->grabFramebuffer();
    SaveScreenshot(one, QStringLiteral("gl_canvas_a"));
    SaveScreenshot(two, QStringLiteral("gl_canvas_b"));
    EXPECT_GT(first.m_paints, 0);
    EXPECT_EQ(QColor(one.pixel(10, 10)).red(), 255);
    EXPECT_EQ(QColor(two.pixel(10, 10)).red(), 0);
    EXPECT_EQ(QColor(two.pixel(10, 10)).green(), 128);
    QObject* found = nullptr;
    QMetaObject::invokeMethod(a.get(), "GetDelegate", Q_ARG(QObject**, &found));
    EXPECT_EQ(found, &first);

    // Destroying one canvas while the other's context is current leaves the
    // shared context current, and the other canvas draws on.
    a->makeCurrent();
    b.reset();
    EXPECT_EQ(QOpenGLContext::currentContext(), KVOCanvasGL::SharedContext());
    first.m_red = 0.0f;
    EXPECT_EQ(QColor(a->grabFramebuffer().pixel(5, 5)).red(), 0);
}

TEST_F(CanvasGLTest, MultisamplingFollowsThePreferenceAndWhatWasObtained)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    for (bool fsaa : {false, true}) {
        prefs.m_openGLFSAA = fsaa;
        ASSERT_TRUE(KVOCanvasGL::CommonContextGLCreate());
        EXPECT_EQ(KVOCanvasGL::GLFormat().samples() > 0, fsaa);
        // GLFormat is what gets asked for and follows the preference; the shared context's format
        // is what the driver granted, which may have no samples even when asked. The startup
        // record has to match the second.
        EXPECT_EQ(prefs.m_startupOpenGLFSAA, KVOCanvasGL::SharedContext()->format().samples() > 0)
            << "records what was obtained";
        if (!fsaa) {
            EXPECT_FALSE(prefs.m_startupOpenGLFSAA);
        }
    }
    // Asked for but not had: the record says off.
    QSurfaceFormat none;
    none.setSamples(0);
    EXPECT_FALSE(KVOCanvasGL::HasSampleBuffers(none));
    prefs.m_openGLFSAA = false;
}

TEST_F(CanvasGLTest, ACanvasViewDrawsItsGridAndTakesThePen)
{
    PR_Preferences::GetInstance().SetRendererType(0);
    PR_Preferences::GetInstance().m_drawingViewBGColor = 0xFFFFFF;
    VS_InstallBackEnds();
    if (!VS_Framework::CreateOpenGLFramework())
        GTEST_SKIP() << "no fixed-function GL";
    RecordingToolManager tools;
    // Declared before the view, which is given pointers to it and to tools, so that both outlive
    // the view even when an assertion leaves early.
    KVOEditorEnvironment environment(
        std::make_unique<VL_DrawingView>(), UT_LoadString(UT_String("IDS_WINDOWNAME_DRAWINGVIEW")));
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 240);
    auto canvas = std::make_unique<KVOCanvasGL>(m_window.get());
    canvas->setGeometry(0, 0, 320, 240);
    VS_Canvas* visual = VS_Framework::m_pInst->CreateCanvas();
    environment.SetFrame(canvas.get(), visual, nullptr);
    auto view = std::make_unique<TestCanvasView>(&tools);
    view->SetEnvironment(&environment);
    view->AttachToFrame();
    view->OnDisconnect();
    view->OnInitialUpdate();
    view->InitGridControl();
    view->GetCanvas()->AddCanvasObj(new GridUnderlay(*view->GetGridControl()));
    QMetaObject::invokeMethod(view.get(), "OnShowHideGrid");
    m_window->show();
    QElapsedTimer timer;
    timer.start();
    while (!view->IsPainted() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(view->IsPainted());

    // Painted once, not again and again.
    const int draws = view->m_draws;
    timer.restart();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One further draw is tolerated; a view that asked for a repaint from its own paint would pile
    // up many in 300 ms.
    EXPECT_LE(view->m_draws - draws, 1);

    const QImage shot = canvas->grabFramebuffer();
    SaveScreenshot(shot, QStringLiteral("gl_canvas_view_grid"));
    // Across a quarter of the height: white canvas crossed by the grey
    // field lines.
    int grey = 0;
    int white = 0;
    // One row of pixels, at y = 60 for a picture 240 high. Red below 230 counts as line, above 250
    // as canvas, and values between as neither, so blended edges stay out of both counts.
    for (int x = 0; x < shot.width(); ++x) {
        const int red = QColor(shot.pixel(x, shot.height() / 4)).red();
        grey += red < 230 ? 1 : 0;
        white += red > 250 ? 1 : 0;
    }
    EXPECT_GT(grey, 10) << "the field guide's lines";
    EXPECT_GT(white, shot.width() / 2);

    // The tablet press supplies the pressure and the mouse press follows at the same point;
    // together they have to give one message, holding the tablet's 0.25.
    Deliver(*canvas, *Tablet(QEvent::TabletPress, *canvas, {100, 100}, 0.25));
    Deliver(*canvas, *Mouse(QEvent::MouseButtonPress, *canvas, {100, 100}, Qt::LeftButton, Qt::LeftButton));
    ASSERT_EQ(tools.m_messages.size(), 1u);
    EXPECT_EQ(tools.m_messages[0].m_pressures, std::vector<float>({0.25f}));

    // Taken down from the user to the used: the view, then the widget it draws in, and last the
    // framework canvas.
    view.reset();
    canvas.reset();
    VS_Framework::m_pInst->DestroyCanvas(visual);
}

#include "KVOCanvasGLTest.moc"

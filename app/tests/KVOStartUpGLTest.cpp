// The program started under an X server (xvfb-run), each test in a process
// of its own with the platform CTest gives it: which canvas draws, and what
// the OpenGL canvases are made with.
#include "CScrollDrawView.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasGL.h"
#include "KVOCanvasImplementation.h"
#include "KVOCanvasWidget.h"
#include "KVOMainWindow.h"
#include "PR_Preferences.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <vector>

namespace {

using kvotest::AppTest;
using kvotest::Settle;

std::vector<QWidget*> Canvases(const KVOApplication& app)
{
    std::vector<QWidget*> canvases;
    for (QWidget* widget : app.GetMainWindow()->findChildren<QWidget*>()) {
        if (KVOCanvasImplementation::FromObject(widget))
            canvases.push_back(widget);
    }
    return canvases;
}

} // namespace

TEST_F(AppTest, OffscreenPlatformWithADisplayDrawsWithQPainter)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server";
    ASSERT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");
    KVOApplication& app = Start();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_FALSE(CScrollDrawView::s_useOpenGL);
    const std::vector<QWidget*> canvases = Canvases(app);
    EXPECT_FALSE(canvases.empty());
    for (QWidget* canvas : canvases)
        EXPECT_NE(qobject_cast<KVOCanvasWidget*>(canvas), nullptr) << canvas->metaObject()->className();
    // Painted and flushed to the window, which an OpenGL canvas made here
    // would not survive.
    app.GetMainWindow()->repaint();
    Settle();
}

TEST_F(AppTest, CanvasesCarryTheAntiAliasingPreference)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server";
    // The user's stored choice, read at start-up.
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    preferences.StoreUserPref(UT_String(u"Renderer"), UT_String(u"OpenGLFSAA"), 1);
    KVOApplication& app = Start();
    Settle();
    if (!CScrollDrawView::s_useOpenGL)
        GTEST_SKIP() << "no OpenGL on this X server";
    ASSERT_TRUE(preferences.m_openGLFSAA) << "read back at start-up";
    QOpenGLContext* shared = KVOCanvasGL::SharedContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(KVOCanvasGL::GLFormat().samples(), 4);
    EXPECT_EQ(QSurfaceFormat::defaultFormat().samples(), 4);
    EXPECT_EQ(preferences.m_startupOpenGLFSAA, shared->format().samples() > 0) << "what was had is recorded";

    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    const std::vector<QWidget*> canvases = Canvases(app);
    EXPECT_FALSE(canvases.empty());
    // A canvas draws into a framebuffer of its own: multisampled as asked.
    int drawn = 0;
    for (QWidget* canvas : canvases) {
        auto* gl = qobject_cast<KVOCanvasGL*>(canvas);
        ASSERT_NE(gl, nullptr) << canvas->metaObject()->className();
        if (!gl->isValid())
            continue;
        ++drawn;
        gl->makeCurrent();
        GLint samples = 0;
        gl->context()->functions()->glGetIntegerv(GL_SAMPLES, &samples);
        gl->doneCurrent();
        EXPECT_GT(samples, 0);
    }
    EXPECT_GT(drawn, 0) << "the drawing view's canvas is shown";
}

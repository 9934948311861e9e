#include "KVOCanvasGL.h"

#include "PR_Preferences.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace {

// Samples asked for when full-scene anti-aliasing is on.
constexpr int kFSAASamples = 4;

} // namespace

QOpenGLContext* KVOCanvasGL::s_pSharedContext = nullptr;
QOffscreenSurface* KVOCanvasGL::s_pSharedSurface = nullptr;

QSurfaceFormat& KVOCanvasGL::s_glformat()
{
    static QSurfaceFormat format = [] {
        QSurfaceFormat f = QSurfaceFormat::defaultFormat();
        f.setAlphaBufferSize(8);
        f.setStencilBufferSize(8);
        return f;
    }();
    return format;
}

KVOCanvasGL::KVOCanvasGL(QWidget* parent)
    : QOpenGLWidget(parent)
{
    setFormat(s_glformat());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The widget's context goes with it; whatever was drawing through the
    // shared context before goes on drawing afterwards.
    connect(this, &QObject::destroyed, [] { MakeSharedContextCurrent(); });
}

KVOCanvasGL::~KVOCanvasGL()
{
    // GL objects of this canvas are freed in its own context.
    makeCurrent();
}

void KVOCanvasGL::GetDelegate(QObject** out)
{
    if (out)
        *out = m_delegate;
}

void KVOCanvasGL::paintGL()
{
    // The canvas back end presents a finished frame by asking for an
    // update; inside the paint the frame is presented anyway, and an update
    // asked for now would paint again, and again.
    const bool wereDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    PaintThroughDelegate();
    setAttribute(Qt::WA_UpdatesDisabled, wereDisabled);
}

QOpenGLContext* KVOCanvasGL::SharedContext()
{
    return s_pSharedContext;
}

void KVOCanvasGL::MakeSharedContextCurrent()
{
    if (s_pSharedContext && s_pSharedSurface)
        s_pSharedContext->makeCurrent(s_pSharedSurface);
}

bool KVOCanvasGL::CommonContextGLCreate()
{
    CommonContextGLDestroy();
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    QSurfaceFormat& format = s_glformat();
    // Each canvas asks for this format itself: the toolkit's default format
    // is fixed before the application object exists.
    format.setSamples(preferences.m_openGLFSAA ? kFSAASamples : 0);

    auto* context = new QOpenGLContext;
    context->setFormat(format);
    context->setShareContext(QOpenGLContext::globalShareContext());
    auto* surface = new QOffscreenSurface;
    surface->setFormat(format);
    surface->create();
    if (!context->create() || !surface->isValid() || !context->makeCurrent(surface)) {
        delete context;
        delete surface;
        return false;
    }
    s_pSharedContext = context;
    s_pSharedSurface = surface;
    preferences.m_startupOpenGLFSAA = HasSampleBuffers(context->format());
    return true;
}

void KVOCanvasGL::CommonContextGLDestroy()
{
    if (s_pSharedContext)
        s_pSharedContext->doneCurrent();
    delete s_pSharedContext;
    s_pSharedContext = nullptr;
    delete s_pSharedSurface;
    s_pSharedSurface = nullptr;
}

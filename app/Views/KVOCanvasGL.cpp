#include "KVOCanvasGL.h"

#include "PR_Preferences.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStringList>

#include <memory>

namespace {

// A context of `format` sharing with the toolkit's global one, current on
// an offscreen surface of its own; false, keeping neither, when the driver
// cannot make them.
bool MakeContext(
    const QSurfaceFormat& format, std::unique_ptr<QOpenGLContext>& context, std::unique_ptr<QOffscreenSurface>& surface)
{
    auto made = std::make_unique<QOpenGLContext>();
    made->setFormat(format);
    made->setShareContext(QOpenGLContext::globalShareContext());
    auto target = std::make_unique<QOffscreenSurface>();
    target->setFormat(format);
    target->create();
    if (!made->create() || !target->isValid() || !made->makeCurrent(target.get()))
        return false;
    context = std::move(made);
    surface = std::move(target);
    return true;
}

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

bool KVOCanvasGL::IsSupportedByPlatform()
{
    // QOpenGLWidget composes its texture into the window through the
    // platform's OpenGL; only these platforms offer that. On any other the
    // widget warns that it is not supported and the window's flush crashes.
    static const QStringList composing {QStringLiteral("xcb"), QStringLiteral("eglfs"), QStringLiteral("windows"),
        QStringLiteral("cocoa"), QStringLiteral("ios"), QStringLiteral("android")};
    const QString platform = QGuiApplication::platformName();
    return composing.contains(platform) || platform.startsWith(QLatin1String("wayland"));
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
    format.setSamples(SamplesFor(preferences.m_openGLFSAA));
    // Each canvas asks for this format itself; every other GL surface gets
    // it as the toolkit's default, which the start set up so already
    // (changing it now earns the toolkit's warning about sharing).
    if (QSurfaceFormat::defaultFormat().samples() != format.samples())
        QSurfaceFormat::setDefaultFormat(format);

    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    // A driver without multisampled surfaces still shares a plain context;
    // the record below then says anti-aliasing is off.
    if (!MakeContext(format, context, surface)) {
        QSurfaceFormat plain = format;
        plain.setSamples(0);
        if (format.samples() == 0 || !MakeContext(plain, context, surface))
            return false;
    }
    preferences.m_startupOpenGLFSAA = HasSampleBuffers(context->format());
    s_pSharedContext = context.release();
    s_pSharedSurface = surface.release();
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

/*
 * Hands out OpenGL canvases, and tests on a throwaway context with an offscreen surface whether
 * the platform's OpenGL can serve them.
 */
#include "VS_FrameworkGL.h"

#include "VS_CanvasGL.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

VS_FrameworkGL* VS_FrameworkGL::GetInstance()
{
    static VS_FrameworkGL instance;
    return &instance;
}

bool VS_FrameworkGL::MapGLFunctions()
{
    if (!QGuiApplication::instance())
        return false;
    QOpenGLContext context;
    context.setShareContext(QOpenGLContext::globalShareContext());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&context);
    // Entry points are resolved for the current context, hence after makeCurrent; a null gl ends
    // the test before the call through it.
    const bool ok = gl && gl->initializeOpenGLFunctions() && context.format().stencilBufferSize() >= 8;
    // The surface is destroyed before the context, being declared later, so the context lets go of
    // it first.
    context.doneCurrent();
    return ok;
}

VS_Canvas* VS_FrameworkGL::CreateCanvas()
{
    return VS_CanvasGL::CreateCanvas();
}

void VS_FrameworkGL::DestroyCanvas(VS_Canvas* canvas)
{
    delete canvas;
}

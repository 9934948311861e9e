#pragma once

#include "KVOCanvasImplementation.h"

#include <QOpenGLWidget>
#include <QSurfaceFormat>

class QOffscreenSurface;
class QOpenGLContext;

// The canvas widget of the OpenGL back end. Every GL canvas shares display
// lists, textures and shaders with one context the application creates at
// start-up (CommonContextGLCreate), before the first canvas.
class KVOCanvasGL : public QOpenGLWidget, public KVOCanvasImplementation
{
    Q_OBJECT

public:
    explicit KVOCanvasGL(QWidget* parent = nullptr);
    ~KVOCanvasGL() override;

    QWidget* GetWidget() override { return this; }
    void Update() override { update(); }
    void MakeCurrent() override { makeCurrent(); }
    void Repaint() override { repaint(); }

    // Whether the platform can show OpenGL widgets at all: the offscreen,
    // minimal, VNC and frame-buffer platforms cannot, even where an X
    // display gives them an OpenGL context.
    static bool IsSupportedByPlatform();
    // The samples of the canvases for the preference "OpenGLFSAA".
    static int SamplesFor(bool fsaa) { return fsaa ? 4 : 0; }
    // The shared context: the toolkit's default format with an alpha
    // channel, an 8-bit stencil buffer and, when the preference
    // "OpenGLFSAA" asks for it, multisampling; that format becomes the
    // toolkit's default too. Whether multisampling was really obtained is
    // recorded in the preferences (start-up FSAA). False, recording
    // nothing, when no such context can be made.
    static bool CommonContextGLCreate();
    static void CommonContextGLDestroy();
    // The shared context, or none.
    static QOpenGLContext* SharedContext();
    // The format of every GL canvas.
    static const QSurfaceFormat& GLFormat() { return s_glformat(); }
    // Whether a context of that format has multisampling.
    static bool HasSampleBuffers(const QSurfaceFormat& actual) { return actual.samples() > 0; }

public Q_SLOTS:
    // The chain of command goes on from the canvas to its canvas view.
    void GetDelegate(QObject** out);

protected:
    void paintGL() override;

private:
    static QSurfaceFormat& s_glformat();
    static void MakeSharedContextCurrent();

    // The shared context and the surface it is current on.
    static QOpenGLContext* s_pSharedContext;
    static QOffscreenSurface* s_pSharedSurface;
};

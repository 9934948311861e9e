/*
 * Gives the back-end tests an application, a pixel-sized world and one fixed scene, drawn directly
 * or through a recorded display list. The projection has to be set on the target canvas by the
 * caller, since neither DrawScene nor ReplayScene sets it.
 */
#include "BackEndTestSupport.h"

#include "CGraphicOps.h"
#include "VS_CanvasObj.h"
#include "VS_RecordingCanvas.h"

#include <QApplication>
#include <QDir>

#include <memory>
#include <vector>

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QApplication keeps referring to argc and argv for as long as it lives, so these must outlast
    // the call.
    static int argc = 1;
    static char name[] = "CanvasQt_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void SaveScreenshot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELLAR_SCREENSHOT_DIR");
    // An unset variable reads as an empty string too, and nothing is written.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

void SetPixelProjection(VS_CanvasObjBuilder& builder, int size)
{
    VS_Matrix p = VS_Matrix::CreateIdentity();
    // For size 64, x runs from 0 to 64 onto -1 to 1, and the negative y scale takes 0 to 1 and 64
    // to -1, putting the origin at the top left.
    p.Scale(2.0f / float(size), -2.0f / float(size), 1.0f);
    p.Translate(-1.0f, 1.0f, 0.0f);
    builder.SetProjectionMatrix(p);
    builder.SetModelMatrix(VS_Matrix::CreateIdentity());
}

namespace {

void Quad(VS_CanvasObjBuilder& b, float x0, float y0, float x1, float y1, VS_RGBA colour)
{
    b.AddColor(colour);
    // A fan needs its corners in order round the rim; two swapped would leave part of the square
    // unfilled.
    b.BeginTriangleFan();
    b.AddVertice(VS_Vector(x0, y0, 0));
    b.AddVertice(VS_Vector(x1, y0, 0));
    b.AddVertice(VS_Vector(x1, y1, 0));
    b.AddVertice(VS_Vector(x0, y1, 0));
    b.EndObject();
}

} // namespace

void DrawScene(VS_CanvasObjBuilder& b)
{
    b.SetTransparency(false);
    Quad(b, 4, 4, 36, 36, VS_RGBA(220, 30, 30, 255));
    b.AddColor(VS_RGBA(30, 30, 220, 255));
    b.BeginTriangleList();
    b.AddVertice(VS_Vector(20, 10, 0));
    b.AddVertice(VS_Vector(60, 30, 0));
    b.AddVertice(VS_Vector(24, 50, 0));
    b.EndObject();
    b.AddColor(VS_RGBA(30, 200, 30, 255));
    b.BeginTriangleFan();
    b.AddVertice(VS_Vector(10, 44, 0));
    b.AddVertice(VS_Vector(20, 44, 0));
    b.AddVertice(VS_Vector(16, 60, 0));
    b.AddVertice(VS_Vector(4, 60, 0));
    b.EndObject();
    // The mask covers x from 40 to 50 and reaches below the yellow square, to 62, so it cuts only
    // the right side: (44, 50) turns yellow, (55, 50) keeps the background.
    b.BeginClippingMask(true);
    Quad(b, 40, 40, 50, 62, VS_RGBA(0, 0, 0, 255));
    b.EndClippingMask();
    Quad(b, 40, 40, 60, 60, VS_RGBA(230, 220, 20, 255));
    b.ClearClippingMask(VS_Vector(40, 40, 0), VS_Vector(60, 60, 0));
}

void ReplayScene(VS_Canvas& canvas)
{
    VS_RecordingCanvas recorder;
    recorder.Begin(false);
    DrawScene(recorder);
    // The list is owned here and freed on return; when nothing was recorded into one, the canvas
    // stays untouched.
    std::unique_ptr<VS_CanvasObj> list(recorder.End());
    CGraphicOps ops;
    if (list)
        list->DrawOn(canvas, ops, nullptr, false, VS_Vector(), VS_Vector(), 0xFF);
}

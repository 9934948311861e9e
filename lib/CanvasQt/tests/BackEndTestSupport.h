#pragma once

#include <QImage>
#include <QString>

class VS_Canvas;
class VS_CanvasObjBuilder;

// The toolkit application of the back-end tests, made on first use.
void EnsureApplication();

// Saves `image` as <name>.png in the folder PELLAR_SCREENSHOT_DIR names,
// when it names one, to look at.
void SaveScreenshot(const QImage& image, const QString& name);

// The scene every back end draws in the comparison tests, on a 64 by 64
// canvas whose world runs from 0 to 64 with y downwards: a red square, a
// blue triangle over it, a green fan, and a yellow square clipped by a
// mask-only clipping mask to its left half.
void DrawScene(VS_CanvasObjBuilder& builder);
// That scene recorded as one display list, replayed on `canvas`.
void ReplayScene(VS_Canvas& canvas);
// The projection of that world onto a size-by-size canvas.
void SetPixelProjection(VS_CanvasObjBuilder& builder, int size);

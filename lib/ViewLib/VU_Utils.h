#pragma once

#include "GR_Box2d.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"

#include <span>

class CDRect;
class CGraphicOps;
class VS_Canvas;

// Tool furniture that keeps its size in pixels: conversions between screen
// pixels and world lengths, hit boxes of handles, and lines, rectangles,
// ellipses and handles drawn either in world units of a converted length or
// in device space through the context's device-to-world matrix.
class VU_Utils
{
public:
    // The world vector that covers dx, dy device pixels from `position`.
    static void ScreenSizeToWorld(CGraphicOps& ops, const VS_Vector& position, int dx, int dy, VS_Vector& world);
    // The world length of a diagonal of `pixels` pixels at the origin.
    static double ScreenSizeToWorld(CGraphicOps& ops, double pixels);
    // The hit box of a handle drawn at `point`, `pixels` either side.
    static void SetBBoxFromPoint(const VS_Matrix& toWorld, const VS_Matrix& fromWorld, CGraphicOps& ops,
        const VS_Vector& point, CDRect& rect, double pixels);
    static void DrawLine(
        CGraphicOps& ops, VS_Canvas* canvas, const VS_Vector& from, const VS_Vector& to, unsigned long colour);
    // The two lines through the world origin across the window.
    static void DrawOriginMarkers(CGraphicOps& ops, unsigned long colour);
    static GR_Box2d TransformBox(const GR_Box2d& box, VS_Matrix& matrix, double& outZ, double z);
    static GR_Box2d TransformBox(const GR_Box2d& box, VS_Matrix& matrix);
    static void DrawRectangle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& rect, bool filled, const VS_RGBA& fill,
        bool outlined, const VS_RGBA& outline, int lineWidth);
    // The ellipse inscribed in the rectangle.
    static void DrawCircle(CGraphicOps& ops, VS_Canvas* canvas, const CDRect& rect, bool filled, const VS_RGBA& fill,
        bool outlined, const VS_RGBA& outline, float z, int segments);
    // A square handle of `size` pixels turned by `angle` degrees.
    static void DrawFixedSizeFilledSquare(CGraphicOps& ops, const VS_Vector& position, double angle,
        const VS_RGBA& outline, const VS_RGBA& fill, double size);
    static void DrawFixedSizeFilledCircle(
        CGraphicOps& ops, const VS_Vector& position, const VS_RGBA& outline, const VS_RGBA& fill, double size);

    // A square handle of DrawFixedSizeFilledSquares: where and its fill.
    struct FixedSizeSquare
    {
        VS_Vector m_position;
        VS_RGBA m_fill;
    };
    // Unturned square handles, painting what DrawFixedSizeFilledSquare
    // painting each in turn paints. The squares go in rounds of squares
    // whose pixels cannot meet, each round fills first, then outlines: a
    // few changes of pen and brush for all the squares instead of two for
    // each. A square that may share pixels with an earlier one goes in a
    // later round, so each pixel is painted in the squares' order.
    static void DrawFixedSizeFilledSquares(
        CGraphicOps& ops, std::span<const FixedSizeSquare> squares, const VS_RGBA& outline, double size);
};

#pragma once

#include "CM_Rgba.h"

struct CM_StylizedColor;
class QPainter;
class QRect;

// Colour swatches for the widgets of the colour clients: solid colours,
// gradients and textures, with whatever is transparent shown over a
// checkerboard of 4 x 4 pixel white and light grey squares.
//
// A swatch is composed a scan line at a time into an image and drawn with
// one call; every pixel comes out opaque.
class CUI_DrawHelperQt
{
public:
    // The upper half (rows 0 to height / 2) in the colour, its alpha
    // ignored; the rows below show the colour over the checkerboard.
    static void DrawSolidColorRect(const QRect& rect, QPainter& painter, CM_Rgba colour);
    // A texture as its small display bitmap scaled into `rect`; a solid
    // colour as DrawSolidColorRect; a gradient over the checkerboard, left
    // to right, or from the centre out for a radial gradient unless
    // `linearOnly`. Nothing is drawn for an empty lookup.
    static void DrawColorRect(const QRect& rect, QPainter& painter, const CM_StylizedColor& colour, bool linearOnly);
};

#pragma once

#include "VS_RGBA.h"
#include "VS_Vector.h"

class VS_CanvasObjBuilder;

// Circles, rings and discs of a world radius about any axis, in the
// builder's current colour unless colours are passed. A circle has 4 x
// 2^power rim points, the first at angle 0; with centre c, radius r and
// axis a, the rim point at angle t is c + r cos t (az, ax, ay) + r sin t
// (ay, az, ax).
class VU_Circle
{
public:
    // The outline, power limited to 2 ... 8 (16 to 1024 rim points).
    static void Build(
        VS_CanvasObjBuilder* builder, const VS_Vector& centre, const VS_Vector& axis, double radius, int power);
    // A ring of the given width centred on the radius.
    static void BuildThick(VS_CanvasObjBuilder* builder, const VS_Vector& centre, const VS_Vector& axis, double radius,
        int power, float width);
    static void BuildFilled(
        VS_CanvasObjBuilder* builder, const VS_Vector& centre, const VS_Vector& axis, double radius, int power);
    static void BuildFilledOutline(VS_CanvasObjBuilder* builder, const VS_Vector& centre, const VS_Vector& axis,
        double radius, int power, const VS_RGBA& fill, const VS_RGBA& outline);
};

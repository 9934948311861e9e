#pragma once

#include "VS_Vector.h"

class VS_CanvasObjBuilder;

// A filled box and a rectangular frame in the plane of the centre's z.
class VU_Rectangle
{
public:
    static void BuildFilledBoxZ(VS_CanvasObjBuilder* builder, const VS_Vector& centre, float width, float height);
    // A frame of the given thickness centred on the outline; one that would
    // close up comes out as the solid outer box.
    static void BuildThickZ(
        VS_CanvasObjBuilder* builder, const VS_Vector& centre, float width, float height, float thickness);
};

// The members of SP_Utils that draw with the view furniture.
#include "SP_Utils.h"

#include "CGraphicOps.h"
#include "VS_Canvas.h"
#include "VU_Circle.h"
#include "VU_Utils.h"

void SP_Utils::DrawFixedSizeFilledSquare(
    CGraphicOps& ops, const VS_Vector& centre, double angle, const VS_RGBA& colour, double size)
{
    // The helper takes two colours; giving it the same one twice makes the square uniform.
    VU_Utils::DrawFixedSizeFilledSquare(ops, centre, angle, colour, colour, size);
}

void SP_Utils::DrawPivotPoint(CGraphicOps& ops, const VS_Vector& point, const VS_RGBA& colour, double, bool filled)
{
    VS_Canvas* builder = ops.GetVisualBuilder();
    if (!builder)
        return;
    builder->AddColor(colour);
    VS_Matrix model = VS_Matrix::CreateIdentity();
    builder->GetModelMatrix(model);
    const VS_Vector centre = model.TransformVector(point);
    VS_Vector span;
    // Measures a 5 by 5 screen span at the pivot's transformed position, so the marker keeps its
    // size on screen at any zoom. Its diagonal, without the depth part, becomes the radius.
    ScreenSizeToWorld(ops, centre, 5, 5, span);
    span.m_z = 0.0f;
    const double radius = span.Magnitude();
    const VS_Matrix& view = ops.GetViewMatrix();
    const VS_Vector facing(view.m[2][0], view.m[2][1], view.m[2][2]);
    if (filled) {
        VU_Circle::BuildFilled(builder, centre, facing, radius, 4);
        return;
    }
    // The open form is a ring a third of the radius thick around a dot of a third of the radius.
    VU_Circle::BuildThick(builder, centre, facing, radius, 4, float(radius / 3.0));
    VU_Circle::BuildFilled(builder, centre, facing, radius / 3.0, 4);
}

#pragma once

#include "VS_Matrix.h"

class AS_CameraLevelObj;
class AS_SPCompositionOrder;
class SP_Cube;
class VL_DrawingView;
struct flaMatrix;

// Where an entry of a composed frame lands on the SWF stage: its world
// matrix seen through the scene's camera or through the drawing view,
// reduced to the movie's 2-D placement in stage widths (y downwards).
class FL_ExportMatrix
{
public:
    // Entries whose homogeneous weight falls under this are behind the
    // camera or too far to show.
    static constexpr float kMinimumWeight = 0.05f;

    FL_ExportMatrix(AS_CameraLevelObj* camera, const AS_SPCompositionOrder* order, double aspect);

    // Seen through the camera; null (nothing placed) when it cannot show it.
    // The caller owns the answer.
    flaMatrix* BuildMatrix(const VS_Matrix& world, unsigned frame, const SP_Cube& cube) const;
    // Seen through a copy of the drawing view at the stage's aspect.
    flaMatrix* BuildMatrix(const VS_Matrix& world, const VL_DrawingView& view) const;

private:
    VS_Matrix Unstage() const;
    flaMatrix* Restage(VS_Matrix m) const;

    AS_CameraLevelObj* m_camera;
    const AS_SPCompositionOrder* m_order;
    double m_aspect;
};

// The 2-D placement of a 4 x 4 matrix, divided by its weight; perspective
// terms are dropped.
flaMatrix Convert(const VS_Matrix& m);

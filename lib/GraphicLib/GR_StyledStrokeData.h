#pragma once

#include "GR_ManipulableObj.h"

class GR_Layer;
class GR_VectorStroke;

// What picking reports for a stroke drawn with a line style.
class GR_StyledStrokeData : public GR_ManipulableObj
{
public:
    GR_StyledStrokeData(GR_VectorStroke* stroke, GR_Layer* layer)
        : m_stroke(stroke)
        , m_layer(layer)
    { }
    ~GR_StyledStrokeData() override = default;

    GR_VectorStroke* m_stroke;
    GR_Layer* m_layer;
};

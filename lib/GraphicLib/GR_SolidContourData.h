/*
 * Holds a contour and its layer as plain pointers that the destructor leaves alone, so neither is
 * owned here.
 */
#pragma once

#include "GR_ManipulableObj.h"

class GR_Contour;
class GR_Layer;

// What picking reports for a filled contour.
class GR_SolidContourData : public GR_ManipulableObj
{
public:
    GR_SolidContourData(GR_Contour* contour, GR_Layer* layer)
        : m_contour(contour)
        , m_layer(layer)
    { }
    ~GR_SolidContourData() override = default;

    GR_Contour* m_contour;
    GR_Layer* m_layer;
};

#pragma once

#include "GR_ManipulableObj.h"

class GR_TextLayer;

// What drawing picking hands back for a click on any glyph of a text layer.
class GR_TextLayerData : public GR_ManipulableObj
{
public:
    explicit GR_TextLayerData(GR_TextLayer* layer)
        : m_textLayer(layer)
    { }
    ~GR_TextLayerData() override = default;

    GR_TextLayer* GetTextLayer() const { return m_textLayer; }

private:
    GR_TextLayer* m_textLayer;
};

/*
 * Builds and renders a tree of layers, one pixel row at a time. Prepare runs down the tree first
 * and lets a container record which rows each layer can touch; Shade then visits the layers from
 * the last added to the first, skipping those outside the row and stopping once the sampling is
 * full. A second Shade gathers coverage alone into a mask line, which a stencil layer uses to
 * limit its content. Layers must be prepared again after additions to regain the row skipping.
 */
#include "SR_Layer.h"

#include "SR_BitMapCanvas.h"
#include "SR_MaskLine.h"
#include "SR_Sampling.h"

#include <algorithm>
#include <typeinfo>

SR_Layer::~SR_Layer() = default;

SR_LayerContainer::~SR_LayerContainer() = default;

void SR_LayerContainer::Add(SR_Layer* layer)
{
    // The container takes ownership of the pointer; null is ignored.
    if (layer)
        m_layers.emplace_back(layer);
}

[[gnu::always_inline]] inline void SR_DrawingLayer::ShadeRow(SR_Sampling& sampling)
{
    // Strokes go before the fills because shading runs front to back, which puts them in front.
    for (SR_PolyLineContainer* polyLines : m_polyLineOrder)
        polyLines->Shade(sampling);
    // A layer of strokes alone has nothing more to shade.
    if (m_polygons.size() != 0)
        m_polygons.Shade(sampling);
}

void SR_LayerContainer::Shade(SR_Sampling& sampling)
{
    // Two entries are kept per layer: three prepared layers give 6, and adding a fourth makes 8
    // wanted, so neither m_rows nor m_drawing may be indexed.
    if (m_rows.size() != 2 * m_layers.size()) {
        // Layers added since the last Prepare: each is asked.
        for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
            (*layer)->Shade(sampling);
            if (sampling.Full())
                return;
        }
        return;
    }
    const int row = sampling.Row();
    for (std::size_t i = m_layers.size(); i-- > 0;) {
        if (row < m_rows[2 * i] || row > m_rows[2 * i + 1])
            continue;
        // Most layers are plain drawing layers: their Shade is called
        // without the virtual call.
        if (SR_DrawingLayer* const drawing = m_drawing[i])
            drawing->ShadeRow(sampling);
        else
            m_layers[i]->Shade(sampling);
        if (sampling.Full())
            return;
    }
}

void SR_LayerContainer::Shade(SR_MaskLine& line, SR_Sampling* sampling) const
{
    // Coverage is gathered from every layer, with no row test and no early stop.
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer)
        (*layer)->Shade(line, sampling);
}

void SR_LayerContainer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    m_rows.clear();
    m_drawing.clear();
    for (const std::unique_ptr<SR_Layer>& layer : m_layers) {
        layer->Prepare(canvas, options);
        // Only the class itself: a layer derived from it may shade otherwise.
        SR_Layer& object = *layer;
        m_drawing.push_back(
            typeid(object) == typeid(SR_DrawingLayer) ? static_cast<SR_DrawingLayer*>(&object) : nullptr);
        int lowest, highest;
        // Asked only after the layer's own Prepare, since its rows hold from then on.
        layer->Rows(lowest, highest);
        m_rows.push_back(lowest);
        m_rows.push_back(highest);
    }
}

void SR_DrawingLayer::Shade(SR_Sampling& sampling)
{
    ShadeRow(sampling);
}

void SR_DrawingLayer::Shade(SR_MaskLine& line, SR_Sampling* sampling) const
{
    m_polygons.Shade(line, sampling);
}

void SR_DrawingLayer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    m_polygons.Prepare(canvas, options);
    for (const auto& [key, polyLines] : m_polyLines)
        polyLines->Prepare(canvas, options);
}

void SR_DrawingLayer::Rows(int& lowest, int& highest) const
{
    // The union of all ranges: fills on rows 10 to 20 and strokes on 5 to 12 give 5 to 20.
    lowest = m_polygons.Lowest();
    highest = m_polygons.Highest();
    for (const SR_PolyLineContainer* polyLines : m_polyLineOrder) {
        lowest = std::min(lowest, polyLines->Lowest());
        highest = std::max(highest, polyLines->Highest());
    }
}

SR_PolyLineContainer& SR_DrawingLayer::PolyLines(uint32_t key, const SR_Colour& colour)
{
    std::unique_ptr<SR_PolyLineContainer>& container = m_polyLines[key];
    if (!container) {
        container = std::make_unique<SR_PolyLineContainer>(colour);
        // The map is sorted by key, so a new container may belong in the middle; the order is
        // rebuilt whole. For a key already present, the colour passed in is ignored.
        m_polyLineOrder.clear();
        for (const auto& [k, polyLines] : m_polyLines)
            m_polyLineOrder.push_back(polyLines.get());
    }
    return *container;
}

SR_StencilLayer::SR_StencilLayer() = default;

SR_StencilLayer::~SR_StencilLayer() = default;

void SR_StencilLayer::Add(SR_Layer* layer)
{
    if (m_buildingMask)
        m_mask.Add(layer);
    else
        SR_LayerContainer::Add(layer);
}

void SR_StencilLayer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    m_mask.Prepare(canvas, options);
    SR_LayerContainer::Prepare(canvas, options);
}

void SR_StencilLayer::Shade(SR_Sampling& sampling)
{
    if (!m_line || m_line->Width() != sampling.Width())
        m_line = std::make_unique<SR_MaskLine>(sampling.Width(), sampling.Row());
    SR_MaskLine& line = *m_line;
    line.Reset(sampling.Row());
    m_mask.Shade(line, &sampling);
    // No coverage on this row means no content; returning before PushMask keeps push and pop
    // paired.
    if (!line.HasRange() || line.IsEmpty())
        return;
    for (int p = line.First(); p <= line.Last(); ++p) {
        // Clipping takes the coverage as drawn, so it must precede the inversion, after which the
        // line marks what lies outside the mask.
        if (sampling.HasClipMasks())
            sampling.ClipWithClippingPlane(p, line[p]);
        line[p].Invert();
    }
    if (!sampling.IsAntiAliased())
        line.Threshold(0.5f);
    sampling.PushMask(line);
    SR_LayerContainer::Shade(sampling);
    sampling.PopMask();
}

// A stencil nested in a mask adds no coverage to it.
void SR_StencilLayer::Shade(SR_MaskLine&, SR_Sampling*) const { }

void SR_FlattenLayer::Add(SR_Layer* layer)
{
    SR_LayerContainer::Add(layer);
}

void SR_FlattenLayer::Prepare(SR_BitMapCanvas* canvas, const SR_Options& options)
{
    SR_LayerContainer::Prepare(canvas, options);
}

void SR_FlattenLayer::Shade(SR_Sampling& sampling)
{
    sampling.SetFlattenActive(true);
    SR_LayerContainer::Shade(sampling);
    sampling.SetFlattenActive(false);
}

void SR_FlattenLayer::Shade(SR_MaskLine&, SR_Sampling*) const { }

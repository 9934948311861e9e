#pragma once

#include "SR_PolyLine.h"
#include "SR_Polygon.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SR_BitMapCanvas;
class SR_DrawingLayer;
class SR_MaskLine;
class SR_Sampling;
struct SR_Options;

// One entry of the tree of layers of an image.
class SR_Layer
{
public:
    SR_Layer() = default;
    SR_Layer(const SR_Layer&) = delete;
    SR_Layer& operator=(const SR_Layer&) = delete;
    virtual ~SR_Layer();

    virtual void Shade(SR_Sampling& sampling) = 0;
    // Coverage only, into `line`.
    virtual void Shade(SR_MaskLine& line, SR_Sampling* sampling) const = 0;
    virtual void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) = 0;
    // The rows outside which Shade(SR_Sampling&) adds nothing, from Prepare
    // on: every row unless the layer knows better.
    virtual void Rows(int& lowest, int& highest) const
    {
        lowest = INT_MIN;
        highest = INT_MAX;
    }
};

// Layers in the order they were added (the first added lies at the back).
class SR_LayerContainer
{
public:
    SR_LayerContainer() = default;
    SR_LayerContainer(const SR_LayerContainer&) = delete;
    SR_LayerContainer& operator=(const SR_LayerContainer&) = delete;
    virtual ~SR_LayerContainer();

    virtual void Add(SR_Layer* layer);
    // Front (last added) to back, stopping once the row is covered.
    virtual void Shade(SR_Sampling& sampling);
    virtual void Shade(SR_MaskLine& line, SR_Sampling* sampling) const;
    virtual void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options);
    virtual bool IsBuildingMask() const { return false; }

    std::size_t LayerCount() const { return m_layers.size(); }

private:
    std::vector<std::unique_ptr<SR_Layer>> m_layers;
    // Each layer's rows (SR_Layer::Rows), lowest then highest, from the
    // last Prepare: a row outside them skips the layer.
    std::vector<int> m_rows;
    // Each layer that is a plain SR_DrawingLayer, none for others, from the
    // last Prepare.
    std::vector<SR_DrawingLayer*> m_drawing;
};

// The filled regions and the strokes of one vector layer or bitmap.
class SR_DrawingLayer : public SR_Layer
{
public:
    void Shade(SR_Sampling& sampling) override;
    void Shade(SR_MaskLine& line, SR_Sampling* sampling) const override;
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) override;
    void Rows(int& lowest, int& highest) const override;

    SR_PolygonContainer& Polygons() { return m_polygons; }
    // The strokes of one colour, keyed by its four bytes (red lowest);
    // made with the colour, premultiplied, the first time it is asked for.
    SR_PolyLineContainer& PolyLines(uint32_t key, const SR_Colour& colour);
    std::size_t PolyLineContainerCount() const { return m_polyLines.size(); }

private:
    friend class SR_LayerContainer;
    // What Shade does, inlined into the layers' row loop, which calls it
    // for most layers.
    void ShadeRow(SR_Sampling& sampling);

    SR_PolygonContainer m_polygons;
    std::map<uint32_t, std::unique_ptr<SR_PolyLineContainer>> m_polyLines;
    // The containers of m_polyLines in its order, for the walk of every row.
    std::vector<SR_PolyLineContainer*> m_polyLineOrder;
};

// Content drawn only inside a mask: what is added before EndStencil is the
// mask, what comes after it the content (this container).
class SR_StencilLayer : public SR_Layer, public SR_LayerContainer
{
public:
    SR_StencilLayer();
    ~SR_StencilLayer() override;

    void Shade(SR_Sampling& sampling) override;
    void Shade(SR_MaskLine& line, SR_Sampling* sampling) const override;
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) override;
    void Add(SR_Layer* layer) override;
    bool IsBuildingMask() const override { return m_buildingMask; }

    void EndStencil() { m_buildingMask = false; }

private:
    SR_LayerContainer m_mask;
    bool m_buildingMask = true;
    // The mask of the row being rendered, kept from row to row.
    std::unique_ptr<SR_MaskLine> m_line;
};

// Content composited as one flat layer: within it each sub-sample takes the
// colour of its frontmost member only.
class SR_FlattenLayer : public SR_Layer, public SR_LayerContainer
{
public:
    void Shade(SR_Sampling& sampling) override;
    void Shade(SR_MaskLine& line, SR_Sampling* sampling) const override;
    void Prepare(SR_BitMapCanvas* canvas, const SR_Options& options) override;
    void Add(SR_Layer* layer) override;
};

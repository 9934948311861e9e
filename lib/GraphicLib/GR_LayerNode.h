#pragma once

#include "UT_Node.h"

class GR_Layer;

// A leaf of a drawing's layer tree; it owns its layer.
class GR_LayerNode : public UT_Node
{
public:
    explicit GR_LayerNode(GR_Layer* layer);
    ~GR_LayerNode() override;

    // Deletes the held layer unless it is the new one; null is allowed.
    void SetLayer(GR_Layer* layer);

    GR_LayerNode* GetNextLayerNode() const;
    GR_LayerNode* GetPreviousLayerNode() const;

    GR_Layer* m_layer = nullptr;
};

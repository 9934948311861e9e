/*
 * Ties a tree leaf to the layer it owns: SetLayer keeps both pointers in step, and constructor and
 * destructor go through it.
 */
#include "GR_LayerNode.h"

#include "GR_Layer.h"
#include "GR_LeafWalk.h"

GR_LayerNode::GR_LayerNode(GR_Layer* layer)
{
    SetLayer(layer);
}

GR_LayerNode::~GR_LayerNode()
{
    SetLayer(nullptr);
}

void GR_LayerNode::SetLayer(GR_Layer* layer)
{
    GR_Layer* old = m_layer;
    if (old && old->GetLayerNode() == this)
        old->SetLayerNode(nullptr);
    // Stored before the delete, so the node does not point at a freed layer.
    m_layer = layer;
    if (old != layer)
        delete old;
    if (layer && layer->GetLayerNode() != this)
        layer->SetLayerNode(this);
}

GR_LayerNode* GR_LayerNode::GetNextLayerNode() const
{
    return GR_NextLeafOf<GR_LayerNode>(this);
}

GR_LayerNode* GR_LayerNode::GetPreviousLayerNode() const
{
    return GR_PreviousLeafOf<GR_LayerNode>(this);
}

/*
 * Links a text node with the layer it owns in both directions, and steps between text leaves by
 * the leaf walk.
 */
#include "GR_TextNode.h"

#include "GR_LeafWalk.h"
#include "GR_TextLayer.h"

GR_TextNode::GR_TextNode(GR_TextLayer* layer)
{
    SetTextLayer(layer);
}

GR_TextNode::~GR_TextNode()
{
    SetTextLayer(nullptr);
}

void GR_TextNode::SetTextLayer(GR_TextLayer* layer)
{
    GR_TextLayer* old = m_textLayer;
    if (old && old->GetTextNode() == this)
        old->SetTextNode(nullptr);
    m_textLayer = layer;
    // Passing the layer already held must not delete it; the link dropped above is renewed below.
    if (old != layer)
        delete old;
    if (layer && layer->GetTextNode() != this)
        layer->SetTextNode(this);
}

GR_TextNode* GR_TextNode::GetNextTextNode() const
{
    return GR_NextLeafOf<GR_TextNode>(this);
}

GR_TextNode* GR_TextNode::GetPreviousTextNode() const
{
    return GR_PreviousLeafOf<GR_TextNode>(this);
}

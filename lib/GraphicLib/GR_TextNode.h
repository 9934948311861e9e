#pragma once

#include "UT_Node.h"

class GR_TextLayer;

// A leaf of a drawing's text tree; it owns its text layer.
class GR_TextNode : public UT_Node
{
public:
    explicit GR_TextNode(GR_TextLayer* layer);
    ~GR_TextNode() override;

    // Deletes the held text layer unless it is the new one; null is allowed.
    void SetTextLayer(GR_TextLayer* layer);

    GR_TextNode* GetNextTextNode() const;
    GR_TextNode* GetPreviousTextNode() const;

    GR_TextLayer* m_textLayer = nullptr;
};

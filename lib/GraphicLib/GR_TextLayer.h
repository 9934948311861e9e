#pragma once

#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"

class GR_TextNode;

// A block of text placed in a vector drawing by a transform. The text itself,
// its layout and its glyph drawing come with the text tool; until then a
// text layer holds no characters and lays out as an empty block.
class GR_TextLayer
{
public:
    GR_TextLayer();
    GR_TextLayer(const GR_TextLayer& other);
    // Copies the content; the layer stays in its own node.
    GR_TextLayer& operator=(const GR_TextLayer& other);
    ~GR_TextLayer();

    // Called before storing.
    void cleanUp();

    void SetTextNode(GR_TextNode* node) { m_textNode = node; }
    GR_TextNode* GetTextNode() const { return m_textNode; }

    const GR_Matrix2x3& getTransform() const { return m_transform; }
    void setTransform(const GR_Matrix2x3& transform) { m_transform = transform; }

    // The laid-out block in the layer's own space; an empty block counts as
    // the segment from (0, 0) to (0, 100) so that it can still be picked.
    GR_Box2d getPlainBox() const;
    // The plain box's corners (min x, min y), (max x, min y), (max x, max y),
    // (min x, max y), each placed by the transform.
    void getTransfoBox(GR_Point2d corners[4]) const;

private:
    GR_Matrix2x3 m_transform;
    GR_TextNode* m_textNode = nullptr;
};

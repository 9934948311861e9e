#pragma once

#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"

#include <cstdint>
#include <vector>

class CPersistentStore;
class GR_TextNode;

// A block of text placed in a vector drawing by a transform. The text itself,
// its layout and its glyph drawing come with the text tool; until then a
// text layer keeps what its record holds (the rich-text stream, the cursor,
// the selection and the paragraph settings) so that drawings keep their text
// through a load and a store, and lays out as an empty block.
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

    // The record is the same at every file version.
    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);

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
    // The record's fields between the stream and the transform, in order.
    struct Settings
    {
        uint32_t m_cursorOffset = 0;
        int32_t m_charCount = 0;
        int32_t m_cursorIndex = 0;
        int32_t m_indexInRecord = 0;
        bool m_positioned = false;
        bool m_bold = false;
        bool m_italic = false;
        bool m_kerningOn = true;
        bool m_subscript = false;
        bool m_superscript = false;
        int32_t m_kerning = 0;
        int64_t m_fillColor = 2;
        uint32_t m_fontId = 0;
        uint32_t m_size = 36;
        int32_t m_selectionAnchor = 0;
        int32_t m_selectionCount = 0;
        bool m_fixedWidth = false;
        double m_textWidth = 100.0;
        int32_t m_alignment = 0;
        int32_t m_leftMargin = 0;
        int32_t m_rightMargin = 0;
        int32_t m_indent = 0;
        int32_t m_lineSpacing = 0;
    };

    std::vector<uint8_t> m_stream;
    Settings m_settings;
    GR_Matrix2x3 m_transform;
    GR_TextNode* m_textNode = nullptr;
};

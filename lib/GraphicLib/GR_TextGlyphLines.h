#pragma once

#include "GR_TextLayout.h"
#include "GR_VectorDrawingObj.h"
#include "SmPtr.h"
#include "VS_Shader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// What a text layer draws, a piece of a laid-out line at a time: the
// piece's glyphs, their strokes merged into a drawing of the piece's own,
// and its display lists by sampling scale. A line is cut into pieces
// between words, where the glyphs before and those after stand apart by
// more than a letter gap, so that merging each piece alone gives what
// merging the line does.
// A piece stays as long as a change of the text leaves its glyphs, faces,
// sizes, colours and pen positions as they were, so that a keystroke
// rebuilds the words it changes and no others.
struct GR_TextGlyphLine
{
    std::vector<GR_TextGlyph> glyphs;
    std::unique_ptr<GR_VectorDrawingObj> drawing;
    std::map<float, SmPtr<VS_Shader>> displayLists;
};

// Glyph outlines scaled to a type size, by face, character and size, so that
// a piece rebuilt draws its glyphs from points already scaled. Bounded: past
// kMaxOutlines the outlines are dropped at the next Trim and taken again as
// they are asked; entries stay in place between two Trims.
class GR_TextGlyphOutlines
{
public:
    static constexpr size_t kMaxOutlines = 4096;

    struct Entry
    {
        GR_TextLayout::ScaledOutline outline;
        // The horizontal reach of the outline's points from the pen; empty
        // (lo > hi) for a glyph without ink.
        double lo = 0.0;
        double hi = -1.0;
    };

    // Null when the font manager has no glyph for the character.
    const Entry* Get(const GR_TextGlyph& glyph);
    size_t size() const { return m_outlines.size(); }
    void Trim()
    {
        if (m_outlines.size() >= kMaxOutlines)
            m_outlines.clear();
    }

    // The glyphs of the latest layout, kept with their room from one
    // change to the next.
    std::vector<GR_TextGlyph> laidOut;

private:
    using Key = std::tuple<uint32_t, int, uint16_t, uint32_t>;
    std::map<Key, Entry> m_outlines;
};

#pragma once

#include "FM_Box.h"
#include "UT_String.h"

#include <cstdint>
#include <utility>
#include <vector>

class FM_FontSource;
class FM_VectorGlyphSized;
class FM_const_StrokeIterator;

// One numbering of the system's font families for every text user: a font id
// is an index into the available fonts. Outlines, advances, boxes and metrics
// are measured at 72 points in 1/64 point with y up; kerning is asked at the
// real size. The facade asks the installed font source, the platform's font
// manager unless a test installed another.
class FontManager
{
public:
    enum FontStyle_ : int32_t
    {
        BOLD = 1,
        ITALIC = 2,
        PLAIN = 4,
        BOLD_ITALIC = 8
    };

    struct GlyphInfo
    {
        int32_t advance = 0;
    };

    struct SizeMetrics
    {
        // 16.16 fixed point, both size x 64 / 2048.
        int32_t xScale = 0;
        int32_t yScale = 0;
        // Positive above the baseline.
        int32_t ascent = 0;
        // Negative below the baseline.
        int32_t descent = 0;
    };

    struct GenMetrix
    {
        int32_t unitsPerEm = 2048;
    };

    enum Error : int
    {
        eOK = 0,
        eNoSuchFont = 1,
        eNoStyle = 12,
        eBadFontId = 14,
        eNoMetrics = 15
    };

    using FontList = std::vector<std::pair<UT_String, unsigned>>;

    static int getAvailableFonts(const FontList*& fonts);
    static int getFontName(unsigned id, UT_String& name);
    static bool addFont(const UT_String& name, unsigned mask);
    static int fixFontStyle(unsigned id, FontStyle_& style);
    static int getFontInfo(unsigned id, FontStyle_ style, const SizeMetrics*& size, const GenMetrix*& gen);
    static int getGlyphInfo(unsigned id, FontStyle_ style, unsigned short ch, GlyphInfo& info);
    static int getCharBox(unsigned id, FontStyle_ style, unsigned short ch, FM_Box& box);
    // The same box into the geometry kernel's box (GR_Box2d), which lives in
    // a library above this one: any box with an m_empty flag and m_min,
    // m_max corners of m_x, m_y. Its sides are closed; on an error the box
    // is left as it was.
    template <class Box>
    requires requires(Box& b)
    {
        b.m_empty = true;
        b.m_min.m_x = 0.0;
        b.m_max.m_y = 0.0;
    }
    static int getCharBox(unsigned id, FontStyle_ style, unsigned short ch, Box& box)
    {
        FM_Box found;
        if (const int error = getCharBox(id, style, ch, found))
            return error;
        box = Box();
        box.m_empty = found.m_empty;
        if (!found.m_empty) {
            box.m_min.m_x = found.m_xMin;
            box.m_min.m_y = found.m_yMin;
            box.m_max.m_x = found.m_xMax;
            box.m_max.m_y = found.m_yMax;
        }
        return 0;
    }
    static int getChar(unsigned id, FontStyle_ style, unsigned short ch, FM_const_StrokeIterator& begin,
        FM_const_StrokeIterator& end);
    static int getKerning(unsigned id, FontStyle_ style, unsigned short first, unsigned short second, float size,
        int& dx, int& dy);

    // The advance, box and outline of one character in one look-up (the text
    // layout asks all three for every character); the fallback glyph stands
    // for one that cannot be built. 0 or 14.
    static int getGlyph(unsigned id, FontStyle_ style, unsigned short ch, const FM_VectorGlyphSized*& glyph);

    // The source every call goes to; null restores the platform's.
    static void SetSource(FM_FontSource* source);
    static FM_FontSource& Source();

    // "PLAIN", "BOLD", "ITALIC" or "BOLD_ITALIC"; "" for another value.
    static const char* StyleName(FontStyle_ style);
};

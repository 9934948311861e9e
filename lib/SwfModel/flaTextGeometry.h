#pragma once

#include "flaCharacter.h"
#include "flaFont.h"
#include "flaGeometry.h"
#include "flaMatrix.h"

#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class flaDump;
class flaMovie;
class flaRead;

// A static text drawn with the glyphs of one movie font (DefineText).
class flaTextGeometry : public flaCharacterBase
{
public:
    struct TextRecord_
    {
        struct Entry
        {
            int32_t index = 0;
            int32_t advance = 0;
        };
        uint8_t flags = 0; // 1 font, 2 colour, 4 x offset, 8 y offset
        int32_t fontId = -1;
        flaRGBA colour {0, 0, 0, 255};
        int32_t x = 0;
        int32_t y = 0;
        int32_t height = -1;
        std::vector<Entry> entries;
    };

    // A record holds at most this many glyphs: its count is one byte.
    static constexpr int kMaxRecordGlyphs = 255;
    // An imported text copies at most this many outline points.
    static constexpr std::size_t kMaxDrawingPoints = std::size_t(1) << 22;

    explicit flaTextGeometry(int id);
    // The tag's 16-bit id has been read; the rest of the tag is kept.
    flaTextGeometry(int id, flaRead& reader);
    ~flaTextGeometry() override;

    // The movie whose fonts and frame width the text is written with; the
    // movie sets itself when the text is added to it.
    void setMovie(const flaMovie* movie) { m_movie = movie; }

    void setText(const UT_String& text) { m_text = text; }
    void setFontId(int id) { m_fontId = id; }
    void setFontSize(unsigned size);
    void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void setRecordOffset(const flaPoint& offset, const flaPoint& second);
    void setKerning(unsigned index, int value);
    int getLargestKerning() const;
    void UpdateBBox(float x, float y);
    const flaBoundingBox& getBBox() const { return m_box; }
    const flaGlyphGeometry* getDrawing() const { return m_drawing.get(); }

    void SetTransformation(const flaMatrix& matrix) override;
    void DumpCharacterInFile(flaDump& dump) const override;
    void DumpTextRecordInFile(flaDump& dump, int glyphBits, int advanceBits, bool withAlpha) const;

    void BuildBloated(const flaMovie& movie);
    void DestroyBloated() { }

private:
    int FrameWidth() const;
    const flaFont* Font() const;

    flaBoundingBox m_box;
    UT_String m_text;
    int32_t m_fontId = -1;
    uint32_t m_fontSize = 32;
    flaRGBA m_colour {0, 0, 0, 255};
    flaPoint m_offset;
    flaPoint m_secondOffset;
    std::vector<int32_t> m_kerning;
    bool m_hasTransformation = false;
    std::unique_ptr<flaRead> m_reader;
    std::unique_ptr<flaGlyphGeometry> m_drawing;
    flaMatrix m_transformation;
    const flaMovie* m_movie = nullptr;
};

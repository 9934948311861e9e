#pragma once

#include "VS_Vector.h"

#include <cstdint>

class CGraphicOps;
class VS_CanvasObjBuilder;

// A font of the canvas layer itself for short labels: ASCII text drawn as
// builder geometry, so that labels are recorded and replayed like any other
// drawing on every canvas, picking included. The colour is the builder's
// current colour.
class VS_Font
{
public:
    // Any value other than 0 and 2 stands for the outline set.
    enum FontType : int32_t
    {
        kStrokeFont = 0,
        kOutlineFont = 1,
        kFilledFont = 2,
    };

    // A glyph record: the character code, then 256 commands of three
    // integers (operation, x, y); the slots after a glyph's last command are
    // 0. A record whose code is 256 ends a table.
    static constexpr int kGlyphCommands = 256;
    static constexpr int kGlyphRecordSize = 1 + 3 * kGlyphCommands;
    using GlyphRecord = int32_t[kGlyphRecordSize];
    enum GlyphOperation : int32_t
    {
        kGlyphEnd = 0,
        kGlyphStart = 1,
        kGlyphPoint = 2,
        kGlyphLast = 3,
        // The pen moves by (x, y) for the next glyph; the glyph ends.
        kGlyphAdvance = 4,
    };

    // Reads the built-in set of the type.
    explicit VS_Font(FontType type);
    // Reads `table` as a set of the type (its figures, units and factor).
    VS_Font(FontType type, const GlyphRecord* table);
    VS_Font(const VS_Font&) = delete;
    VS_Font& operator=(const VS_Font&) = delete;
    virtual ~VS_Font();

    // The global font of the type: 2 filled, 0 stroke, any other outline.
    static VS_Font* GetFont(FontType type);

    // (the advances of the bytes of text times the scale, the ascent times
    // the scale, 0); bytes 128 to 255 add nothing.
    void GetStringWidth(const char* text, VS_Vector& size) const;
    // Draws text with its baseline starting at position, turned by angle
    // degrees counter-clockwise.
    virtual void DrawText(VS_CanvasObjBuilder* builder, const VS_Vector& position, const char* text, float angle);
    // Sets the scale so that the text's full height (ascent - descent)
    // measures `size` pixels on screen at position.
    virtual void ScaleForFixedSizeText(CGraphicOps& ops, VS_Vector& position, float size, float angle);

    float GetScale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }
    // In font units.
    float GetAscent() const { return m_ascent; }
    float GetDescent() const { return m_descent; }
    float GetWidestAdvance() const { return m_widestAdvance; }
    float GetAdvance(unsigned char code) const { return m_advances[code]; }
    const int32_t* GetGlyph(unsigned char code) const { return m_glyphs[code]; }
    FontType GetFontType() const { return m_type; }

    // Font units per unit of the set's coordinates.
    static constexpr float kStrokeFactor = 14.25f;
    static constexpr float kOutlineFactor = 0.19166666f;

private:
    void ReadTable(const GlyphRecord* table);
    float Factor() const { return m_type == kStrokeFont ? kStrokeFactor : kOutlineFactor; }
    void DrawLetter(VS_CanvasObjBuilder* builder, const int32_t* glyph) const;

    float m_scale = 1.0f;
    const int32_t* m_glyphs[256] = {};
    float m_advances[256] = {};
    float m_ascent = 0.0f;
    float m_descent = 0.0f;
    float m_widestAdvance = 0.0f;
    FontType m_type;
};

using VS_GlyphRecord = VS_Font::GlyphRecord;

// The built-in glyph sets. Strokes: open polylines on a grid 6 wide and 9
// high; outlines: closed contours in thousandths of an em; filled: the
// outlines' insides as triangle strips in the same units.
extern const VS_GlyphRecord strokeFont[];
extern const VS_GlyphRecord outlineFont[];
extern const VS_GlyphRecord filledFont[];

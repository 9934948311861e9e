#pragma once

#include "FontManager.h"
#include "GR_Box2d.h"
#include "GR_Point2d.h"

#include <cstdint>
#include <vector>

class GR_Layer;
class GR_Matrix2x3;
class FM_const_StrokeIterator;

// Metrics of a character, a word or a line in drawing units.
struct GR_TextMetrix
{
    int32_t count = 0;
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    bool noTrailingSpace = false;
    bool hardBreak = false;

    // Adds counts and widths and keeps the larger ascent and descent.
    void update(const GR_TextMetrix& other)
    {
        count += other.count;
        width += other.width;
        updateCenders(other);
    }
    void updateCenders(const GR_TextMetrix& other)
    {
        if (other.ascent > ascent)
            ascent = other.ascent;
        if (other.descent > descent)
            descent = other.descent;
    }
};

// What a layout run produces.
enum GR_TextFrameOp : int32_t
{
    eFramePlainBox = 0,
    eFrameBuildLayer = 1,
    eFrameBuildSelection = 2,
    eFrameSelectionBoxes = 3,
    eFrameLines = 4,
    eFrameCharPositions = 5,
    eFrameHitPoints = 6,
    eFrameCursor = 7,
    // Every glyph that draws something, with its line and pen position.
    eFrameGlyphs = 8
};

// One data record of the rich-text stream with the format in force there:
// `count` characters of two little-endian bytes each at `chars`.
struct GR_TextRun
{
    uint32_t font = 0;
    uint32_t size = 36;
    FontManager::FontStyle_ style = FontManager::PLAIN;
    bool kerningOn = true;
    int32_t kerning = 0;
    int64_t fillColor = 2;
    const uint8_t* chars = nullptr;
    uint32_t count = 0;
};

// A glyph of laid-out text that draws something: the character in its run's
// face, size and fill colour, the pen position and the line it stands on.
struct GR_TextGlyph
{
    uint32_t line = 0;
    uint16_t code = 0;
    uint32_t font = 0;
    FontManager::FontStyle_ style = FontManager::PLAIN;
    uint32_t size = 36;
    int64_t fillColor = 2;
    GR_Point2d pen;

    bool operator==(const GR_TextGlyph&) const = default;
};

// The paragraph settings a layout run takes; the margins have no effect.
struct GR_TextLayoutSettings
{
    int width = -1;
    int32_t alignment = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int indent = 0;
    int lineSpacing = 0;
};

// The outputs of a layout run; the operation needs one of them.
struct GR_TextFrameOutputs
{
    GR_Layer* layer = nullptr;
    GR_Box2d* box = nullptr;
    std::vector<GR_Box2d>* boxes = nullptr;
    std::vector<GR_TextMetrix>* lines = nullptr;
    std::vector<GR_Point2d>* points = nullptr;
    GR_Point2d* caret = nullptr;
    std::vector<GR_TextGlyph>* glyphs = nullptr;
};

// Lays runs of characters out into lines through the font manager: line
// breaking at spaces and inside words too long for a line, alignment and
// justification, kerning, and the caret, positions, box and glyph outlines
// that the text layer asks of it. Text of the layer's stream comes in as runs
// so that one walk of the stream serves both passes (lines, then the query).
class GR_TextLayout
{
public:
    static constexpr double kWorldUnitsPerFontPoint = 5000.0 / 864.0;
    static constexpr double kFontScaleFactor = kWorldUnitsPerFontPoint / (64.0 * 72.0);

    // `cursorIndex` is the character index of the caret (operation 7).
    static bool Frame(GR_TextFrameOp op, const std::vector<GR_TextRun>& runs, const GR_Matrix2x3* m,
        unsigned selStart, unsigned selEnd, unsigned cursorIndex, const GR_TextLayoutSettings& settings,
        const GR_TextFrameOutputs& out);

    // Each contour of a glyph outline becomes one stroke of `layer` whose
    // second side carries the fill colour; points go through the scale, then
    // the pen, then `m`.
    static void DrawGlyph(const GR_Matrix2x3& scale, const GR_Matrix2x3& pen, const GR_Matrix2x3* m,
        const long long& colour, FM_const_StrokeIterator& begin, const FM_const_StrokeIterator& end,
        GR_Layer& layer);

    // The same strokes as DrawGlyph without a matrix (`m` null) from an
    // outline already scaled: each contour's points in order, each with
    // DrawGlyph's end-of-segment flag.
    struct ScaledOutline
    {
        std::vector<GR_Point2d> points;
        std::vector<uint8_t> ends;
        // Where each contour starts in `points`.
        std::vector<uint32_t> starts;
    };
    static void ScaleGlyph(
        double scale, FM_const_StrokeIterator& begin, const FM_const_StrokeIterator& end, ScaledOutline& outline);
    static void DrawScaledGlyph(
        const ScaledOutline& outline, const GR_Point2d& pen, const long long& colour, GR_Layer& layer);

    // The character index a point in the layer's own space hits, given the
    // centres of operation 6; -1 when no centre lies at or below it.
    static int HitIndex(const std::vector<GR_Point2d>& centres, const GR_Point2d& p);
};

#pragma once

#include "GR_Box2d.h"
#include "GR_Matrix2x3.h"
#include "GR_TextLayout.h"
#include "SmPtr.h"
#include "UT_String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CGraphicOps;
class CPersistentStore;
class FM_const_StrokeIterator;
class GR_Layer;
class GR_TextGlyphOutlines;
class GR_TextNode;
struct GR_TextGlyphLine;
class GR_VectorDrawingObj;
class VS_Shader;

// A block of rich text placed in a vector drawing by a transform. The text
// lives in a compact byte stream of character runs and format markers that
// drawing files and the clipboard keep byte for byte; every read and edit of
// it goes through a cursor that walks the stream record by record.
class GR_TextLayer
{
public:
    // The tag that opens each record of the stream.
    enum CharFormatToken_ : uint8_t
    {
        eTextData = 0,
        eBoldOn = 1,
        eBoldOff = 2,
        eItalicOn = 3,
        eItalicOff = 4,
        eSize = 5,
        eSubscriptOn = 6,
        eSubscriptOff = 7,
        eSuperscriptOn = 8,
        eSuperscriptOff = 9,
        eKerningOn = 10,
        eKerningOff = 11,
        eKerning = 12,
        eFillColor = 13,
        eFont = 14,
    };

    enum BlockFormatStyle_ : int32_t
    {
        eLeft = 0,
        eCenter = 1,
        eRight = 2,
        eJustify = 3,
    };

    // Bytes of each record kind by tag; a text record's characters follow
    // its five bytes.
    static constexpr uint32_t uiParamSize[15] = {5, 1, 1, 1, 1, 5, 1, 1, 1, 1, 1, 1, 5, 9, 5};
    static constexpr unsigned short usEol = 13;
    static constexpr int iCharSize = 2;
    static constexpr double dWorldUnitsPerFontPoint = 5000.0 / 864.0;
    // Drawing units per glyph-outline unit (1/64 point at 72 points) per
    // point of type size.
    static constexpr double dFontScaleFactor = dWorldUnitsPerFontPoint / (64.0 * 72.0);

    class TextStream
    {
    public:
        TextStream() = default;
        TextStream(const TextStream& other);
        TextStream& operator=(const TextStream& other);

        std::vector<uint8_t> m_bytes;
    };

    class TextCursor
    {
    public:
        class TextCursorState
        {
        public:
            static constexpr uint32_t uiDefaultFontID = 0;

            // Which fields of two states differ.
            struct Diff
            {
                bool m_bold = false;
                bool m_italic = false;
                bool m_subscript = false;
                bool m_superscript = false;
                bool m_kerningOn = false;
                bool m_kerning = false;
                bool m_size = false;
                bool m_fillColor = false;
                bool m_font = false;

                bool Any() const;
            };

            TextCursorState() = default;
            bool operator==(const TextCursorState&) const = default;

            // For the on and off tags: whether the flag the tag concerns
            // already has the value the tag gives it. False for other tags.
            bool isState(CharFormatToken_ tag, bool& out) const;
            Diff getDiff(const TextCursorState& other) const;

            bool m_bold = false;
            bool m_italic = false;
            bool m_subscript = false;
            bool m_superscript = false;
            bool m_kerningOn = true;
            int32_t m_kerning = 0;
            uint32_t m_size = 36;
            int64_t m_fillColor = 2;
            uint32_t m_fontId = uiDefaultFontID;
        };

        explicit TextCursor(TextStream& stream);
        // Walks the same stream.
        TextCursor(const TextCursor& other) = default;
        // Over another layer's stream, copies that stream's bytes first and
        // stands at the same byte offset.
        TextCursor& operator=(const TextCursor& other);

        void reset(bool clear);
        // Places a cursor whose fields may disagree with its stream (a fresh
        // cursor, a loaded one, or one whose stream changed under it) again
        // at its character index.
        void validate();

        // The count of the text record at the cursor; all bits set at the
        // end, at a marker or before a cut record header.
        uint32_t getCharCntInCurrentRecord() const;
        size_t bufferByteLeft(size_t offset) const;
        // Little-endian reads at a byte offset; false (and 0) when the
        // stream ends first.
        bool readUShort(size_t offset, uint16_t& value) const;
        bool readUInt(size_t offset, uint32_t& value) const;
        bool readInt(size_t offset, int32_t& value) const;
        bool readInt64(size_t offset, int64_t& value) const;
        bool skipBytes(size_t count);
        bool skipDataRecord();
        // False at the end, at an unknown tag and at a record cut short.
        bool skipRecord();
        void updateStateOnCurrentMarker();
        void assessCharCnt();
        // The character after index k; the cursor stays where it is.
        bool getCharacter(unsigned k, unsigned short& ch) const;
        // The character after the cursor inside the stream, for readers that
        // take characters in place; null when no character follows in the
        // record at the cursor.
        const uint8_t* getHerAddress() const;

        bool goToFirstChar();
        bool goToLastChar();
        bool advanceNChar(unsigned n);
        bool backupNChar(unsigned n);
        bool moveNChar(int n);
        bool setCursor(int k);
        bool goToNextChar();
        bool goToPrevChar();

        bool insertCharacter(unsigned short ch);
        bool insertString(const UT_String& text);
        bool deleteChar();
        // Deletes n characters after the cursor as n calls of deleteChar
        // would, in one pass over the stream.
        bool deleteChars(int64_t n);
        bool backSpace();
        bool setBold(bool on);
        bool setItalic(bool on);
        bool setSubscript(bool on);
        bool setSuperscript(bool on);
        bool setKerning(bool on);
        bool setKerning(int amount);
        bool setSize(unsigned size);
        bool setFont(unsigned font);
        bool setFillColor(long long colour);

        bool insertEmptyDataRecord();
        bool breakUpDataRecord();
        bool insertTag(CharFormatToken_ tag);
        bool insertTag(CharFormatToken_ tag, int value);
        bool insertTag(CharFormatToken_ tag, unsigned value);
        bool insertTag(CharFormatToken_ tag, long long value);
        // A marker that gives the new format, the cursor, then one that
        // gives back the old format.
        bool toggleMarkerPair(CharFormatToken_ on, CharFormatToken_ off);
        bool toggleMarkerPair(CharFormatToken_ tag, int value, int old);
        bool toggleMarkerPair(CharFormatToken_ tag, unsigned value, unsigned old);
        bool toggleMarkerPair(CharFormatToken_ tag, long long value, long long old);
        // Insert at the cursor without moving it.
        bool insertUShort(unsigned short value);
        bool insertUInt(uint32_t value);
        bool insertInt(int32_t value);
        bool insertInt64(int64_t value);
        bool overwriteUInt(size_t offset, uint32_t value);
        bool deleteRecord(bool onlyEmpty);
        bool deleteDataRecord(bool onlyEmpty);

        // Compacts the stream without changing what it shows; true when the
        // bytes changed. A damaged stream (an unknown tag, a record cut
        // short) loses the damaged record and everything after it, and keeps
        // the readable text before it: one damaged from its first record
        // ends up empty.
        bool cleanUp();
        bool removeEmptyRecords();
        bool removeFormatPastLastCharacter();
        bool removeUselessFormatTags();

        void getUsedFonts(std::set<unsigned>& fonts) const;
        void swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing);

        // The first sixteen fields of the text-layer record.
        void Store(CPersistentStore& store) const;
        void Load(CPersistentStore& store);

        const TextCursorState& getState() const { return m_state; }
        int32_t getCharCnt() const { return m_charCnt; }
        int32_t getIndex() const { return m_index; }
        int32_t getIndexInRecord() const { return m_indexInRecord; }
        size_t getOffset() const { return m_pos; }
        bool isPositioned() const { return m_positioned; }
        // Whether the position, index, index in record and character count
        // agree with the stream.
        bool consistentWithStream() const;
        const TextStream& getStream() const { return *m_stream; }

        // Calls `visit` for every text record from the first character on,
        // with the format in force there and the record's characters (`count`
        // code units of two little-endian bytes each at `chars`). False when
        // the stream is damaged before its first character; damage further on
        // ends the walk there. The cursor does not move.
        bool walkRecords(
            const std::function<void(const TextCursorState& state, const uint8_t* chars, uint32_t count)>& visit) const;

        // Layout (GR_TextLayerLayout.cpp). Each run lays the whole text out
        // with the paragraph settings that follow the outputs: the wrap width
        // (<= 0: no wrapping), alignment, margins (no effect), indent and
        // line spacing in font points.
        using TextMetrix_ = GR_TextMetrix;
        using _FrameOps = GR_TextFrameOp;

        // The face that shows a run: the style of the two flags, or the
        // first style the font has after it; false (style kept) when the font
        // manager cannot tell.
        static bool fixFontStyle(unsigned font, bool bold, bool italic, FontManager::FontStyle_& style);

        // `m` maps every produced point but the text box and the selection
        // boxes; false when the output the operation needs is null or the
        // stream is damaged before its first character.
        bool frameMaker(_FrameOps op, const GR_Matrix2x3* m, unsigned selStart, unsigned selEnd, int width,
            BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent, int lineSpacing, GR_Layer* layer,
            GR_Box2d* box, std::vector<GR_Box2d>* boxes, std::vector<TextMetrix_>* lines,
            std::vector<GR_Point2d>* points, GR_Point2d caret[2]) const;
        bool compLines(std::vector<TextMetrix_>* lines, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
            int leftMargin, int rightMargin, int indent, int lineSpacing) const;
        // The caret before the character at the cursor.
        bool compCursor(GR_Point2d caret[2], const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
            int leftMargin, int rightMargin, int indent, int lineSpacing) const;
        bool compCharPos(std::vector<GR_Point2d>* points, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
            int leftMargin, int rightMargin, int indent, int lineSpacing) const;
        bool buildLayer(GR_Layer* layer, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align, int leftMargin,
            int rightMargin, int indent, int lineSpacing) const;
        // Every glyph that draws something, in the layer's own space, with
        // its line.
        bool compGlyphs(std::vector<GR_TextGlyph>* glyphs, int width, BlockFormatStyle_ align, int leftMargin,
            int rightMargin, int indent, int lineSpacing) const;
        bool getMaxLineWidth(float& width, const GR_Matrix2x3* m, int wrapWidth, BlockFormatStyle_ align,
            int leftMargin, int rightMargin, int indent, int lineSpacing) const;
        // At least `width` wide; empty when the layout fails.
        GR_Box2d getPlainBox(int width, BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent,
            int lineSpacing) const;
        // The next run of one format, line and record from the cursor on,
        // skipping line ends; at most `limit` characters when positive. The
        // cursor advances past the run, so that repeated calls walk the text.
        bool getData(const std::vector<TextMetrix_>& lines, int limit, UT_String& text, TextCursorState& state,
            unsigned& index);
        // One glyph outline into strokes of `layer` (see GR_TextLayout).
        void drawGlyph(const GR_Matrix2x3& scale, const GR_Matrix2x3& pen, const GR_Matrix2x3* m,
            const long long& colour, FM_const_StrokeIterator& begin, const FM_const_StrokeIterator& end,
            GR_Layer& layer) const;

    protected:
        friend class GR_TextLayer;

        std::vector<uint8_t>& bytes() const { return m_stream->m_bytes; }
        // The size of the well-formed record at a byte offset, 0 for an
        // unknown tag, a cut record or the end.
        size_t recordSize(size_t offset) const;
        bool atTextRecord() const;
        // The record offset of the first unknown tag or cut record, or the
        // stream size.
        size_t wellFormedEnd() const;
        // Cuts the stream before its first bad record, keeping the text
        // that precedes it; true when anything was cut.
        bool cutAtBadRecord();
        // Stands at the first text record with the markers before it applied.
        enum class First
        {
            eFound,
            eNoText,
            eMalformed
        };
        First findFirstChar();
        // Without repair, a stream damaged before its first character is
        // left as it is and the placement fails.
        bool place(int64_t k, bool repair = true);
        bool advance(uint64_t n);
        bool backup(uint64_t n);
        bool insertMarker(CharFormatToken_ tag, uint64_t payload, bool passIt);
        uint64_t markerValue(CharFormatToken_ tag) const;
        bool stateHas(CharFormatToken_ tag, uint64_t payload) const;
        void setStateValue(CharFormatToken_ tag, uint64_t payload);
        bool setFlag(CharFormatToken_ on, CharFormatToken_ off, bool wanted, bool current);
        bool setValue(CharFormatToken_ tag, uint64_t value);
        // Finishes a compaction pass: places the cursor again at its index
        // when the stream changed, else puts it back as it was.
        bool afterPass(const TextCursor& before, bool changed);

        size_t m_pos = 0;
        TextCursorState m_state;
        TextStream* m_stream;
        int32_t m_charCnt = 0;
        int32_t m_index = 0;
        int32_t m_indexInRecord = 0;
        bool m_positioned = false;
    };

    // The cursor with a selection: an anchor and a signed count of
    // characters; [anchor + min(count, 0), anchor + max(count, 0)).
    class TextSelection : public TextCursor
    {
    public:
        explicit TextSelection(TextStream& stream);
        TextSelection(const TextSelection& other) = default;
        TextSelection& operator=(const TextSelection& other);

        void incrementSelection();
        void selectToLastChar();
        bool goToPrevChar();
        bool goToNextChar();
        bool setBold(bool on);
        bool setItalic(bool on);
        bool setSubscript(bool on);
        bool setSuperscript(bool on);
        bool setKerning(bool on);
        bool setKerning(int amount);
        bool setSize(unsigned size);
        bool setFont(unsigned font);
        bool setFillColor(long long colour);
        bool backSpace();
        bool deleteChar();
        bool insertCharacter(unsigned short ch);
        bool insertString(const UT_String& text);
        UT_String getSelectedText() const;
        // Gives a format to the selected range alone.
        bool toggleMarkerPair(CharFormatToken_ on, CharFormatToken_ off);
        bool toggleMarkerPair(CharFormatToken_ tag, int value);
        bool toggleMarkerPair(CharFormatToken_ tag, unsigned value);
        bool toggleMarkerPair(CharFormatToken_ tag, long long value);

        void Store(CPersistentStore& store) const;
        void Load(CPersistentStore& store);

        // Glyph outlines of the selected characters, and one selection box
        // per line when `boxes` is given; does nothing without a selection.
        bool buildSelectionLayer(GR_Layer* layer, const GR_Matrix2x3* m, std::vector<GR_Box2d>* boxes, int width,
            BlockFormatStyle_ align, int leftMargin, int rightMargin, int indent, int lineSpacing) const;
        // The character gap under `p`, a point placed by the layer transform
        // `m`: with `setAnchor` the cursor goes there and the selection
        // ends, else the selection stretches from the anchor to it. False
        // when `m` has no inverse or no character lies at or below `p`.
        bool setCursorUnderMouse(unsigned& index, const GR_Matrix2x3* m, int width, BlockFormatStyle_ align,
            int leftMargin, int rightMargin, int indent, int lineSpacing, const GR_Point2d& p, bool setAnchor);

        int32_t m_anchor = 0;
        int32_t m_count = 0;

    private:
        bool deleteSelection();
        bool formatRange(CharFormatToken_ tag, CharFormatToken_ off, bool flagForm, uint64_t value);
    };

    GR_TextLayer();
    GR_TextLayer(const GR_TextLayer& other);
    // Copies the content; the layer stays in its own node.
    GR_TextLayer& operator=(const GR_TextLayer& other);
    ~GR_TextLayer();

    void dump() const { }

    // The record is the same at every file version.
    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);

    bool isFixedWidth() const { return m_fixedWidth; }
    double getTextWidth() const { return m_textWidth; }
    BlockFormatStyle_ getAlignment() const { return m_alignment; }
    int getLeftMargin() const { return m_leftMargin; }
    int getRightMargin() const { return m_rightMargin; }
    int getIndent() const { return m_indent; }
    int getLineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int spacing);
    void setIndent(int indent);
    void setLeftMargin(int margin);
    void setRightMargin(int margin);
    // A length in the drawing's space.
    void setTextWidth(double width);
    // Both move the transform so that the widest line stays where it shows.
    void setFixedWidth(bool on);
    void setAlignment(BlockFormatStyle_ alignment);

    // The caches are in the layer's own space: moving the layer keeps them.
    const GR_Matrix2x3& getTransform() const { return m_transform; }
    void setTransform(const GR_Matrix2x3& transform) { m_transform = transform; }
    void translate(const GR_Vector2d& v) { m_transform.m_origin += v; }
    // The layer's transform first, then m.
    void applyTransform(const GR_Matrix2x3& m) { m_transform = m_transform * m; }

    void SetTextNode(GR_TextNode* node) { m_textNode = node; }
    GR_TextNode* GetTextNode() const { return m_textNode; }

    bool goToFirstChar();
    bool goToLastChar();
    bool goToNextChar();
    bool goToPrevChar();
    void selectAll();
    void selectToFirstChar();
    void selectToLastChar();
    void incrementSelection();
    void decrementSelection();
    int getSelectionCnt() const { return m_selection.m_count; }
    int getSelectionAnchor() const { return m_selection.m_anchor; }
    const TextCursor::TextCursorState& getState() const { return m_selection.getState(); }
    // A copy of the cursor on the first character, for walks that only read.
    TextCursor getTraversalCursor() const;
    const TextSelection& getSelection() const { return m_selection; }

    bool insertCharacter(unsigned short ch);
    bool insertString(const UT_String& text);
    bool deleteChar();
    bool backSpace();
    bool setBold(bool on);
    bool setItalic(bool on);
    bool setSubscript(bool on);
    bool setSuperscript(bool on);
    bool setKerning(bool on);
    bool setKerning(int amount);
    bool setFont(unsigned font);
    bool setSize(unsigned size);
    bool setFillColor(long long colour);
    // Compacts the stream; what the text shows stays as it was.
    bool cleanUp();
    UT_String getSelectedText() const;

    void getUsedFonts(std::set<unsigned>& fonts) const;
    void swapFonts(const std::map<unsigned, unsigned>& conversion, std::map<unsigned, unsigned>* missing);

    const std::vector<uint8_t>& getStreamBytes() const { return m_stream.m_bytes; }

    // The laid-out block in the layer's own space; an empty block counts as
    // the segment from (0, 0) to (0, 100) so that it can still be picked.
    GR_Box2d getPlainBox() const;
    // The plain box's corners (min x, min y), (max x, min y), (max x, max y),
    // (min x, max y), each placed by the transform.
    void getTransfoBox(GR_Point2d corners[4]) const;

    // Layout queries with the layer's settings.
    // The caret placed by the transform.
    bool compCursor(GR_Point2d caret[2]) const;
    // Pen positions in the layer's own space.
    bool compCharPos(std::vector<GR_Point2d>* points) const;
    // `p` is in the drawing's space.
    bool setCursorUnderMouse(const GR_Point2d& p, bool setAnchor);
    // Runs of one format for exporters (one character per run when
    // justified); see TextCursor::getData.
    bool getData(TextCursor& cursor, UT_String& text, TextCursor::TextCursorState& state, unsigned& index) const;

    // Drawing (GR_TextLayerDrawing.cpp). The glyph drawing holds every
    // character's outline as strokes in the layer's own space.
    // A new glyph drawing of all characters; the caller owns it.
    std::unique_ptr<GR_VectorDrawingObj> createDrawing(CGraphicOps* ops) const;
    // A new drawing of the selected characters and their boxes (one a
    // line); null when it would hold no stroke.
    std::unique_ptr<GR_VectorDrawingObj> createSelectionDrawing(std::vector<GR_Box2d>* boxes, CGraphicOps* ops) const;
    // The layer's own cached glyph drawing, built on first use: the layer
    // keeps it until the text changes; callers must not keep or free it.
    const GR_VectorDrawingObj& getDrawing(CGraphicOps* ops) const;
    // A new glyph drawing placed by the transform; the caller owns it.
    std::unique_ptr<GR_VectorDrawingObj> getTransfoDrawing() const;
    // Line by line, each line through its display list of the context's
    // sampling scale; lines the text's last change left as they were are
    // not built again.
    void Draw(CGraphicOps& ops) const;
    // The glyph drawing drawn directly (the software renderer).
    void DrawImage(CGraphicOps& ops) const;
    // The selected text white on black boxes.
    void DrawSelection(CGraphicOps& ops) const;
    // The sampling scales the text has display lists for.
    size_t DisplayListCount() const;

    // Drops the glyph drawing and its display lists; every change of what
    // the text shows calls it. The drawn lines are checked against the new
    // layout at the next draw, and those still alike are kept.
    void SetDirty();
    bool HasGlyphDrawing() const { return m_glyphDrawing != nullptr; }

private:
    // The wrap width the layout gets: the text width when fixed, else -1.
    int layoutWidth() const;
    float widestLineWidth() const;
    // Lays the glyphs out again after a change and rebuilds the lines that
    // differ.
    void updateGlyphLines(CGraphicOps& ops) const;

    TextStream m_stream;
    TextSelection m_selection;
    bool m_fixedWidth = false;
    double m_textWidth = 100.0;
    BlockFormatStyle_ m_alignment = eLeft;
    int32_t m_leftMargin = 0;
    int32_t m_rightMargin = 0;
    int32_t m_indent = 0;
    int32_t m_lineSpacing = 0;
    GR_Matrix2x3 m_transform;
    GR_TextNode* m_textNode = nullptr;
    // Caches of what the text shows, in the layer's own space.
    // Built on first draw, also of a layer drawn through a const pointer.
    mutable GR_VectorDrawingObj* m_glyphDrawing = nullptr;
    mutable std::vector<std::unique_ptr<GR_TextGlyphLine>> m_glyphLines;
    mutable std::unique_ptr<GR_TextGlyphOutlines> m_glyphOutlines;
    mutable bool m_glyphLinesStale = true;
};

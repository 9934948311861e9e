#pragma once

#include "flaCharacter.h"
#include "flaMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

class flaDump;
class flaRead;
class flaGeometry;

// Coordinates are in stage widths; the writer turns them into twips.
struct flaPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// A polyline (straight style) or consecutive (start, control, anchor)
// triples of quadratic segments (curved style).
class flaStroke : public std::vector<flaPoint>
{
public:
    void AddPoint(float x, float y) { push_back(flaPoint {x, y}); }
    void Transform(const flaMatrix& m);
};

struct flaRGBA
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    friend bool operator==(const flaRGBA& l, const flaRGBA& r)
    {
        return l.red == r.red && l.green == r.green && l.blue == r.blue && l.alpha == r.alpha;
    }
    friend bool operator!=(const flaRGBA& l, const flaRGBA& r) { return !(l == r); }
};

struct flaGradientSteps
{
    static constexpr int kMaxSteps = 8;

    flaRGBA colours[kMaxSteps];
    uint8_t ratios[kMaxSteps] = {};
    int32_t count = 0;

    friend bool operator==(const flaGradientSteps& l, const flaGradientSteps& r);
    friend bool operator!=(const flaGradientSteps& l, const flaGradientSteps& r) { return !(l == r); }
};

// One fill style or line style of a shape.
class flaColor
{
public:
    enum ColorType : int32_t
    {
        solidFill = 0,
        lineStyle = 1,
        linearGradient = 2,
        radialGradient = 3,
        bitmapFill = 4,
    };

    flaColor(int characterId, int styleIndex, long long colourId, ColorType type, bool repeat, int bitmapId,
        const flaMatrix& matrix);
    flaColor(int characterId, int styleIndex, long long colourId, ColorType type, const flaRGBA& colour);
    flaColor(int characterId, int styleIndex, long long colourId, ColorType type, const flaRGBA& colour, float width);
    flaColor(int characterId, int styleIndex, long long colourId, ColorType type, const flaGradientSteps& steps,
        const flaMatrix& matrix);

    bool IsHairLine() const { return m_lineWidth == 0.0f; }
    void Transform(const flaMatrix& m);
    bool IsCompatible(const flaColor& other) const;
    void DumpColorInFile(flaDump& dump) const;

    // Merges equal colours when a palette is imported: matrices and widths
    // are ignored, and equal non-zero colour ids are equivalent.
    struct LessIgnoreMatrix
    {
        bool operator()(const flaColor* l, const flaColor* r) const;
    };

    uint32_t m_styleKey = 0;
    long long m_colourId = 0;
    ColorType m_type = solidFill;
    flaMatrix m_matrix;
    flaGradientSteps m_steps;
    flaRGBA m_colour;
    float m_lineWidth = 0.0f;
    int m_bitmapId = -1;
    bool m_repeat = false;
};

class flaColorList : public std::vector<flaColor*>
{
public:
    flaColorList() = default;
    flaColorList(const flaColorList&) = delete;
    flaColorList& operator=(const flaColorList&) = delete;
    ~flaColorList() { DeleteAllElements(); }
    void DeleteAllElements();
};

struct flaStyle
{
    enum EdgeKind : int32_t
    {
        curved = 0,
        straight = 1,
    };

    int32_t edgeKind = straight;
    flaColor* fill0 = nullptr; // on the left
    flaColor* fill1 = nullptr; // on the right
    flaColor* line = nullptr;
};

struct flaBoundingBox
{
    double xmin = 999999999.0;
    double xmax = -999999999.0;
    double ymin = 999999999.0;
    double ymax = -999999999.0;

    bool IsEmpty() const { return xmin > xmax || ymin > ymax; }
};

class flaSubGeometry
{
public:
    struct StrokeStyle
    {
        StrokeStyle(flaStroke* s, flaStyle* st)
            : stroke(s)
            , style(st)
        { }
        StrokeStyle(const StrokeStyle& other);
        StrokeStyle(StrokeStyle&& other) noexcept;
        StrokeStyle& operator=(const StrokeStyle& other);
        StrokeStyle& operator=(StrokeStyle&& other) noexcept;
        ~StrokeStyle();

        flaStroke* stroke = nullptr;
        flaStyle* style = nullptr;
        int32_t fill0Index = 0;
        int32_t fill1Index = 0;
        int32_t lineIndex = 0;
    };

    flaSubGeometry(flaGeometry& shape, const flaSubGeometry* previous);
    flaSubGeometry(const flaSubGeometry&) = delete;
    flaSubGeometry& operator=(const flaSubGeometry&) = delete;

    flaColor* CreateSolidColour(const flaRGBA& colour, long long colourId);
    flaColor* CreateLineColour(float width, const flaRGBA& colour, long long colourId);
    flaColor* CreateBitmapColour(bool repeat, int bitmapId, const flaMatrix& matrix, long long colourId);
    flaColor* CreateGradientColour(
        flaColor::ColorType type, const flaMatrix& matrix, const flaGradientSteps& steps, long long colourId);

    void AddStroke(flaStroke* stroke, flaStyle* style);
    // Appends a fill style as it is, equal or not to one held; takes ownership.
    void AddFillStyle(flaColor* colour) { m_fills.push_back(colour); }
    void resetColor(const flaRGBA* colour);
    void copyStrokeData(const flaSubGeometry& other);
    void Transform(const flaMatrix& m);
    float GetMaxLineWidth(float start) const;

    void DumpFillStyleArray(flaDump& dump, int& fillBits, int& lineBits) const;
    void DumpStyleBits(flaDump& dump, int& fillBits, int& lineBits) const;
    void DumpStrokeList(flaDump& dump, int fillBits, int lineBits) const;
    void Dump(flaDump& dump, int& fillBits, int& lineBits) const;

    // False when the arrays cannot be what the tag holds.
    bool ParseShapeStyle(bool alpha, flaRead& reader, int characterId);

    const std::vector<StrokeStyle>& GetStrokes() const { return m_strokes; }
    const flaColorList& GetFillStyles() const { return m_fills; }
    const flaColorList& GetLineStyles() const { return m_lines; }
    int GetFillBase() const { return m_fillBase; }
    int GetLineBase() const { return m_lineBase; }

private:
    struct Pen
    {
        int x = 0;
        int y = 0;
    };
    struct Current
    {
        const flaColor* fill0 = nullptr;
        const flaColor* fill1 = nullptr;
        const flaColor* line = nullptr;
    };
    void DumpStyleChange(
        flaDump& dump, const StrokeStyle& entry, Current& current, Pen& pen, int fillBits, int lineBits) const;
    void DumpStroke(flaDump& dump, const StrokeStyle& entry, Pen& pen) const;
    void DumpLineEdge(flaDump& dump, const flaStroke& stroke, Pen& pen) const;
    void DumpCurveEdge(flaDump& dump, const flaStroke& stroke, Pen& pen) const;

    std::vector<StrokeStyle> m_strokes;
    flaGeometry* m_shape;
    flaColorList m_fills;
    flaColorList m_lines;
    int32_t m_fillBase = 0;
    int32_t m_lineBase = 0;
};

int GetColourIndex(const flaColor* colour, const flaColorList& list);
void DumpColorList(const flaColorList& list, flaDump& dump);
// The header of a straight edge; returns the bit count of its deltas.
int WriteGeneralEdgeHeader(flaDump& dump, int dx, int dy);

class flaGeometryCurrentParserVariable
{
public:
    flaGeometryCurrentParserVariable(flaGeometry& shape, flaSubGeometry* sub, float scale);
    ~flaGeometryCurrentParserVariable();
    flaGeometryCurrentParserVariable(const flaGeometryCurrentParserVariable&) = delete;
    flaGeometryCurrentParserVariable& operator=(const flaGeometryCurrentParserVariable&) = delete;

    // Hands a stroke of two points or more to the current sub-geometry.
    void AddStrokeToGeometry();
    void StartStroke(int x, int y);

    int32_t fillBits = 0;
    int32_t lineBits = 0;
    flaGeometry* shape;
    flaSubGeometry* sub;
    flaStroke* stroke = nullptr;
    float scale;
    int32_t fill0 = 0;
    int32_t fill1 = 0;
    int32_t line = 0;
    int32_t edgeKind = flaStyle::straight;
};

// A shape: exported ones are built and written as DefineShape3; read ones
// keep their tag body and are parsed on demand.
class flaGeometry : public flaCharacterBase
{
public:
    explicit flaGeometry(int id);
    // The tag's 16-bit id has been read; the rest of the tag is kept.
    flaGeometry(int id, flaRead& reader, bool alpha);
    ~flaGeometry() override;

    void SetTransformation(const flaMatrix& matrix) override;
    void DumpCharacterInFile(flaDump& dump) const override;

    flaSubGeometry* AddChildGeometry();
    void BuildBloated();
    void DestroyBloated();
    void Transform(const flaMatrix& m);
    void UpdateBBox(const flaStroke* stroke);
    float GetMaxLineWidth() const;

    bool IsBuilt() const { return m_built; }
    bool HasAlpha() const { return m_alpha; }
    const flaBoundingBox& GetBoundingBox() const { return m_box; }
    const std::vector<std::unique_ptr<flaSubGeometry>>& GetSubGeometries() const { return m_subs; }

    // Parses one shape record at the pen (x, y) twips; true at the end record.
    static bool ParseShapeRecord(int& x, int& y, bool alpha, flaRead& reader, flaGeometryCurrentParserVariable& state);

protected:
    std::vector<std::unique_ptr<flaSubGeometry>> m_subs;
    std::unique_ptr<flaRead> m_reader;
    bool m_built = false;
    flaBoundingBox m_box;
    bool m_alpha = true;
    flaMatrix m_transformation;
    bool m_hasTransformation = false;
};

// The full-stage rectangle behind a frame whose background colour differs
// from the first frame's; its colour comes from its placement's transform.
class flaGeometryBackground : public flaGeometry
{
public:
    explicit flaGeometryBackground(int id);
    ~flaGeometryBackground() override;
};

/*
 * Tests how glyph tables become text metrics and drawn figures, and how a font's scale is fitted
 * to a screen size. A small hand-made table gives advances, extents and points that can be worked
 * out by hand. Drawing tests send text to a recording canvas, then read the primitives back as
 * world points through Figures and compare them with ExpectNear. The fixed-size tests need the
 * world and device conversions that their fixture installs, and they steer these through the
 * shared s_zoom. The last test walks the built-in tables record by record.
 */
#include "VS_Font.h"
#include "VS_CanvasObj.h"
#include "VS_GraphicOpsLink.h"
#include "VS_RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

// The same stand-in for the graphic context as VS_CanvasTest.cpp's: one
// definition in the test program, so the two must stay alike.
class CGraphicOps
{
public:
    // Handed out by the accessor that the replay test installs; it stays null in the fixed-size
    // tests, which only convert coordinates.
    VS_Canvas* m_canvas = nullptr;
    bool m_flattening = false;
};

namespace {

// A small set: '1' one stroke; 'A' two strokes, one below the baseline;
// '-' a glyph without an advance; code 200 a glyph beyond ASCII.
const VS_GlyphRecord kTestTable[] = {
    {'1', 1, 1, 0, 2, 1, 8, 3, 0, 6, 4, 6, 0},
    {'A', 1, 0, -2, 2, 2, 9, 3, 4, 0, 1, 1, 4, 3, 3, 4, 4, 8, 0},
    {'-', 1, 1, 4, 3, 4, 4, 0, 0, 0},
    {200, 1, 0, 0, 3, 5, 5, 4, 6, 0},
    {256},
};

// Font units per grid step of a stroke glyph at scale 1, so 6 * kG is the advance of a glyph whose
// record says 6.
constexpr float kG = VS_Font::kStrokeFactor;

TEST(VSFont, ReadsGlyphTableIntoAdvancesAndExtents)
{
    VS_Font font(VS_Font::kStrokeFont, kTestTable);
    EXPECT_EQ(font.GetAdvance('1'), 6 * kG);
    EXPECT_EQ(font.GetAdvance('A'), 8 * kG);
    EXPECT_EQ(font.GetAdvance('-'), 0.0f) << "a glyph that ends without an advance";
    EXPECT_EQ(font.GetAdvance('B'), 0.0f);
    EXPECT_EQ(font.GetWidestAdvance(), 8 * kG);
    EXPECT_EQ(font.GetAscent(), 9 * kG);
    EXPECT_EQ(font.GetDescent(), -2 * kG);
    EXPECT_NE(font.GetGlyph(200), nullptr);
    EXPECT_EQ(font.GetGlyph('B'), nullptr);

    // The same table read as another font type differs only in the factor, so '1' still advances 6
    // steps, but of the outline size.
    VS_Font outline(VS_Font::kOutlineFont, kTestTable);
    EXPECT_FLOAT_EQ(outline.GetAdvance('1'), 6 * VS_Font::kOutlineFactor) << "the factor of the outline sets";

    // The only stroke lies at y = 1, above the baseline. A descent taken as the plain minimum of
    // the points would be kG; starting from 0 keeps the baseline inside the extents.
    const VS_GlyphRecord flat[] = {{'_', 1, 0, 1, 3, 4, 1, 4, 6, 0}, {256}};
    VS_Font above(VS_Font::kStrokeFont, flat);
    EXPECT_EQ(above.GetDescent(), 0.0f) << "the extents start from 0";
    EXPECT_EQ(above.GetAscent(), kG);
}

TEST(VSFont, StringWidths)
{
    VS_Font font(VS_Font::kStrokeFont, kTestTable);
    font.SetScale(0.5f);
    struct Case
    {
        const char* text;
        float width;
    };
    // Widths are sums of advances times the scale: "1A1" is 6 + 8 + 6 = 20 steps. The literal with
    // byte 200 is split because a hex escape would otherwise take the following '1' as another
    // digit. In the last case 'B' and the tab have no glyph and '-' has no advance, so only the 6
    // of '1' counts.
    const Case cases[] = {
        {"", 0},
        {nullptr, 0},
        {"1", 6 * kG * 0.5f},
        {"1A1", 20 * kG * 0.5f},
        {"1\xc8"
         "1",
            12 * kG * 0.5f}, // byte 200 has a glyph yet adds nothing
        {"1B-\t", 6 * kG * 0.5f},
    };
    for (const Case& c : cases) {
        // Starting from 7s shows that all three components are written, for empty and null text
        // too.
        VS_Vector size(7, 7, 7);
        font.GetStringWidth(c.text, size);
        EXPECT_FLOAT_EQ(size.m_x, c.width) << (c.text ? c.text : "null");
        // The height is the ascent of the whole set, 9 steps, whichever characters the text holds;
        // the descent of 'A' is not added.
        const float height = c.text && *c.text ? 9 * kG * 0.5f : 0.0f;
        EXPECT_FLOAT_EQ(size.m_y, height) << (c.text ? c.text : "null");
        EXPECT_EQ(size.m_z, 0.0f);
    }
}

// The figures drawn, as world points, with their primitive kinds.
struct Figure
{
    uint32_t kind;
    std::vector<VS_Vector> points;
};

// Applies to each primitive the transform that belongs to it, so glyphs drawn at different pen
// positions can be compared in one space.
std::vector<Figure> Figures(const VS_RecordingCanvas& canvas)
{
    std::vector<Figure> figures;
    for (const auto* e : canvas.GetPrimitives()) {
        Figure f {e->m_kind, {}};
        for (const VS_Vector& v : e->m_vertices)
            f.points.push_back(canvas.GetTransform(*e).TransformVector(v));
        figures.push_back(f);
    }
    return figures;
}

// The tolerance absorbs the rounding of the matrix steps between glyph and world points.
void ExpectNear(const VS_Vector& a, const VS_Vector& b, const char* what)
{
    EXPECT_NEAR(a.m_x, b.m_x, 1e-3f) << what;
    EXPECT_NEAR(a.m_y, b.m_y, 1e-3f) << what;
    EXPECT_NEAR(a.m_z, b.m_z, 1e-3f) << what;
}

TEST(VSFont, DrawTextAdvancesThePenAndRestoresTheMatrix)
{
    VS_Font font(VS_Font::kStrokeFont, kTestTable);
    const float s = 0.25f;
    font.SetScale(s);
    const VS_Vector at(10, 20, 0);
    VS_RecordingCanvas canvas(100, 100);
    canvas.BeginDraw(true, true, false);
    // The pen moves through the model matrix, so a matrix left changed by DrawText would shift
    // whatever the caller draws next.
    VS_Matrix before;
    canvas.GetModelMatrix(before);
    // The tab and '-' of this set add no advance, byte 200 draws nothing.
    font.DrawText(&canvas, at, "1\t\xc8-1A", 0.0f);
    VS_Matrix after;
    canvas.GetModelMatrix(after);
    EXPECT_EQ(after, before);

    const auto figures = Figures(canvas);
    ASSERT_EQ(figures.size(), 5u) << "1, -, 1 and the two strokes of A";
    for (const Figure& f : figures)
        EXPECT_EQ(f.kind, uint32_t(VS_CanvasObjBuilder::kPolyline));
    ASSERT_EQ(figures[0].points.size(), 3u) << "an open polyline of its three points";
    ExpectNear(figures[0].points[0], at + VS_Vector(1 * kG * s, 0, 0), "first 1");
    ExpectNear(figures[0].points[2], at + VS_Vector(0, 6 * kG * s, 0), "first 1's last point");
    // The pen stands at 6 after the first '1' and the glyph starts at (1, 4), which gives (7, 4).
    ExpectNear(figures[1].points[0], at + VS_Vector(7 * kG * s, 4 * kG * s, 0), "- after the advance of 1 only");
    ExpectNear(figures[2].points[0], at + VS_Vector(7 * kG * s, 0, 0), "- did not move the pen");
    // Two '1's have moved the pen to 12 and nothing else has, so the first point of 'A', (0, -2),
    // lands at (12, -2) and the end of its second stroke, (3, 4), at (15, 4).
    ExpectNear(figures[3].points[0], at + VS_Vector(12 * kG * s, -2 * kG * s, 0), "A below the baseline");
    ExpectNear(figures[4].points[1], at + VS_Vector(15 * kG * s, 4 * kG * s, 0), "A's second stroke");
}

TEST(VSFont, RecordedTextReplaysAsDrawnAtOnce)
{
    VS_Font font(VS_Font::kStrokeFont, kTestTable);
    font.SetScale(2.0f);
    VS_RecordingCanvas canvas(100, 100);
    canvas.BeginDraw(true, true, false);
    font.DrawText(&canvas, {3, 4, 0}, "A11", 30.0f);
    const auto direct = Figures(canvas);

    canvas.Begin(false);
    font.DrawText(&canvas, {3, 4, 0}, "A11", 30.0f);
    // The caller owns the object that End returns, so it is held in a unique_ptr.
    std::unique_ptr<VS_CanvasObj> list(canvas.End());
    ASSERT_TRUE(list);
    // Starts a fresh frame: the figures drawn directly must be gone, or the count of replayed ones
    // below would not match.
    canvas.BeginDraw(true, true, false);
    CGraphicOps ops {&canvas};
    // Draw gets only the ops object, so the link has to know how to reach the canvas in it before
    // the replay. The flattening setter can do nothing here.
    VS_GraphicOpsLink::Install([](CGraphicOps& o) { return o.m_canvas; }, [](CGraphicOps&, bool) {});
    list->Draw(ops, nullptr, false, {}, {}, 0xff);
    const auto replayed = Figures(canvas);
    ASSERT_EQ(replayed.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        ASSERT_EQ(replayed[i].points.size(), direct[i].points.size());
        for (size_t k = 0; k < direct[i].points.size(); ++k)
            ExpectNear(replayed[i].points[k], direct[i].points[k], "replayed point");
    }
}

TEST(VSFont, AngleTurnsTheBaselineCounterClockwise)
{
    const VS_GlyphRecord table[] = {{'x', 1, 1, 0, 3, 1, 1, 4, 6, 0}, {256}};
    VS_Font font(VS_Font::kStrokeFont, table);
    struct Case
    {
        float angle;
        VS_Vector first;
        VS_Vector second;
    };
    // The glyph point (1, 0) and, after one advance of 6, (7, 0), in grid units.
    const Case cases[] = {
        {0, {1, 0, 0}, {7, 0, 0}},
        {90, {0, 1, 0}, {0, 7, 0}},
        {450, {0, 1, 0}, {0, 7, 0}},
        {-90, {0, -1, 0}, {0, -7, 0}},
        {180, {-1, 0, 0}, {-7, 0, 0}},
    };
    for (const Case& c : cases) {
        VS_RecordingCanvas canvas(100, 100);
        canvas.BeginDraw(true, true, false);
        font.DrawText(&canvas, {5, 5, 0}, "xx", c.angle);
        const auto figures = Figures(canvas);
        ASSERT_EQ(figures.size(), 2u);
        ExpectNear(figures[0].points[0], VS_Vector(5, 5, 0) + c.first * kG, "first glyph");
        ExpectNear(figures[1].points[0], VS_Vector(5, 5, 0) + c.second * kG, "second glyph");
    }
}

TEST(VSFont, OutlinesCloseAndFilledSetsDrawStrips)
{
    // A square of four points, (0, 0), (100, 0), (100, 100) and (0, 100). The outline repeats the
    // first point to close; the strip takes the four as they stand, so points[2] is the same
    // corner in both.
    const VS_GlyphRecord table[] = {{'o', 1, 0, 0, 2, 100, 0, 2, 100, 100, 3, 0, 100, 4, 120, 0}, {256}};
    const float g = VS_Font::kOutlineFactor;
    for (auto type : {VS_Font::kOutlineFont, VS_Font::kFilledFont}) {
        VS_Font font(type, table);
        VS_RecordingCanvas canvas(100, 100);
        canvas.BeginDraw(true, true, false);
        font.DrawText(&canvas, {}, "o", 0.0f);
        const auto figures = Figures(canvas);
        ASSERT_EQ(figures.size(), 1u);
        const auto& points = figures[0].points;
        if (type == VS_Font::kOutlineFont) {
            EXPECT_EQ(figures[0].kind, uint32_t(VS_CanvasObjBuilder::kPolyline));
            ASSERT_EQ(points.size(), 5u) << "the last point is followed by the first";
            ExpectNear(points.back(), points.front(), "closed");
        } else {
            EXPECT_EQ(figures[0].kind, uint32_t(VS_CanvasObjBuilder::kTriangleStrip));
            ASSERT_EQ(points.size(), 4u);
        }
        ExpectNear(points[2], VS_Vector(100 * g, 100 * g, 0), "thousandths of an em in font units");
    }
}

TEST(VSFont, FiguresLeftOpenEndWithTheirGlyph)
{
    // A point before any start, a figure that the advance leaves open, an
    // unknown operation, then a second glyph.
    const VS_GlyphRecord table[] = {
        {'d', 2, 9, 0, 1, 0, 0, 2, 1, 1, 7, 5, 5, 4, 6, 0},
        {'e', 1, 0, 0, 3, 1, 0, 4, 6, 0},
        {256},
    };
    VS_Font font(VS_Font::kStrokeFont, table);
    EXPECT_EQ(font.GetAscent(), kG) << "unknown operations carry no point";
    VS_RecordingCanvas canvas(100, 100);
    canvas.BeginDraw(true, true, false);
    font.DrawText(&canvas, {}, "de", 0.0f);
    const auto figures = Figures(canvas);
    ASSERT_EQ(figures.size(), 2u);
    // Only (0, 0) and (1, 1) remain: the point (9, 0) precedes any start, and operation 7 adds
    // nothing. The advance ends the figure, so the next glyph cannot be joined to it.
    EXPECT_EQ(figures[0].points.size(), 2u);
    ASSERT_EQ(figures[1].points.size(), 2u);
    ExpectNear(figures[1].points[0], VS_Vector(6 * kG, 0, 0), "the second glyph after the advance");
}

// World to device at a zoom, with the device's y axis downwards.
float s_zoom = 1.0f;

// Installs a pair of conversions that undo each other: at zoom 2 the world point (7, -3) becomes
// the device point (64, 56) and comes back. The zoom lives outside the class because lambdas
// without captures can still read it. SetUp does not reset it, so a test that depends on a zoom
// must set it first.
class VSFontFixedSize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VS_GraphicOpsLink::InstallGeometry(
            [](CGraphicOps&, const VS_Vector& w, VS_Vector& d) {
                d = VS_Vector(w.m_x * s_zoom + 50, 50 - w.m_y * s_zoom, 0);
            },
            [](CGraphicOps&, const VS_Vector& d, VS_Vector& w) {
                w = VS_Vector((d.m_x - 50) / s_zoom, (50 - d.m_y) / s_zoom, 0);
            },
            nullptr);
    }
    // The link outlives the test, so the conversions are taken out again for the tests that
    // follow.
    void TearDown() override { VS_GraphicOpsLink::InstallGeometry(nullptr, nullptr, nullptr); }
};

TEST_F(VSFontFixedSize, ScaleKeepsThePixelHeightAtEveryZoom)
{
    VS_Font font(VS_Font::kStrokeFont, kTestTable);
    const float height = 11 * kG; // ascent 9, descent -2
    CGraphicOps ops;
    struct Case
    {
        float zoom;
        float size;
        float angle;
        float pixels; // the screen length the conversion measures
    };
    // The size is split into horizontal and vertical pixel parts, each cut to a whole number. At
    // 45 degrees 20 gives 14.14 each way, cut to 14, so the length is 14 * sqrt(2), about 19.8. At
    // -30 the parts are 17 and 10. A size of 0.5 is cut to 0.
    const Case cases[] = {
        {1, 20, 0, 20},
        {4, 20, 0, 20},
        {0.25f, 20, 0, 20},
        {2, 20.9f, 0, 20}, // pixels are whole
        {2, 20, 90, 20},
        {2, 20, 45, 14 * std::sqrt(2.0f)}, // each part truncated
        {2, 20, 405, 14 * std::sqrt(2.0f)},
        {2, 20, -30, std::sqrt(10.0f * 10 + 17 * 17)},
        {3, 0, 0, 0},
        {3, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        s_zoom = c.zoom;
        VS_Vector position(7, -3, 0);
        // An earlier scale must not enter the result, so each case starts from one that would
        // show.
        font.SetScale(5.0f);
        font.ScaleForFixedSizeText(ops, position, c.size, c.angle);
        // The pixels divided by the zoom are a world length, and the scale fits the font height to
        // it: 20 pixels at zoom 4 are 5 world units, so the scale is 5 / (11 * kG).
        EXPECT_NEAR(font.GetScale(), c.pixels / c.zoom / height, 1e-5f) << c.zoom << " " << c.size << " " << c.angle;
        VS_Vector size;
        font.GetStringWidth("1", size);
        EXPECT_NEAR(size.m_x, 6 * kG * c.pixels / c.zoom / height, 1e-3f);
    }
}

TEST_F(VSFontFixedSize, UnusableSizesGiveNoScale)
{
    CGraphicOps ops;
    VS_Vector position;
    VS_Font font(VS_Font::kStrokeFont, kTestTable);
    // 1e30 is finite but far beyond any integer pixel count, so testing for NaN and infinity alone
    // would not be enough.
    for (float size : {std::nanf(""), INFINITY, 1e30f}) {
        font.SetScale(5.0f);
        font.ScaleForFixedSizeText(ops, position, size, 0.0f);
        EXPECT_EQ(font.GetScale(), 0.0f) << size;
    }
    // With the end record alone, ascent and descent are both 0, and the scale would otherwise be a
    // division by zero height.
    const VS_GlyphRecord empty[] = {{256}};
    VS_Font none(VS_Font::kStrokeFont, empty);
    none.ScaleForFixedSizeText(ops, position, 20.0f, 0.0f);
    EXPECT_EQ(none.GetScale(), 0.0f) << "a set without height";
}

// The built-in sets: the coverage and ranges every label relies on.
TEST(VSFont, BuiltInSetsCoverTheirCharacters)
{
    std::set<int> strokeCodes;
    for (int c = 1; c <= 126; ++c)
        if (c != 9 && c != 13 && c != 0)
            strokeCodes.insert(c);
    std::set<int> printable;
    for (int c = 32; c <= 126; ++c)
        printable.insert(c);
    struct Case
    {
        VS_Font::FontType type;
        const VS_GlyphRecord* table;
        const std::set<int>* codes;
        int minX, maxX, minY, maxY;
    };
    // The limits are in each table's own units: grid steps for the strokes, thousandths of an em
    // for the other two, whose glyphs may reach past their cell and below the baseline.
    const Case cases[] = {
        {VS_Font::kStrokeFont, strokeFont, &strokeCodes, 0, 5, 0, 9},
        {VS_Font::kOutlineFont, outlineFont, &printable, -200, 1200, -300, 1000},
        {VS_Font::kFilledFont, filledFont, &printable, -200, 1200, -300, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VS_Font::GetFont(c.type)->GetFontType(), c.type);
        std::set<int> found;
        // The code 256 ends a table, so a table without it would be read past its end.
        for (const VS_GlyphRecord* r = c.table; (*r)[0] != 256; ++r) {
            const int code = (*r)[0];
            EXPECT_TRUE(found.insert(code).second) << "one record per code " << code;
            bool open = false;
            int points = 0;
            bool advanced = false;
            // The bound keeps a record without an advance from being read into the next one; the
            // check after the loop then reports it.
            for (int i = 0; i < VS_Font::kGlyphCommands && !advanced; ++i) {
                // The code takes the first element and each command three more, so command 2 sits
                // at elements 7 to 9.
                const int32_t* cmd = *r + 1 + 3 * i;
                ASSERT_GE(cmd[0], 1) << "glyph " << code << " ends without an advance";
                ASSERT_LE(cmd[0], 4);
                if (cmd[0] == VS_Font::kGlyphAdvance) {
                    advanced = true;
                    EXPECT_FALSE(open) << code;
                    continue;
                }
                // A start is required exactly when no figure is open: after a last point only a
                // new start or the advance may follow, and a second start inside a figure fails.
                EXPECT_EQ(cmd[0] == VS_Font::kGlyphStart, !open) << "figures open and close in turn, glyph " << code;
                open = cmd[0] != VS_Font::kGlyphLast;
                points = cmd[0] == VS_Font::kGlyphStart ? 1 : points + 1;
                if (cmd[0] == VS_Font::kGlyphLast) {
                    // A triangle strip needs three points to cover any area, a line only two.
                    EXPECT_GE(points, c.type == VS_Font::kFilledFont ? 3 : 2) << code;
                }
                EXPECT_GE(cmd[1], c.minX) << code;
                EXPECT_LE(cmd[1], c.maxX) << code;
                EXPECT_GE(cmd[2], c.minY) << code;
                EXPECT_LE(cmd[2], c.maxY) << code;
            }
            EXPECT_TRUE(advanced) << code;
        }
        // Comparing whole sets catches a missing character as well as an unexpected one.
        EXPECT_EQ(found, *c.codes);
    }
    VS_Font* stroke = VS_Font::GetFont(VS_Font::kStrokeFont);
    EXPECT_EQ(stroke->GetAdvance('A'), 6 * kG);
    EXPECT_EQ(stroke->GetAdvance(10), 0.0f) << "the line feed moves the pen down only";
    EXPECT_EQ(stroke->GetAscent(), 9 * kG);
    // A type outside the known ones falls back to the outline set; equal pointers show that it is
    // the same font object and not a copy.
    EXPECT_EQ(VS_Font::GetFont(VS_Font::FontType(7)), VS_Font::GetFont(VS_Font::kOutlineFont));
    EXPECT_GT(VS_Font::GetFont(VS_Font::kFilledFont)->GetAscent(), 0.0f);
    EXPECT_LT(VS_Font::GetFont(VS_Font::kFilledFont)->GetDescent(), 0.0f);
}

} // namespace

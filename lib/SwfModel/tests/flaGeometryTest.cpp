/*
 * Checks flaGeometry in both directions: shapes built from strokes and styles are written as a
 * shape tag, and tag bodies are parsed back into sub-geometries. The writing tests compare single
 * bits, because the records have no byte boundaries between them. The reading tests either take
 * the writer's output or hand-made bodies, set a coordinate scale on the reader, construct the
 * shape and call BuildBloated, after which the styles and strokes can be inspected. The last tests
 * cover the full-stage background shape and how a movie places it on frames with their own colour.
 */
#include "flaGeometry.h"
#include "flaDump.h"
#include "flaFrame.h"
#include "flaMovie.h"
#include "flaPalette.h"
#include "flaRead.h"

#include "SwfTestBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// With a stage one unit wide a unit is 20 twips.
constexpr float kGeometryTestTwip = 1.0f / 20.0f;

// Spells the bytes from an offset to the end as '0' and '1', highest bit first, which is the order
// in which the records are packed.
std::string flaGeometryTestBits(const std::vector<char>& bytes, std::size_t from)
{
    std::string bits;
    for (std::size_t i = from; i < bytes.size(); ++i)
        for (int b = 7; b >= 0; --b)
            bits += (uint8_t(bytes[i]) >> b & 1) ? '1' : '0';
    return bits;
}

// Stops at the end of the data, so output that is too short gives a shorter string and a failed
// comparison, not a read past the end.
std::string flaGeometryTestHex(const std::vector<char>& bytes, std::size_t from, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = from; i < from + n && i < bytes.size(); ++i) {
        if (!out.empty())
            out += ' ';
        out += digits[uint8_t(bytes[i]) >> 4];
        out += digits[uint8_t(bytes[i]) & 15];
    }
    return out;
}

// Adds one stroke with its style. A null fill or line means that the side or the outline has none.
// For curved strokes the points come in threes: start, control point, end.
void flaGeometryTestAdd(flaSubGeometry* sub, std::initializer_list<flaPoint> points, flaColor* fill0, flaColor* fill1,
    flaColor* line, int edgeKind = flaStyle::straight)
{
    auto* stroke = new flaStroke;
    for (const flaPoint& p : points)
        stroke->AddPoint(p.x, p.y);
    auto* style = new flaStyle;
    style->edgeKind = edgeKind;
    style->fill0 = fill0;
    style->fill1 = fill1;
    style->line = line;
    sub->AddStroke(stroke, style);
}

// The stage width sets the scale. With the default of 1 a coordinate of 1 is written as 20 twips,
// which keeps the expected bit strings short.
std::vector<char> flaGeometryTestWrite(const flaGeometry& shape, int stageWidth = 1)
{
    flaDump dump(stageWidth, nullptr);
    shape.DumpCharacterInFile(dump);
    return dump.GetData();
}

// Where the style arrays start: after the tag header, the id and the bounds.
std::size_t flaGeometryTestArraysAt(const std::vector<char>& bytes)
{
    // The top five bits of byte 8 give the width n of the four bounds fields; 6 header bytes and 2
    // id bytes come before them. For n = 6 the bounds take 29 bits, rounded up to 4 bytes, so the
    // arrays start at 12.
    const int n = uint8_t(bytes[8]) >> 3;
    return 8 + std::size_t(5 + 4 * n + 7) / 8;
}

// A shape read back from what the writer wrote, parsed with a twip scale.
std::unique_ptr<flaGeometry> flaGeometryTestReadBack(const std::vector<char>& bytes)
{
    // The tag header and the id have to be read first, because the shape's constructor expects the
    // reader to stand at the bounds.
    flaRead reader(int(bytes.size()), bytes.data());
    EXPECT_EQ(reader.GetTag(), 32);
    // Set before the shape is made, so that 20 twips read back as 1.0.
    reader.SetCoordinateScale(kGeometryTestTwip);
    const int id = reader.GetWord();
    auto shape = std::make_unique<flaGeometry>(id, reader, true);
    shape->BuildBloated();
    return shape;
}

} // namespace

// The records of one sub-geometry as bits, with the style arrays before them.
TEST(flaGeometry, WritesStyleArraysAndShapeRecords)
{
    const flaRGBA red {255, 0, 0, 128};
    struct Case
    {
        const char* name;
        std::function<void(flaSubGeometry*)> build;
        // One solid fill reads as count 01, type 00, four colour bytes, then line count 00. The
        // last byte holds the index widths, fill bits above line bits, and is 11 even when both
        // lists are empty.
        const char* arrays; // fill array, line array, bit counts
        const char* records; // up to the end record, without padding
    };
    const Case cases[] = {
        {"empty sub-geometry", [](flaSubGeometry*) {}, "00 00 11", "000000"},
        {"horizontal edge",
            [&](flaSubGeometry* s) {
                // 0000101 is a type bit, five flags with the one for fill 0 set, and the one-bit
                // index 1. In the edge, 0100 is the field width less two, so six bits hold 20 as
                // 010100.
                flaGeometryTestAdd(s, {{0, 0}, {1, 0}}, s->CreateSolidColour(red, 0), nullptr, nullptr);
            },
            "01 00 ff 00 00 80 00 11",
            // style change: fill 0 = 1; edge: straight, 6 bits, horizontal, dx 20
            "0000101"
            "11010000010100"
            "000000"},
        {"vertical edge",
            [&](flaSubGeometry* s) {
                // The bit before the delta names the axis, 1 here and 0 for the horizontal edge.
                // In six bits, -20 is 101100.
                flaGeometryTestAdd(s, {{0, 0}, {0, -1}}, s->CreateSolidColour(red, 0), nullptr, nullptr);
            },
            "01 00 ff 00 00 80 00 11",
            "0000101"
            "11010001101100"
            "000000"},
        {"general edge after a move",
            [&](flaSubGeometry* s) {
                // The stroke does not start at the origin, so the style change also carries a
                // move. Both coordinates differ, so the edge is marked as general and holds two
                // deltas.
                flaGeometryTestAdd(s, {{1, 0}, {0, 1}}, nullptr, s->CreateSolidColour(red, 0), nullptr);
            },
            "01 00 ff 00 00 80 00 11",
            // move to (20, 0) in 6 bits, fill 1 = 1; edge dx -20, dy 20
            "000101"
            "00110"
            "010100"
            "000000"
            "1"
            "1101001"
            "101100"
            "010100"
            "000000"},
        {"coincident points write no edge",
            [&](flaSubGeometry* s) {
                // 0.01 is 0.2 twips and rounds to zero, so both points fall on the same twip. The
                // style change is still written.
                flaGeometryTestAdd(s, {{0, 0}, {0.01f, 0.01f}}, s->CreateSolidColour(red, 0), nullptr, nullptr);
            },
            "01 00 ff 00 00 80 00 11",
            "0000101"
            "000000"},
        {"curve with control at its start is straight",
            [&](flaSubGeometry* s) {
                // With the control point on the start the curve has no bend, and the bits are the
                // same as for the horizontal edge.
                flaGeometryTestAdd(
                    s, {{0, 0}, {0, 0}, {1, 0}}, s->CreateSolidColour(red, 0), nullptr, nullptr, flaStyle::curved);
            },
            "01 00 ff 00 00 80 00 11",
            "0000101"
            "11010000010100"
            "000000"},
        {"curve",
            [&](flaSubGeometry* s) {
                // Each delta counts from the point before it: the control point from the start,
                // the end from the control point. That is why the end at (1, 1) is written as (0,
                // 20).
                flaGeometryTestAdd(
                    s, {{0, 0}, {1, 0}, {1, 1}}, s->CreateSolidColour(red, 0), nullptr, nullptr, flaStyle::curved);
            },
            "01 00 ff 00 00 80 00 11",
            // curved, 6 bits: control (20, 0), anchor (0, 20)
            "0000101"
            "10"
            "0100"
            "010100"
            "000000"
            "000000"
            "010100"
            "000000"},
        {"hairline is one twip",
            [&](flaSubGeometry* s) {
                // Width 0 cannot be told apart from one twip in the file. The style change sets
                // the line flag in place of a fill flag and gives line index 1.
                flaGeometryTestAdd(s, {{0, 0}, {1, 0}}, nullptr, nullptr, s->CreateLineColour(0.0f, red, 0));
            },
            "00 01 01 00 ff 00 00 80 11",
            "0010001"
            "11010000010100"
            "000000"},
        {"line width in twips",
            [&](flaSubGeometry* s) {
                // 0.5 of a 20-twip unit is 10 twips, stored as 0a 00.
                flaGeometryTestAdd(s, {{0, 0}, {1, 0}}, nullptr, nullptr, s->CreateLineColour(0.5f, red, 0));
            },
            "00 01 0a 00 ff 00 00 80 11",
            "0010001"
            "11010000010100"
            "000000"},
        {"same fill on both sides and no line is left out",
            [&](flaSubGeometry* s) {
                // A stroke that separates nothing and draws nothing leaves no record, and neither
                // does one without any style. The fill stays in the array all the same.
                flaColor* fill = s->CreateSolidColour(red, 0);
                flaGeometryTestAdd(s, {{0, 0}, {1, 0}}, fill, fill, nullptr);
                flaGeometryTestAdd(s, {{0, 0}, {1, 0}}, nullptr, nullptr, nullptr);
            },
            "01 00 ff 00 00 80 00 11", "000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaGeometry shape(7);
        c.build(shape.AddChildGeometry());
        const std::vector<char> bytes = flaGeometryTestWrite(shape);
        ASSERT_GE(bytes.size(), 9u);
        // 32 << 6 | 63 is 0x083F, the long tag header, which is used here even for bodies of a few
        // bytes.
        EXPECT_EQ(flaGeometryTestHex(bytes, 0, 2), "3f 08");
        // The stored length leaves out the six header bytes. These bodies are small, so its two
        // low bytes are enough to compare.
        EXPECT_EQ(uint32_t(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8), bytes.size() - 6);
        EXPECT_EQ(flaGeometryTestHex(bytes, 6, 2), "07 00");
        const std::size_t at = flaGeometryTestArraysAt(bytes);
        const std::string arrays = c.arrays;
        // A byte takes two digits and a space, with no space after the last: "00 00 11" has 8
        // characters, and (8 + 1) / 3 = 3 bytes.
        const std::size_t arrayBytes = (arrays.size() + 1) / 3;
        EXPECT_EQ(flaGeometryTestHex(bytes, at, arrayBytes), arrays);
        const std::string bits = flaGeometryTestBits(bytes, at + arrayBytes);
        const std::string records = c.records;
        EXPECT_EQ(bits.substr(0, records.size()), records);
        // Nothing but padding after the end record.
        EXPECT_LT(bits.size() - records.size(), 8u);
        // The length check alone would let stray bits through; here the last partial byte must be
        // all zeros too.
        EXPECT_EQ(bits.find('1', records.size()), std::string::npos);
    }
}

TEST(flaGeometry, StyleCountsFromTwoHundredFiftyFiveTakeSixteenBits)
{
    struct Case
    {
        int fills;
        const char* head;
        int fillBits;
    };
    // Up to 254 the count is one byte. From 255 on, ff announces a 16-bit count, so 256 reads ff
    // 00 01. The final 00 of each string is the type byte of the first fill. Indices run from 1 to
    // the count, so 256 is the first that needs nine bits.
    for (const Case& c : {Case {254, "fe 00", 8}, Case {255, "ff ff 00 00", 8}, Case {256, "ff 00 01 00", 9}}) {
        SCOPED_TRACE(c.fills);
        flaGeometry shape(1);
        flaSubGeometry* sub = shape.AddChildGeometry();
        // The low and high byte of i go into different channels, so no two fills are equal and
        // none is shared away.
        for (int i = 0; i < c.fills; ++i)
            sub->CreateSolidColour(flaRGBA {uint8_t(i), uint8_t(i >> 8), 0, 255}, 0);
        ASSERT_EQ(int(sub->GetFillStyles().size()), c.fills);
        const std::vector<char> bytes = flaGeometryTestWrite(shape);
        const std::size_t at = flaGeometryTestArraysAt(bytes);
        const std::string head = c.head;
        EXPECT_EQ(flaGeometryTestHex(bytes, at, (head.size() + 1) / 3), head);
        const std::size_t countBytes = c.fills < 255 ? 1 : 3;
        // Each solid fill is a type byte and four colour bytes, and the last 1 is the line count,
        // which is zero here. The index widths follow.
        const std::size_t bitsAt = at + countBytes + 5 * std::size_t(c.fills) + 1;
        EXPECT_EQ(uint8_t(bytes[bitsAt]), uint8_t(c.fillBits << 4 | 1));

        const auto back = flaGeometryTestReadBack(bytes);
        ASSERT_EQ(back->GetSubGeometries().size(), 1u);
        EXPECT_EQ(int(back->GetSubGeometries()[0]->GetFillStyles().size()), c.fills);
    }
}

// Equal styles are shared within a sub-geometry, and style indices (and so
// the palette keys) run on across sub-geometries.
TEST(flaGeometry, StylesAreReusedAndIndexedAcrossSubGeometries)
{
    flaGeometry shape(9);
    flaSubGeometry* first = shape.AddChildGeometry();
    const flaRGBA blue {0, 0, 255, 255};
    flaColor* a = first->CreateSolidColour(blue, 4);
    // Asking again with the same values must return the same object; a change in the last argument
    // alone is enough for a new style.
    EXPECT_EQ(first->CreateSolidColour(blue, 4), a);
    EXPECT_NE(first->CreateSolidColour(blue, 5), a);
    flaColor* line = first->CreateLineColour(0.25f, blue, 4);
    EXPECT_EQ(first->CreateLineColour(0.25f, blue, 4), line);
    EXPECT_NE(first->CreateLineColour(0.26f, blue, 4), line);
    flaGradientSteps steps;
    steps.count = 2;
    steps.ratios[1] = 255;
    flaColor* gradient = first->CreateGradientColour(flaColor::radialGradient, flaMatrix(), steps, 0);
    EXPECT_EQ(first->CreateGradientColour(flaColor::radialGradient, flaMatrix(), steps, 0), gradient);
    EXPECT_NE(first->CreateGradientColour(flaColor::linearGradient, flaMatrix(), steps, 0), gradient);
    flaColor* bitmap = first->CreateBitmapColour(true, 3, flaMatrix(), 0);
    // Differs from the call before it in the first argument only and gets the existing style back,
    // while another matrix makes a new one.
    EXPECT_EQ(first->CreateBitmapColour(false, 3, flaMatrix(), 0), bitmap);
    EXPECT_NE(first->CreateBitmapColour(true, 3, flaMatrix(2, 0, 0, 2, 0, 0), 0), bitmap);

    flaSubGeometry* second = shape.AddChildGeometry();
    // The first sub-geometry ended up with six different fills (two solid, two gradients, two
    // bitmaps) and two lines, so the second one starts counting there.
    EXPECT_EQ(second->GetFillBase(), 6);
    EXPECT_EQ(second->GetLineBase(), 2);
    flaColor* again = second->CreateSolidColour(blue, 4);
    // The colour and last argument match a style in the first sub-geometry, but sharing stops at
    // the border between the two.
    EXPECT_NE(again, a);
    // The key joins the shape's id with the running index, so 6 is this sub-geometry's first fill.
    // The last argument is false for fills and true for lines, which keeps equal indices of the
    // two lists apart.
    EXPECT_EQ(again->m_styleKey, flaPalette::CreateFlashKey(9, 6, false));
    EXPECT_EQ(second->CreateLineColour(0.0f, blue, 0)->m_styleKey, flaPalette::CreateFlashKey(9, 2, true));
}

// Edges longer than a delta field holds reach their end exactly; so does a
// shape of several sub-geometries read back.
TEST(flaGeometry, LongEdgesAndSubGeometriesReadBackExactly)
{
    flaGeometry shape(3);
    const flaRGBA green {0, 255, 0, 255};
    flaSubGeometry* first = shape.AddChildGeometry();
    // 70,000 twips along x, then a curve whose control point is 80,000 twips away.
    flaGeometryTestAdd(first, {{0, 0}, {3500, 0}}, first->CreateSolidColour(green, 0), nullptr, nullptr);
    flaGeometryTestAdd(first, {{3500, 0}, {3500, 4000}, {0, 10}}, first->CreateSolidColour(green, 0), nullptr, nullptr,
        flaStyle::curved);
    flaSubGeometry* second = shape.AddChildGeometry();
    flaColor* line = second->CreateLineColour(0.5f, green, 0);
    flaGeometryTestAdd(second, {{-2, -2}, {2, -2}}, nullptr, nullptr, line);

    const auto back = flaGeometryTestReadBack(flaGeometryTestWrite(shape));
    ASSERT_EQ(back->GetSubGeometries().size(), 2u);
    const auto& strokes = back->GetSubGeometries()[0]->GetStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    const flaStroke& straight = *strokes[0].stroke;
    // A delta field has at most 17 bits with its sign and reaches 65,535 twips. 70,000 therefore
    // takes two edges or more, which means at least three points.
    ASSERT_GE(straight.size(), 3u);
    EXPECT_EQ(straight.front().x, 0.0f);
    // An exact comparison is possible because the pieces must add up in whole twips; pieces
    // rounded one by one could miss the end.
    EXPECT_EQ(straight.back().x, 70000 * kGeometryTestTwip);
    EXPECT_EQ(straight.back().y, 0.0f);
    const flaStroke& curve = *strokes[1].stroke;
    EXPECT_EQ(strokes[1].style->edgeKind, flaStyle::curved);
    // Three points are stored for every curve piece, so neighbouring pieces repeat the point they
    // share.
    ASSERT_EQ(curve.size() % 3, 0u);
    EXPECT_GT(curve.size(), 3u); // halved to fit
    EXPECT_EQ(curve.front().x, 70000 * kGeometryTestTwip);
    EXPECT_EQ(curve.back().x, 0.0f);
    EXPECT_EQ(curve.back().y, 200 * kGeometryTestTwip);
    // Styles refer to the fill objects of their own sub-geometry, not to copies, so pointers can
    // be compared.
    EXPECT_EQ(strokes[1].style->fill0, back->GetSubGeometries()[0]->GetFillStyles()[0]);

    const flaSubGeometry& sub2 = *back->GetSubGeometries()[1];
    // Both strokes of the first sub-geometry asked for the same green and share one fill, so the
    // second starts at 1. No lines came before, which is why its line key below uses index 0.
    EXPECT_EQ(sub2.GetFillBase(), 1);
    ASSERT_EQ(sub2.GetStrokes().size(), 1u);
    const flaStroke& last = *sub2.GetStrokes()[0].stroke;
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].x, -40 * kGeometryTestTwip);
    EXPECT_EQ(last[1].x, 40 * kGeometryTestTwip);
    ASSERT_EQ(sub2.GetLineStyles().size(), 1u);
    EXPECT_EQ(sub2.GetStrokes()[0].style->line, sub2.GetLineStyles()[0]);
    EXPECT_EQ(sub2.GetLineStyles()[0]->m_lineWidth, 10 * kGeometryTestTwip);
    EXPECT_EQ(sub2.GetLineStyles()[0]->m_styleKey, flaPalette::CreateFlashKey(3, 0, true));
    EXPECT_EQ(back->GetBoundingBox().xmax, 70000 * kGeometryTestTwip);

    // The reader and the bytes it read from are gone by now, so building a second time has to work
    // from what the shape itself kept.
    back->DestroyBloated();
    EXPECT_TRUE(back->GetSubGeometries().empty());
    back->BuildBloated();
    EXPECT_EQ(back->GetSubGeometries().size(), 2u);
}

TEST(flaGeometry, BoundsWidenByHalfTheWidestLine)
{
    flaGeometry shape(1);
    flaSubGeometry* sub = shape.AddChildGeometry();
    flaGeometryTestAdd(sub, {{-1, 0}, {2, 3}}, nullptr, nullptr, sub->CreateLineColour(0.5f, flaRGBA {}, 0));
    // The largest value, 65, needs seven bits and a sign, and that sets the width of 8 for all
    // four fields. The order is xmin, xmax, ymin, ymax, and 5 + 4 * 8 gives the 37 bits compared.
    const std::vector<char> bytes = flaGeometryTestWrite(shape);
    // -20 - 5, 40 + 5, 0 - 5, 60 + 5 in 8-bit fields; a side whose box
    // coordinate is not negative rounds up, so -4.5 becomes -4.
    EXPECT_EQ(flaGeometryTestBits(bytes, 8).substr(0, 37),
        "01000"
        "11100111"
        "00101101"
        "11111100"
        "01000001");
}

// Tag bodies as another writer makes them.
TEST(flaGeometry, ParsesStylesOfEveryShapeTag)
{
    // Bounds: a 5-bit count of 0, one byte.
    SwfTestBytes body;
    body.u8(0x00);
    // Fills: solid, a gradient of 10 steps, a clipped and a repeating bitmap.
    body.u8(4).bytes({0x00, 10, 20, 30});
    body.bytes({0x10, 0x00, 10});
    // Colours are three bytes here because the shape below is read without alpha. Only eight steps
    // are kept, yet all ten must be consumed, or the bitmap fills that follow would be read from
    // the wrong place.
    for (int i = 0; i < 10; ++i)
        body.bytes({uint8_t(i * 20), uint8_t(i), 0, 0});
    // Type byte 0x01 must come out as a bitmap that does not repeat, and 0x40 on the next line as
    // one that does.
    body.bytes({0x01}).u16(5).u8(0x00);
    body.bytes({0x40}).u16(6).u8(0x00);
    // Lines: 1 twip and 40 twips.
    body.u8(2).u16(1).bytes({1, 2, 3}).u16(40).bytes({4, 5, 6});
    // Fill and line bits 3 and 2; then a style change: move to (0, 0),
    // fill 1 = 3, line = 3 (beyond the list); a straight edge of 20 twips; end.
    body.u8(0x32);
    // After the type bit, 01101 sets the line, fill 1 and move flags. The next field gives two
    // bits for each move coordinate, then 011 and 11 are the fill and line indices in the widths 3
    // and 2 chosen above.
    const std::string records = std::string("0"
                                            "01101")
        + "00010"
          "00"
          "00"
        + "011" + "11"
        + "11"
          "0100"
          "00"
        + "010100" + "000000";
    // Packs the digits from the highest bit down, so digit 0 goes to 0x80 of the first byte. The
    // size is rounded up and unused bits stay zero.
    std::vector<uint8_t> packed((records.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i] == '1')
            packed[i / 8] |= uint8_t(0x80 >> (i % 8));
    body.append(packed);

    flaRead reader(int(body.raw().size()), body.raw().data());
    // There is no tag header here for the reader to take the end from, so it is set by hand.
    reader.SetTagEnd(uint32_t(body.raw().size()));
    reader.SetCoordinateScale(kGeometryTestTwip);
    // The false says that colours have no alpha byte; the parser then fills in 255, as the
    // comparisons below expect.
    flaGeometry shape(4, reader, false);
    shape.BuildBloated();
    ASSERT_EQ(shape.GetSubGeometries().size(), 1u);
    const flaSubGeometry& sub = *shape.GetSubGeometries()[0];
    const auto& fills = sub.GetFillStyles();
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_EQ(fills[0]->m_type, flaColor::solidFill);
    EXPECT_EQ(fills[0]->m_colour, (flaRGBA {10, 20, 30, 255}));
    EXPECT_EQ(fills[1]->m_type, flaColor::linearGradient);
    EXPECT_EQ(fills[1]->m_steps.count, 8);
    // Step 7 is the last one kept, with ratio 7 * 20 = 140.
    EXPECT_EQ(fills[1]->m_steps.ratios[7], 140);
    EXPECT_EQ(fills[1]->m_steps.colours[7], (flaRGBA {7, 0, 0, 255}));
    EXPECT_EQ(fills[2]->m_type, flaColor::bitmapFill);
    EXPECT_FALSE(fills[2]->m_repeat);
    EXPECT_EQ(fills[2]->m_bitmapId, 5);
    EXPECT_TRUE(fills[3]->m_repeat);
    EXPECT_EQ(fills[3]->m_bitmapId, 6);
    const auto& lines = sub.GetLineStyles();
    ASSERT_EQ(lines.size(), 2u);
    // A width of one twip reads back as a hairline; 40 twips are 40 / 20 = 2.0.
    EXPECT_TRUE(lines[0]->IsHairLine());
    EXPECT_EQ(lines[1]->m_lineWidth, 2.0f);
    EXPECT_EQ(lines[1]->m_colour, (flaRGBA {4, 5, 6, 255}));

    ASSERT_EQ(sub.GetStrokes().size(), 1u);
    const auto& stroke = sub.GetStrokes()[0];
    EXPECT_EQ(stroke.style->fill1, fills[2]);
    EXPECT_EQ(stroke.style->fill0, nullptr);
    EXPECT_EQ(stroke.style->line, nullptr);
    ASSERT_EQ(stroke.stroke->size(), 2u);
    EXPECT_EQ((*stroke.stroke)[1].x, 1.0f);
}

// Counts the tag cannot hold stop the parse; truncated records end it.
TEST(flaGeometry, MalformedBodiesBuildWithoutFault)
{
    // An empty body, then several that break off inside the styles or the records. The last one
    // asks for bounds fields of 31 bits, which alone take 5 + 4 * 31 = 129 bits, or 17 bytes.
    const std::vector<std::vector<uint8_t>> bodies = {
        {},
        {0x08, 0xFF, 0xFF, 0xFF},
        {0x08, 0x01, 0x00, 1, 2, 3, 0xFF, 0x00, 0x10},
        {0x08, 0x00, 0x00, 0x11, 0xFF, 0xFF, 0xFF},
        {0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& body : bodies) {
        flaRead reader(int(body.size()), body.data());
        reader.SetTagEnd(uint32_t(body.size()));
        flaGeometry shape(1, reader, true);
        shape.BuildBloated();
        // A shape counts as built once parsing has run, even if nothing usable was found, so
        // callers must be ready for an empty list.
        EXPECT_TRUE(shape.IsBuilt());
        EXPECT_LE(shape.GetSubGeometries().size(), 1u);
    }
}

TEST(flaGeometry, MovieReadsShapeTagsAsShapes)
{
    flaGeometry shape(1);
    flaSubGeometry* sub = shape.AddChildGeometry();
    flaGeometryTestAdd(
        sub, {{0, 0}, {1, 0}, {1, 1}}, sub->CreateSolidColour(flaRGBA {1, 2, 3, 4}, 0), nullptr, nullptr);
    // The written bytes already contain the tag header, which is why they are appended as they are
    // below and not wrapped by tag().
    const std::vector<char> tag = flaGeometryTestWrite(shape, 550);
    SwfTestBytes file;
    file.header(12, 1);
    file.append(std::vector<uint8_t>(tag.begin(), tag.end()));
    file.tag(1).tag(0);
    const std::vector<uint8_t> bytes = file.movie();
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr));
    auto* read = dynamic_cast<flaGeometry*>(movie.GetCharacter(1));
    ASSERT_NE(read, nullptr);
    // The alpha property is known from the tag before the body is built.
    EXPECT_TRUE(read->HasAlpha());
    read->BuildBloated();
    ASSERT_EQ(read->GetSubGeometries().size(), 1u);
    EXPECT_EQ(read->GetSubGeometries()[0]->GetFillStyles()[0]->m_colour, (flaRGBA {1, 2, 3, 4}));
    EXPECT_EQ(read->GetSubGeometries()[0]->GetStrokes().size(), 1u);
}

TEST(flaGeometry, BackgroundCoversTheStageWithOneTransparentFill)
{
    flaGeometryBackground background(2);
    // A stage 10 wide makes one unit 200 twips, so the bounds of -200 and 200 below reach a full
    // stage width from the origin, where the centre of the stage lies after an import.
    const auto back = flaGeometryTestReadBack(flaGeometryTestWrite(background, 10));
    ASSERT_EQ(back->GetSubGeometries().size(), 1u);
    const flaSubGeometry& sub = *back->GetSubGeometries()[0];
    ASSERT_EQ(sub.GetFillStyles().size(), 1u);
    // All four channels are zero, so the visible colour comes entirely from what a placement adds.
    EXPECT_EQ(sub.GetFillStyles()[0]->m_colour, (flaRGBA {0, 0, 0, 0}));
    ASSERT_EQ(sub.GetStrokes().size(), 1u);
    EXPECT_EQ(sub.GetStrokes()[0].stroke->size(), 4u);
    EXPECT_EQ(sub.GetStrokes()[0].style->fill0, sub.GetFillStyles()[0]);
    EXPECT_EQ(back->GetBoundingBox().xmin, -200 * kGeometryTestTwip);
    EXPECT_EQ(back->GetBoundingBox().ymax, 200 * kGeometryTestTwip);
}

// A frame whose background differs from the first frame's shows one shared
// full-stage shape at depth 1, coloured by its placement; depth 1 already
// taken is kept.
TEST(flaGeometry, FramesWithTheirOwnBackgroundShowTheBackgroundShape)
{
    flaGeometry other(50); // outlives the movie that places it
    flaMovie movie;
    movie.SetFrameSize(550, 400);
    movie.CreateFrames(5);
    for (int f = 0; f < 5; ++f)
        movie.GetFrame(f)->SetBackGroundColor(255, 255, 255, 255);
    movie.GetFrame(2)->SetBackGroundColor(255, 0, 0, 255);
    movie.GetFrame(3)->SetBackGroundColor(0, 0, 255, 128);
    movie.GetFrame(4)->SetBackGroundColor(255, 0, 0, 255);
    movie.GetFrame(4)->PlaceNewCharacterInFrame(flaCharacterInfo(&other, 1, flaMatrix(), -1));
    // Starts one below the first frame and ends one past the last: indices without a frame must be
    // accepted and do nothing.
    for (int f = -1; f < 6; ++f)
        movie.ForceBackgroundColour(f);

    // Frame 0 sets the reference colour and frame 1 has the same one, so neither needs the shape.
    EXPECT_EQ(movie.GetFrame(0)->GetCharacterByDepth(1), nullptr);
    EXPECT_EQ(movie.GetFrame(1)->GetCharacterByDepth(1), nullptr);
    const flaCharacterInfo* red = movie.GetFrame(2)->GetCharacterByDepth(1);
    const flaCharacterInfo* blue = movie.GetFrame(3)->GetCharacterByDepth(1);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    // Two colours, one character: the difference lies in the placements alone.
    EXPECT_EQ(red->GetCharacter(), blue->GetCharacter());
    EXPECT_NE(dynamic_cast<flaGeometryBackground*>(red->GetCharacter()), nullptr);
    // The shared shape is the movie's only character. The other one was placed in a frame but not
    // added to the movie.
    EXPECT_EQ(movie.GetCharacters().size(), 1u);
    EXPECT_EQ(movie.GetFrame(4)->GetCharacterByDepth(1)->GetCharacter(), &other);
    // The shape's fill is zero, so the added terms are the frame's colour as it stands, alpha
    // included, and no factors are needed.
    const flaColorXForm& add = blue->GetColorTransform();
    EXPECT_FALSE(add.HasMultiply());
    EXPECT_EQ(std::vector<int>({add.Add(0), add.Add(1), add.Add(2), add.Add(3)}), std::vector<int>({0, 0, 255, 128}));
}

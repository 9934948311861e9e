/*
 * Checks the bytes in which a vector drawing is stored, at layout versions from 22 to 10005. Small
 * helpers build records by hand, from fixed-width values up through paths, strokes, layers and
 * node trees. ReadInto loads such bytes at a given version, and Written stores a drawing back into
 * bytes. The tests compare hand-built records with written ones, or write, read and write again
 * and expect the same bytes. Others load old layouts or malformed records and look at the drawing
 * that results.
 */
#include <gtest/gtest.h>

#include "CM_Color.h"
#include "CM_GradientData.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CPersistentStore.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "FM_StubFontSource.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GR_VectorTestSupport.h"
#include "UT_Node.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using grtest::Polyline;

// Copies the value's bytes as they lie in memory, so the order is little-endian on a little-endian
// host. The argument's type sets the width, which is why callers cast: Le(uint16_t(5)) gives two
// bytes, a plain 5 would give four.
template <class T> Bytes Le(T value)
{
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    return b;
}
Bytes U8(uint8_t v) { return {v}; }
Bytes I16(int16_t v) { return Le(v); }
Bytes U16Bytes(uint16_t v) { return Le(v); }
Bytes U32(uint32_t v) { return Le(v); }
Bytes I32(int32_t v) { return Le(v); }
Bytes F32(float v) { return Le(v); }
Bytes F64(double v) { return Le(v); }
Bytes Id(int64_t v) { return Le(v); }

// Joins the parts in the order given, with no lengths or padding between them, so a nested call
// reads like the record's own layout.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Repeat(const Bytes& part, int times)
{
    Bytes all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A path record of on-curve points only.
Bytes PathRecord(std::initializer_list<std::pair<float, float>> points)
{
    const auto n = static_cast<uint16_t>(points.size());
    // One flag bit for each point, rounded up to whole bytes: 5 points need (5 + 7) / 8 = 1 byte,
    // 9 points need 2.
    Bytes flags((n + 7) / 8, 0);
    // Bits fill from the lowest up, and a set bit marks a point on the curve. Five points give
    // 0x1F, with the unused high bits left zero.
    for (unsigned i = 0; i < n; ++i)
        flags[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    Bytes b = Cat({Le(n), flags});
    for (const auto& [x, y] : points)
        b = Cat({b, F32(x), F32(y)});
    return b;
}

// The first point is repeated at the end, which is what closes the square; the record has no
// separate closed flag.
const Bytes kSquare = PathRecord({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
const Bytes kLine = PathRecord({{0, 0}, {10, 0}});
// A null reference to a colour: flag 0 says that an index follows instead of an object, and index
// 0 stands for none. A colour stored in place has flag 1, then its class id and its body.
const Bytes kNull = Cat({I16(0), U32(0)});

// Line style of the current layout: type, float thickness, colour id.
Bytes Style(uint8_t type = 0, float thickness = 1.0f) { return Cat({U8(type), F32(thickness), Id(0)}); }
// Stroke data of the current layout with null colours and no stops.
Bytes Attributes() { return Cat({Style(), kNull, kNull, U8(0), U8(0)}); }
// The byte after the attributes tells how the path is given: 0 means its points follow here, 1
// means the index of one read earlier, as SharedStroke writes it. Indices count from 1.
Bytes InlineStroke(const Bytes& path = kLine) { return Cat({Attributes(), U8(0), path}); }
Bytes SharedStroke(uint32_t index) { return Cat({Attributes(), U8(1), U32(index)}); }
// The count is taken from the strokes passed in, so it is always truthful. Cases that need a false
// count, such as -1, spell out the layer's bytes themselves.
Bytes Layer(std::initializer_list<Bytes> strokes)
{
    Bytes b = Cat({I16(0), I32(static_cast<int32_t>(strokes.size()))});
    for (const Bytes& s : strokes)
        b = Cat({b, s});
    return b;
}
// Node kind 2, a flag that content follows, the layer itself and a child count of zero. The tests
// on malformed trees vary exactly these fields.
Bytes LayerNode(const Bytes& layer) { return Cat({U32(2), U8(1), layer, U32(0)}); }
// Node kind 1, the child count, then the children's full records one after another, so nesting in
// the bytes mirrors nesting in the tree. The root of a tree is itself such a group.
Bytes Group(std::initializer_list<Bytes> children)
{
    Bytes b = Cat({U32(1), U32(static_cast<uint32_t>(children.size()))});
    for (const Bytes& c : children)
        b = Cat({b, c});
    return b;
}
// The current body: merge code, layer tree, no text tree, empty map.
Bytes Body58(const Bytes& layerTree) { return Cat({U8(0), U8(1), layerTree, U8(0), U32(0)}); }

// Stores the drawing and returns a copy of the bytes, because the memory file ends with this
// function. Without a palette list the colour map at the end of the record comes out empty.
Bytes Written(const GR_VectorDrawingObj& drawing, CM_PaletteList* palettes = nullptr)
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    store.SetColorContext(palettes, AS_DopeSheetId(0));
    drawing.Store(store);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A solid colour's record in the layout before version 55: type, current
// value, no values, name and id.
Bytes OldColourRecord()
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    // The version has to be set before anything is written, so that the string takes the form the
    // store uses at that version. Writing it through the store avoids spelling out that form here.
    store.SetFileVersion(53);
    store << int32_t(0) << uint32_t(0) << int32_t(0) << UT_String();
    return Cat({Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength()), Id(5)});
}

// Loads the body at `version`; true when every byte was read.
bool ReadInto(GR_VectorDrawingObj& drawing, const Bytes& bytes, int32_t version, CM_PaletteList* palettes = nullptr)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the file position behind the last byte, so it has to go back to the start
    // before the load.
    file.Reset();
    CPersistentStore store(file, true);
    // The bytes don't carry their own version; the store has to be told before the load, since the
    // version selects the layout.
    store.SetFileVersion(version);
    store.SetColorContext(palettes, AS_DopeSheetId(0));
    drawing.Load(store);
    // Bytes left over count as failure, which catches a reader that takes too few fields for this
    // version without raising an error. Exceptions from the load pass through to the caller.
    return store.Remaining() == 0;
}

// A missing layer counts as no strokes, so a load that produced no layers shows up as a failed
// comparison rather than a null dereference.
unsigned StrokeCount(const GR_Layer* layer) { return layer ? static_cast<unsigned>(layer->GetNumStrokes()) : 0; }

TEST(GR_VectorDrawingRecord, EmptyDrawingWritesMergeCodeTwoFalseFlagsAndAnEmptyMap)
{
    GR_VectorDrawingObj drawing;
    // Seven bytes in all: the merge code, one flag for the missing layer tree, one for the missing
    // text tree, and a four-byte count of map entries.
    EXPECT_EQ(Written(drawing), Cat({U8(0), U8(0), U8(0), U32(0)}));
}

TEST(GR_VectorDrawingRecord, EveryVersionLayoutReads)
{
    // Old layer record: ignored word, stroke count; old line style with a
    // byte thickness (below 23); colours as two points (below 32).
    const Bytes twoPointColour = Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), F64(0), F64(0), F64(0), F64(0), Id(7)});
    // bytes is loaded at version, and the remaining fields are what the drawing must then report.
    // bottomStrokes is what tells the order of layers apart.
    struct Case
    {
        const char* name;
        int32_t version;
        Bytes bytes;
        unsigned layers;
        unsigned bottomStrokes;
        uint8_t mergeCode;
        bool pivot;
    };
    // At this version the path follows the stops directly, without the byte that says whether it
    // is inline or shared. That is why kSquare stands here bare rather than through InlineStroke.
    const Bytes oldStroke31 = Cat({Style(3, 2.0f), twoPointColour, kNull, U8(0), U8(0), kSquare});
    // The ignored word is non-zero here and zero in the two-stroke layer below, so a reader that
    // gave it a meaning would trip over one of them.
    const Bytes oldLayer31 = Cat({U32(0xDEADBEEF), I32(1), oldStroke31});
    const Bytes oldLayer31Two
        = Cat({U32(0), I32(2), Cat({Style(), kNull, kNull, U8(0), U8(0), kLine}),
            Cat({Style(), kNull, kNull, U8(0), U8(0), PathRecord({{0, 5}, {10, 5}})})});
    // The thickness is a single byte, 3, where Style would write a four-byte float; read as a
    // float it would shift every later field.
    const Bytes stroke22 = Cat({U8(4), U8(3), Id(0), kNull, kNull, U8(0), U8(0), kLine});
    const Bytes tree = Group({LayerNode(Layer({InlineStroke()}))});
    // In "31 bottom first" the two-stroke layer comes first, so the bottom layer must have 2
    // strokes; the reverse order would give 1. The layouts at 22 and 31 hold no merge code and the
    // drawing then reports 1, while the other cases report the byte they store.
    const Case cases[] = {
        {"58 current", 58, Body58(tree), 1, 1, 0, false},
        {"31 bottom first", 31, Cat({I32(2), oldLayer31Two, oldLayer31, I32(0)}), 2, 2, 1, false},
        {"22 byte thickness", 22, Cat({I32(1), U32(0), I32(1), stroke22, I32(0)}), 1, 1, 1, false},
        {"51 no text flag", 51, Cat({U8(2), U8(1), tree, I32(0)}), 1, 1, 2, false},
        {"53 old colour map", 53, Cat({U8(0), U8(1), tree, U8(0), I32(0)}), 1, 1, 0, false},
        {"53 old colour map repeating an id", 53,
            Cat({U8(0), U8(1), tree, U8(0), I32(2),
                Repeat(Cat({Id(1), U16Bytes(DB_ClassId::CM_Color), OldColourRecord()}), 2)}),
            1, 1, 0, false},
        {"10005 pivot", 10005, Cat({U8(1), F64(3.5), F64(-2), Body58(tree)}), 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        // Starts false so that a load that throws fails the completeness check as well.
        bool complete = false;
        EXPECT_NO_THROW(complete = ReadInto(drawing, c.bytes, c.version)) << c.name;
        EXPECT_TRUE(complete) << c.name;
        EXPECT_EQ(drawing.GetLayerCount(), c.layers) << c.name;
        EXPECT_EQ(StrokeCount(drawing.GetBottomLayer()), c.bottomStrokes) << c.name;
        EXPECT_EQ(drawing.GetMergeCode(), c.mergeCode) << c.name;
        EXPECT_EQ(drawing.HasPivot(), c.pivot) << c.name;
    }
}

TEST(GR_VectorDrawingRecord, OldLayoutsKeepTheirMeaning)
{
    // Version 31: the bottom layer is the first one read; its stroke has a
    // colour given by two zero points (not initialised) and a byte-free
    // float thickness.
    const Bytes colour = Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), F64(0), F64(0), F64(0), F64(0), Id(7)});
    // These two points are apart, (1, 1) and (1, 4), so unlike the zero pair above they do yield a
    // matrix.
    const Bytes colour2 = Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), F64(1), F64(1), F64(1), F64(4), Id(8)});
    // The two bytes after the colours are the stops, the head stop first; the 1 is what
    // GetHeadStop reports below.
    const Bytes first = Cat({U32(0), I32(1), Cat({Style(4, 2.5f), colour, colour2, U8(1), U8(0), kSquare})});
    const Bytes second = Cat({U32(0), I32(1), Cat({Style(), kNull, kNull, U8(0), U8(0), kLine})});
    GR_VectorDrawingObj drawing;
    ASSERT_TRUE(ReadInto(drawing, Cat({I32(2), first, second, I32(0)}), 31));
    // Asserted rather than expected, since the bottom layer and its first stroke are dereferenced
    // next.
    ASSERT_EQ(drawing.GetLayerCount(), 2u);
    const GR_VectorStroke* bottom = *drawing.GetBottomLayer()->begin();
    EXPECT_EQ(bottom->GetLineStyle().GetThickness(), 2.5f);
    EXPECT_TRUE(bottom->GetHeadStop());
    ASSERT_TRUE(bottom->GetColor(GR_VectorStroke::Side0));
    EXPECT_FALSE(bottom->GetColor(GR_VectorStroke::Side0)->IsMatrixInitialized());
    // The colour id survives even though the two points gave no matrix, so the stroke keeps its
    // colour.
    EXPECT_EQ(bottom->GetColor(GR_VectorStroke::Side0)->GetColorID(), CM_ColorId_t(7));
    EXPECT_TRUE(bottom->GetColor(GR_VectorStroke::Side1)->IsMatrixInitialized());
    EXPECT_EQ(StrokeCount(drawing.GetTopLayer()), 1u);

    // Version 22: thickness 0 stays 0; 3 stays 3.
    for (const uint8_t thickness : {uint8_t(0), uint8_t(3)}) {
        const Bytes stroke = Cat({U8(4), U8(thickness), Id(0), kNull, kNull, U8(0), U8(0), kLine});
        GR_VectorDrawingObj old;
        ASSERT_TRUE(ReadInto(old, Cat({I32(1), U32(0), I32(1), stroke, I32(0)}), 22));
        EXPECT_EQ((*old.GetBottomLayer()->begin())->GetLineStyle().GetThickness(), float(thickness));
    }
}

TEST(GR_VectorDrawingRecord, SharedPathIsWrittenOnceAndNullColourIsFlagZeroIndexZero)
{
    GR_VectorDrawingObj drawing;
    // Each pass builds its own line with the same points, so the single path in the record comes
    // from equal geometry and not from the caller handing over one object twice.
    for (unsigned i = 0; i < 2; ++i) {
        auto* layer = new GR_Layer(&drawing, GR_Layer::kDefault);
        ASSERT_TRUE(drawing.InsertNodeAt(UT_NodePosition {0, i}, *new GR_LayerNode(layer)));
        ASSERT_TRUE(grtest::AddStroke(*layer, Polyline({{0, 0}, {10, 0}})));
    }
    // The first layer holds the points and takes index 1; the second layer refers back to that
    // index.
    const Bytes expected = Body58(Group({LayerNode(Layer({InlineStroke()})), LayerNode(Layer({SharedStroke(1)}))}));
    EXPECT_EQ(Written(drawing), expected);

    GR_VectorDrawingObj read;
    ASSERT_TRUE(ReadInto(read, expected, 58));
    ASSERT_EQ(read.GetLayerCount(), 2u);
    // Reading restores the sharing too: two strokes, one path. Two separate paths would make the
    // second write differ from the first.
    EXPECT_EQ(read.GetSharedPaths().size(), 1u);
    EXPECT_EQ(Written(read), expected);
}

// A drawing with groups, colours with and without matrix, line styles,
// stops, a text layer and a shared path, as the editor could leave it.
class GRDrawingRecordRoundTrip : public ::testing::Test
{
protected:
    GRDrawingRecordRoundTrip()
    {
        // The group goes in first because the brush layer's position {0, 0, 0} is a place inside
        // it. The pen layer at {0, 1} is the group's sibling. Nodes that are inserted belong to
        // the drawing from then on.
        auto* group = new UT_Node;
        EXPECT_TRUE(m_drawing.InsertNodeAt(UT_NodePosition {0, 0}, *group));
        auto* a = new GR_Layer(&m_drawing, GR_Layer::kBrush);
        auto* b = new GR_Layer(&m_drawing, GR_Layer::kPen);
        EXPECT_TRUE(m_drawing.InsertNodeAt(UT_NodePosition {0, 0, 0}, *new GR_LayerNode(a)));
        EXPECT_TRUE(m_drawing.InsertNodeAt(UT_NodePosition {0, 1}, *new GR_LayerNode(b)));
        const UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(CM_ColorId_t(100));
        // This colour has a matrix and the fill has none, so the record has to carry both forms.
        // The fill is also used by several strokes, which exercises references to a colour already
        // written.
        const UT_SharedPtr<GR_Color> gradient
            = GR_Color::CreateWith(CM_ColorId_t(101), GR_Matrix2x3({2, 0}, {0, 3}, {1.5, -4}));
        GR_StrokeData square = grtest::Data(Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
        square.m_color0 = fill;
        square.m_color1 = gradient;
        square.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(100), 2.0f);
        square.m_headStop = true;
        EXPECT_TRUE(a->Insert(square));
        // On, off, off, on: a single cubic segment, so the path's flag bits are not all set as
        // they are in the hand-built records.
        GR_StrokeData curve;
        curve.m_path.Append(GR_Point2d(0, 20), true);
        curve.m_path.Append(GR_Point2d(5, 30), false);
        curve.m_path.Append(GR_Point2d(10, 30), false);
        curve.m_path.Append(GR_Point2d(15, 20), true);
        curve.m_color1 = fill;
        EXPECT_TRUE(a->Insert(curve));
        // The same curve goes into both layers, so the second one is stored as a reference across
        // layers.
        EXPECT_TRUE(b->Insert(curve));
        auto* text = new GR_TextLayer;
        text->setTransform(GR_Matrix2x3({1, 0}, {0, 1}, {7, 8}));
        EXPECT_TRUE(m_drawing.InsertTextNodeAt(UT_NodePosition {0, 0}, *new GR_TextNode(text)));
    }

    GR_VectorDrawingObj m_drawing;
};

TEST_F(GRDrawingRecordRoundTrip, StoreLoadStoreIsByteIdentical)
{
    const Bytes first = Written(m_drawing);
    GR_VectorDrawingObj read;
    ASSERT_TRUE(ReadInto(read, first, 58));
    EXPECT_EQ(read.GetLayerCount(), 2u);
    EXPECT_TRUE(read.GetTextRootnode());
    // A load that succeeds counts as a change to the drawing; a refused one must not, as the
    // malformed records further down check.
    EXPECT_TRUE(read.IsDrawingModified());
    EXPECT_EQ(Written(read), first);
    // A second load replaces the content rather than adding to it.
    ASSERT_TRUE(ReadInto(read, first, 58));
    EXPECT_EQ(read.GetLayerCount(), 2u);
    // Equal bytes after loading twice show that paths and colours left from the first load don't
    // disturb the numbering of the second.
    EXPECT_EQ(Written(read), first);
}

TEST_F(GRDrawingRecordRoundTrip, ColourRecoveryMapOnlyWithAPaletteList)
{
    const Bytes without = Written(m_drawing);
    // The map comes last in the record and starts with its four-byte count, so with no entries the
    // final four bytes are that count.
    EXPECT_EQ(Bytes(without.end() - 4, without.end()), U32(0)) << "no palette list, no entries";

    CM_PaletteList palettes(false);
    auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    // Only id 100 is put in the palette, although the drawing also uses 101, so the list knows
    // just part of the drawing's colours.
    palette->AddColor(new CM_Color(style, UT_String(u"fill"), CM_Color::kSolid, 100, true));
    palettes.Insert(palette.release(), 0);
    const Bytes with = Written(m_drawing, &palettes);
    EXPECT_GT(with.size(), without.size());
    // The palette list may change nothing but the map: up to the map's count, both records have to
    // be the same bytes.
    EXPECT_EQ(Bytes(with.begin(), with.begin() + static_cast<long>(without.size()) - 4),
        Bytes(without.begin(), without.end() - 4));

    GR_VectorDrawingObj read;
    EXPECT_TRUE(ReadInto(read, with, 58, &palettes));
    EXPECT_TRUE(ReadInto(read, with, 58)) << "the map is read and dropped without a palette list";
}

// Whatever the editor draws is saved, and whatever is saved opens again:
// far from the world's centre too.
TEST(GR_VectorDrawingRecord, FarGeometryDrawnInTheEditorReadsBackAsWritten)
{
    struct Case
    {
        const char* name;
        GR_Point2d from;
        GR_Point2d to;
    };
    // Path records hold floats, whose spacing is 1/16 near a million and 64 near a billion.
    // Offsets such as 10 and 4096 therefore still give distinct stored points. The last case comes
    // close to the largest float, about 3.4e38.
    const Case cases[] = {
        {"just past a million", {999999, 0}, {1000009, 5}},
        {"a million and ten", {1e6 + 10, 1e6 + 10}, {1e6 + 30, 1e6 + 20}},
        {"a billion", {1e9, -1e9}, {1e9 + 4096, -1e9 + 2048}},
        {"across a billion", {-1e9, -1e9}, {1e9, 1e9}},
        {"across the range of a float", {-3e38, -3e38}, {3e38, 3e38}},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        auto* layer = new GR_Layer(&drawing, GR_Layer::kDefault);
        ASSERT_TRUE(drawing.InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer)));
        GR_DrawingAccess editor(nullptr);
        editor.SetCurrentDrawing(&drawing);
        editor.BeginOperations(GR_DrawingAccess::kTopological);
        const GR_Point2d a = c.from;
        const GR_Point2d b = c.to;
        // This line is the diagonal of the box inserted next, so the two strokes meet at opposite
        // corners.
        editor.Insert(grtest::LineData(Polyline({{a.m_x, a.m_y}, {b.m_x, b.m_y}})), layer);
        GR_StrokeData box = grtest::LineData(
            Polyline({{a.m_x, a.m_y}, {a.m_x, b.m_y}, {b.m_x, b.m_y}, {b.m_x, a.m_y}, {a.m_x, a.m_y}}));
        box.m_color0 = GR_Color::CreateWith(CM_ColorId_t(100));
        editor.Insert(box, layer);
        editor.EndOperations(true);
        editor.SetCurrentDrawing(nullptr);
        // The editor may cut strokes where they meet, so the exact number isn't fixed. The loaded
        // drawing is compared with the layer's actual count instead.
        ASSERT_GE(StrokeCount(layer), 2u) << c.name;

        const Bytes written = Written(drawing);
        GR_VectorDrawingObj read;
        bool complete = false;
        EXPECT_NO_THROW(complete = ReadInto(read, written, 58)) << c.name;
        EXPECT_TRUE(complete) << c.name;
        EXPECT_EQ(StrokeCount(read.GetBottomLayer()), StrokeCount(layer)) << c.name;
        EXPECT_EQ(Written(read), written) << c.name;
    }
}

// A palette list that lost its palettes gets back the colours a drawing's
// fills, lines and texts use.
TEST(GR_VectorDrawingRecord, ColoursOfFillsLinesAndTextsComeBackAfterAPaletteLoss)
{
    // Declared first, so it is destroyed last and stays in place for the drawings and texts below.
    FM_StubFontScope fonts;
    CM_PaletteList saved(false);
    auto palette = std::make_unique<CM_Palette>(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    // One id for each kind of use: 100 colours a fill, 101 a line style and 102 a text. A missing
    // id in the final check then tells which kind was not collected.
    for (int id : {100, 101, 102}) {
        auto* colour = new CM_Color(style, UT_String(u"c"), CM_Color::kSolid, id, true);
        colour->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(uint8_t(id), 0, 0, 255)));
        palette->AddColor(colour);
    }
    saved.Insert(palette.release(), 0);

    GR_VectorDrawingObj drawing;
    auto* layer = new GR_Layer(&drawing, GR_Layer::kDefault);
    ASSERT_TRUE(drawing.InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer)));
    GR_StrokeData square = grtest::Data(Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    square.m_color1 = GR_Color::CreateWith(CM_ColorId_t(100));
    square.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(101), 2.0f);
    ASSERT_TRUE(layer->Insert(square));
    auto* text = new GR_TextLayer;
    text->setFillColor(102);
    ASSERT_TRUE(text->insertString(UT_String(u"ab")));
    ASSERT_TRUE(drawing.InsertTextNodeAt(UT_NodePosition {0, 0}, *new GR_TextNode(text)));
    // The full palette list is needed here, because the recovery entries are written only when the
    // store has one to take the colours from.
    const Bytes written = Written(drawing, &saved);

    // This list starts without palettes, so a palette found for an id after the load can only have
    // come from the drawing's record.
    CM_PaletteList lost(false);
    GR_VectorDrawingObj read;
    ASSERT_TRUE(ReadInto(read, written, 58, &lost));
    for (int id : {100, 101, 102})
        EXPECT_NE(lost.GetPaletteForColor(CM_ColorId_t(id)), nullptr) << id;
}

// A drawing takes no node the record could not read back: the file of a
// drawing that was saved always opens again.
TEST(GR_VectorDrawingRecord, TreesTheDrawingTakesReadBack)
{
    // The root counts as level 0, which makes the deepest level a node may have one less than the
    // limit.
    const int deepest = GR_VectorDrawingObj::kMaxNodeDepth - 1;
    // A chain of groups below the root; the position of a node under the
    // last one.
    const auto chain = [](GR_VectorDrawingObj& drawing, int groups) {
        // Begins at the root's first child and goes one level down for each group added. After two
        // groups the position is {0, 0, 0, 0}, so a node put there lies at level groups + 1.
        UT_NodePosition position {0, 0};
        for (int i = 0; i < groups; ++i) {
            EXPECT_TRUE(drawing.InsertNodeAt(position, *new UT_Node));
            position.Append(0);
        }
        return position;
    };
    // A refused node stays the caller's to free.
    const auto layerNode = [](GR_VectorDrawingObj& d) -> std::unique_ptr<UT_Node> {
        return std::make_unique<GR_LayerNode>(new GR_Layer(&d, GR_Layer::kDefault));
    };
    const auto insertOwned = [](GR_VectorDrawingObj& d, const UT_NodePosition& at, std::unique_ptr<UT_Node> node) {
        if (!d.InsertNodeAt(at, *node))
            return false;
        // Ownership is given up only after the drawing took the node. On a refusal the unique_ptr
        // still holds it and frees it.
        node.release();
        return true;
    };
    struct Case
    {
        const char* name;
        std::function<bool(GR_VectorDrawingObj&)> insert;
        bool taken;
    };
    const Case cases[] = {
        {"a layer as deep as the record reads",
            [&](GR_VectorDrawingObj& d) {
                // With deepest - 1 groups above it the layer lies at level deepest, the last one
                // allowed. The next case adds one more group and must be refused.
                return d.InsertNodeAt(chain(d, deepest - 1), *new GR_LayerNode(new GR_Layer(&d, GR_Layer::kDefault)));
            },
            true},
        {"a layer one level deeper",
            [&](GR_VectorDrawingObj& d) { return insertOwned(d, chain(d, deepest), layerNode(d)); },
            false},
        {"a group whose children would lie too deep",
            [&](GR_VectorDrawingObj& d) {
                // The group itself would lie at level deepest - 1 and its child at deepest, both
                // allowed; the grandchild at deepest + 1 is not. The check therefore has to cover
                // the whole subtree and not just the node handed in.
                const UT_NodePosition at = chain(d, deepest - 2);
                auto group = std::make_unique<UT_Node>();
                auto* inner = new UT_Node;
                group->AppendChild(*inner);
                inner->AppendChild(*new UT_Node);
                if (!d.InsertNodeAt(at, *group))
                    return false;
                group.release();
                return true;
            },
            false},
        {"a layer under a layer",
            [&](GR_VectorDrawingObj& d) {
                // The first layer is a valid insertion and stays in the drawing, so the round trip
                // below also runs on a drawing that has just refused a child for it.
                EXPECT_TRUE(d.InsertNodeAt({0, 0}, *new GR_LayerNode(new GR_Layer(&d, GR_Layer::kDefault))));
                return insertOwned(d, {0, 0, 0}, layerNode(d));
            },
            false},
        {"a layer in the text tree",
            [&](GR_VectorDrawingObj& d) {
                std::unique_ptr<UT_Node> node = layerNode(d);
                if (!d.InsertTextNodeAt({0, 0}, *node))
                    return false;
                node.release();
                return true;
            },
            false},
        {"a text among the layers",
            [](GR_VectorDrawingObj& d) {
                // The rule is not symmetric: a text node is accepted among the layers, while a
                // layer node is refused in the text tree.
                return d.InsertNodeAt({0, 0}, *new GR_TextNode(new GR_TextLayer));
            },
            true},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        const bool taken = c.insert(drawing);
        EXPECT_EQ(taken, c.taken) << c.name;
        Bytes written;
        // Refused cases are saved and read back as well, since a refusal must leave a tree that
        // can still be stored.
        ASSERT_NO_THROW(written = Written(drawing)) << c.name;
        GR_VectorDrawingObj read;
        bool complete = false;
        EXPECT_NO_THROW(complete = ReadInto(read, written, 58)) << c.name;
        EXPECT_TRUE(complete) << c.name;
        EXPECT_EQ(Written(read), written) << c.name;
    }
    // A tree changed behind the drawing's back is refused on saving, not
    // saved unreadable.
    GR_VectorDrawingObj bypassed;
    ASSERT_TRUE(bypassed.InsertNodeAt({0, 0}, *new GR_LayerNode(new GR_Layer(&bypassed, GR_Layer::kDefault))));
    // Appending straight to the node skips the drawing's own insertion checks, which gives a layer
    // with a child, a tree that InsertNodeAt refuses.
    bypassed.GetNodeAt({0, 0})->AppendChild(*new UT_Node);
    EXPECT_THROW(Written(bypassed), DB_Exception);
}

TEST(GR_VectorDrawingRecord, DegenerateStrokeIsDroppedOnLoad)
{
    // Two equal points make a stroke without length. It comes before a normal line, so dropping it
    // must not upset the reading of what follows.
    const Bytes dot = PathRecord({{5, 5}, {5, 5}});
    GR_VectorDrawingObj drawing;
    ASSERT_TRUE(ReadInto(drawing, Body58(Group({LayerNode(Layer({InlineStroke(dot), InlineStroke()}))})), 58));
    EXPECT_EQ(StrokeCount(drawing.GetBottomLayer()), 1u);
    EXPECT_EQ(drawing.GetSharedPaths().size(), 1u) << "the dropped stroke's path went with it";
}

TEST(GR_VectorDrawingRecord, SelfMergeOnLoadNeedsAPaletteListAndAnIncoherentDrawing)
{
    // A closed square coloured the same on both sides: its outside would be
    // filled too, which no merged drawing shows.
    const Bytes colour = Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), U8(0), Repeat(F64(0), 6), Id(100)});
    // The second side refers to index 1, the colour just stored on the first side, so both sides
    // have the same colour object.
    const Bytes stroke = Cat({Style(), colour, Cat({I16(0), U32(1)}), U8(0), U8(0), U8(0), kSquare});
    // The leading 1 is the merge code. Both loads below use these same bytes and differ only in
    // the palette list.
    const Bytes body = Cat({U8(1), U8(1), Group({LayerNode(Layer({stroke}))}), U8(0), U32(0)});
    GR_VectorDrawingObj plain;
    ASSERT_TRUE(ReadInto(plain, body, 58));
    // Without a palette list the code stays as stored and the drawing stays incoherent; with one,
    // the merge runs and the code becomes 0.
    EXPECT_EQ(plain.GetMergeCode(), 1);
    EXPECT_FALSE(plain.IsColorCoherent());

    CM_PaletteList palettes(false);
    GR_VectorDrawingObj merged;
    ASSERT_TRUE(ReadInto(merged, body, 58, &palettes));
    EXPECT_EQ(merged.GetMergeCode(), 0);
}

// Every hostile record raises the storage error and leaves the drawing as
// it was: same layers, not marked modified, same stamp.
TEST(GR_VectorDrawingRecord, HostileRecordsAreTheStorageErrorAndLeaveTheDrawing)
{
    const Bytes tree = Group({LayerNode(Layer({InlineStroke()}))});
    const Bytes good = Body58(tree);
    // Each pass adds a group that announces one child, and an empty group ends the chain: 301
    // nested nodes, all well formed, so that depth alone is the reason to refuse it.
    Bytes deep;
    for (int i = 0; i < 300; ++i)
        deep = Cat({deep, U32(1), U32(1)});
    deep = Cat({deep, U32(1), U32(0)});
    const Bytes colourObject = Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), U8(0), Repeat(F64(0), 6), Id(1)});
    const Bytes nanColour = Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), U8(1), F64(std::nan("")),
        Repeat(F64(0), 5), Id(1)});
    // Colours and paths are numbered in one sequence. Here the colour takes index 1 and the path
    // index 2, so a later stroke that asks for path 1 finds a colour.
    const Bytes colouredStroke = Cat({Style(), colourObject, kNull, U8(0), U8(0), U8(0), kLine});
    // The reverse mix-up: after an uncoloured inline stroke index 1 is a path, and this stroke
    // asks for it as a colour.
    const Bytes strokeWithColourIndex1
        = Cat({Style(), Cat({I16(0), U32(1)}), kNull, U8(0), U8(0), U8(0), PathRecord({{0, 5}, {10, 5}})});
    // 0x11 sets bits 0 and 4, so three points off the curve lie between two on it, which makes a
    // segment of degree four.
    Bytes cubicTooHigh = Cat({Le(uint16_t(5)), U8(0x11)});
    for (int i = 0; i < 10; ++i)
        cubicTooHigh = Cat({cubicTooHigh, F32(float(i))});
    // 0x06 sets bits 1 and 2 only, so the path starts with a point that is not on the curve.
    Bytes offCurveStart = Cat({Le(uint16_t(3)), U8(0x06)});
    for (int i = 0; i < 6; ++i)
        offCurveStart = Cat({offCurveStart, F32(float(i))});
    struct Case
    {
        const char* name;
        int32_t version;
        Bytes bytes;
    };
    // Among the less obvious ones, 65,535 points would need 8,192 flag bytes where 16 follow. The
    // pivot 1e300 is finite as a double but beyond a float. The truncated record loses the map
    // count, the text flag and half of the last node's child count, 4 + 1 + 2 bytes.
    const Case cases[] = {
        {"unknown node kind", 58, Body58(Group({Cat({U32(4), U32(0)})}))},
        {"has content false", 58, Body58(Group({Cat({U32(2), U8(0), U32(0)})}))},
        {"has content false with children", 58, Body58(Group({Cat({U32(2), U8(0), U32(1), U32(1), U32(0)})}))},
        {"children under a layer", 58, Body58(Group({Cat({U32(2), U8(1), Layer({}), U32(1), U32(1), U32(0)})}))},
        {"layer node as the root", 58, Body58(LayerNode(Layer({})))},
        {"layer node in the text tree", 58, Cat({U8(0), U8(0), U8(1), Group({LayerNode(Layer({}))}), U32(0)})},
        {"nesting beyond the limit", 58, Body58(deep)},
        {"negative stroke count", 58, Body58(Group({LayerNode(Cat({I16(0), I32(-1)}))}))},
        {"huge stroke count", 58, Body58(Group({LayerNode(Cat({I16(0), I32(0x7FFFFFFF)}))}))},
        {"huge child count", 58, Body58(Cat({U32(1), U32(0xFFFFFFFF)}))},
        {"negative layer count", 31, Cat({I32(-5), I32(0)})},
        {"huge layer count", 31, Cat({I32(0x7FFFFFFF), I32(0)})},
        {"path index never registered", 58, Body58(Group({LayerNode(Layer({SharedStroke(5)}))}))},
        {"path index zero", 58, Body58(Group({LayerNode(Layer({SharedStroke(0)}))}))},
        {"path index of a colour", 58, Body58(Group({LayerNode(Layer({colouredStroke, SharedStroke(1)}))}))},
        {"colour index of a path", 58, Body58(Group({LayerNode(Layer({InlineStroke(), strokeWithColourIndex1}))}))},
        {"colour index never registered", 58,
            Body58(
                Group({LayerNode(Layer({Cat({Style(), Cat({I16(0), U32(9)}), kNull, U8(0), U8(0), U8(0), kLine})}))}))},
        {"non-finite colour matrix", 58,
            Body58(Group({LayerNode(Layer({Cat({Style(), nanColour, kNull, U8(0), U8(0), U8(0), kLine})}))}))},
        {"colour points too far apart", 31,
            Cat({I32(1), U32(0), I32(1),
                Cat({Style(),
                    Cat({I16(1), U16Bytes(DB_ClassId::GR_Color), F64(-1e308), F64(0), F64(1e308), F64(0), Id(1)}),
                    kNull, U8(0), U8(0), kLine}),
                I32(0)})},
        {"segment of degree four", 58, Body58(Group({LayerNode(Layer({InlineStroke(cubicTooHigh)}))}))},
        {"first point off the curve", 58, Body58(Group({LayerNode(Layer({InlineStroke(offCurveStart)}))}))},
        {"non-finite coordinate", 58,
            Body58(Group({LayerNode(
                Layer({InlineStroke(PathRecord({{0, 0}, {std::numeric_limits<float>::infinity(), 0}}))}))}))},
        {"65,535 points announced, few given", 58,
            Body58(Group({LayerNode(Layer({InlineStroke(Cat({Le(uint16_t(0xFFFF)), Repeat(U8(0xFF), 16)}))}))}))},
        {"non-finite pivot", 10005, Cat({U8(1), F64(std::nan("")), F64(0), good})},
        {"pivot beyond a float", 10005, Cat({U8(1), F64(0), F64(1e300), good})},
        {"old colour map naming a drawing", 53,
            Cat({U8(0), U8(1), tree, U8(0), I32(1), Id(1), U16Bytes(DB_ClassId::GR_VectorDrawingObj), good})},
        {"old colour map with a negative count", 53, Cat({U8(0), U8(1), tree, U8(0), I32(-1)})},
        {"truncated", 58, Bytes(good.begin(), good.begin() + static_cast<long>(good.size()) - 7)},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        // Every case starts from a drawing with known content, so that there is something a
        // refused load could damage.
        if (!ReadInto(drawing, good, 58)) {
            ADD_FAILURE() << c.name << ": the good record was not read";
            // Goes on with the next case instead of ending the test, so one failure doesn't hide
            // the others.
            continue;
        }
        // The good load has just marked the drawing as modified. The mark is cleared first and the
        // stamp taken after it, so that whatever differs later comes from the refused load.
        drawing.SetDrawingModified(false);
        const GR_DrawingObjModif stamp = drawing.GetModif();
        EXPECT_THROW(ReadInto(drawing, c.bytes, c.version), DB_Exception) << c.name;
        EXPECT_EQ(drawing.GetLayerCount(), 1u) << c.name;
        EXPECT_EQ(StrokeCount(drawing.GetBottomLayer()), 1u) << c.name;
        EXPECT_FALSE(drawing.IsDrawingModified()) << c.name;
        EXPECT_TRUE(drawing.GetModif() == stamp) << c.name;
        // Comparing the whole record catches damage that the counts miss, such as a changed path,
        // colour or merge code.
        EXPECT_EQ(Written(drawing), good) << c.name;
    }
}

} // namespace

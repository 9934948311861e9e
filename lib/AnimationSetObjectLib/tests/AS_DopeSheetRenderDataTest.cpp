/*
 * Checks the list of levels to be rendered: the order its entries come out in, the nested lists it
 * owns, its bounding cube and the merging of two lists. An entry gets its place from its mask
 * group, a prime order taken from the kind of level, its rounded depth and its node index; entries
 * equal in these keys are kept once. Tests fill a list with Insert and read it through
 * GetRenderingList, mostly comparing node numbers. Entries hold plain pointers to levels, so the
 * Levels object is declared before the lists that use it.
 */
#include "AS_DopeSheetRenderData.h"
#include "AS_BitmapLevelObj.h"
#include "AS_CameraLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_ParamGroupLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CM_PaletteList.h"
#include "FX_ColorTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using LevelInfo = AS_DopeSheetRenderData::LevelInfo;

// One level of each kind the ordering tells apart.
struct Levels
{
    // The two element types are the only difference between type1, type2 and the plain vector
    // level, so a differing result comes from the type alone.
    Levels()
    {
        type1->SetElementType(AS_BaseLevelElement::kElementType1);
        type2->SetElementType(AS_BaseLevelElement::kElementType2);
    }

    std::unique_ptr<AS_VectorGraphicLevelObj> vector {AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), 2001)};
    std::unique_ptr<AS_BitmapLevelObj> bitmap {AS_BitmapLevelObj::BuildLevel(UT_String("B"), 2002)};
    std::unique_ptr<AS_VectorGraphicLevelObj> type1 {AS_VectorGraphicLevelObj::BuildLevel(UT_String("T1"), 2003)};
    std::unique_ptr<AS_VectorGraphicLevelObj> type2 {AS_VectorGraphicLevelObj::BuildLevel(UT_String("T2"), 2004)};
    std::unique_ptr<AS_PegLevelObj> peg {AS_PegLevelObj::BuildLevel(UT_String("P"), 2005)};
    std::unique_ptr<AS_CameraLevelObj> camera {AS_CameraLevelObj::BuildLevel(UT_String("C"), 2006)};
    std::unique_ptr<AS_SoundLevel> sound {AS_SoundLevel::BuildLevel(UT_String("S"), 2007)};
    std::unique_ptr<AS_EffectLevel> effect {AS_EffectLevel::BuildLevel(UT_String("E"), 2008, new FX_ColorTransform)};
    std::unique_ptr<AS_ParamGroupLevel> group {AS_ParamGroupLevel::BuildLevel(UT_String("G"), 2009)};
};

// Builds an entry from just the keys that matter for ordering; the depth sits in row 3, column 2
// of the matrix. Other fields keep their defaults, including a prime order of 1 and frame 0.
LevelInfo Entry(AS_DopeSheetLevelObj* level, int node, float z = 0.0f, int maskGroup = 0)
{
    LevelInfo entry;
    entry.m_level = level;
    entry.m_nodeIndex = node;
    entry.m_matrix.m[3][2] = z;
    entry.m_maskGroup = maskGroup;
    return entry;
}

// Reduces the list to its node numbers in output order, so that an expected order can be written
// as one row of integers.
std::vector<int> Nodes(const AS_DopeSheetRenderData& data)
{
    std::vector<int> nodes;
    for (const LevelInfo& entry : data.GetRenderingList())
        nodes.push_back(entry.m_nodeIndex);
    return nodes;
}

} // namespace

TEST(RenderList, DefaultEntry)
{
    const LevelInfo entry;
    const VS_Matrix identity = VS_Matrix::CreateIdentity();
    EXPECT_EQ(entry.m_matrix, identity);
    EXPECT_EQ(entry.m_pegMatrix, identity);
    EXPECT_EQ(entry.m_shadowMatrix, identity);
    EXPECT_EQ(entry.m_nodeIndex, 0);
    EXPECT_EQ(entry.m_level, nullptr);
    // Multiplying by 1 and adding 0 leaves a colour as it is, so an untouched entry has no colour
    // effect.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(entry.m_colorMul[c], 1.0f);
        EXPECT_EQ(entry.m_colorAdd[c], 0.0f);
    }
    EXPECT_EQ(entry.m_nestedData, nullptr);
    EXPECT_EQ(entry.m_maskGroup, 0);
    EXPECT_FALSE(entry.m_showMask);
    EXPECT_TRUE(entry.m_checkMaskDepth);
    EXPECT_EQ(entry.m_primeOrder, 1);
    EXPECT_EQ(entry.m_frame, 0);
}

TEST(RenderList, PrimeOrderAndDepthClippingByKind)
{
    Levels l;
    LevelInfo effect = Entry(l.effect.get(), 0);
    // An effect is the kind that reports this field instead of a fixed value. Set to 4, it can be
    // told from the default 1, which an ordinary element would also give.
    effect.m_primeOrder = 4;
    const struct
    {
        const char* name;
        LevelInfo entry;
        uint32_t prime;
        bool depthClipping;
    } rows[] = {
        {"no level", Entry(nullptr, 0), 1, false},
        {"vector type 0", Entry(l.vector.get(), 0), 1, false},
        {"bitmap type 0", Entry(l.bitmap.get(), 0), 1, false},
        {"vector type 1", Entry(l.type1.get(), 0), 4, false},
        {"vector type 2", Entry(l.type2.get(), 0), 0, false},
        {"sound", Entry(l.sound.get(), 0), 5, true},
        {"peg", Entry(l.peg.get(), 0), 2, true},
        {"camera", Entry(l.camera.get(), 0), 3, true},
        {"effect keeps its field", effect, 4, false},
        {"parameter group", Entry(l.group.get(), 0), 0, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.entry.CalculatePrimeOrder(), row.prime) << row.name;
        EXPECT_EQ(row.entry.NeedDepthClipping(), row.depthClipping) << row.name;
    }
}

TEST(RenderList, OrderingRule)
{
    Levels l;
    // The default of 1 would put the effect level with ordinary elements; 0 must bring it ahead of
    // the vector level even though that one has the smaller depth, -5.
    LevelInfo effectPrime0 = Entry(l.effect.get(), 1);
    effectPrime0.m_primeOrder = 0;
    // Masked entries come first, by lower mask group and then by ascending node, whatever their
    // kind or depth. The others go by prime order, ordinary elements then by smaller rounded
    // depth, and ties go to the higher node. For 0.0004 and 0.0002, times 1024 gives 0.41 and
    // 0.20, both rounding to 0, so node 5 precedes node 3; 0.001 gives 1.02, rounds to 1 and comes
    // after 0.
    const struct
    {
        const char* name;
        LevelInfo first;
        LevelInfo second;
    } rows[] = {
        {"0.0004 and 0.0002 round alike: the later node first", Entry(l.vector.get(), 5, 0.0004f),
            Entry(l.vector.get(), 3, 0.0002f)},
        {"0.0 before 0.001 whatever the nodes", Entry(l.vector.get(), 1, 0.0f), Entry(l.vector.get(), 9, 0.001f)},
        {"depths 1.4/1024 and 0.6/1024 both round to 1/1024", Entry(l.vector.get(), 2, 1.4f / 1024),
            Entry(l.vector.get(), 1, 0.6f / 1024)},
        {"a bitmap is an ordinary element", Entry(l.bitmap.get(), 1, -1.0f), Entry(l.vector.get(), 2, 0.0f)},
        {"type 2 before an ordinary element far behind it", Entry(l.type2.get(), 0, 50.0f),
            Entry(l.vector.get(), 7, -50.0f)},
        {"ordinary element before a peg", Entry(l.vector.get(), 0, 9.0f), Entry(l.peg.get(), 7, -9.0f)},
        {"peg before camera", Entry(l.peg.get(), 0), Entry(l.camera.get(), 7)},
        {"type 1 after the camera", Entry(l.camera.get(), 0), Entry(l.type1.get(), 7, -100.0f)},
        {"type 1 after a peg", Entry(l.peg.get(), 0, 100.0f), Entry(l.type1.get(), 7, -100.0f)},
        {"sound after type 1", Entry(l.type1.get(), 0), Entry(l.sound.get(), 7)},
        {"pegs ignore depth", Entry(l.peg.get(), 2, 10.0f), Entry(l.peg.get(), 1, -10.0f)},
        {"type 2 ignores depth", Entry(l.type2.get(), 2, 10.0f), Entry(l.type2.get(), 1, -10.0f)},
        {"parameter group before an ordinary element", Entry(l.group.get(), 0), Entry(l.vector.get(), 7)},
        {"an effect sorts by its own prime order", effectPrime0, Entry(l.vector.get(), 7, -5.0f)},
        {"masked node 9 before ordinary node 0", Entry(l.vector.get(), 9, 0.0f, 1), Entry(l.type2.get(), 0)},
        {"lower mask nesting first", Entry(l.vector.get(), 8, 0.0f, 1), Entry(l.vector.get(), 2, 0.0f, 2)},
        {"masked entries by tree order", Entry(l.camera.get(), 2, 0.0f, 1), Entry(l.type2.get(), 3, -9.0f, 1)},
    };
    for (const auto& row : rows) {
        // Both directions are tested, because a comparison that said yes both ways would break
        // sorting, and one that said no both ways would make the entries duplicates.
        EXPECT_TRUE(row.first < row.second) << row.name;
        EXPECT_FALSE(row.second < row.first) << row.name;
    }
}

TEST(RenderList, RoundedDepthIsTheNearestMultipleOf1024thsForEveryDepth)
{
    // floor(z x 1024 + 0.5) / 1024 in double, as float, bit for bit; no
    // number sorts as 0.
    const float inf = std::numeric_limits<float>::infinity();
    // Halves round upwards: 0.5/1024 becomes 1/1024, -0.5/1024 becomes 0 and -1.5/1024 becomes
    // -1/1024. The values near 4.3e12 and 4.4e12 lie on either side of 2^52 once multiplied by
    // 1024, where a double stops holding halves. From 1e20 on the product no longer fits a 64-bit
    // integer, and for 3.4e38 it would overflow a float.
    for (float z : {0.0f, -0.0f, 0.0004f, -0.0004f, 0.5f / 1024, -0.5f / 1024, -1.5f / 1024, -0.3f, 2.75f, -2.75f,
             -1e-30f, 1e-30f, 4.3e12f, -4.3e12f, 4.4e12f, -4.4e12f, 1e20f, -1e20f, 3.4e38f, -3.4e38f, inf, -inf}) {
        LevelInfo entry;
        entry.m_matrix.m[3][2] = z;
        const float expected = static_cast<float>(std::floor(double(z) * 1024.0 + 0.5) * (1.0 / 1024.0));
        const float rounded = entry.GetRoundedDepth();
        // Comparing bytes tells -0 from +0, which == treats as equal; small negative depths have
        // to give +0.
        EXPECT_EQ(std::memcmp(&rounded, &expected, sizeof rounded), 0) << z << " gave " << rounded;
    }
    // NaN compares false with every number, so left alone it would make the ordering inconsistent;
    // it takes the place of depth 0 instead.
    LevelInfo nan;
    nan.m_matrix.m[3][2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nan.GetRoundedDepth(), 0.0f);
}

TEST(RenderList, EntriesComeOutInStackingOrderAndEqualOnesAreNotAdded)
{
    Levels l;
    AS_DopeSheetRenderData data;
    // Inserted in no particular order; node numbers name the expected place.
    data.Insert(Entry(l.sound.get(), 10));
    data.Insert(Entry(l.vector.get(), 5, 2.0f));
    data.Insert(Entry(l.peg.get(), 8));
    data.Insert(Entry(l.group.get(), 2, 0.0f, 1));
    data.Insert(Entry(l.type2.get(), 3));
    data.Insert(Entry(l.vector.get(), 7, 1.0f));
    data.Insert(Entry(l.type1.get(), 9));
    data.Insert(Entry(l.vector.get(), 6, 1.0f));
    data.Insert(Entry(l.vector.get(), 1, 0.0f, 1));

    // The same keys as node 6 (another level, same kind and depth).
    LevelInfo twin = Entry(l.bitmap.get(), 6, 1.0001f);
    twin.m_frame = 99;
    data.Insert(twin);

    // Nodes 1 and 2 are masked, 3 is type 2, then 7 and 6 share depth 1 with the higher node
    // first, and 5 lies at depth 2. The peg, type 1 and sound close the list.
    EXPECT_EQ(Nodes(data), (std::vector<int> {1, 2, 3, 7, 6, 5, 8, 9, 10}));
    const auto& list = data.GetRenderingList();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[4].m_level, l.vector.get()) << "the entry present first stays";
    EXPECT_EQ(list[4].m_frame, 0);

    // Inserting after reading keeps the order.
    data.Insert(Entry(l.vector.get(), 4, 3.0f));
    EXPECT_EQ(Nodes(data), (std::vector<int> {1, 2, 3, 7, 6, 5, 4, 8, 9, 10}));
    EXPECT_EQ(list.rbegin()->m_nodeIndex, 10);
}

TEST(RenderList, AListRefilledFrameAfterFrameIsOrderedByItsNewKeys)
{
    // One list cleared and filled again, as a kept compositor does; each
    // frame inserts nodes 1, 2, ... in turn, with new depths.
    Levels l;
    AS_DopeSheetRenderData data;
    // The rows run in sequence on one list, so each row also tests what the one before it left
    // behind. Repeated rows cover an order that has not changed, and the rows with three and five
    // entries cover a change of size.
    const struct
    {
        const char* frame;
        std::vector<float> depths;
        std::vector<int> nodes;
    } frames[] = {
        {"first", {1.0f, 2.0f, 3.0f, 4.0f}, {1, 2, 3, 4}},
        {"unchanged", {1.0f, 2.0f, 3.0f, 4.0f}, {1, 2, 3, 4}},
        {"two swapped", {2.0f, 1.0f, 3.0f, 4.0f}, {2, 1, 3, 4}},
        {"reversed", {4.0f, 3.0f, 2.0f, 1.0f}, {4, 3, 2, 1}},
        {"reversed again", {4.0f, 3.0f, 2.0f, 1.0f}, {4, 3, 2, 1}},
        // Nodes 3 and 4 at one depth: the later node comes first.
        {"one depth", {1.0f, 2.0f, 3.0f, 3.0f}, {1, 2, 4, 3}},
        {"one entry fewer", {3.0f, 2.0f, 1.0f}, {3, 2, 1}},
        {"one entry more", {5.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {2, 3, 4, 5, 1}},
        {"back to the first", {1.0f, 2.0f, 3.0f, 4.0f}, {1, 2, 3, 4}},
        {"back to the first again", {1.0f, 2.0f, 3.0f, 4.0f}, {1, 2, 3, 4}},
    };
    for (const auto& row : frames) {
        data.Clear();
        for (std::size_t i = 0; i < row.depths.size(); ++i)
            data.Insert(Entry(l.vector.get(), int(i) + 1, row.depths[i]));
        EXPECT_EQ(Nodes(data), row.nodes) << row.frame;
        ASSERT_EQ(data.GetRenderingList().size(), row.nodes.size()) << row.frame;
        // Node n was inserted with depths[n - 1], so this catches an entry that has the right node
        // but a matrix from an earlier frame. In the reversed row, entry 0 is node 4 and must
        // carry depths[3], which is 1.
        for (std::size_t i = 0; i < row.nodes.size(); ++i)
            EXPECT_EQ(data.GetRenderingList()[i].m_matrix.m[3][2], row.depths[std::size_t(row.nodes[i] - 1)])
                << row.frame << ", entry " << i;
    }
    data.Clear();
    for (int node : {1, 2, 2})
        data.Insert(Entry(l.vector.get(), node, 1.0f));
    EXPECT_EQ(Nodes(data), (std::vector<int> {2, 1})) << "a duplicate dropped";
    // The fill before this one made three inserts but kept two entries. The new fill also makes
    // three, and all of them must survive.
    data.Clear();
    for (int node : {1, 2, 3})
        data.Insert(Entry(l.vector.get(), node, 1.0f));
    EXPECT_EQ(Nodes(data), (std::vector<int> {3, 2, 1})) << "after a duplicate";
    data.Clear();
    for (int node : {1, 2, 3})
        data.Insert(Entry(l.vector.get(), node, 1.0f));
    EXPECT_EQ(Nodes(data), (std::vector<int> {3, 2, 1}));
    // At equal depth the higher node comes first, so node 0 belongs at the very end.
    data.Insert(Entry(l.vector.get(), 0, 1.0f));
    EXPECT_EQ(Nodes(data), (std::vector<int> {3, 2, 1, 0})) << "inserted after reading";
    EXPECT_EQ(data.GetRenderingList().rbegin()->m_nodeIndex, 0);
    // Same node, depth and prime order as the vector entry in second place, so it must be dropped
    // even though the list has already been read.
    LevelInfo twin = Entry(l.bitmap.get(), 2, 1.0f);
    data.Insert(twin);
    EXPECT_EQ(Nodes(data), (std::vector<int> {3, 2, 1, 0})) << "an equal entry inserted after reading";
    EXPECT_EQ(data.GetRenderingList()[1].m_level, l.vector.get()) << "the entry present first stays";
}

TEST(RenderList, NestedListsInheritPalettesSceneAndFrame)
{
    CM_PaletteList paletteList;
    CM_PaletteList* palettes = &paletteList;
    AS_DopeSheetRenderData top;
    top.SetPaletteList(palettes);
    top.SetScene(AS_DopeSheetId(7));
    top.SetFrame(3);
    // A nested list takes palettes, scene and frame from its parent when it is created, so these
    // are set on the parent first.
    AS_DopeSheetRenderData* linked = top.CreateNestedRenderData();
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(top.CountNestedRenderData(), 1u);
    EXPECT_EQ(linked->GetPaletteList(), palettes);
    EXPECT_EQ(int32_t(linked->GetScene()), 7);
    EXPECT_EQ(linked->GetFrame(), 3);

    AS_DopeSheetRenderData* inner = linked->CreateNestedRenderData();
    EXPECT_EQ(inner->GetPaletteList(), palettes);
    EXPECT_EQ(int32_t(inner->GetScene()), 7);
    EXPECT_EQ(linked->CountNestedRenderData(), 1u);

    top.UpdateBoundingCube(VS_Vector(1, 2, 3), VS_Vector(-1, 5, 0));
    top.Insert(LevelInfo());
    // Clear drops the nested lists together with the entries and the cube, so linked and inner are
    // not used from here on.
    top.Clear();
    EXPECT_EQ(top.CountNestedRenderData(), 0u);
    EXPECT_TRUE(top.GetRenderingList().empty());
    SP_Cube cube;
    top.GetBoundingCube(cube);
    EXPECT_TRUE(cube.IsEmpty());
    EXPECT_EQ(top.GetPaletteList(), palettes) << "clearing keeps palettes, scene and frame";
    EXPECT_EQ(int32_t(top.GetScene()), 7);
    EXPECT_EQ(top.GetFrame(), 3);
}

TEST(RenderList, BoundingCubeGrowsByPointsAndCubes)
{
    AS_DopeSheetRenderData data;
    SP_Cube empty;
    data.UpdateBoundingCube(empty);
    SP_Cube cube;
    data.GetBoundingCube(cube);
    EXPECT_TRUE(cube.IsEmpty()) << "an empty cube adds nothing";

    // The two points need not be a low and a high corner: y falls from 2 to -5 here, and each axis
    // is extended on its own, giving (1, -5, 3) to (4, 2, 6).
    data.UpdateBoundingCube(VS_Vector(1, 2, 3), VS_Vector(4, -5, 6));
    SP_Cube other;
    // This cube is flat in y but not empty, so it still counts. Joined with the points it moves
    // the low corner to (-10, -5, 0) and the high one to (4, 2, 20).
    other.SetFromCorners(VS_Vector(-10, 0, 0), VS_Vector(0, 0, 20));
    data.UpdateBoundingCube(other);
    data.GetBoundingCube(cube);
    VS_Vector low;
    VS_Vector high;
    cube.GetMinCorner(low);
    cube.GetMaxCorner(high);
    EXPECT_EQ(low, VS_Vector(-10, -5, 0));
    EXPECT_EQ(high, VS_Vector(4, 2, 20));
}

TEST(RenderList, MergeOffsetsNodesAndTakesOverNestedLists)
{
    Levels l;
    AS_DopeSheetRenderData data;
    data.Insert(Entry(l.vector.get(), 0));
    data.Insert(Entry(l.vector.get(), 1));

    AS_DopeSheetRenderData onion;
    AS_DopeSheetRenderData* nested = onion.CreateNestedRenderData();
    LevelInfo effect = Entry(l.effect.get(), 0);
    effect.m_nestedData = nested;
    onion.Insert(effect);
    LevelInfo own = Entry(l.vector.get(), 1);
    // An entry may refer to the very list that holds it. After the merge that list is empty, so
    // the pointer has to be changed to the receiving list.
    own.m_nestedData = &onion;
    onion.Insert(own);
    onion.UpdateBoundingCube(VS_Vector(0, 0, 0), VS_Vector(1, 1, 1));

    // The offset turns nodes 0 and 1 into 100 and 101. Without it they would have the same keys as
    // the entries already in data and be dropped, as the effect's default prime order is also 1.
    data.Merge(onion, 100);
    EXPECT_EQ(Nodes(data), (std::vector<int> {101, 100, 1, 0}));
    EXPECT_EQ(data.CountNestedRenderData(), 1u);
    EXPECT_EQ(onion.CountNestedRenderData(), 0u);
    EXPECT_TRUE(onion.GetRenderingList().empty());
    SP_Cube cube;
    onion.GetBoundingCube(cube);
    EXPECT_TRUE(cube.IsEmpty()) << "the merged list is cleared";
    const auto& list = data.GetRenderingList();
    EXPECT_EQ(list[0].m_nestedData, &data) << "an entry of the merged list now belongs here";
    // The nested list changes owner without changing address, so pointers to it remain good.
    EXPECT_EQ(list[1].m_nestedData, nested) << "a covered list keeps its place";

    // Merging the same frame again without an offset adds nothing new.
    AS_DopeSheetRenderData again;
    again.Insert(Entry(l.vector.get(), 1));
    again.Insert(Entry(l.vector.get(), 2));
    // Node 1 matches an entry already there and is dropped, while node 2 is new and goes ahead of
    // it.
    data.Merge(again, 0);
    EXPECT_EQ(Nodes(data), (std::vector<int> {101, 100, 2, 1, 0}));

    // Merging normally empties its source, so a list given to itself must be left untouched;
    // otherwise its own entries would be lost or doubled as nodes 5 and up.
    data.Merge(data, 5);
    EXPECT_EQ(Nodes(data), (std::vector<int> {101, 100, 2, 1, 0})) << "no merge into itself";
    EXPECT_EQ(data.CountNestedRenderData(), 1u);
}

TEST(RenderList, NestedListsMadeAfterClearingStartEmpty)
{
    AS_DopeSheetRenderData top;
    top.SetFrame(1);
    // Filled with entries, a cube and a further nested list, so that anything carried over past
    // Clear would show in one of the checks below.
    AS_DopeSheetRenderData* first = top.CreateNestedRenderData();
    first->Insert(LevelInfo());
    first->UpdateBoundingCube(VS_Vector(1, 1, 1), VS_Vector(2, 2, 2));
    first->CreateNestedRenderData()->Insert(LevelInfo());

    top.Clear();
    top.SetFrame(2);
    top.SetScene(AS_DopeSheetId(4));
    AS_DopeSheetRenderData* again = top.CreateNestedRenderData();
    EXPECT_TRUE(again->GetRenderingList().empty());
    EXPECT_EQ(again->CountNestedRenderData(), 0u);
    SP_Cube cube;
    again->GetBoundingCube(cube);
    EXPECT_TRUE(cube.IsEmpty());
    // The values come from the parent as it is now, frame 2 and scene 4, not from frame 1, which
    // was set when the earlier nested list was made.
    EXPECT_EQ(again->GetFrame(), 2);
    EXPECT_EQ(int32_t(again->GetScene()), 4);
    EXPECT_EQ(top.CountNestedRenderData(), 1u);
}

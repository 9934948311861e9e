/*
 * Checks the composition order, a list of nodes whose depths describe a tree, from its stored
 * bytes through moves and deletions to the queries on it. Records are built by hand, loaded into
 * an order, and the resulting ids and depths are compared as plain lists. A node's parent is the
 * closest earlier node one level less deep, so each operation has to move whole branches and
 * correct their depths. Beside the tree the order keeps lists of visible levels for four groups
 * and a cached frame range, and the tests check when these are renewed.
 */
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tree = std::vector<std::pair<int32_t, int32_t>>; // level id, depth

// Ids of the levels the fixture's scene holds.
enum : int32_t
{
    // In the sample tree A to F stand at the indices 0 to 5, one less than their ids, so an index
    // argument of 4 means E.
    A = 1,
    B,
    C,
    D,
    E,
    F,
    kSound = 20,
    kCamera = 21,
    kMissing = 99,
};

// Writes the record field by field instead of calling Store, so loading is tested against an
// independent layout. Nothing is checked here, which lets tests build records that break the
// rules.
std::vector<uint8_t> Record(const Tree& tree, int32_t version = 58)
{
    DB_MemFile memory;
    CPersistentStore out(&memory, true);
    out.SetFileVersion(version);
    out << int32_t(tree.size());
    for (auto [id, depth] : tree) {
        out << id << true << depth << false;
        // From version 53 on a node has one more flag: 4 + 1 + 4 + 1 + 1 + 1 = 12 bytes, against
        // 11 before.
        if (version >= 53)
            out << true;
        out << true;
    }
    return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
}

// The version has to be the one the bytes were made with, or the fields after the first node are
// read from the wrong places.
void LoadBytes(AS_CompositionOrder& order, const std::vector<uint8_t>& bytes, int32_t version = 58)
{
    DB_MemFile memory;
    memory.Write(bytes.data(), uint32_t(bytes.size()));
    CPersistentStore in(&memory, true);
    in.SetFileVersion(version);
    order.Load(in);
}

// Ids and depths in list order are enough to describe the tree, so two equal lists mean the same
// structure.
Tree Nodes(const AS_CompositionOrder& order)
{
    Tree tree;
    for (int i = 0; i < order.GetSize(); ++i)
        tree.emplace_back(int32_t(order.GetLevelId(i)), order.GetLevelDepth(i));
    return tree;
}

std::string Show(const Tree& tree)
{
    std::string text;
    for (auto [id, depth] : tree)
        text += std::to_string(id) + ":" + std::to_string(depth) + " ";
    return text;
}

class CompositionOrderTest : public ::testing::Test
{
protected:
    CompositionOrderTest()
    {
        for (int32_t id : {A, B, C, D, E, F})
            Add(id, kVectorDrawingLevel);
        Add(kSound, kSoundLevel);
        Add(kCamera, kCameraLevel);
    }

    // Returns the level so that a test can set it up further or compare pointers with it.
    AS_TestLevel* Add(int32_t id, AS_DopeSheetLevelType type)
    {
        auto* level = new AS_TestLevel(new AS_CommonLevel(UT_String(u"L")), id, type);
        m_scene.AddLevel(level);
        return level;
    }

    // A(1) [B(2) [C(3)], D(2)], E(1), F(1)
    void BuildSample()
    {
        // The scene is set before loading, because an order that knows its scene refuses ids the
        // scene does not hold.
        m_order.SetDopeSheet(&m_scene);
        LoadBytes(m_order, Record({{A, 1}, {B, 2}, {C, 3}, {D, 2}, {E, 1}, {F, 1}}));
    }

    CDopeSheetObj m_scene {AS_DopeSheetId(1)};
    // Tests work on this order, which is separate from the one inside the scene and starts out
    // empty with no scene set.
    AS_SPCompositionOrder m_order;
};

} // namespace

TEST_F(CompositionOrderTest, EmptyOrderHasNoGroupsAndNoFrames)
{
    m_order.SetDopeSheet(&m_scene);
    for (int group = 0; group < 4; ++group)
        EXPECT_EQ(m_order.GetVisibleSize(group), 0) << "group " << group;
    // Starting from 7 shows that the call really writes -1 to both values when there are no
    // frames.
    int first = 7, last = 7;
    m_order.GetFrameRange(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(m_order.CalculateCellRange(), 0);
}

TEST_F(CompositionOrderTest, AddLevelPutsTheNewLevelOnTopAtDepthOne)
{
    BuildSample();
    m_order.AddLevel(kSound, true);
    EXPECT_EQ(m_order.GetLevelId(0), kSound);
    EXPECT_EQ(m_order.GetLevelDepth(0), 1);
    // The earlier nodes all move down by one, so indices taken before adding a level no longer
    // fit.
    EXPECT_EQ(m_order.GetLevelId(1), A);
    EXPECT_TRUE(m_order.IsConsidered(0));
    EXPECT_FALSE(m_order.IsTimelineVisible(0));
}

TEST_F(CompositionOrderTest, RecordStoresAndLoadsByteForByteInBothLayouts)
{
    // The two versions lie on either side of 53, where the node layout changes.
    for (int32_t version : {52, 58}) {
        const auto bytes = Record({{A, 1}, {B, 2}, {C, 1}}, version);
        // No scene is set here, so the ids are not looked up anywhere.
        AS_SPCompositionOrder order;
        LoadBytes(order, bytes, version);
        ASSERT_EQ(order.GetSize(), 3) << version;
        EXPECT_TRUE(order.IsShowChildElements(1)) << "version " << version;
        DB_MemFile memory;
        CPersistentStore out(&memory, true);
        out.SetFileVersion(version);
        order.Store(out);
        EXPECT_EQ(std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength()), bytes)
            << "version " << version;
    }
    EXPECT_EQ(Record({{A, 1}}, 58).size(), 4u + 12u);
    EXPECT_EQ(Record({{A, 1}}, 52).size(), 4u + 11u);
}

TEST_F(CompositionOrderTest, MalformedRecordsGiveTheStorageErrorAndChangeNothing)
{
    // Overwrites the leading four bytes, the count, and leaves the single real node behind it. The
    // count then disagrees with the data that follows.
    auto withCount = [](int32_t count) {
        auto bytes = Record({{A, 1}});
        std::memcpy(bytes.data(), &count, 4);
        return bytes;
    };
    // Each case breaks one rule: the count must fit the bytes, the first depth is 1, no depth is
    // below 1, a node is at most one deeper than the one before it, depths have a limit, and ids
    // must exist in the scene.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative count", withCount(-1)},
        {"count beyond the bytes", withCount(1000000)},
        {"first depth 2", Record({{A, 2}})},
        {"depth 0", Record({{A, 1}, {B, 0}})},
        {"step of two", Record({{A, 1}, {B, 3}})},
        {"too deep", [] {
             Tree tree;
             // Depths rise one at a time, so the last node breaks only the depth limit and not the
             // rule on steps.
             for (int32_t d = 1; d <= AS_CompositionOrder::kMaxLevelDepth + 1; ++d)
                 tree.emplace_back(A, d);
             return Record(tree);
         }()},
        {"unknown level", Record({{A, 1}, {kMissing, 2}})},
    };
    BuildSample();
    const Tree before = Nodes(m_order);
    for (const auto& c : cases) {
        // A failed load leaves a new order empty, with no nodes from before the bad one.
        AS_SPCompositionOrder fresh(&m_scene);
        EXPECT_THROW(LoadBytes(fresh, c.bytes), DB_Exception) << c.name;
        EXPECT_EQ(fresh.GetSize(), 0) << c.name;
        // Update is tried on a filled copy, since only an order with nodes can show that a failed
        // read keeps the old ones.
        AS_SPCompositionOrder order(m_order);
        std::vector<uint8_t> snapshot = c.bytes;
        DB_MemFile memory;
        memory.Write(snapshot.data(), uint32_t(snapshot.size()));
        CPersistentStore in(&memory, true);
        EXPECT_THROW(order.Update(in), DB_Exception) << c.name;
        EXPECT_EQ(Nodes(order), before) << c.name << " (update)";
    }
}

TEST_F(CompositionOrderTest, VisibleLevelIdOutsideTheGroupIsNone)
{
    BuildSample();
    EXPECT_EQ(int32_t(m_order.GetVisibleLevelId(AS_COVisIdx(3, 0))), A);
    // With six nodes the last index is 5, so 6 is just past the end; all three cases give -1
    // instead of a level.
    for (const AS_COVisIdx& outside : {AS_COVisIdx(3, 6), AS_COVisIdx(3, -1), AS_COVisIdx(1, 99)})
        EXPECT_EQ(int32_t(m_order.GetVisibleLevelId(outside)), -1) << outside.GetGroup() << ", " << outside.GetIndex();
}

TEST_F(CompositionOrderTest, GroupsFollowLevelClassesAndVisibleFlags)
{
    // A node naming no level of the scene, as a scene whose level went
    // leaves it.
    LoadBytes(m_order, Record({{A, 1}, {B, 2}, {C, 3}, {D, 2}, {kSound, 1}, {kCamera, 1}, {kMissing, 1}}));
    // The load accepted the unknown id because no scene was set yet. The separate check reports it
    // by throwing.
    EXPECT_THROW(m_order.CheckLevelIds(), DB_Exception);
    m_order.SetDopeSheet(&m_scene);
    // Groups 0 and 1 count all seven nodes, even the one without a level. Group 2 keeps the four
    // drawings, and group 3 adds the sound to make five.
    EXPECT_EQ(m_order.GetVisibleSize(0), 7);
    EXPECT_EQ(m_order.GetVisibleSize(1), 7);
    EXPECT_EQ(m_order.GetVisibleSize(2), 4) << "drawing levels only";
    EXPECT_EQ(m_order.GetVisibleSize(3), 5) << "drawing and sound levels";
    EXPECT_FALSE(m_order.IsVisible(3, 6)) << "a level the scene lacks belongs to no group";
    EXPECT_EQ(m_order.GetVisIdxFromLevelId(0, kSound), AS_COVisIdx(1, 4)) << "groups 0 and 1 answer in group 1";
    EXPECT_EQ(m_order.GetVisIdxFromLevelId(3, kSound), AS_COVisIdx(3, 4));
    // Tree index 4 is the sound, which has no place in group 2, so the index part is -1 while the
    // group is kept.
    EXPECT_EQ(m_order.GetVisIdxFromIdx(2, 4), AS_COVisIdx(2, -1));
    EXPECT_EQ(m_order.GetIdxFromVisIdx(3, 4), 4);
    EXPECT_EQ(m_order.GetIdxFromVisIdx(3, 5), -1);
    EXPECT_EQ(m_order.GetLevelVisiblePtr(2, 4), nullptr);

    // Hiding a node hides its subtree; showing it shows every node again,
    // also those hidden one by one before.
    m_order.SetLevelVisible(2, false);
    // C was hidden just before and B goes now, so group 3 falls from five to three: A, D and the
    // sound.
    m_order.SetLevelVisible(1, false);
    EXPECT_EQ(m_order.GetVisibleSize(3), 3);
    // Hiding A takes D along with B and C, and only the sound is left.
    m_order.SetLevelVisible(0, false);
    EXPECT_EQ(m_order.GetVisibleSize(3), 1);
    m_order.SetLevelVisible(0, true);
    EXPECT_EQ(m_order.GetVisibleSize(3), 5);

    // Scene visibility changes one node and leaves the lists.
    m_order.SetSceneVisible(0, false);
    EXPECT_FALSE(m_order.IsVisible(0, 0));
    EXPECT_TRUE(m_order.IsVisible(0, 1));
    EXPECT_EQ(m_order.GetVisibleSize(3), 5);

    // The dope sheet's background levels leave group 2 only.
    AS_SetBkgAutoExtentionQuery([](DopeSheetLevelId id) { return id == B; });
    // The query takes effect when the lists are rebuilt: B leaves group 2, which goes from 4 to 3,
    // and group 3 stays at 5.
    m_order.UpdateVisibleLevels();
    EXPECT_EQ(m_order.GetVisibleSize(2), 3);
    EXPECT_EQ(m_order.GetVisibleSize(3), 5);
    // The query is set globally and not per order, so it has to be cleared or later tests would
    // see it.
    AS_SetBkgAutoExtentionQuery(nullptr);
}

TEST_F(CompositionOrderTest, MoveBranchKeepsTheTreeWellFormed)
{
    // Indices are those before the move. ChangeParent(1, 4) takes B and C from 1 and 2 and puts
    // them under E, which stood at 4 and ends up at 2; C stays one deeper than B.
    const struct
    {
        const char* name;
        // ReorderLevel takes the node to move, a sibling, and whether to go before it. Going after
        // a sibling means after its whole branch: ReorderLevel(5, 0, false) puts F behind D, the
        // last node under A, and not between A and B.
        void (*run)(AS_SPCompositionOrder&);
        // Deleting A alone raises its children by one, so B goes from depth 2 to 1 and C from 3 to
        // 2. Deleting B by id takes C with it.
        Tree expected;
    } cases[] = {
        {"reparent to the root end", [](AS_SPCompositionOrder& o) { o.ChangeParent(4, -1); },
            {{A, 1}, {B, 2}, {C, 3}, {D, 2}, {F, 1}, {E, 1}}},
        {"reparent a branch under a later node", [](AS_SPCompositionOrder& o) { o.ChangeParent(1, 4); },
            {{A, 1}, {D, 2}, {E, 1}, {B, 2}, {C, 3}, {F, 1}}},
        {"reparent under a leaf", [](AS_SPCompositionOrder& o) { o.ChangeParent(5, 2); },
            {{A, 1}, {B, 2}, {C, 3}, {F, 4}, {D, 2}, {E, 1}}},
        {"reparent a top branch deeper", [](AS_SPCompositionOrder& o) { o.ChangeParent(0, 4); },
            {{E, 1}, {A, 2}, {B, 3}, {C, 4}, {D, 3}, {F, 1}}},
        {"reparent into its own branch is refused", [](AS_SPCompositionOrder& o) { EXPECT_FALSE(o.ChangeParent(0, 2)); },
            {{A, 1}, {B, 2}, {C, 3}, {D, 2}, {E, 1}, {F, 1}}},
        {"delete keeping children", [](AS_SPCompositionOrder& o) { o.DeleteLevel(0, false); },
            {{B, 1}, {C, 2}, {D, 1}, {E, 1}, {F, 1}}},
        {"delete with children", [](AS_SPCompositionOrder& o) { o.DeleteLevel(0, true); }, {{E, 1}, {F, 1}}},
        {"delete by id", [](AS_SPCompositionOrder& o) { EXPECT_EQ(o.DeleteLevel(DopeSheetLevelId(B)), 0); },
            {{A, 1}, {D, 2}, {E, 1}, {F, 1}}},
        {"reorder before", [](AS_SPCompositionOrder& o) { o.ReorderLevel(4, 0, true); },
            {{E, 1}, {A, 1}, {B, 2}, {C, 3}, {D, 2}, {F, 1}}},
        {"reorder after a sibling", [](AS_SPCompositionOrder& o) { o.ReorderLevel(0, 4, false); },
            {{E, 1}, {A, 1}, {B, 2}, {C, 3}, {D, 2}, {F, 1}}},
        {"reorder after a node with children", [](AS_SPCompositionOrder& o) { o.ReorderLevel(5, 0, false); },
            {{A, 1}, {B, 2}, {C, 3}, {D, 2}, {F, 1}, {E, 1}}},
        {"reorder within a parent", [](AS_SPCompositionOrder& o) { o.ReorderLevel(1, 3, false); },
            {{A, 1}, {D, 2}, {B, 2}, {C, 3}, {E, 1}, {F, 1}}},
        {"reorder to the end", [](AS_SPCompositionOrder& o) { o.ReorderLevel(0, 5, false); },
            {{E, 1}, {F, 1}, {A, 1}, {B, 2}, {C, 3}, {D, 2}}},
        {"reorder onto a node that is no sibling is refused", [](AS_SPCompositionOrder& o) { o.ReorderLevel(2, 0, true); },
            {{A, 1}, {B, 2}, {C, 3}, {D, 2}, {E, 1}, {F, 1}}},
        {"visible reparent needs group 1", [](AS_SPCompositionOrder& o) {
             EXPECT_FALSE(o.ChangeVisibleParent(AS_COVisIdx(3, 4), AS_COVisIdx(1, -1)));
         },
            {{A, 1}, {B, 2}, {C, 3}, {D, 2}, {E, 1}, {F, 1}}},
    };
    for (const auto& c : cases) {
        // Each case starts from its own copy of the sample tree, so no case depends on the one
        // before.
        AS_SPCompositionOrder order(&m_scene);
        LoadBytes(order, Record({{A, 1}, {B, 2}, {C, 3}, {D, 2}, {E, 1}, {F, 1}}));
        c.run(order);
        EXPECT_EQ(Nodes(order), c.expected) << c.name << ": got " << Show(Nodes(order));
        // All sample levels are drawings, so group 3 must show every node left. After a deletion,
        // a list that was not rebuilt would still have six.
        EXPECT_EQ(order.GetVisibleSize(3), order.GetSize()) << c.name << ": lists rebuilt";
    }
}

TEST_F(CompositionOrderTest, ScannersAndTreeQueries)
{
    // The id B now names a peg in place of the fixture's drawing, as the parent look-ups at the
    // end show.
    auto* peg = Add(B, kPegLevel);
    BuildSample();
    // Collects indices until -1. The scanner itself remembers how far it got, so the same object
    // must be passed to every call; the rvalue reference lets a temporary serve for the whole
    // loop.
    auto scan = [this](ChildScannerBase&& scanner) {
        std::vector<int> found;
        for (int i = m_order.GetNextChild(scanner); i != -1; i = m_order.GetNextChild(scanner))
            found.push_back(i);
        return found;
    };
    // Parent -1 stands for the root, whose direct children are A, E and F.
    EXPECT_EQ(scan(ImmediateChildScanner(&m_order, -1)), (std::vector<int> {0, 4, 5}));
    EXPECT_EQ(scan(AllChildScanner(&m_order, 0)), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(scan(AllChildScanner(&m_order, -1)), (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(scan(NoPegRecursionChildScanner(&m_order, 0)), (std::vector<int> {1, 3})) << "the peg, not its child";
    EXPECT_EQ(scan(AllChildScanner(&m_order, 2)), (std::vector<int> {}));
    EXPECT_EQ(scan(AllChildScanner(&m_order, 17)), (std::vector<int> {})) << "no such parent";

    // The last argument chooses what is counted. Direct children of A are 1 and 3, so number 1 is
    // 3; all nodes below A are 1, 2 and 3, so number 1 is 2. Asking beyond the last one gives -2,
    // not -1.
    EXPECT_EQ(m_order.GetChildIndex(0, 1, true), 3);
    EXPECT_EQ(m_order.GetChildIndex(0, 1, false), 2);
    EXPECT_EQ(m_order.GetChildIndex(0, 3, false), -2);
    EXPECT_EQ(m_order.GetChildIndex(DopeSheetLevelId(E), 0, false), -2);

    EXPECT_EQ(m_order.GetParentIdx(2), 1);
    EXPECT_EQ(m_order.GetParentIdx(3), 0);
    EXPECT_EQ(m_order.GetParentIdx(4), -1);
    // Index 6 is past the last node and gets the same -1 as a node at the top.
    EXPECT_EQ(m_order.GetParentIdx(6), -1);
    // The root counts as an ancestor of every node and a node as its own ancestor, but the root
    // lies below nothing.
    EXPECT_TRUE(m_order.IsAncestorOf(-1, 2));
    EXPECT_TRUE(m_order.IsAncestorOf(0, 2));
    EXPECT_TRUE(m_order.IsAncestorOf(2, 2));
    EXPECT_FALSE(m_order.IsAncestorOf(4, 2));
    EXPECT_FALSE(m_order.IsAncestorOf(2, -1));
    EXPECT_EQ(m_order.GetNextPegParent(C), peg);
    // D hangs under A, a drawing, and has no peg further up.
    EXPECT_EQ(m_order.GetNextPegParent(D), nullptr);
    EXPECT_EQ(m_order.GetParent(m_scene.GetLevelPtr(C)), peg);
}

TEST_F(CompositionOrderTest, FrameRangeIsCachedUntilInvalidated)
{
    auto* a = static_cast<AS_TestLevel*>(m_scene.GetLevelPtr(A));
    auto* b = static_cast<AS_TestLevel*>(m_scene.GetLevelPtr(B));
    // The two spans overlap, and the expected range joins them: the smaller first frame, 0, and
    // the larger last frame, 9.
    a->m_range = 4, a->m_first = 2, a->m_last = 5;
    b->m_range = 3, b->m_first = 0, b->m_last = 9;
    BuildSample();
    int first = 0, last = 0;
    m_order.GetFrameRange(first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(0, 9));
    // The level changes without telling the order, so the old 9 is still returned. Whoever changes
    // a level's frames has to invalidate the range.
    b->m_last = 12;
    m_order.GetFrameRange(first, last);
    EXPECT_EQ(last, 9) << "cached";
    // Index 1 is B; with it hidden only A's frames 2 to 5 remain, and the changed 12 no longer
    // matters.
    m_order.SetSceneVisible(1, false);
    m_order.InvalidateFrameRange();
    m_order.GetFrameRange(first, last);
    EXPECT_EQ(std::pair(first, last), std::pair(2, 5)) << "scene-hidden levels do not count";
    EXPECT_EQ(m_order.CalculateCellRange(), 5);
}

/*
 * Checks how GR_DrawingAccess batches edits to the strokes of a drawing, and how GR_Utilities
 * carries tree positions through node events. The access tests build layers and strokes directly,
 * hand the drawing over with SetCurrentDrawing, edit between BeginOperations and EndOperations,
 * then compare layers, recorded events and the hash table with what the edits should give. A batch
 * keeps a journal, so operation codes and target layers are read before EndOperations and stroke
 * counts after it. The position tests need no drawing: they apply an event forwards, then
 * backwards, and expect the starting position.
 */
#include "GR_DrawingAccess.h"

#include "GR_Color.h"
#include "GR_LayerNode.h"
#include "GR_Utilities.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Event = GR_DrawingAccess::GR_Listener::Event;

// Every event, with the stroke count of the layer it names at that moment.
class RecordingListener : public GR_DrawingAccess::GR_Listener
{
public:
    struct Record
    {
        Event event;
        // Read during the call and not afterwards: this is what shows whether an event came before
        // or after the layer was altered.
        size_t strokesThen = 0;
    };

    void Notify(const GR_VectorDrawingObj&, const UT_Node& node, const Event& event) override
    {
        // The cast gives null for a group node, and a layer node may carry no layer. Both are
        // recorded with a count of 0 instead of being dropped, so the order of layer and group
        // events stays visible.
        auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node);
        m_records.push_back({event, layerNode && layerNode->m_layer ? layerNode->m_layer->GetNumStrokes() : 0});
    }

    std::vector<Record> m_records;
};

using grtest::AddLine;
using grtest::LineData;

class GRDrawingAccess : public ::testing::Test
{
protected:
    // Goes straight to the drawing and not through m_access, so a layer made during a batch has to
    // be announced with Notify.
    GR_Layer* InsertLayer(const UT_NodePosition& position)
    {
        auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(m_drawing.InsertNodeAt(position, *node));
        return node->m_layer;
    }

    // A horizontal stroke at height y, straight into the layer.
    GR_VectorStroke* Stroke(GR_Layer* layer, double y) { return AddLine(*layer, grtest::Polyline({{0, y}, {10, y}})); }

    // The line that Stroke draws, but only as data for Insert, so that m_access makes the stroke
    // and journals it. Different heights keep the strokes parallel, so the expected counts need no
    // allowance for cuts.
    GR_StrokeData Data(double y) { return LineData(grtest::Polyline({{0, y}, {10, y}})); }

    // To be called once the starting strokes are in place. The listener is added after the drawing
    // is taken up, so that step leaves nothing in m_records.
    void Start()
    {
        m_access.SetCurrentDrawing(&m_drawing);
        m_access.AddListener(&m_listener);
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
    }

    // Declared before m_access so that it is destroyed after it: members go in reverse order, and
    // m_access was given a pointer to this drawing.
    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {nullptr};
    RecordingListener m_listener;
};

// Runs each sequence of calls on one stroke in one batch. An erase is final: a later Move changes
// neither the code nor the target. A stroke inserted in the batch keeps kInserted when moved and
// becomes kInsertedErased when erased, and then reaches no layer.
TEST_F(GRDrawingAccess, JournalTransitions)
{
    enum Call
    {
        kMoveB,
        kMoveC,
        kErase
    };
    struct Case
    {
        const char* name;
        // True if Insert makes the stroke within the batch, false if it lay in layer A beforehand.
        bool inserted;
        std::vector<Call> calls;
        GR_DrawingAccess::Operation code;
        // Where GetTargetLayer points while the batch is still open. An erase takes it back to A
        // even after a move: "move, erase" expects 0, not 1.
        int target; // 0 A, 1 B, 2 C
        // Strokes in A, B and C after the batch. With one keeper each and the existing stroke in
        // A, the start is {2, 1, 1}; "move" takes one from A to B for {1, 2, 1}, and "insert,
        // move" adds one to B for {2, 2, 1}.
        std::vector<size_t> countsAfter;
    };
    using Op = GR_DrawingAccess::Operation;
    const std::vector<Case> cases = {
        {"erase", false, {kErase}, Op::kErased, 0, {1, 1, 1}},
        {"move", false, {kMoveB}, Op::kMoved, 1, {1, 2, 1}},
        {"move, move", false, {kMoveB, kMoveC}, Op::kMoved, 2, {1, 1, 2}},
        {"move, erase", false, {kMoveB, kErase}, Op::kErased, 0, {1, 1, 1}},
        {"erase, erase", false, {kErase, kErase}, Op::kErased, 0, {1, 1, 1}},
        {"erase, move", false, {kErase, kMoveB}, Op::kErased, 0, {1, 1, 1}},
        {"insert", true, {}, Op::kInserted, 0, {3, 1, 1}},
        {"insert, erase", true, {kErase}, Op::kInsertedErased, 0, {2, 1, 1}},
        {"insert, move", true, {kMoveB}, Op::kInserted, 1, {2, 2, 1}},
        {"insert, erase, erase", true, {kErase, kErase}, Op::kInsertedErased, 0, {2, 1, 1}},
        {"insert, erase, move", true, {kErase, kMoveB}, Op::kInsertedErased, 0, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        GR_DrawingAccess access(nullptr);
        std::vector<GR_Layer*> layers;
        for (unsigned i = 0; i < 3; ++i) {
            auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
            ASSERT_TRUE(drawing.InsertNodeAt({0, i}, *node));
            layers.push_back(node->m_layer);
            // A keeper so that no layer empties.
            AddLine(*node->m_layer, grtest::Polyline({{0, 100.0 + i}, {10, 100.0 + i}}));
        }
        // Present in the insert cases too, where no call touches it; that is why they leave at
        // least 2 strokes in A.
        GR_VectorStroke* existing = AddLine(*layers[0], grtest::Polyline({{0, 0}, {10, 0}}));
        access.SetCurrentDrawing(&drawing);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        GR_VectorStroke* stroke = c.inserted ? access.Insert(Data(5), layers[0]) : existing;
        for (Call call : c.calls) {
            if (call == kErase)
                access.Erase(stroke);
            else
                access.Move(stroke, layers[call == kMoveB ? 1 : 2]);
        }
        // Code and target must be read before EndOperations, which empties the journal. The stroke
        // pointer is not used after it, as the stroke may have been erased.
        EXPECT_EQ(access.GetOperation(stroke), c.code) << c.name;
        EXPECT_EQ(stroke->GetTargetLayer(), layers[static_cast<size_t>(c.target)]) << c.name;
        access.EndOperations(true);
        std::vector<size_t> counts;
        for (GR_Layer* layer : layers)
            counts.push_back(layer->GetNumStrokes());
        EXPECT_EQ(counts, c.countsAfter) << c.name;
        EXPECT_TRUE(access.GetJournal().empty()) << c.name;
        // The index holds exactly the drawing's strokes.
        size_t strokes = 0;
        for (GR_Layer* layer : layers) {
            strokes += layer->GetNumStrokes();
            for (GR_VectorStroke* s : *layer) {
                EXPECT_TRUE(access.GetGeometricHashTable()->IsIndexed(s)) << c.name;
                // Once the batch is committed, the target of a stroke and the layer it lies in
                // agree again.
                EXPECT_EQ(s->GetLayer(), layer) << c.name;
                EXPECT_EQ(s->GetTargetLayer(), layer) << c.name;
            }
        }
        // As each stroke of the layers was found above, equal totals rule out leftovers, such as
        // an entry for the erased stroke.
        EXPECT_EQ(access.GetGeometricHashTable()->GetNumStrokes(), strokes) << c.name;
    }
}

// An insert followed by an erase in the same batch cancels out: not even a kChanged event is sent
// for the layer, and neither the stamp nor the modified flag moves.
TEST_F(GRDrawingAccess, InsertThenEraseLeavesTheDrawingUntouched)
{
    GR_Layer* a = InsertLayer({0, 0});
    Stroke(a, 0);
    m_drawing.SetDrawingModified(false);
    Start();
    // Taken after Start, so that anything SetCurrentDrawing does to the stamp is not charged to
    // the batch.
    const uint64_t stamp = m_drawing.GetModif().GetValue();
    GR_VectorStroke* s = m_access.Insert(Data(5), a);
    m_access.Erase(s);
    m_access.EndOperations(true);
    EXPECT_EQ(a->GetNumStrokes(), 1u);
    EXPECT_TRUE(m_listener.m_records.empty());
    EXPECT_EQ(m_drawing.GetModif().GetValue(), stamp);
    EXPECT_FALSE(m_drawing.IsDrawingModified());
}

// Five calls touch layer a and the last of them also b, yet the batch sends two events, one for
// each layer.
TEST_F(GRDrawingAccess, OneChangeEventPerLayerPerBatchBeforeItsFirstChange)
{
    GR_Layer* a = InsertLayer({0, 0});
    GR_Layer* b = InsertLayer({0, 1});
    GR_VectorStroke* sa = Stroke(a, 0);
    Stroke(b, 1);
    Start();
    m_access.Insert(Data(5), a);
    m_access.Insert(Data(6), a);
    UT_SharedPtr<GR_Color> none;
    m_access.SetColor(sa, none, GR_VectorStroke::Side0);
    m_access.SetLineStyle(sa, sa->GetLineStyle());
    m_access.Move(sa, b);
    m_access.EndOperations(true);

    // ASSERT, since the lines below index into the vector.
    ASSERT_EQ(m_listener.m_records.size(), 2u);
    EXPECT_EQ(m_listener.m_records[0].event.m_type, Event::kChanged);
    EXPECT_EQ(m_listener.m_records[0].event.m_positions[0], (UT_NodePosition {0, 0}));
    // Before the batch a held only sa. A count of 2 or 3 here would mean that the event came after
    // an insert had reached the layer.
    EXPECT_EQ(m_listener.m_records[0].strokesThen, 1u);
    EXPECT_EQ(m_listener.m_records[1].event.m_positions[0], (UT_NodePosition {0, 1}));
    EXPECT_EQ(m_listener.m_records[1].strokesThen, 1u);
    // One stroke, plus two inserted, less the one moved gives 2; b goes from 1 to 2 with sa.
    EXPECT_EQ(a->GetNumStrokes(), 2u);
    EXPECT_EQ(b->GetNumStrokes(), 2u);
    EXPECT_EQ(sa->GetLayer(), b);

    // The next batch announces the layer again.
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    m_access.Insert(Data(7), a);
    m_access.EndOperations(true);
    EXPECT_EQ(m_listener.m_records.size(), 3u);
}

TEST_F(GRDrawingAccess, EmptiedLayerGoesWithTheGroupItLeavesEmpty)
{
    auto* group = new UT_Node;
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 0}, *group));
    GR_Layer* inGroup = InsertLayer({0, 0, 0});
    GR_Layer* kept = InsertLayer({0, 1});
    GR_VectorStroke* doomed = Stroke(inGroup, 0);
    Stroke(kept, 1);
    GR_DrawingAccess::GR_LayerListener follower(*inGroup);
    GR_DrawingAccess::GR_ChangeListener changes;
    Start();
    m_access.AddListener(&follower);
    m_access.AddListener(&changes);
    // Fetched before the erase, so that the comparison at the end can show that the same table
    // lives on.
    GR_GeometricHashTable* index = m_access.GetGeometricHashTable();
    m_access.Erase(doomed);
    m_access.EndOperations(true);

    // Removal goes from the inside out: the layer at {0, 0, 0} first, then the group at {0, 0}.
    // Each position is valid in the tree as it stands at that event, so a listener can apply the
    // events one after the other.
    ASSERT_EQ(m_listener.m_records.size(), 3u);
    EXPECT_EQ(m_listener.m_records[0].event.m_type, Event::kChanged);
    EXPECT_EQ(m_listener.m_records[1].event.m_type, Event::kErased);
    EXPECT_EQ(m_listener.m_records[1].event.m_positions[0], (UT_NodePosition {0, 0, 0}));
    EXPECT_EQ(m_listener.m_records[2].event.m_type, Event::kErased);
    EXPECT_EQ(m_listener.m_records[2].event.m_positions[0], (UT_NodePosition {0, 0}));
    EXPECT_EQ(follower.GetLastEvent().m_type, Event::kErased);
    EXPECT_EQ(follower.GetLayer(), nullptr);
    EXPECT_EQ(m_drawing.GetLayerCount(), 1u);
    EXPECT_EQ(m_drawing.GetLayerAt(UT_NodePosition {0, 0}), kept);
    // Translation carries an old position through the events: erasing {0, 0, 0} leaves {0, 1}
    // alone, erasing {0, 0} brings it down to {0, 0}. A position inside the erased group comes
    // back empty.
    EXPECT_EQ(changes.GetTranslatedLayerPosition({0, 1}), (UT_NodePosition {0, 0}));
    EXPECT_TRUE(changes.GetTranslatedLayerPosition({0, 0, 0}).empty());
    // Maintained, not rebuilt.
    EXPECT_EQ(m_access.GetGeometricHashTable(), index);
    EXPECT_EQ(index->GetNumStrokes(), 1u);
}

TEST_F(GRDrawingAccess, RefusedStrokeIsDestroyedAndNewLayersAreFound)
{
    GR_Layer* a = InsertLayer({0, 0});
    Stroke(a, 0);
    GR_DrawingAccess::GR_ChangeListener changes;
    m_access.SetCurrentDrawing(&m_drawing);
    m_access.AddListener(&changes);
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    // A path of a single point has nothing to draw. Its refusal does not spoil the batch: the
    // Insert further down still works, and a keeps its one stroke.
    m_access.Insert(grtest::Data(grtest::Polyline({{3, 3}})), a);
    // A layer made during the batch, announced as node operations do.
    GR_Layer* fresh = InsertLayer({0, 0});
    // The access and its listeners learn of the layer only through this call, which therefore
    // comes before the Insert into fresh. The new layer also pushes a from {0, 0} to {0, 1}.
    m_access.Notify(*fresh->GetLayerNode(), Event(Event::kCreated, UT_NodePosition {0, 0}));
    m_access.Insert(Data(5), fresh);
    m_access.EndOperations(true);
    EXPECT_EQ(a->GetNumStrokes(), 1u);
    // The stroke of a and the one inserted into fresh; the refused one must leave no entry.
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), 2u);
    std::vector<GR_Layer*> created;
    changes.GetAllNewLayers(m_drawing, created);
    EXPECT_EQ(created, (std::vector<GR_Layer*> {fresh}));
}

// A drawing with a merge code is merged with itself when it is taken up: its strokes are replaced
// by new ones, the code returns to 0 and no batch stays open. Stroke pointers from before
// SetCurrentDrawing must not be followed afterwards; here old serves only as an address to
// compare.
TEST_F(GRDrawingAccess, SelfMergeOnTakingUpADrawing)
{
    GR_Layer* a = InsertLayer({0, 0});
    GR_VectorStroke* old = Stroke(a, 0);
    Stroke(a, 1);
    m_drawing.SetMergeCode(2);
    m_access.SetCurrentDrawing(&m_drawing);
    EXPECT_EQ(m_drawing.GetMergeCode(), 0);
    EXPECT_EQ(m_access.GetFillType(), GR_DrawingAccess::kHeuristic);
    EXPECT_FALSE(m_access.IsInOperations());
    ASSERT_EQ(a->GetNumStrokes(), 2u);
    for (GR_VectorStroke* s : *a)
        EXPECT_NE(s, old);
}

// A move reads its destination in the tree as it is once the node has been taken out. For the move
// from {0, 0} to {0, 1, 0}, position {0, 2, 0} first becomes {0, 1, 0} by the removal, then {0, 1,
// 1} by the arrival.
TEST(GR_Utilities, PositionTransforms)
{
    struct Case
    {
        const char* name;
        Event event;
        UT_NodePosition before;
        UT_NodePosition after; // empty: gone forwards
    };
    const std::vector<Case> cases = {
        {"erase: later sibling", Event(Event::kErased, {0, 2}), {0, 3}, {0, 2}},
        {"erase: earlier sibling", Event(Event::kErased, {0, 2}), {0, 1}, {0, 1}},
        {"erase: inside", Event(Event::kErased, {0, 2}), {0, 2, 5}, {}},
        {"erase: itself", Event(Event::kErased, {0, 2}), {0, 2}, {}},
        {"erase: in a later sibling", Event(Event::kErased, {0, 2}), {0, 4, 1}, {0, 3, 1}},
        {"erase: the parent", Event(Event::kErased, {0, 2}), {0}, {0}},
        {"create: at", Event(Event::kCreated, {0, 2}), {0, 2}, {0, 3}},
        {"create: inside a later one", Event(Event::kCreated, {0, 2}), {0, 2, 1}, {0, 3, 1}},
        {"create: elsewhere", Event(Event::kCreated, {0, 2, 0}), {0, 3}, {0, 3}},
        {"move: inside", Event(Event::kMoved, {0, 1}, {0, 3}), {0, 1, 4}, {0, 3, 4}},
        {"move: itself", Event(Event::kMoved, {0, 1}, {0, 3}), {0, 1}, {0, 3}},
        {"move: a sibling in between", Event(Event::kMoved, {0, 1}, {0, 3}), {0, 3}, {0, 2}},
        {"move: a sibling after", Event(Event::kMoved, {0, 1}, {0, 3}), {0, 4}, {0, 4}},
        {"move: into a group", Event(Event::kMoved, {0, 0}, {0, 1, 0}), {0, 2, 0}, {0, 1, 1}},
        {"change", Event(Event::kChanged, {0, 1}), {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GR_Utilities::TransformForwardWithEvent(c.event, c.before), c.after) << c.name;
        // A position that is gone has no way back, so the reverse is tried only for the others.
        if (!c.after.empty()) {
            EXPECT_EQ(GR_Utilities::TransformBackwardWithEvent(c.event, c.after), c.before) << c.name;
        }
    }
    EXPECT_TRUE(GR_Utilities::TransformBackwardWithEvent(Event(Event::kCreated, {0, 2}), {0, 2}).empty())
        << "the created node did not exist before";
    // The same goes for whatever lies below the created node.
    EXPECT_TRUE(GR_Utilities::TransformBackwardWithEvent(Event(Event::kCreated, {0, 2}), {0, 2, 3}).empty());
}

TEST(GR_Utilities, ForwardThenBackwardIsTheIdentity)
{
    // A fixed seed, and plain remainders in place of a standard distribution: the standard lays
    // down the output of mt19937 but not that of the distributions, so a failing trial number
    // means the same trial everywhere.
    std::mt19937 random(7);
    auto position = [&random]() {
        // Two to four entries, the first 0 and the others 0 to 3. With so small a range, positions
        // often coincide with, contain or follow that of the event, which are the cases that
        // matter.
        UT_NodePosition p {0};
        const int depth = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < depth; ++i)
            p.Append(random() % 4);
        return p;
    };
    int checked = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        // The cast takes the four event types to be numbered 0 to 3; a fifth would need a larger
        // divisor to be tried.
        const auto type = static_cast<Event::Type>(random() % 4);
        const UT_NodePosition e = position();
        // Drawn for each type though only a move uses it, so the sequence of random numbers does
        // not depend on the type.
        const UT_NodePosition f = position();
        const Event event = type == Event::kMoved ? Event(type, e, f) : Event(type, e);
        const UT_NodePosition p = position();
        const UT_NodePosition forward = GR_Utilities::TransformForwardWithEvent(event, p);
        if (forward.empty())
            continue;
        ++checked;
        EXPECT_EQ(GR_Utilities::TransformBackwardWithEvent(event, forward), p) << "type " << type << " trial " << trial;
    }
    // Guards against passing by skipping: if the forward transform returned empty positions too
    // freely, few trials would reach the comparison.
    EXPECT_GT(checked, 10000);
}

} // namespace

namespace {

// Strokes moved between layers: moved together out of one layer they stay
// whole, and the index still finds them; from two layers, or into a layer
// holding others, their crossings are cut.
class GRDrawingAccessMoves : public GRDrawingAccess
{
protected:
    // Takes up the drawing afresh, which lets a test add a layer directly beforehand, then makes
    // all the moves in a single batch, so that they are judged together.
    void MoveAll(const std::vector<GR_VectorStroke*>& strokes, GR_Layer* to)
    {
        m_access.SetCurrentDrawing(&m_drawing);
        m_access.BeginOperations(GR_DrawingAccess::kTopological);
        for (GR_VectorStroke* stroke : strokes)
            m_access.Move(stroke, to);
        m_access.EndOperations(true);
    }
    // Counts by walking the layer nodes, independently of the index, so that the two totals can be
    // compared.
    size_t AllStrokes()
    {
        size_t count = 0;
        for (GR_LayerNode* node = m_drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            count += node->m_layer->GetNumStrokes();
        return count;
    }
};

TEST_F(GRDrawingAccessMoves, OutOfOneLayerTheyStayWholeAndStayFound)
{
    GR_Layer* a = InsertLayer({0, 0});
    GR_Layer* b = InsertLayer({0, 1});
    Stroke(a, 0);
    GR_VectorStroke* one = Stroke(a, 1);
    GR_VectorStroke* two = Stroke(a, 2);
    Stroke(b, 9);
    m_access.SetCurrentDrawing(&m_drawing);
    ASSERT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), 4u);
    GR_Layer* c = InsertLayer({0, 2});
    MoveAll({one, two}, c);
    EXPECT_EQ(a->GetNumStrokes(), 1u);
    EXPECT_EQ(c->GetNumStrokes(), 2u);
    EXPECT_EQ(one->GetLayer(), c);
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), AllStrokes());
    // A line across both, in a later batch, cuts them where they now lie.
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    // From y = -1 to 4 it crosses the moved strokes at y = 1 and 2, giving 3 + 2 + 2 = 7 pieces.
    // It also passes over the stroke at y = 0, but that one lies in layer a and stays whole.
    m_access.Insert(LineData(grtest::Polyline({{5, -1}, {5, 4}})), c);
    m_access.EndOperations(true);
    EXPECT_EQ(c->GetNumStrokes(), 7u) << "the line in three, each moved stroke in two";
    EXPECT_EQ(a->GetNumStrokes(), 1u);
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), AllStrokes());
}

TEST(GRDrawingAccessMovesApart, FromTwoLayersOrIntoAFullOneTheyAreCut)
{
    // The crossing line moves too, stays in the layer moved into, or is
    // copied there from another layer (its path then at rest in that one).
    enum Across
    {
        kMoved,
        kThere,
        kCopied,
    };
    for (const Across way : {kMoved, kThere, kCopied}) {
        SCOPED_TRACE(int(way));
        GR_VectorDrawingObj drawing;
        std::vector<GR_Layer*> layers;
        for (uint32_t i = 0; i < 3; ++i) {
            auto* node = new GR_LayerNode(new GR_Layer(&drawing, GR_Layer::kDefault));
            ASSERT_TRUE(drawing.InsertNodeAt({0, i}, *node));
            layers.push_back(node->m_layer);
        }
        GR_VectorStroke* line = AddLine(*layers[0], grtest::Polyline({{0, 1}, {10, 1}}));
        AddLine(*layers[0], grtest::Polyline({{0, 3}, {10, 3}}));
        // Reaches up to y = 2 only, so it meets line at (5, 1) but neither of the strokes at y = 3
        // and y = 5, which keep layers 0 and 1 from emptying.
        GR_VectorStroke* across = AddLine(*layers[way == kThere ? 2 : 1], grtest::Polyline({{5, -1}, {5, 2}}));
        AddLine(*layers[1], grtest::Polyline({{0, 5}, {10, 5}}));
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        access.Move(line, layers[2]);
        if (way == kMoved)
            access.Move(across, layers[2]);
        if (way == kCopied)
            access.Copy(across, layers[2]);
        access.EndOperations(true);
        EXPECT_EQ(layers[2]->GetNumStrokes(), 4u) << "each line in two";
        EXPECT_EQ(layers[0]->GetNumStrokes(), 1u);
        // A copy shares its path with the line it was copied from: both
        // are cut.
        EXPECT_EQ(layers[1]->GetNumStrokes(), way == kCopied ? 3u : 1u);
        size_t all = 0;
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            all += node->m_layer->GetNumStrokes();
        // The pieces made by the cuts must be indexed too, and the strokes they replace must be
        // out.
        EXPECT_EQ(access.GetGeometricHashTable()->GetNumStrokes(), all);
    }
}

} // namespace

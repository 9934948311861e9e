/*
 * Exercises node-level editing of a vector drawing through GR_DrawingAccess: creating, moving,
 * erasing, merging, pasting and querying layers, text nodes and strokes. The fixtures build a
 * small tree, name its layers with letters, run one edit, then compare the tree and the recorded
 * notifications, both written as short strings. In tree strings a layer without a recorded name
 * appears as '+', which is how newly created layers are recognised. Positions are index paths
 * whose leading 0 stands for the root. Layers created empty have to be checked before
 * EndOperations, because ending the batch removes them.
 */
#include "GR_DrawingAccess.h"

#include "GR_Color.h"
#include "GR_LayerNode.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Event = GR_DrawingAccess::GR_Listener::Event;

// Stores a copy of each notification in arrival order, so a test can check the sequence as well as
// the content after the edit has finished.
class EventListener : public GR_DrawingAccess::GR_Listener
{
public:
    void Notify(const GR_VectorDrawingObj&, const UT_Node&, const Event& event) override { m_events.push_back(event); }

    // "type@position" or "3@from>to", changes left out.
    std::string Describe() const
    {
        // Entries are joined by single spaces in arrival order. Erasing a layer nested in two
        // groups gives "1@[0,1,0,0] 1@[0,1,0] 1@[0,1]". With no events, or with changes only, the
        // result is the empty string.
        std::string text;
        for (const Event& event : m_events) {
            // Stroke edits can add change events to a structural edit. Skipping them keeps the
            // expected strings about creation, removal and moves; a test that cares about changes
            // must read m_events itself.
            if (event.m_type == Event::kChanged)
                continue;
            if (!text.empty())
                text += ' ';
            // The number is the raw value of the event type, so the expected strings in the tests
            // depend on the numbering of that enum: 0 appears for a created node, 1 for a removed
            // one and 3 for a move.
            text += std::to_string(event.m_type) + '@' + Position(event.m_positions[0]);
            if (event.m_type == Event::kMoved)
                text += '>' + Position(event.m_positions[1]);
        }
        return text;
    }

    // Writes the index path with commas between the indexes and none before the first, so the path
    // 0, 1, 0 becomes "[0,1,0]" and an empty position becomes "[]".
    static std::string Position(const UT_NodePosition& position)
    {
        std::string text = "[";
        for (size_t i = 0; i < position.size(); ++i)
            text += (i ? "," : "") + std::to_string(position[i]);
        return text + ']';
    }

    // Open to the tests, which clear it between two steps of one scenario or walk it directly when
    // change events matter.
    std::vector<Event> m_events;
};

// A drawing whose layers carry names, and an editor on it.
class GRDrawingAccessNodes : public ::testing::Test
{
protected:
    GRDrawingAccessNodes() { m_access.SetCurrentDrawing(&m_drawing); }

    GR_Layer* AddLayer(const UT_NodePosition& position, char name, GR_Layer::LayerType type = GR_Layer::kDefault)
    {
        return AddLayerTo(m_drawing, position, name, type);
    }

    // Inserts a layer at the position, records its letter and gives it one stroke. Stroke counts
    // in the tests must include that stroke: a layer given one further line holds two.
    GR_Layer* AddLayerTo(GR_VectorDrawingObj& drawing, const UT_NodePosition& position, char name,
        GR_Layer::LayerType type = GR_Layer::kDefault)
    {
        auto* node = new GR_LayerNode(new GR_Layer(&drawing, type));
        EXPECT_TRUE(drawing.InsertNodeAt(position, *node));
        // The name has to be recorded before the height below is computed, since the height
        // depends on the size of the map: the first layer's stroke lies at y = 110, the second's
        // at 120, the third's at 130. Distinct heights keep the strokes of different layers apart.
        m_names[node->m_layer] = name;
        // A stroke of its own so that no batch removes the layer as empty.
        const double y = 100.0 + 10.0 * m_names.size();
        grtest::AddLine(*node->m_layer, grtest::Polyline({{0, y}, {10, y}}));
        return node->m_layer;
    }

    void AddGroup(GR_VectorDrawingObj& drawing, const UT_NodePosition& position)
    {
        // A group is a plain UT_Node. Describe relies on this, because it treats a child that is
        // neither a layer node nor a text node as a group.
        EXPECT_TRUE(drawing.InsertNodeAt(position, *new UT_Node));
    }

    // Builds a layer tree such as "A(BC)D" into an empty drawing, forgetting
    // the names of earlier drawings, whose freed layers a new one may reuse.
    void Build(GR_VectorDrawingObj& drawing, const std::string& tree)
    {
        m_names.clear();
        // The first 0 is the root and stays put; the last element is the index of the next node to
        // insert. For "A(BC)D" the insertions go to [0,0], [0,1], [0,1,0], [0,1,1] and [0,2].
        std::vector<uint32_t> path {0, 0};
        const auto here = [&path] {
            UT_NodePosition position;
            for (uint32_t index : path)
                position.Append(index);
            return position;
        };
        for (char c : tree) {
            if (c == '(') {
                AddGroup(drawing, here());
                // Steps into the new group at child 0. The continue skips the increment at the end
                // of the loop, without which the first child would be inserted at index 1 of an
                // empty group.
                path.push_back(0);
                continue;
            }
            // Leaving a group drops the child index, so the path names the group itself again; the
            // increment below then moves on to the group's next sibling.
            if (c == ')')
                path.pop_back();
            else
                AddLayerTo(drawing, here(), c);
            ++path.back();
        }
    }

    // The layer tree as names, groups in parentheses.
    std::string Tree(const GR_VectorDrawingObj& drawing) const
    {
        // A drawing without a root gives the same empty string as a root without children, so
        // tests that care about the root check GetRootnode separately.
        return drawing.GetRootnode() ? Describe(*drawing.GetRootnode()) : "";
    }
    std::string Tree() const { return Tree(m_drawing); }

    // Walks the children from bottom to top and recurses into groups, so the letters come out in
    // stacking order. An empty group shows as "()", which makes a group wrongly left behind
    // visible in a comparison.
    std::string Describe(const UT_Node& parent) const
    {
        std::string text;
        for (const UT_Node* child = parent.GetFirstChild(); child; child = child->GetNextSibling()) {
            if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(child)) {
                // The lookup is by address alone. A name therefore shows that the very same layer
                // object is still in the tree, while a copy or a merged layer comes out as '+'.
                auto found = m_names.find(layerNode->m_layer);
                text += found == m_names.end() ? '+' : found->second;
            } else if (dynamic_cast<const GR_TextNode*>(child)) {
                text += 'T';
            } else {
                text += '(' + Describe(*child) + ')';
            }
        }
        return text;
    }

    // Declared before m_access, so it is destroyed after it and the access does not outlive the
    // drawing it was given.
    GR_VectorDrawingObj m_drawing;
    GR_DrawingAccess m_access {nullptr};
    // Destroyed before m_access, as members go in reverse order of declaration. Tests that
    // register it therefore remove it again at their end.
    EventListener m_events;
    // Keys are layer addresses and entries are not dropped when a layer is erased. Code that
    // builds several drawings in one test must clear the map, or a new layer at a reused address
    // would show an old name.
    std::map<const GR_Layer*, char> m_names;
};

// Checks where a new layer lands relative to a reference node. "Above" takes the index after the
// reference within the same parent and "under" takes the reference's own index, pushing it up:
// above B at [0,1,0] gives [0,1,1], under it gives [0,1,0].
TEST_F(GRDrawingAccessNodes, CreateLayerAboveAndUnder)
{
    // Tree "A(B)": A at [0,0], the group at [0,1], B at [0,1,0]. New layers
    // show as '+'.
    struct Case
    {
        const char* name;
        bool above;
        UT_NodePosition reference; // empty: no node
        std::string tree;
        std::string events;
    };
    const std::vector<Case> cases = {
        {"above nothing: on top", true, {}, "A(B)+", "0@[0,2]"},
        {"under nothing: at the bottom", false, {}, "+A(B)", "0@[0,0]"},
        {"under the bottom layer", false, {0, 0}, "+A(B)", "0@[0,0]"},
        {"above the bottom layer", true, {0, 0}, "A+(B)", "0@[0,1]"},
        {"above a layer in a group", true, {0, 1, 0}, "A(B+)", "0@[0,1,1]"},
        {"under a layer in a group", false, {0, 1, 0}, "A(+B)", "0@[0,1,0]"},
        {"above the group", true, {0, 1}, "A(B)+", "0@[0,2]"},
    };
    // Each case gets a fresh drawing, access and listener, so positions and events do not depend
    // on the cases before it.
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        Build(drawing, "A(B)");
        GR_DrawingAccess access(nullptr);
        EventListener events;
        access.SetCurrentDrawing(&drawing);
        access.AddListener(&events);
        // The batch is kept open while tree and events are compared. The new layer has no strokes,
        // so after EndOperations there would be nothing left to look at.
        access.BeginOperations(GR_DrawingAccess::kTopological);
        const UT_Node* reference = c.reference.empty() ? nullptr : drawing.GetNodeAt(c.reference);
        GR_Layer* layer = c.above ? access.CreateLayerAbove(GR_Layer::kPen, reference)
                                  : access.CreateLayerUnder(GR_Layer::kPen, reference);
        EXPECT_NE(layer, nullptr) << c.name;
        if (!layer)
            continue;
        EXPECT_EQ(layer->GetLayerType(), GR_Layer::kPen) << c.name;
        EXPECT_EQ(Tree(drawing), c.tree) << c.name;
        EXPECT_EQ(events.Describe(), c.events) << c.name;
        // Left empty, the batch takes it away again.
        access.EndOperations(true);
        // Only the layers A and B remain, which shows that the unused layer went and the ones with
        // strokes stayed.
        EXPECT_EQ(drawing.GetLayerCount(), 2u) << c.name;
        access.RemoveListener(&events);
    }
}

// Creation on an empty drawing has to make the root as well, and a request for an impossible place
// has to return null without leaving anything behind.
TEST_F(GRDrawingAccessNodes, CreateOnAnEmptyDrawingAndAtPlacesThatDoNotExist)
{
    m_access.AddListener(&m_events);
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    GR_Layer* layer = m_access.CreateLayerAbove(GR_Layer::kBrush, nullptr);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(m_drawing.GetRootnode(), nullptr);
    EXPECT_EQ(m_drawing.GetLayerAt(UT_NodePosition {0, 0}), layer);

    // The three places fail for different reasons: index 5 lies past the end of a root with one
    // child, [0,0,3] lies below a layer node, and [0,2] asks for the third text node while there
    // is no text tree.
    EXPECT_EQ(m_access.CreateLayerNodeAt(GR_Layer::kBrush, {0, 5}), nullptr);
    EXPECT_EQ(m_access.CreateGroupNodeAt({0, 0, 3}), nullptr);
    EXPECT_EQ(m_access.CreateTextNodeAt({0, 2}), nullptr);
    EXPECT_EQ(m_drawing.GetLayerCount(), 1u);
    // A refused text node must not leave an empty text root behind. The event check that follows
    // likewise shows that the refusals announced nothing.
    EXPECT_EQ(m_drawing.GetTextRootnode(), nullptr);
    EXPECT_EQ(m_events.Describe(), "0@[0,0]");

    // Text nodes make no events.
    GR_TextNode* text = m_access.CreateTextNodeAt({0, 0});
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->m_textLayer, nullptr);
    GR_TextLayer* above = m_access.CreateTextLayerAbove(text);
    EXPECT_EQ(above, m_drawing.GetTopTextNode()->m_textLayer);
    EXPECT_EQ(m_events.Describe(), "0@[0,0]");
    m_access.EndOperations(true);
    m_access.RemoveListener(&m_events);
}

// A destination is given in positions as they are before the move, while the event reports where
// the node ends up. Moving A from [0,0] to [0,3] lands at [0,2], because taking A out shifts the
// later siblings down by one.
TEST_F(GRDrawingAccessNodes, MoveNode)
{
    // Tree "A(BC)D": the group at [0,1].
    struct Case
    {
        const char* name;
        // Names the gap to insert into, so the index just past the last child is valid: with three
        // nodes at the top level, [0,3] means on top and [0,9] is refused.
        UT_NodePosition destination;
        UT_NodePosition source;
        // The expected return value. Moving a node to its own position still answers true although
        // nothing changes and no event is sent; false is for places that do not exist and for a
        // group moved into itself.
        bool moved;
        std::string tree;
        std::string events;
    };
    const std::vector<Case> cases = {
        {"to the top", {0, 3}, {0, 0}, true, "(BC)DA", "3@[0,0]>[0,2]"},
        {"to the bottom", {0, 0}, {0, 2}, true, "DA(BC)", "3@[0,2]>[0,0]"},
        {"into the group", {0, 1, 1}, {0, 2}, true, "A(BDC)", "3@[0,2]>[0,1,1]"},
        {"out of the group", {0, 3}, {0, 1, 0}, true, "A(C)DB", "3@[0,1,0]>[0,3]"},
        {"the group up", {0, 3}, {0, 1}, true, "AD(BC)", "3@[0,1]>[0,2]"},
        {"in place", {0, 2}, {0, 2}, true, "A(BC)D", ""},
        {"the group into its own child", {0, 1, 1, 0}, {0, 1}, false, "A(BC)D", ""},
        {"the group into itself", {0, 1, 0}, {0, 1}, false, "A(BC)D", ""},
        {"nothing at the source", {0, 0}, {0, 7}, false, "A(BC)D", ""},
        {"no place at the destination", {0, 9}, {0, 0}, false, "A(BC)D", ""},
    };
    for (const Case& c : cases) {
        GR_VectorDrawingObj drawing;
        Build(drawing, "A(BC)D");
        EXPECT_EQ(Tree(drawing), "A(BC)D");
        GR_DrawingAccess access(nullptr);
        EventListener events;
        access.SetCurrentDrawing(&drawing);
        access.AddListener(&events);
        // In the case out of the group the destination [0,3] is not adjusted: removing B from
        // [0,1,0] shifts only its siblings inside the group, so B really ends at [0,3].
        EXPECT_EQ(access.MoveNode(c.destination, c.source), c.moved) << c.name;
        EXPECT_EQ(Tree(drawing), c.tree) << c.name;
        EXPECT_EQ(events.Describe(), c.events) << c.name;
        access.RemoveListener(&events);
    }
}

// A move between two siblings rather than to an end. Gap 3 lies between C and D before the move;
// once B is taken out of index 1 it lands at index 2, giving "ACBD".
TEST_F(GRDrawingAccessNodes, MoveNodeAmongFourLayers)
{
    AddLayer({0, 0}, 'A');
    GR_Layer* second = AddLayer({0, 1}, 'B');
    AddLayer({0, 2}, 'C');
    AddLayer({0, 3}, 'D');
    m_access.AddListener(&m_events);
    EXPECT_TRUE(m_access.MoveNode({0, 3}, {0, 1}));
    // Comparing the pointer shows that the layer object itself moved and was not replaced by a
    // copy.
    EXPECT_EQ(m_drawing.GetLayerAt(UT_NodePosition {0, 2}), second);
    EXPECT_EQ(Tree(), "ACBD");
    EXPECT_EQ(m_events.Describe(), "3@[0,1]>[0,2]");
    m_access.RemoveListener(&m_events);
}

// Text nodes follow the same gap rule as layer nodes, but the final position comes back through
// the last argument: with three nodes, moving [0,0] to gap 3 yields [0,2].
TEST_F(GRDrawingAccessNodes, MoveTextNode)
{
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, i}, *new GR_TextNode(new GR_TextLayer)));
    GR_TextLayer* first = m_drawing.GetBottomTextNode()->m_textLayer;
    UT_NodePosition result;
    EXPECT_TRUE(m_access.MoveTextNode({0, 3}, {0, 0}, result));
    EXPECT_EQ(result, (UT_NodePosition {0, 2}));
    EXPECT_EQ(m_drawing.GetTopTextNode()->m_textLayer, first);
    // Reset so that the check after the refused move can tell that a failure leaves the result
    // alone.
    result = {};
    EXPECT_FALSE(m_access.MoveTextNode({0, 8}, {0, 0}, result));
    EXPECT_TRUE(result.empty());
    EXPECT_FALSE(m_access.MoveTextNode({0, 0}, {0, 5}, result));
}

// Starts from "A((B))". Removing B leaves the inner group empty, and removing that leaves the
// outer one empty, so the removals are announced from the innermost node outwards.
TEST_F(GRDrawingAccessNodes, ErasingTheOnlyLayerOfAGroupRemovesTheGroup)
{
    AddLayer({0, 0}, 'A');
    AddGroup(m_drawing, {0, 1});
    AddGroup(m_drawing, {0, 1, 0});
    AddLayer({0, 1, 0, 0}, 'B');
    m_access.AddListener(&m_events);
    // A layer node answers true: its layer is erased in a batch.
    EXPECT_TRUE(m_access.EraseNodeAt({0, 1, 0, 0}));
    EXPECT_EQ(Tree(), "A");
    EXPECT_EQ(m_events.Describe(), "1@[0,1,0,0] 1@[0,1,0] 1@[0,1]");

    // Nothing there: nothing happens.
    m_events.m_events.clear();
    EXPECT_FALSE(m_access.EraseNodeAt({0, 4}));
    EXPECT_EQ(m_events.Describe(), "");

    // The last node takes the root with it; the next layer makes a new one.
    EXPECT_TRUE(m_access.EraseNodeAt({0, 0}));
    EXPECT_EQ(m_drawing.GetRootnode(), nullptr);
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    EXPECT_NE(m_access.CreateLayerAbove(GR_Layer::kDefault, nullptr), nullptr);
    // Removing the root sends no event of its own. The new layer gets [0,0] again, now under a
    // fresh root.
    EXPECT_EQ(m_events.Describe(), "1@[0,0] 0@[0,0]");
    m_access.EndOperations(true);
    m_access.RemoveListener(&m_events);
}

// Erasing a group takes its whole subtree in one step, with a single event for the group and none
// for the layers A and B inside it.
TEST_F(GRDrawingAccessNodes, ErasingAGroupNode)
{
    AddGroup(m_drawing, {0, 0});
    AddLayer({0, 0, 0}, 'A');
    AddLayer({0, 0, 1}, 'B');
    AddLayer({0, 1}, 'C');
    // Read before the erase, as the later check is relative: A and B carry one stroke each from
    // AddLayer, so the count must fall by two.
    const size_t strokes = m_access.GetGeometricHashTable()->GetNumStrokes();
    m_access.AddListener(&m_events);
    // Any other node answers false, whatever happened.
    EXPECT_FALSE(m_access.EraseNodeAt({0, 0}));
    EXPECT_EQ(Tree(), "C");
    EXPECT_EQ(m_events.Describe(), "1@[0,0]");
    // The index forgot the strokes of the removed layers.
    EXPECT_EQ(m_access.GetGeometricHashTable()->GetNumStrokes(), strokes - 2);
    m_access.RemoveListener(&m_events);
}

// Starts from a text node beside two nested groups that hold a second one. Erasing the inner text
// node must take both groups with it, leaving one child under the text root; erasing the last text
// node must take the root too.
TEST_F(GRDrawingAccessNodes, EraseTextNodeRemovesGroupsLeftEmpty)
{
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 0}, *new GR_TextNode(new GR_TextLayer)));
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 1}, *new UT_Node));
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 1, 0}, *new UT_Node));
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 1, 0, 0}, *new GR_TextNode(new GR_TextLayer)));
    EXPECT_TRUE(m_access.EraseTextNodeAt({0, 1, 0, 0}));
    ASSERT_NE(m_drawing.GetTextRootnode(), nullptr);
    EXPECT_EQ(m_drawing.GetTextRootnode()->CountImmediateChildren(), 1u);
    EXPECT_TRUE(m_access.EraseTextNodeAt({0, 0}));
    EXPECT_EQ(m_drawing.GetTextRootnode(), nullptr);
    // Nothing there is still an answer of true.
    EXPECT_TRUE(m_access.EraseTextNodeAt({0, 0}));
}

// Applies the three whole-layer edits in sequence to one drawing, so each step depends on the
// result of the previous one.
TEST_F(GRDrawingAccessNodes, WholeLayerEdits)
{
    GR_Layer* a = AddLayer({0, 0}, 'A');
    GR_Layer* b = AddLayer({0, 1}, 'B');
    AddLayer({0, 2}, 'C');
    grtest::AddLine(*a, grtest::Polyline({{0, 50}, {10, 50}}));
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 0}, *new GR_TextNode(new GR_TextLayer)));

    // Strokes go from the first argument to the second. A had two and B one, so B ends with three,
    // and A, now empty, leaves the tree.
    m_access.Move(a, b);
    EXPECT_EQ(Tree(), "BC");
    EXPECT_EQ(b->GetNumStrokes(), 3u);

    m_access.Erase(b);
    EXPECT_EQ(Tree(), "C");

    m_access.Clear();
    EXPECT_EQ(m_drawing.GetLayerCount(), 0u);
    // Clear empties the layers but leaves the text tree alone, which is why a text node was added
    // at the start.
    EXPECT_NE(m_drawing.GetBottomTextNode(), nullptr);
}

// The node is built by hand because AddLayer would give it a stroke. With no stroke to erase, the
// removal has to come from the layer being empty.
TEST_F(GRDrawingAccessNodes, ErasingALayerWithoutStrokesRemovesIt)
{
    AddLayer({0, 0}, 'A');
    auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 1}, *node));
    EXPECT_TRUE(m_access.EraseNodeAt({0, 1}));
    EXPECT_EQ(Tree(), "A");
}

// Merging puts the strokes of the chosen layers into a new layer on top, and the chosen layers
// disappear. If their types differ the result is kDefault: brush and pen give kDefault, while two
// brushes stay kBrush.
TEST_F(GRDrawingAccessNodes, MergeGivesTheCommonTypeOrZero)
{
    using T = GR_Layer::LayerType;
    struct Case
    {
        const char* name;
        std::vector<T> types;
        std::vector<size_t> merged; // indexes of the layers merged
        // Expected both from GetLayerType on the set and on the merged layer itself. The empty set
        // answers kDefault, and merging it leaves the tree as it was.
        T type;
        std::string tree;
    };
    const std::vector<Case> cases = {
        {"same types", {T::kBrush, T::kPen, T::kBrush}, {0, 2}, T::kBrush, "B+"},
        {"mixed types", {T::kBrush, T::kPen, T::kBrush}, {0, 1}, T::kDefault, "C+"},
        {"all, mixed", {T::kBrush, T::kPen, T::kBrush}, {0, 1, 2}, T::kDefault, "+"},
        {"one layer", {T::kPen, T::kBrush}, {0}, T::kPen, "B+"},
        {"nothing", {T::kPen, T::kBrush}, {}, T::kDefault, "AB"},
    };
    for (const Case& c : cases) {
        // A new layer may take the address of a named one of an earlier case.
        m_names.clear();
        GR_VectorDrawingObj drawing;
        GR_DrawingAccess access(nullptr);
        access.SetCurrentDrawing(&drawing);
        std::vector<GR_Layer*> layers;
        size_t strokes = 0;
        for (uint32_t i = 0; i < c.types.size(); ++i)
            layers.push_back(AddLayerTo(drawing, {0, i}, static_cast<char>('A' + i), c.types[i]));
        GR_DrawingAccess::LayerSet set;
        // Strokes are counted before the merge, since the chosen layers are gone afterwards and
        // their pointers must not be used again. Even a single chosen layer is replaced by a new
        // one, as "B+" shows.
        for (size_t index : c.merged) {
            set.insert(layers[index]);
            strokes += layers[index]->GetNumStrokes();
        }
        EXPECT_EQ(access.GetLayerType(set), c.type) << c.name;
        access.Merge(set);
        EXPECT_EQ(Tree(drawing), c.tree) << c.name;
        if (!c.merged.empty()) {
            EXPECT_NE(drawing.GetTopLayer(), nullptr) << c.name;
            if (!drawing.GetTopLayer())
                continue;
            EXPECT_EQ(drawing.GetTopLayer()->GetLayerType(), c.type) << c.name;
            EXPECT_EQ(drawing.GetTopLayer()->GetNumStrokes(), strokes) << c.name;
        }
    }
}

// Without a set, Merge takes the layers of the whole drawing, including those inside groups.
TEST_F(GRDrawingAccessNodes, MergeAllOfTheDrawing)
{
    AddLayer({0, 0}, 'A', GR_Layer::kBrush);
    AddGroup(m_drawing, {0, 1});
    AddLayer({0, 1, 0}, 'B', GR_Layer::kBrush);
    m_access.Merge();
    // The group left empty goes with its last layer.
    EXPECT_EQ(Tree(), "+");
    EXPECT_EQ(m_drawing.GetTopLayer()->GetLayerType(), GR_Layer::kBrush);
    EXPECT_EQ(m_drawing.GetTopLayer()->GetNumStrokes(), 2u);
}

// This form of CreateLayerAbove fills the new layer from a list of strokes. The list comes back
// empty whether or not a layer results, so the caller must not use or delete the pointers
// afterwards.
TEST_F(GRDrawingAccessNodes, CreateLayerAboveWithStrokes)
{
    GR_Layer* a = AddLayer({0, 0}, 'A');
    AddLayer({0, 1}, 'B');

    std::vector<GR_StrokeData*> data {new GR_StrokeData(grtest::LineData(grtest::Polyline({{0, 0}, {5, 5}})))};
    GR_Layer* created = m_access.CreateLayerAbove(data, GR_Layer::kPen, a);
    EXPECT_TRUE(data.empty());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Tree(), "A+B");
    EXPECT_EQ(created->GetNumStrokes(), 1u);

    // Only degenerate strokes: the layer does not survive its batch.
    data = {new GR_StrokeData(grtest::Data(grtest::Polyline({{3, 3}}))),
        new GR_StrokeData(grtest::Data(grtest::Polyline({{4, 4}, {4, 4}})))};
    // One list entry has a single point and the other two equal points, so neither leaves a stroke
    // behind. The layer ends up empty, null is returned and the tree keeps its earlier shape.
    EXPECT_EQ(m_access.CreateLayerAbove(data, GR_Layer::kPen, nullptr), nullptr);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(Tree(), "A+B");

    // The cast picks the overload taking a text layer, since a bare nullptr would fit the node
    // overload just as well. This first call also makes a bottom text node, so the next comparison
    // has one to read whichever operand is evaluated first.
    EXPECT_NE(m_access.CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr)), nullptr);
    EXPECT_NE(m_access.CreateTextLayerAbove(static_cast<const GR_TextLayer*>(nullptr)),
        m_drawing.GetBottomTextNode()->m_textLayer);
}

// Paste ------------------------------------------------------------------------

class GRDrawingAccessPaste : public GRDrawingAccessNodes
{
protected:
    GRDrawingAccessPaste()
    {
        // Source "L T (M)": two strokes sharing colour references in L, a
        // text node placed among the layers, a group with M, and a text
        // tree of its own.
        m_red = GR_Color::CreateWith(UT_Id(11));
        m_blue = GR_Color::CreateWith(UT_Id(12));
        // Nodes are inserted from the bottom up and groups before their children, because a
        // position must already have a parent when something is put there.
        auto* l = new GR_LayerNode(new GR_Layer(&m_source, GR_Layer::kBrush));
        m_source.InsertNodeAt({0, 0}, *l);
        AddColouredStroke(*l->m_layer, 0, m_red, m_red);
        AddColouredStroke(*l->m_layer, 1, m_red, m_blue);
        m_source.InsertNodeAt({0, 1}, *new GR_TextNode(new GR_TextLayer));
        m_source.InsertNodeAt({0, 2}, *new UT_Node);
        auto* m = new GR_LayerNode(new GR_Layer(&m_source, GR_Layer::kPen));
        m_source.InsertNodeAt({0, 2, 0}, *m);
        AddColouredStroke(*m->m_layer, 2, m_blue, nullptr);
        m_source.InsertTextNodeAt({0, 0}, *new GR_TextNode(new GR_TextLayer));
    }

    // Inserts a horizontal stroke at y = 10 * k with the given side colours; a null pointer leaves
    // that side without one. Different k give different paths, so the strokes of the source do not
    // share any path.
    void AddColouredStroke(GR_Layer& layer, int k, const UT_SharedPtr<GR_Color>& side0,
        const UT_SharedPtr<GR_Color>& side1)
    {
        GR_StrokeData data = grtest::LineData(grtest::Polyline({{0, 10.0 * k}, {10, 10.0 * k}}));
        data.m_color0 = side0;
        data.m_color1 = side1;
        ASSERT_TRUE(layer.Insert(data));
    }

    // Collects strokes from the bottom layer upwards, going through groups as well. For the pasted
    // source this gives the order k = 0, 1, 2, on which ExpectPastedColours relies for its
    // indexes.
    std::vector<GR_VectorStroke*> Strokes(const GR_VectorDrawingObj& drawing) const
    {
        std::vector<GR_VectorStroke*> strokes;
        for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            for (GR_VectorStroke* stroke : *node->m_layer)
                strokes.push_back(stroke);
        return strokes;
    }

    // Gathers the distinct colour objects by address, not by colour id, since two separate objects
    // may carry the same id. Sides without a colour are skipped.
    std::set<const GR_Color*> Colours(const GR_VectorDrawingObj& drawing) const
    {
        std::set<const GR_Color*> colours;
        for (GR_VectorStroke* stroke : Strokes(drawing))
            for (auto side : {GR_VectorStroke::Side0, GR_VectorStroke::Side1})
                if (stroke->GetColor(side))
                    colours.insert(stroke->GetColor(side).Get());
        return colours;
    }

    // The pasted strokes keep their colours and which of them share one.
    void ExpectPastedColours(const std::vector<GR_VectorStroke*>& pasted)
    {
        // Must stop here on a wrong count, as the lines below index the first three strokes.
        ASSERT_EQ(pasted.size(), 3u);
        // One red and one blue object are taken as references, and the other sides are compared
        // with them by pointer. Equal ids alone would not show that the pasted strokes still share
        // a colour object the way the source strokes do.
        const GR_Color* red = pasted[0]->GetColor(GR_VectorStroke::Side0).Get();
        const GR_Color* blue = pasted[1]->GetColor(GR_VectorStroke::Side1).Get();
        ASSERT_NE(red, nullptr);
        ASSERT_NE(blue, nullptr);
        EXPECT_EQ(red->GetColorID(), UT_Id(11));
        EXPECT_EQ(blue->GetColorID(), UT_Id(12));
        EXPECT_EQ(pasted[0]->GetColor(GR_VectorStroke::Side1).Get(), red);
        EXPECT_EQ(pasted[1]->GetColor(GR_VectorStroke::Side0).Get(), red);
        EXPECT_EQ(pasted[2]->GetColor(GR_VectorStroke::Side0).Get(), blue);
        EXPECT_EQ(pasted[2]->GetColor(GR_VectorStroke::Side1).Get(), nullptr);
        ExpectNoColourSharedWithTheSource();
    }

    void ExpectNoColourSharedWithTheSource()
    {
        for (const GR_Color* colour : Colours(m_source))
            EXPECT_EQ(Colours(m_drawing).count(colour), 0u) << "a colour reference is shared with the source";
    }

    GR_VectorDrawingObj m_source;
    UT_SharedPtr<GR_Color> m_red;
    UT_SharedPtr<GR_Color> m_blue;
};

// The source's [0,1] is a text node among the layers and is left out here, so the group that sat
// at [0,2] arrives at [0,1].
TEST_F(GRDrawingAccessPaste, IntoAnEmptyDrawingCopiesLayersButNoText)
{
    m_access.AddListener(&m_events);
    m_access.Paste(&m_source);
    EXPECT_EQ(Tree(), "+(+)");
    EXPECT_EQ(m_drawing.GetTextRootnode(), nullptr);
    // A group is announced after its children.
    EXPECT_EQ(m_events.Describe(), "0@[0,0] 0@[0,1,0] 0@[0,1]");
    // A plain number counts layers from the bottom across groups, unlike a position: layer 1 is
    // the one inside the group at [0,1,0].
    EXPECT_EQ(m_drawing.GetLayerAt(0u)->GetLayerType(), GR_Layer::kBrush);
    EXPECT_EQ(m_drawing.GetLayerAt(1u)->GetLayerType(), GR_Layer::kPen);
    ExpectPastedColours(Strokes(m_drawing));
    // The source is left as it was.
    EXPECT_EQ(Strokes(m_source).size(), 3u);
    EXPECT_EQ(m_source.GetSharedPaths().size(), 3u);
    EXPECT_EQ(m_drawing.GetSharedPaths().size(), 3u);
    EXPECT_TRUE(m_drawing.IsDrawingModified());
    m_access.RemoveListener(&m_events);
}

// Differs from the empty target in two ways: the text node of the source is copied, and the group
// is announced before its child instead of after it.
TEST_F(GRDrawingAccessPaste, IntoANonEmptyDrawingAlsoCopiesText)
{
    AddLayer({0, 0}, 'A');
    ASSERT_TRUE(m_drawing.InsertTextNodeAt({0, 0}, *new GR_TextNode(new GR_TextLayer)));
    const GR_Matrix2x3 placed = GR_Matrix2x3::CreateTranslate(GR_Vector2d(3.0, 4.0));
    // This text node sits in the source's layer tree, not in its text tree. The translation marks
    // it, so that it can be recognised once it has become the top text node.
    dynamic_cast<GR_TextNode*>(m_source.GetNodeAt({0, 1}))->m_textLayer->setTransform(placed);
    // m_red keeps this object alive, so a new colour cannot be given the same address and the
    // comparison after the paste is reliable.
    const GR_Color* before = m_red.Get();
    GR_VectorStroke* own = m_drawing.GetBottomLayer()->GetStrokes().front();
    own->SetColor(m_red, GR_VectorStroke::Side0);

    m_access.AddListener(&m_events);
    m_access.Paste(&m_source);
    // The text node is placed on top of the text, not among the layers.
    EXPECT_EQ(Tree(), "A+(+)");
    EXPECT_EQ(m_events.Describe(), "0@[0,1] 0@[0,2] 0@[0,2,0]");
    ASSERT_NE(m_drawing.GetTopTextNode(), nullptr);
    // Different top and bottom nodes show that the pasted text joined the existing text node and
    // did not replace it.
    EXPECT_NE(m_drawing.GetTopTextNode(), m_drawing.GetBottomTextNode());
    EXPECT_EQ(m_drawing.GetTopTextNode()->m_textLayer->getTransform(), placed);

    // The pasted strokes pass through the batch's colour resolution, which
    // decides their side colours.
    EXPECT_EQ(Strokes(m_drawing).size(), 4u);
    ExpectNoColourSharedWithTheSource();
    // The drawing's own references are renewed as well.
    EXPECT_NE(own->GetColor(GR_VectorStroke::Side0).Get(), before);
    EXPECT_EQ(own->GetColor(GR_VectorStroke::Side0)->GetColorID(), UT_Id(11));
    m_access.RemoveListener(&m_events);
}

// The tree being copied is also the one being extended, yet the result must be one copy of A with
// one stroke.
TEST_F(GRDrawingAccessPaste, ADrawingIntoItself)
{
    AddLayer({0, 0}, 'A');
    m_access.Paste(&m_drawing);
    EXPECT_EQ(Tree(), "A+");
    EXPECT_EQ(m_drawing.GetLayerAt(1u)->GetNumStrokes(), 1u);
    // Nothing to paste: nothing changes.
    GR_VectorDrawingObj empty;
    m_access.Paste(&empty);
    m_access.Paste(nullptr);
    EXPECT_EQ(Tree(), "A+");
}

// Queries ------------------------------------------------------------------------

TEST_F(GRDrawingAccessNodes, GetClosestPoint)
{
    // Besides the two strokes below, layer A holds its own at y = 110. It is too far away to win:
    // from (0, 50) it is 60 units off, while the line at y = 4 is 46 off.
    GR_Layer* a = AddLayer({0, 0}, 'A');
    GR_VectorStroke* near = grtest::AddLine(*a, grtest::Polyline({{-10, 4}, {10, 4}}));
    GR_VectorStroke* far = grtest::AddLine(*a, grtest::Polyline({{-10, -6}, {10, -6}}));
    struct Case
    {
        const char* name;
        GR_Point2d point;
        // Limits and expected distances are squared. From (0, -12) the line at y = -6 is 6 away,
        // so its 36 fails a limit of 25 and passes one of 37.
        double maxDistanceSq;
        // Null means that no stroke is expected within the limit; the result is then not examined.
        GR_VectorStroke* stroke;
        double distanceSq;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"4 units away within 25", {0, 0}, 25.0, near, 16.0},
        {"6 units away beyond 25", {0, -12}, 25.0, nullptr, 0.0},
        {"6 units away within 37", {0, -12}, 37.0, far, 36.0},
        {"the nearer of two", {0, -0.5}, 100.0, near, 20.25},
        {"on the stroke", {5, 4}, 1.0, near, 0.0},
        {"past the stroke's end", {13, 4}, 25.0, near, 9.0},
        {"unbounded", {0, 50}, inf, near, 46.0 * 46.0},
        {"nothing within 0", {0, 0}, 0.0, nullptr, 0.0},
        {"a negative distance", {0, 0}, -1.0, nullptr, 0.0},
    };
    for (const Case& c : cases) {
        std::pair<GR_VectorStroke*, double> result {nullptr, -1.0};
        const bool found = m_access.GetClosestPoint(c.point, c.maxDistanceSq, result);
        EXPECT_EQ(found, c.stroke != nullptr) << c.name;
        if (!c.stroke)
            continue;
        EXPECT_EQ(result.first, c.stroke) << c.name;
        // The second part of the result is a parameter on the path, so it is turned into a point
        // first. For (13, 4) that point is the stroke's end (10, 4), giving a squared distance of
        // 9.
        const GR_Point2d at = result.first->GetPath().Evaluate(result.second);
        const double dx = at.m_x - c.point.m_x;
        const double dy = at.m_y - c.point.m_y;
        EXPECT_DOUBLE_EQ(dx * dx + dy * dy, c.distanceSq) << c.name;
    }
}

// Covers an empty drawing, an access without a drawing, and two strokes on one shared path, where
// the stroke of the lower layer is returned. The point nearest to (5, 1) is the middle of the
// line, hence the parameter 0.5.
TEST_F(GRDrawingAccessNodes, GetClosestPointOfSharedPathsAndEmptyDrawings)
{
    std::pair<GR_VectorStroke*, double> result {nullptr, 0.0};
    EXPECT_FALSE(m_access.GetClosestPoint({0, 0}, 100.0, result));
    GR_DrawingAccess unbound(nullptr);
    EXPECT_FALSE(unbound.GetClosestPoint({0, 0}, 100.0, result));

    // Equal paths in two layers share one: the first stroke answers.
    GR_Layer* a = AddLayer({0, 0}, 'A');
    GR_Layer* b = AddLayer({0, 1}, 'B');
    GR_VectorStroke* first = grtest::AddLine(*a, grtest::Polyline({{0, 0}, {10, 0}}));
    grtest::AddLine(*b, grtest::Polyline({{0, 0}, {10, 0}}));
    EXPECT_TRUE(m_access.GetClosestPoint({5, 1}, 4.0, result));
    EXPECT_EQ(result.first, first);
    EXPECT_DOUBLE_EQ(result.second, 0.5);
}

// The strokes stand in different relations to a square lasso from 0 to 10: fully inside, starting
// inside, passing through with both ends outside, fully outside, and closed around it without
// touching it.
TEST_F(GRDrawingAccessNodes, GetIntersectingVectorStroke)
{
    GR_Layer* a = AddLayer({0, 0}, 'A');
    GR_VectorStroke* inside = grtest::AddLine(*a, grtest::Polyline({{2, 2}, {4, 3}}));
    GR_VectorStroke* headIn = grtest::AddLine(*a, grtest::Polyline({{5, 5}, {30, 5}}));
    GR_VectorStroke* crossing = grtest::AddLine(*a, grtest::Polyline({{-5, 8}, {15, 8}}));
    GR_VectorStroke* outside = grtest::AddLine(*a, grtest::Polyline({{20, 20}, {25, 22}}));
    // A closed stroke around the whole lasso.
    GR_VectorStroke* around
        = grtest::AddLine(*a, grtest::Polyline({{-3, -3}, {13, -3}, {13, 13}, {-3, 13}, {-3, -3}}));
    ASSERT_TRUE(inside && headIn && crossing && outside && around);
    const GR_BezierPath2d lasso = grtest::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});

    GR_DrawingAccess::StrokeSet out;
    m_access.GetIntersectingVectorStroke(lasso, out, false);
    EXPECT_EQ(out, (GR_DrawingAccess::StrokeSet {inside, headIn, crossing}));

    out.clear();
    // The last argument decides about closed strokes that enclose the lasso: with true the
    // surrounding square from -3 to 13 is reported too, with false it is not.
    m_access.GetIntersectingVectorStroke(lasso, out, true);
    EXPECT_EQ(out, (GR_DrawingAccess::StrokeSet {inside, headIn, crossing, around}));

    // Lassos of one point or none hold nothing.
    for (const GR_BezierPath2d& degenerate : {grtest::Polyline({{3, 3}}), GR_BezierPath2d()}) {
        out.clear();
        m_access.GetIntersectingVectorStroke(degenerate, out, false);
        EXPECT_TRUE(out.empty());
    }

    // What the caller had stays; no drawing empties the set.
    out = {outside};
    // Results are added to the set passed in, so callers that want a fresh answer must clear it
    // first, as the steps above do. Without a drawing, however, the set is emptied.
    m_access.GetIntersectingVectorStroke(grtest::Polyline({{100, 100}, {101, 100}, {100, 101}}), out, false);
    EXPECT_EQ(out, (GR_DrawingAccess::StrokeSet {outside}));
    GR_DrawingAccess unbound(nullptr);
    unbound.GetIntersectingVectorStroke(lasso, out, true);
    EXPECT_TRUE(out.empty());
}

// Id and thickness are the same for every stroke made here, so two strokes can differ in style
// only by their line type.
GR_StrokeData StyledData(
    const GR_BezierPath2d& path, GR_LineStyle::LineType type, bool headStop = false, bool tailStop = false)
{
    GR_StrokeData data = grtest::Data(path);
    data.m_lineStyle = GR_LineStyle(type, UT_Id(3), 2.0f);
    data.m_headStop = headStop;
    data.m_tailStop = tailStop;
    return data;
}

TEST_F(GRDrawingAccessNodes, FindConnectedLineStyles)
{
    // Built by hand because AddLayer would add a stroke of its own to the layer.
    auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 0}, *node));
    GR_Layer& layer = *node->m_layer;
    const auto add = [&](GR_BezierPath2d path, GR_LineStyle::LineType type, bool headStop = false,
                         bool tailStop = false) {
        GR_StrokeData data = StyledData(path, type, headStop, tailStop);
        EXPECT_TRUE(layer.Insert(data));
        // Relies on Insert appending, so that the last stroke is the one just added.
        return layer.GetStrokes().back();
    };
    // a - b in one style, cut at (20, 0) from c of the same style; d of
    // another style leaves the joint of a and b and meets f, of the first
    // style, at (10, 10); g continues a at (0, 0).
    GR_VectorStroke* a = add(grtest::Polyline({{0, 0}, {10, 0}}), GR_LineStyle::kColoredLine);
    GR_VectorStroke* b = add(grtest::Polyline({{10, 0}, {20, 0}}), GR_LineStyle::kColoredLine, false, true);
    GR_VectorStroke* c = add(grtest::Polyline({{20, 0}, {20, 10}}), GR_LineStyle::kColoredLine, true);
    GR_VectorStroke* d = add(grtest::Polyline({{10, 0}, {10, 10}}), GR_LineStyle::kThickLine);
    GR_VectorStroke* f = add(grtest::Polyline({{10, 10}, {0, 10}}), GR_LineStyle::kColoredLine);
    GR_VectorStroke* g = add(grtest::Polyline({{0, -10}, {0, 0}}), GR_LineStyle::kColoredLine);

    struct Case
    {
        const char* name;
        GR_VectorStroke* from;
        GR_DrawingAccess::StrokeSet found;
    };
    // From a the search reaches b through (10, 0) and g through (0, 0). It ends at (20, 0), where
    // b has its tail stop and c its head stop. The joint at (10, 10) does not link f to d, since
    // their styles differ.
    const std::vector<Case> cases = {
        {"through joints up to the cut", a, {a, b, g}},
        {"from the far end", g, {a, b, g}},
        {"from beyond the cut", c, {c}},
        {"another style", d, {d}},
        {"alone in its style", f, {f}},
    };
    for (const Case& k : cases) {
        GR_DrawingAccess::StrokeSet out;
        m_access.FindConnectedLineStyles(k.from, out);
        EXPECT_EQ(out, k.found) << k.name;
    }
    GR_DrawingAccess::StrokeSet out;
    // A stroke already collected adds nothing.
    out = {f};
    m_access.FindConnectedLineStyles(f, out);
    EXPECT_EQ(out, (GR_DrawingAccess::StrokeSet {f}));
    m_access.FindConnectedLineStyles(nullptr, out);
    // A null start is ignored and leaves the collected strokes in place.
    EXPECT_EQ(out.size(), 1u);
}

// The search starts at one end of 100,000 joined strokes and must return every one of them. A
// search that called itself for each neighbour would nest about as deep as the chain is long and
// could exhaust the stack.
TEST_F(GRDrawingAccessNodes, FindConnectedLineStylesAlongAVeryLongChain)
{
    auto* node = new GR_LayerNode(new GR_Layer(&m_drawing, GR_Layer::kDefault));
    ASSERT_TRUE(m_drawing.InsertNodeAt({0, 0}, *node));
    constexpr int kStrokes = 100000;
    for (int i = 0; i < kStrokes; ++i) {
        // A zigzag keeps every joint at two distinct tangents.
        GR_StrokeData data = StyledData(
            grtest::Polyline({{double(i), double(i % 2)}, {double(i + 1), double((i + 1) % 2)}}),
            GR_LineStyle::kColoredLine);
        ASSERT_TRUE(node->m_layer->Insert(data));
    }
    GR_DrawingAccess::StrokeSet out;
    m_access.FindConnectedLineStyles(node->m_layer->GetStrokes().front(), out);
    EXPECT_EQ(out.size(), static_cast<size_t>(kStrokes));
}

// The eraser needs the end-of-batch cutting and colour steps for its full
// effect; what it does before them is checked here.
TEST_F(GRDrawingAccessNodes, EraserReachesOnlyTheLayersItOverlaps)
{
    // The strokes from AddLayer lie at y = 110 for A and y = 120 for B. The eraser runs from y =
    // 115 to 125 at x = 5, so it crosses B's stroke and stays clear of A's.
    GR_Layer* a = AddLayer({0, 0}, 'A');
    GR_Layer* b = AddLayer({0, 1}, 'B');
    const size_t aStrokes = a->GetNumStrokes();
    const size_t bStrokes = b->GetNumStrokes();
    m_access.AddListener(&m_events);
    // Across layer B's own stroke at y = 120.
    GR_StrokeData eraser = grtest::Data(grtest::Polyline({{5, 115}, {5, 125}}));
    eraser.m_color0 = GR_Color::CreateWith(UT_Id(1));
    std::vector<GR_StrokeData*> data {new GR_StrokeData(eraser)};
    m_access.Erase(data);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(a->GetNumStrokes(), aStrokes);
    EXPECT_GT(b->GetNumStrokes(), bStrokes) << "the eraser cuts the stroke it crosses";
    // Reads the raw events because Describe leaves out changes, and a change reported for layer A
    // at [0,0] would be just the kind of touch this check is meant to catch.
    for (const Event& event : m_events.m_events)
        EXPECT_NE(event.m_positions[0], (UT_NodePosition {0, 0})) << "layer A was touched";
    m_access.RemoveListener(&m_events);
}

} // namespace

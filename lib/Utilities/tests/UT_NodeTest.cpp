/*
 * Checks that UT_Node trees keep their parent links, sibling links and indexes consistent while
 * nodes are added, moved, detached and deleted. Positions are paths of child indexes that start
 * with 0 for the root, and the tests convert nodes to positions and back. A parent deletes its
 * children, so most tests own just the root. Named nodes write to a shared log as they are
 * destroyed, which makes the order of deletion visible.
 */
#include "UT_Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A node with a name that logs its deletion.
class Named : public UT_Node
{
public:
    Named(std::string name_, std::vector<std::string>* deleted_ = nullptr)
        : name(std::move(name_))
        , deleted(deleted_)
    { }
    ~Named() override
    {
        // This body runs before the base class destructor, so a node's name is logged ahead of
        // those of the children deleted with it.
        if (deleted)
            deleted->push_back(name);
    }
    std::string name;
    std::vector<std::string>* deleted;
};

std::string NameOf(const UT_Node* node)
{
    // The cast is unchecked, so each node handed to this helper must be a Named.
    return node ? static_cast<const Named*>(node)->name : "null";
}

// Names of the children, each with its index, e.g. "a0 b1".
std::string Children(const UT_Node& parent)
{
    std::string out;
    for (const UT_Node* c = parent.GetFirstChild(); c; c = c->GetNextSibling()) {
        if (!out.empty())
            out += ' ';
        out += NameOf(c) + std::to_string(c->GetIndex());
        // The back links are checked on every walk, so a wrong parent or previous pointer fails
        // the calling test even when names and indexes match.
        EXPECT_EQ(c->GetParent(), &parent);
        if (c->GetNextSibling()) {
            EXPECT_EQ(c->GetNextSibling()->GetPreviousSibling(), c);
        }
    }
    return out;
}

// root
//  +- a
//  |   +- a0
//  |   +- a1
//  +- b
//  +- c
//      +- c0
//          +- c00
struct Tree
{
    Tree()
    {
        root = new Named("root", &deleted);
        a = add(*root, "a");
        a0 = add(*a, "a0");
        a1 = add(*a, "a1");
        b = add(*root, "b");
        c = add(*root, "c");
        c0 = add(*c, "c0");
        c00 = add(*c0, "c00");
    }
    // Deleting the root takes the whole linked tree with it. It happens in the destructor body,
    // while the deleted log that the nodes write to still exists. A node that a test detaches is
    // no longer reached from here and needs another owner.
    ~Tree() { delete root; }
    Named* add(UT_Node& parent, const std::string& name)
    {
        auto* n = new Named(name, &deleted);
        parent.AppendChild(*n);
        return n;
    }

    std::vector<std::string> deleted;
    Named* root;
    Named *a, *a0, *a1, *b, *c, *c0, *c00;
};

} // namespace

TEST(UTNode, AppendedChildrenAreNumberedAndPositioned)
{
    Named root("root");
    auto* first = new Named("x");
    auto* second = new Named("y");
    auto* third = new Named("z");
    root.AppendChild(*first);
    root.AppendChild(*second);
    root.AppendChild(*third);
    EXPECT_EQ(Children(root), "x0 y1 z2");
    EXPECT_EQ(UT_NodePosition(first), (UT_NodePosition {0, 0}));
    EXPECT_EQ(UT_NodePosition(second), (UT_NodePosition {0, 1}));
    EXPECT_EQ(UT_NodePosition(third), (UT_NodePosition {0, 2}));
    auto* grandchild = new Named("g");
    second->AppendChild(*grandchild);
    // Read from the left: 0 is the root, 1 its second child y, and the last 0 the first child of
    // y.
    EXPECT_EQ(UT_NodePosition(grandchild), (UT_NodePosition {0, 1, 0}));
    EXPECT_EQ(UT_NodePosition(&root), (UT_NodePosition {0}));
    EXPECT_TRUE(UT_NodePosition(nullptr).empty());
    EXPECT_EQ(root.CountImmediateChildren(), 3u);
    EXPECT_EQ(grandchild->GetRootnode(), &root);
    EXPECT_EQ(first->GetLastNext(), third);
    EXPECT_EQ(root.GetChildAt(2), third);
    EXPECT_EQ(root.GetChildAt(3), nullptr);
}

TEST(UTNode, LinkingAndDetachingRenumberSiblings)
{
    const struct
    {
        const char* name;
        // The lambdas capture nothing and so convert to this plain function pointer. They get all
        // five nodes, of which fresh is the one not yet linked.
        void (*change)(UT_Node& root, UT_Node& x, UT_Node& y, UT_Node& z, UT_Node& fresh);
        const char* children;
    } cases[] = {
        {"detach middle", [](UT_Node&, UT_Node&, UT_Node& y, UT_Node&, UT_Node&) { y.DetachFromGraph(); }, "x0 z1"},
        {"detach first", [](UT_Node&, UT_Node& x, UT_Node&, UT_Node&, UT_Node&) { x.DetachFromGraph(); }, "y0 z1"},
        {"detach last", [](UT_Node&, UT_Node&, UT_Node&, UT_Node& z, UT_Node&) { z.DetachFromGraph(); }, "x0 y1"},
        {"pre-append", [](UT_Node& r, UT_Node&, UT_Node&, UT_Node&, UT_Node& f) { r.PreAppendChild(f); },
            "f0 x1 y2 z3"},
        {"add before first", [](UT_Node&, UT_Node& x, UT_Node&, UT_Node&, UT_Node& f) { x.AddBefore(f); },
            "f0 x1 y2 z3"},
        {"add before middle", [](UT_Node&, UT_Node&, UT_Node& y, UT_Node&, UT_Node& f) { y.AddBefore(f); },
            "x0 f1 y2 z3"},
        {"add after middle", [](UT_Node&, UT_Node&, UT_Node& y, UT_Node&, UT_Node& f) { y.AddAfter(f); },
            "x0 y1 f2 z3"},
        {"add after last", [](UT_Node&, UT_Node&, UT_Node&, UT_Node& z, UT_Node& f) { z.AddAfter(f); }, "x0 y1 z2 f3"},
        {"linked node is moved", [](UT_Node&, UT_Node& x, UT_Node&, UT_Node& z, UT_Node&) { z.AddBefore(x); },
            "y0 x1 z2"},
        {"node into its own subtree is refused",
            [](UT_Node& r, UT_Node& x, UT_Node&, UT_Node&, UT_Node&) { x.AppendChild(r); }, "x0 y1 z2"},
        {"node under itself is refused", [](UT_Node&, UT_Node& x, UT_Node&, UT_Node&, UT_Node&) { x.AppendChild(x); },
            "x0 y1 z2"},
        {"ancestor as sibling is refused", [](UT_Node& r, UT_Node&, UT_Node& y, UT_Node&, UT_Node&) { y.AddAfter(r); },
            "x0 y1 z2"},
    };
    // Each case starts from x0 y1 z2. For the moved node, z.AddBefore(x) first takes x out of the
    // front, so y drops to 0, x lands at 1 and z stays at 2. The refused cases would each close a
    // loop in the tree and must leave it untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The root must be declared before its children. Locals are destroyed in reverse order, so
        // the children unlink themselves first. A root destroyed earlier would try to delete nodes
        // that live on the stack.
        Named root("root");
        Named x("x"), y("y"), z("z"), fresh("f");
        root.AppendChild(x);
        root.AppendChild(y);
        root.AppendChild(z);
        c.change(root, x, y, z, fresh);
        EXPECT_EQ(Children(root), c.children);
        // Matters for the refused cases, where the root was offered as a child or sibling inside
        // its own tree.
        EXPECT_EQ(root.GetParent(), nullptr);
    }
}

TEST(UTNode, DetachedNodeKeepsItsChildren)
{
    Tree t;
    t.c->DetachFromGraph();
    // Once detached, c is out of reach of the Tree destructor, so it is owned here. Being declared
    // after t, it is deleted first, while the log inside t is still alive.
    std::unique_ptr<UT_Node> owned(t.c);
    EXPECT_EQ(t.c->GetParent(), nullptr);
    EXPECT_EQ(t.c->GetNextSibling(), nullptr);
    EXPECT_EQ(t.c->GetPreviousSibling(), nullptr);
    EXPECT_EQ(t.c->GetIndex(), 0u);
    EXPECT_EQ(Children(*t.c), "c00");
    EXPECT_EQ(Children(*t.root), "a0 b1");
}

TEST(UTNode, GetNodeFollowsPositions)
{
    Tree t;
    // The path {0, 2, 0, 0} goes from the root to its third child c, then to c0 and c00. An index
    // past the last child gives null, also when more indexes follow it, as in {0, 5, 0}.
    const struct
    {
        UT_NodePosition position;
        const char* node;
    } cases[] = {
        {{}, "null"},
        {{0}, "root"},
        {{1}, "null"}, // a root has no siblings
        {{0, 2}, "c"},
        {{0, 5}, "null"},
        {{0, 5, 0}, "null"},
        {{0, 0, 1}, "a1"},
        {{0, 0, 2}, "null"},
        {{0, 1, 0}, "null"}, // b has no children
        {{0, 2, 0, 0}, "c00"},
        {{0, 0xFFFFFFFFu}, "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(c.position.GetNode(*t.root)), c.node);
        const UT_Node& constRoot = *t.root;
        EXPECT_EQ(NameOf(c.position.GetNode(constRoot)), c.node);
    }
    // The round trip from node to position and back must end at the same node.
    for (UT_Node* n : {static_cast<UT_Node*>(t.a1), static_cast<UT_Node*>(t.c00), static_cast<UT_Node*>(t.b)})
        EXPECT_EQ(UT_NodePosition(n).GetNode(*t.root), n);
}

TEST(UTNode, PositionsCompareByIndexes)
{
    // EqualityLevel counts the equal indexes at the front: {0, 1, 2} and {0, 1, 3} share two.
    // Ordering goes index by index, and a position sorts before its own extensions, so {0, 1} <
    // {0, 1, 0} < {0, 2}, the order in which a parent comes before its children.
    const UT_NodePosition p012 {0, 1, 2}, p013 {0, 1, 3}, p01 {0, 1}, p010 {0, 1, 0}, p02 {0, 2};
    EXPECT_EQ(p012.EqualityLevel(p013), 2u);
    EXPECT_EQ(p01.EqualityLevel(p013), 2u);
    EXPECT_EQ(p013.EqualityLevel(p01), 2u);
    EXPECT_EQ(p01.EqualityLevel(UT_NodePosition()), 0u);
    EXPECT_EQ(p02.EqualityLevel(p01), 1u);

    EXPECT_LT(p01, p010);
    EXPECT_LT(p010, p02);
    EXPECT_GT(p02, p01);
    EXPECT_NE(p01, p010);
    EXPECT_EQ(p012, (UT_NodePosition {0, 1, 2}));
    EXPECT_LT((UT_NodePosition {0, 1}), (UT_NodePosition {0, 0xFFFFFFFFu})) << "indexes compare as unsigned";

    UT_NodePosition built;
    built.Append(0);
    built.Append(1);
    EXPECT_EQ(built, p01);
    UT_NodePosition copy(built);
    // Appending to the copy must not lengthen the position it was made from.
    copy.Append(0);
    EXPECT_EQ(copy, p010);
    EXPECT_EQ(built.size(), 2u);
}

TEST(UTNode, LeafWalksVisitLeavesInTreeOrder)
{
    Tree t;
    // Forward from the root: a0, a1, b, c00.
    std::vector<std::string> forward;
    // A node with children leads down to its first leaf, so starting at the root covers the whole
    // tree. From a1 the walk climbs past a to b, which is a leaf itself, and after c00 it ends
    // with null.
    for (const UT_Node* n = t.root->GetNextLeaf(); n; n = n->GetNextLeaf())
        forward.push_back(NameOf(n));
    EXPECT_EQ(forward, (std::vector<std::string> {"a0", "a1", "b", "c00"}));

    std::vector<std::string> backward;
    for (const UT_Node* n = t.root->GetPreviousLeaf(); n; n = n->GetPreviousLeaf())
        backward.push_back(NameOf(n));
    EXPECT_EQ(backward, (std::vector<std::string> {"c00", "b", "a1", "a0"}));

    EXPECT_EQ(t.a->GetNextLeaf(), t.a0) << "from a node with children: its first leaf";
    EXPECT_EQ(t.c->GetPreviousLeaf(), t.c00) << "from a node with children: its last leaf";
    EXPECT_EQ(t.c00->GetNextLeaf(), nullptr);
    EXPECT_EQ(t.a0->GetPreviousLeaf(), nullptr);

    Named lonely("lonely");
    // A lone node is a leaf but does not return itself, otherwise the loops above would never end.
    EXPECT_EQ(lonely.GetNextLeaf(), nullptr);
}

TEST(UTNode, DeletingNodeUnlinksItAndDeletesItsSubtree)
{
    Tree t;
    // Deleting a node that is still linked is allowed: it leaves its parent's list, and b and c
    // move up to 0 and 1.
    delete t.a;
    EXPECT_EQ(t.deleted, (std::vector<std::string> {"a", "a0", "a1"}));
    EXPECT_EQ(Children(*t.root), "b0 c1");
    EXPECT_EQ(t.root->GetFirstChild(), t.b);

    t.deleted.clear();
    t.root->DeleteChildren();
    EXPECT_EQ(t.deleted, (std::vector<std::string> {"b", "c", "c0", "c00"}));
    EXPECT_EQ(t.root->GetFirstChild(), nullptr);
    EXPECT_EQ(t.root->CountImmediateChildren(), 0u);
}

TEST(UTNode, ReassignIndexesRenumbersFromThisNodeOn)
{
    Tree t;
    t.root->GetFirstChild()->ReassignIndexes();
    EXPECT_EQ(Children(*t.root), "a0 b1 c2");
    // Numbering continues from b's own place. Starting again at 0 would give c the index 1.
    t.b->ReassignIndexes();
    EXPECT_EQ(t.c->GetIndex(), 2u);
}

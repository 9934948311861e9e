/*
 * Checks an intrusive list, whose elements carry their own links by deriving from the list's Node.
 * Because of that an element is in one list at most, adding it again moves it, and deleting it
 * takes it out. The tests compare the joined names in both directions with the count, since links
 * and count must stay in step. The list does not own its elements.
 */
#include "UT_List.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Declared ahead because the list type names Item*, while Item derives from that list's Node.
struct Item;
using ItemList = UT_List<Item*>;

struct Item : ItemList::Node
{
    explicit Item(std::string name_)
        : name(std::move(name_))
    { }
    std::string name;
};

std::string Names(const ItemList& list)
{
    std::string out;
    for (Item* item : list)
        out += item->name;
    return out;
}

std::string NamesBackwards(const ItemList& list)
{
    std::string out;
    // end() stands behind the last element, so the iterator steps back before it is read. An empty
    // list ends the loop at once.
    for (auto it = list.end(); it != list.begin();)
        out += (*--it)->name;
    return out;
}

} // namespace

TEST(UTList, FreshNodeLinksToItselfAndEmptyListHasNoEnds)
{
    Item item("a");
    EXPECT_FALSE(item.IsLinked());
    // An unlinked node is its own neighbour in both directions, not one with null links.
    EXPECT_EQ(item.GetNext(), &item);
    EXPECT_EQ(item.GetPrevious(), &item);

    ItemList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(list.front(), nullptr);
    EXPECT_EQ(list.back(), nullptr);
}

TEST(UTList, InsertionsKeepOrderAndCount)
{
    Item a("a"), b("b"), c("c"), d("d"), e("e");
    ItemList list;
    list.push_back(&b);
    list.push_front(&a);
    list.push_back(&d);
    // The list holds a, b, d here, so position 2 is d and c goes in front of it.
    auto it = list.insert(std::next(list.begin(), 2), &c);
    EXPECT_EQ(*it, &c);
    list.insert(list.end(), &e);
    // A null pointer is ignored, so the count below stays at 5.
    list.push_back(nullptr);

    EXPECT_EQ(Names(list), "abcde");
    EXPECT_EQ(NamesBackwards(list), "edcba");
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.front(), &a);
    EXPECT_EQ(list.back(), &e);
    EXPECT_TRUE(c.IsLinked());
    EXPECT_EQ(c.GetNext(), &d);

    list.remove(&c);
    EXPECT_FALSE(c.IsLinked());
    EXPECT_EQ(Names(list), "abde");
    EXPECT_EQ(list.size(), 4u);
    list.remove(&c); // not in the list: nothing
    EXPECT_EQ(list.size(), 4u);
}

TEST(UTList, RelinkingAnElementMovesIt)
{
    Item a("a"), b("b"), c("c");
    ItemList one, two;
    one.push_back(&a);
    one.push_back(&b);
    one.push_back(&c);

    one.push_back(&a); // within the same list
    EXPECT_EQ(Names(one), "bca");
    // The element is taken out before it is put back, so a move does not count it twice.
    EXPECT_EQ(one.size(), 3u);
    one.push_front(&b); // already first
    EXPECT_EQ(Names(one), "bca");
    // The position is the very element being moved, so unlinking it first must not lose the place.
    one.insert(one.begin(), &b); // before itself
    EXPECT_EQ(Names(one), "bca");
    EXPECT_EQ(one.size(), 3u);

    two.push_back(&c); // from another list
    EXPECT_EQ(Names(one), "ba");
    // Moving c also has to lower the count of the list it came from.
    EXPECT_EQ(one.size(), 2u);
    EXPECT_EQ(Names(two), "c");
    EXPECT_EQ(two.size(), 1u);

    one.remove(&c); // belongs to the other list
    EXPECT_EQ(two.size(), 1u);
    EXPECT_TRUE(c.IsLinked());
}

TEST(UTList, DeletedElementLeavesItsListAndCount)
{
    ItemList list;
    auto a = std::make_unique<Item>("a");
    auto b = std::make_unique<Item>("b");
    auto c = std::make_unique<Item>("c");
    list.push_back(a.get());
    list.push_back(b.get());
    list.push_back(c.get());

    // Deleting the element unlinks it, so its neighbours a and c become adjacent.
    b.reset();
    EXPECT_EQ(Names(list), "ac");
    EXPECT_EQ(list.size(), 2u);
    a.reset();
    c.reset();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

TEST(UTList, DestroyedListUnlinksItsElements)
{
    Item a("a"), b("b");
    {
        // The inner scope ends the list before its elements, which must not keep links into it.
        ItemList list;
        list.push_back(&a);
        list.push_back(&b);
    }
    EXPECT_FALSE(a.IsLinked());
    EXPECT_FALSE(b.IsLinked());

    // An owner that deletes its elements through the list.
    auto owner = std::make_unique<ItemList>();
    for (const char* name : {"x", "y", "z"})
        owner->push_back(new Item(name));
    // Ends only because each delete unlinks the front element and so brings the next one forward.
    while (!owner->empty())
        delete owner->front();
    EXPECT_EQ(owner->size(), 0u);
}

TEST(UTList, CopiedElementIsInNoList)
{
    ItemList list;
    Item a("a");
    list.push_back(&a);
    // Copied links would make the copy claim a place between neighbours that do not know it.
    // Assignment follows the same rule and takes over only the name.
    Item copy(a);
    EXPECT_FALSE(copy.IsLinked());
    Item other("o");
    other = a;
    EXPECT_FALSE(other.IsLinked());
    EXPECT_EQ(list.size(), 1u);
}

/*
 * Checks copying a persistent object through a stream and loading counted lists and maps of such
 * objects. A copy is a new object that the caller owns, read with the palettes and scene passed
 * in. The container tests write a count and then the elements with one store, and read the same
 * memory file with a second store. Elements of another class are skipped, and a failed load leaves
 * the container empty.
 */
#include "DB_CopyObject.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_TestSupport.h"
#include "DB_UtilitiesStream.h"
#include "UT_Id.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Deletes the objects a load created, since the vector holds raw pointers that the caller owns,
// then clears it so that no dangling pointer remains.
template <class T> void Free(std::vector<T*>& objects)
{
    for (T* object : objects)
        delete object;
    objects.clear();
}

} // namespace

TEST(CopyObject, DeepCopyIsANewEqualObject)
{
    TestTree tree;
    tree.m_children.emplace_back(new TestValue(1, UT_String("one")));
    tree.m_children.emplace_back(new TestTree);
    TestTree* copy = nullptr;
    DB_CopyObject<TestTree>(&tree, copy, nullptr, AS_DopeSheetId());
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<TestTree> owned(copy);
    EXPECT_NE(copy, &tree);
    ASSERT_EQ(copy->m_children.size(), 2u);
    auto* value = dynamic_cast<TestValue*>(copy->m_children[0].get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_text, UT_String("one"));
    EXPECT_NE(value, tree.m_children[0].get());
}

TEST(CopyObject, CopyReadsWithTheGivenContextInASelfContainedStore)
{
    TestContext source;
    source.m_number = 3;
    // An invented address that is only compared, never dereferenced.
    auto* palettes = reinterpret_cast<CM_PaletteList*>(0x30);
    TestContext* copy = nullptr;
    DB_CopyObject<TestContext>(&source, copy, palettes, AS_DopeSheetId(6));
    std::unique_ptr<TestContext> owned(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_number, 3);
    EXPECT_EQ(copy->m_scene, 6);
    EXPECT_EQ(copy->m_palettes, palettes);
    EXPECT_TRUE(copy->m_selfContained);
}

TEST(CopyObject, CopyOfAnotherClassOrOfNothingIsNull)
{
    TestContext source;
    TestValue* asBase = nullptr;
    DB_CopyObject<TestValue>(&source, asBase, nullptr, AS_DopeSheetId());
    std::unique_ptr<TestValue> owned(asBase);
    EXPECT_NE(dynamic_cast<TestContext*>(asBase), nullptr) << "the most derived class is copied";

    // Starts as a non-null marker, so the null check proves that the call wrote the output even
    // without a source.
    TestTree* none = reinterpret_cast<TestTree*>(0x1);
    DB_CopyObject<TestTree>(nullptr, none, nullptr, AS_DopeSheetId());
    EXPECT_EQ(none, nullptr);
}

TEST(CopyObject, UnregisteredSourceThrowsAndLeavesNoCopy)
{
    TestUnregistered source;
    TestUnregistered* copy = reinterpret_cast<TestUnregistered*>(0x1);
    EXPECT_THROW(DB_CopyObject<TestUnregistered>(&source, copy, nullptr, AS_DopeSheetId()), DB_Exception);
    EXPECT_EQ(copy, nullptr);
}

TEST(LoadDynamicVector, KeepsObjectsOfTheRequestedClassOnly)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    out << int32_t(3);
    TestValue a(1, UT_String()), c(3, UT_String());
    TestTree b;
    out.StoreObject(&a);
    out.StoreObject(&b);
    out.StoreObject(&c);
    CPersistentStore in(file, true);
    std::vector<TestValue*> values;
    DB_LoadDynamicVector<TestValue*>(in, values);
    // Of the stored a, b and c, the tree b is read but not kept, so index 1 is c with number 3.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1]->m_number, 3);
    Free(values);
}

TEST(LoadDynamicVector, NegativeHugeOrTruncatedCountsLeaveTheVectorAlone)
{
    // The counts are -1, 2147483647, and 2 with data for one object only: id, number 1 and an
    // empty text. In the last case the complete first object must not reach the vector either.
    const Bytes cases[] = {
        U32(0xFFFFFFFF),
        U32(0x7FFFFFFF),
        Cat({U32(2), U16(kValueId), U32(1), U32(0)}),
    };
    for (const Bytes& bytes : cases) {
        auto file = MemFileOf(bytes);
        CPersistentStore store(*file, true);
        std::vector<TestValue*> values;
        // Returning quietly and throwing are both accepted; what counts is the empty vector.
        try {
            DB_LoadDynamicVector<TestValue*>(store, values);
        } catch (const DB_Exception&) { }
        EXPECT_TRUE(values.empty());
    }
}

TEST(LoadDynamicMap, KeepsEntriesWhoseObjectIsOfTheValueClass)
{
    DB_MemFile file;
    CPersistentStore out(file, true);
    TestValue value(8, UT_String("v"));
    TestTree tree;
    out << int32_t(3) << UT_Id(1);
    out.StoreObject(&value);
    out << UT_Id(2);
    out.StoreObject(&tree);
    out << UT_Id(1);
    out.StoreObject(&value);
    CPersistentStore in(file, true);
    std::map<UT_Id, TestValue*> map;
    DB_LoadDynamicMap<UT_Id, TestValue*>(in, map);
    // Key 1 comes twice and key 2 holds a tree, so three stored entries leave one in the map.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, UT_Id(1));
    EXPECT_EQ(map.begin()->second->m_number, 8);
    delete map.begin()->second;

    auto truncated = MemFileOf(Cat({U32(2), Hex("01 00 00 00 00 00 00 00"), U16(kValueId), U32(1), U32(0)}));
    CPersistentStore bad(*truncated, true);
    std::map<UT_Id, TestValue*> untouched;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_THROW((DB_LoadDynamicMap<UT_Id, TestValue*>(bad, untouched)), DB_Exception);
    EXPECT_TRUE(untouched.empty());
}

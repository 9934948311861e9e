#include <gtest/gtest.h>

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_RegisterObjList.h"
#include "DB_TestSupport.h"
#include "DB_UtilitiesStream.h"

namespace dbtest {
namespace {

struct SharedValue
{
    int m_value = 0;
};

// References read from a stream reach only entries of the kind their reader
// expects: a value registered with its own type never passes for a
// persistent object, nor an object for a value, nor one value type for
// another, and an entry registered without a kind passes for none; an index
// never registered is refused where the reader asks so.
TEST(RegisterObjList, ReferencesReachOnlyEntriesOfTheirKind)
{
    const int alive = TestShared::s_alive;
    {
        // Index 1: a shared object; index 2: a value.
        auto file = MemFileOf(Cat({Hex("01 00"), U16(kSharedId), U32(5)}));
        CPersistentStore store(*file, true);
        UT_SharedPtr<TestShared> object;
        store >> object;
        ASSERT_TRUE(object);
        SharedValue value;
        DB_RegisterObjList& list = store.GetRegisterObjList();
        EXPECT_EQ(list.RegisterLoadValue(&value), 2u);
        // Index 3: an entry of no kind.
        int untyped = 0;
        EXPECT_EQ(list.RegisterLoad(static_cast<void*>(&untyped)), 3u);
        EXPECT_EQ(list.GetRegisteredObj(3), &untyped);

        EXPECT_EQ(list.GetLoadedObj(1, store, false), object.Get());
        EXPECT_EQ(list.GetLoadedValue<SharedValue>(2, store), &value);
        EXPECT_EQ(list.GetLoadedObj(0, store, false), nullptr);
        EXPECT_EQ(list.GetLoadedValue<SharedValue>(0, store), nullptr);
        EXPECT_THROW(list.GetLoadedObj(2, store, true), DB_Exception) << "a value as an object";
        EXPECT_THROW(list.GetLoadedValue<SharedValue>(1, store), DB_Exception) << "an object as a value";
        EXPECT_THROW(list.GetLoadedValue<int>(2, store), DB_Exception) << "a value as another type";
        EXPECT_THROW(list.GetLoadedObj(3, store, true), DB_Exception) << "no kind as an object";
        EXPECT_THROW(list.GetLoadedValue<int>(3, store), DB_Exception) << "no kind as a value";
        EXPECT_THROW(list.GetLoadedValue<SharedValue>(4, store), DB_Exception) << "never registered";
        EXPECT_THROW(list.GetLoadedObj(4, store, false), DB_Exception) << "never registered, strict";
        EXPECT_EQ(list.GetLoadedObj(4, store, true), nullptr) << "never registered, lenient";

        // A stream reference to the value is refused by the object reader.
        auto reference = MemFileOf(Cat({Hex("00 00"), U32(2)}));
        CPersistentStore other(*reference, true);
        SharedValue otherValue;
        other.GetRegisterObjList().RegisterLoadValue(&otherValue);
        other.GetRegisterObjList().RegisterLoadValue(&otherValue);
        UT_SharedPtr<TestShared> wrong;
        EXPECT_THROW(other >> wrong, DB_Exception);
    }
    EXPECT_EQ(TestShared::s_alive, alive);
}

} // namespace
} // namespace dbtest

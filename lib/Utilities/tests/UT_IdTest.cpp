/*
 * Checks the 64-bit ids: their signed order, their text form, and how a new id is packed from the
 * time and a running counter. Tests that need exact values replace the clock with FixedClock and
 * set the counter first, then take an id apart with Decode. The clock and the counter are global
 * state; the fixture restores the clock, while the counter stays where a test left it.
 */
#include "UT_Id.h"
#include "UT_String.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace {

// A global because the clock is installed as a plain function pointer, which cannot carry state of
// its own.
UT_GmtTime g_fixedTime {};

UT_GmtTime FixedClock()
{
    return g_fixedTime;
}

// Installs the fixed clock for one test and puts the system clock back.
class UTIdFixedClock : public ::testing::Test
{
protected:
    // UT_SetIdClock returns the clock it replaces, which TearDown installs again.
    void SetUp() override { m_previous = UT_SetIdClock(&FixedClock); }
    void TearDown() override { UT_SetIdClock(m_previous); }

private:
    UT_IdClock m_previous = nullptr;
};

struct Fields
{
    int month, day, hour, minute, second, millisecond;
    uint32_t counter;
    uint32_t top; // bits 56-63
};

// The layout from the low end is counter 20 bits, millisecond 10, second 6, minute 6, hour 5, day
// 5, month 4. The value is made unsigned first so that the shifts bring in zeros.
Fields Decode(int64_t id)
{
    const auto v = static_cast<uint64_t>(id);
    return Fields {static_cast<int>((v >> 52) & 0xF), static_cast<int>((v >> 47) & 0x1F),
        static_cast<int>((v >> 42) & 0x1F), static_cast<int>((v >> 36) & 0x3F), static_cast<int>((v >> 30) & 0x3F),
        static_cast<int>((v >> 20) & 0x3FF), static_cast<uint32_t>(v & 0xFFFFF), static_cast<uint32_t>(v >> 56)};
}

} // namespace

TEST(UTId, SmallIdsAreSignExtendedAndOrderAsSigned64)
{
    const UT_Id minusOne(-1), zero(0), one(1);
    EXPECT_EQ(minusOne.GetLow(), 0xFFFFFFFFu);
    EXPECT_EQ(minusOne.GetHigh(), -1);
    EXPECT_EQ(minusOne.GetValue(), -1);
    EXPECT_EQ(one.GetLow(), 1u);
    EXPECT_EQ(one.GetHigh(), 0);
    EXPECT_LT(minusOne, zero);
    EXPECT_LT(zero, one);
    EXPECT_NE(zero, one);
    EXPECT_EQ(UT_Id(1), one);

    // High halves compare as signed, low halves as unsigned.
    const UT_Id lowBitSet = UT_Id::FromValue(0x00000000'80000000);
    const UT_Id highNegative = UT_Id::FromValue(static_cast<int64_t>(0x80000000'00000000));
    // Compared as signed, the low half 0x80000000 would be negative and sort before 1.
    EXPECT_LT(one, lowBitSet);
    EXPECT_LT(highNegative, minusOne);
    EXPECT_EQ(UT_Id::FromValue(lowBitSet.GetValue()), lowBitSet);

    const std::set<UT_Id> ordered {one, minusOne, lowBitSet, zero, highNegative};
    EXPECT_EQ(*ordered.begin(), highNegative);
    EXPECT_EQ(*ordered.rbegin(), lowBitSet);
    const std::unordered_set<UT_Id> hashed {one, minusOne, UT_Id(1)};
    // Two of the three ids are equal, so they must hash alike and collapse into one entry.
    EXPECT_EQ(hashed.size(), 2u);
}

TEST(UTId, AsStringIsSixteenLowerCaseHexDigitsHighHalfFirst)
{
    // Both halves are padded to eight digits, so the text has the same length for small and
    // negative values.
    const struct
    {
        int64_t value;
        const char* text;
    } cases[] = {
        {1, "0000000000000001"},
        {-1, "ffffffffffffffff"},
        {0, "0000000000000000"},
        {0x00ABCDEF'0000002A, "00abcdef0000002a"},
        {static_cast<int64_t>(0x80000000'00000000), "8000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UT_Id::FromValue(c.value).AsString(), UT_String(c.text)) << c.text;
}

TEST_F(UTIdFixedClock, FieldsComeFromTheClockAndTheCounter)
{
    const struct
    {
        UT_GmtTime time;
        uint32_t counter;
    } cases[] = {
        {{12, 31, 23, 59, 59, 999}, 0},
        {{1, 1, 0, 0, 0, 0}, 0xFFFFF},
        {{6, 15, 12, 30, 7, 500}, 0x12345678}, // only the low 20 counter bits enter
        {{2, 29, 1, 2, 3, 4}, 0x100000},
    };
    for (const auto& c : cases) {
        g_fixedTime = c.time;
        UT_SetIdCounter(c.counter);
        // A default-constructed id is a new one, and it uses the counter value just set, not the
        // one after it.
        const UT_Id id;
        const Fields f = Decode(id.GetValue());
        EXPECT_EQ(f.month, c.time.month);
        EXPECT_EQ(f.day, c.time.day);
        EXPECT_EQ(f.hour, c.time.hour);
        EXPECT_EQ(f.minute, c.time.minute);
        EXPECT_EQ(f.second, c.time.second);
        EXPECT_EQ(f.millisecond, c.time.millisecond);
        // 0x12345678 leaves 0x45678 in the id, and 0x100000 leaves 0.
        EXPECT_EQ(f.counter, c.counter & 0xFFFFFu);
        EXPECT_EQ(f.top, 0u);
    }

    g_fixedTime = {12, 31, 23, 59, 59, 999};
    UT_SetIdCounter(0);
    // Month 12 gives the digit C, the remaining time fields pack into FDFBEFE7, and the counter
    // fills the last five digits with zeros.
    EXPECT_EQ(Sg_GiveUniqueID(), int64_t {0x00CFDFBEFE700000});
}

TEST_F(UTIdFixedClock, IdsInARowDifferInTheCounterBits)
{
    g_fixedTime = {3, 4, 5, 6, 7, 8};
    UT_SetIdCounter(0xFFFFE);
    // Constructed in this order, a, b and c take the counter values 0xFFFFE, 0xFFFFF and 0x100000.
    const UT_Id a, b, c;
    EXPECT_EQ(b.GetValue() - a.GetValue(), 1);
    EXPECT_EQ(Decode(c.GetValue()).counter, 0u) << "the counter bits wrap after 2^20 ids";
    // The counter is masked before packing, so its overflow does not carry into the milliseconds.
    EXPECT_EQ(c.GetValue() >> 20, a.GetValue() >> 20);

    // The year is not part of the id: the same instant and counter repeat it.
    UT_SetIdCounter(42);
    const int64_t thisYear = Sg_GiveUniqueID();
    UT_SetIdCounter(42);
    EXPECT_EQ(Sg_GiveUniqueID(), thisYear);
}

TEST(UTId, SystemClockGivesPlausibleFields)
{
    const UT_Id a, b;
    // Both ids may fall into the same millisecond; the counter still keeps them apart.
    EXPECT_NE(a, b);
    const Fields f = Decode(a.GetValue());
    EXPECT_GE(f.month, 1);
    EXPECT_LE(f.month, 12);
    EXPECT_GE(f.day, 1);
    EXPECT_LE(f.day, 31);
    EXPECT_LE(f.hour, 23);
    EXPECT_LE(f.minute, 59);
    // 60 allows for a leap second.
    EXPECT_LE(f.second, 60);
    EXPECT_LE(f.millisecond, 999);
    EXPECT_EQ(f.top, 0u);
}

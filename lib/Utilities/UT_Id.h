#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

class UT_String;

// The 64-bit identifier of objects referred to across files and copies
// (colours, palettes, palette types, media links, templates). A
// default-constructed id is new; small fixed ids of built-in objects are made
// from integers. Ids order as signed 64-bit integers.
class UT_Id
{
public:
    // A new unique id (Sg_GiveUniqueID).
    UT_Id();
    // `n` sign-extended: UT_Id(-1) has all 64 bits set.
    explicit UT_Id(int n) noexcept
        : UT_Id(FromValue(n))
    { }

    static UT_Id FromValue(int64_t value) noexcept
    {
        const uint64_t bits = static_cast<uint64_t>(value);
        return UT_Id(static_cast<uint32_t>(bits), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
    }

    int64_t GetValue() const noexcept
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(m_high)) << 32) | m_low);
    }
    uint32_t GetLow() const noexcept { return m_low; }
    int32_t GetHigh() const noexcept { return m_high; }

    // 16 lower-case hexadecimal digits with leading zeros, high half first.
    UT_String AsString() const;

    friend bool operator==(const UT_Id& a, const UT_Id& b) noexcept = default;
    friend std::strong_ordering operator<=>(const UT_Id& a, const UT_Id& b) noexcept
    {
        return a.GetValue() <=> b.GetValue();
    }

private:
    UT_Id(uint32_t low, int32_t high) noexcept
        : m_low(low)
        , m_high(high)
    { }

    uint32_t m_low;
    int32_t m_high;
};

template <> struct std::hash<UT_Id>
{
    std::size_t operator()(const UT_Id& id) const noexcept { return std::hash<int64_t>()(id.GetValue()); }
};

// The generator behind UT_Id(): bits 0-19 the low bits of a per-process
// counter, then milliseconds (10 bits), second, minute (6 bits each), hour,
// day (5 bits each) and month (4 bits) of the current time in GMT; bits 56-63
// are 0. The year is not part of the id.
int64_t Sg_GiveUniqueID();

// A Gregorian date and time in GMT, as the id generator reads it.
struct UT_GmtTime
{
    int month; // 1-12
    int day; // 1-31
    int hour; // 0-23
    int minute; // 0-59
    int second; // 0-59
    int millisecond; // 0-999
};

// The generator's clock; tests install a fixed one. Null restores the system
// clock. Returns the clock that was installed before.
using UT_IdClock = UT_GmtTime (*)();
UT_IdClock UT_SetIdClock(UT_IdClock clock);

// Sets the counter the next id takes. The counter starts at a random value in
// each process, so that two instances making ids in the same millisecond
// still make different ones.
void UT_SetIdCounter(uint32_t next);

/*
 * Builds 64-bit ids by packing a GMT clock reading and a running counter into one integer, and
 * prints them as hexadecimal. A default-constructed UT_Id goes through Sg_GiveUniqueID, which
 * reads the installed clock or, when none is set, the system one, then takes the next counter
 * value. The clock pointer and the counter are process-wide state that the two setters replace.
 */
#include "UT_Id.h"

#include "UT_FormatMessage.h"

#include <chrono>
#include <ctime>
#include <random>

namespace {

UT_GmtTime SystemGmtTime()
{
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto sinceEpoch = now.time_since_epoch();
    // The cast truncates toward zero, so 1 ms before 1970 gives 0 s and -1 ms; the borrow below
    // turns that into -1 s and 999 ms.
    auto secondsPart = duration_cast<seconds>(sinceEpoch);
    auto msPart = sinceEpoch - secondsPart;
    if (msPart.count() < 0) { // before 1970: keep the milliseconds in 0-999
        secondsPart -= seconds(1);
        msPart += seconds(1);
    }
    // Ids are made in bursts (every picked object, every copied stroke):
    // the calendar fields of the last second are kept.
    thread_local std::time_t lastSecond = 0;
    thread_local std::tm tm {};
    // Second 0 is a real time, so this flag, not lastSecond, tells whether tm has been filled.
    thread_local bool known = false;
    const std::time_t t = static_cast<std::time_t>(secondsPart.count());
    if (!known || t != lastSecond) {
        gmtime_r(&t, &tm);
        lastSecond = t;
        known = true;
    }
    return UT_GmtTime {tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(msPart.count())};
}

uint32_t RandomCounterStart()
{
    try {
        std::random_device device;
        return static_cast<uint32_t>(device());
    } catch (...) {
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

UT_IdClock s_clock = nullptr;

uint32_t& Counter()
{
    static uint32_t counter = RandomCounterStart();
    return counter;
}

// Masks every field to its width so that an odd clock value cannot spill
// into its neighbour.
uint64_t Field(int value, int bits)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(value)) & ((uint64_t {1} << bits) - 1);
}

} // namespace

UT_Id::UT_Id()
    : UT_Id(FromValue(Sg_GiveUniqueID()))
{ }

int64_t Sg_GiveUniqueID()
{
    const UT_GmtTime now = s_clock ? s_clock() : SystemGmtTime();
    // Only the low 20 bits reach the id: counter 0x100000 packs as 0 again, so the counter part
    // repeats after 1048576 ids.
    const uint32_t counter = Counter()++;

    uint64_t value = Field(now.month, 4);
    value = (value << 5) | Field(now.day, 5);
    value = (value << 5) | Field(now.hour, 5);
    value = (value << 6) | Field(now.minute, 6);
    value = (value << 6) | Field(now.second, 6);
    value = (value << 10) | Field(now.millisecond, 10);
    value = (value << 20) | (counter & 0xFFFFFu);
    return static_cast<int64_t>(value);
}

UT_IdClock UT_SetIdClock(UT_IdClock clock)
{
    const UT_IdClock previous = s_clock;
    s_clock = clock;
    return previous;
}

void UT_SetIdCounter(uint32_t next)
{
    Counter() = next;
}

UT_String UT_Id::AsString() const
{
    return UT_FormatMessage("%08lx%08lx", static_cast<uint32_t>(m_high), m_low);
}

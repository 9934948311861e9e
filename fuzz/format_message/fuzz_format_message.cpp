// Formats come from translated string tables, so any text may arrive as a
// format with arguments that do not fit it. Each input is tried as a UTF-8
// format and as UTF-16 units against a fixed mix of argument kinds; the
// formatter must stay in bounds and keep the result small.
#include "UT_FormatMessage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const UT_String text(u"units \u00e9");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const UT_String fromUtf8
        = UT_FormatMessage(bytes.c_str(), 42, text, 3.25, "bytes", int64_t {-7}, 999u, -1000, 1e300);

    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const UT_String fromUnits = UT_FormatMessage(UT_String(units), 999, -5, text, 2.5f, "x", uint64_t {1} << 63);

    // Every conversion takes at least two units of the format and yields at
    // most a field of 1000 units plus a number or one of the texts.
    if (fromUtf8.size() > 1400 * (size + 1) || fromUnits.size() > 1400 * (size + 1))
        std::abort();
    return 0;
}

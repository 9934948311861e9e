/*
 * Checks the typed formatter against fixed texts and against the C library's printf. Where the two
 * should agree, the expected text comes from the Printf helper, which runs the same value through
 * snprintf. Separate tests cover what differs on purpose: 32-bit conversions given wider integers,
 * a decimal separator that ignores the locale, UTF-16 and UTF-8 text arguments, and mismatched
 * arguments that leave the conversion visible. Results are compared as UTF-8.
 */
#include "UT_FormatMessage.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

std::string Utf8(const UT_String& s)
{
    return s.utf8();
}

// Output past 2047 bytes would be cut. The longest case here, 1e300 with 15 decimals, needs 317
// characters. The arguments go straight into a variadic call, so their types must match the format
// exactly.
template <class... Args> std::string Printf(const char* format, Args... args)
{
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Our formats give 32-bit "l" conversions; printf on this platform needs the
// plain ones for 32-bit values.
struct IntCase
{
    const char* ours;
    const char* printfFormat;
};

} // namespace

TEST(UTFormatMessage, FixedFormatsOfTheCode)
{
    const UT_String first(u"Layer");
    const UT_String second(u"Cell ü");
    EXPECT_EQ(Utf8(UT_FormatMessage("%S : %S", first, second)), "Layer : Cell ü");
    EXPECT_EQ(Utf8(UT_FormatMessage("%S(%d)", first, 3)), "Layer(3)");
    EXPECT_EQ(Utf8(UT_FormatMessage("Scene-%03d", 7)), "Scene-007");
    EXPECT_EQ(Utf8(UT_FormatMessage("%d Bits", 24)), "24 Bits");
    EXPECT_EQ(Utf8(UT_FormatMessage("%.3f Khz", 44.1)), "44.100 Khz");
    // 2.005 has no exact binary form, so the rounded text is taken from printf instead of being
    // written out.
    EXPECT_EQ(Utf8(UT_FormatMessage("%.2f", 2.005)), Printf("%.2f", 2.005));
    EXPECT_EQ(Utf8(UT_FormatMessage("%.*f", 1, 3.25)), Printf("%.*f", 1, 3.25));
    EXPECT_EQ(Utf8(UT_FormatMessage("100%%")), "100%");
}

TEST(UTFormatMessage, HexHalvesOfAnIdGiveSixteenLowerCaseDigits)
{
    const uint64_t id = 0x0123456789ABCDEFull;
    const uint32_t high = static_cast<uint32_t>(id >> 32);
    const uint32_t low = static_cast<uint32_t>(id);
    // The zero padding makes the halves joinable: without it, 0 and 1 would print as "01" and the
    // position of the digits would be lost.
    EXPECT_EQ(Utf8(UT_FormatMessage("%08lx%08lx", high, low)), "0123456789abcdef");
    EXPECT_EQ(Utf8(UT_FormatMessage("%08lx%08lx", 0u, 1u)), "0000000000000001");
}

TEST(UTFormatMessage, ThirtyTwoBitConversionsTakeTheLowBitsOfWiderIntegers)
{
    // The original's long was 32 bits; a 64-bit value must not leak through.
    const int64_t wide = (int64_t {1} << 33) + 5;
    // The value is 2^33 + 5, and its low 32 bits are just 5. With %qd below, all 64 bits count and
    // give 8589934597.
    EXPECT_EQ(Utf8(UT_FormatMessage("%d", wide)), "5");
    EXPECT_EQ(Utf8(UT_FormatMessage("%lx", int64_t {-1})), "ffffffff");
    EXPECT_EQ(Utf8(UT_FormatMessage("%lu", -1)), "4294967295");
    // The same 32 bits read as signed: all ones is -1.
    EXPECT_EQ(Utf8(UT_FormatMessage("%d", 0xFFFFFFFFu)), "-1");
    EXPECT_EQ(Utf8(UT_FormatMessage("%qd", wide)), "8589934597");
    EXPECT_EQ(Utf8(UT_FormatMessage("%qd", std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(Utf8(UT_FormatMessage("%lld", int64_t {-42})), "-42");
}

TEST(UTFormatMessage, IntegerConversionsMatchPrintf)
{
    // The bar after a field makes trailing padding visible in the comparison.
    const IntCase cases[] = {
        {"%d", "%d"},
        {"%i", "%i"},
        {"%5d|", "%5d|"},
        {"%-5d|", "%-5d|"},
        {"%05d", "%05d"},
        {"%-05d|", "%-05d|"},
        {"%+d", "%+d"},
        {"% d", "% d"},
        {"%.3d", "%.3d"},
        {"%08.3d", "%08.3d"},
        {"%.0d|", "%.0d|"},
        {"%lu", "%u"},
        {"%10lu|", "%10u|"},
        {"%lx", "%x"},
        {"%X", "%X"},
        {"%#lx", "%#x"},
        {"%#010lx", "%#010x"},
        {"%-#8lx|", "%-#8x|"},
        {"%+05d", "%+05d"},
        {"%3d", "%3d"},
    };
    // Zero matters for "%.0d", which prints no digit for it. The minimum matters because its
    // magnitude, 2147483648, does not fit into int32_t.
    const int32_t values[]
        = {0, 1, 7, -7, 42, -42, 123456, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
    for (const IntCase& c : cases) {
        for (int32_t v : values) {
            // printf needs an unsigned argument for u, x and X, so the conversion letter decides
            // which type is passed. UT_FormatMessage gets the signed value in both cases.
            const bool isUnsigned = std::string(c.printfFormat).find_first_of("uxX") != std::string::npos;
            const std::string expected
                = isUnsigned ? Printf(c.printfFormat, static_cast<uint32_t>(v)) : Printf(c.printfFormat, v);
            EXPECT_EQ(Utf8(UT_FormatMessage(c.ours, v)), expected) << c.ours << " with " << v;
        }
    }
}

TEST(UTFormatMessage, FloatingConversionsMatchPrintf)
{
    // printf takes its decimal separator from the locale, so the reference texts need the C
    // locale.
    std::setlocale(LC_NUMERIC, "C");
    const char* formats[]
        = {"%f", "%.2f", "%.0f", "%#.0f", "%10.3f|", "%-10.3f|", "%010.3f", "%+.1f", "% .1f", "%F", "%.15f", "%12f|"};
    // Exact ties such as 2.5 and 0.125 round to the even digit, giving "2" with %.0f and "0.12"
    // with %.2f. 2.675 is no tie, since it is stored slightly below that value. Negative zero must
    // keep its sign, and infinities and NaN are printed as words.
    const double values[]
        = {0.0, -0.0, 1.5, 2.5, -2.5, 0.125, 1e-7, 123456789.987654321, 1e20, -1e-3, 0.05, 2.675, 1.0 / 3, 99.995,
            1e300, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")};
    for (const char* format : formats) {
        for (double v : values)
            EXPECT_EQ(Utf8(UT_FormatMessage(format, v)), Printf(format, v)) << format << " with " << v;
    }
    // A negative precision passed through the star counts as not given, so -1 yields the usual six
    // decimals.
    for (int precision : {0, 1, 3, 9, -1})
        EXPECT_EQ(Utf8(UT_FormatMessage("%.*f", precision, 3.14159)), Printf("%.*f", precision, 3.14159));
    // A negative width passed through the star means left alignment in the positive width: "7
    // |".
    EXPECT_EQ(Utf8(UT_FormatMessage("%*d|", -4, 7)), Printf("%*d|", -4, 7));
}

TEST(UTFormatMessage, DecimalSeparatorIsAFullStopInEveryLocale)
{
    // The program runs with the user's locale; a comma locale must not reach
    // the numbers. Build one with only its numbers defined, found by glibc
    // through LOCPATH.
    pellar::test::TestTempDir dir;
    const std::filesystem::path source = dir.path() / "comma.def";
    std::ofstream(source) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    const std::string command = "localedef -c -i '" + source.string() + "' -f UTF-8 '"
        + (dir.path() / "xx_COMMA").string() + "' >/dev/null 2>&1";
    // The status is not checked because localedef can report failure for mere warnings although it
    // wrote the locale. The existence of the compiled file decides instead.
    [[maybe_unused]] const int status = std::system(command.c_str());
    if (!std::filesystem::exists(dir.path() / "xx_COMMA" / "LC_NUMERIC"))
        GTEST_SKIP() << "localedef cannot build a test locale here";

    // glibc reads LOCPATH while setlocale searches for the locale, so it has to be set first.
    setenv("LOCPATH", dir.path().c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "xx_COMMA"), nullptr);
    // Both texts are made while the comma locale is active and compared only after it is reset, so
    // a failing comparison cannot leave the locale behind for later tests.
    const std::string printed = Printf("%.2f", 1.5);
    const std::string ours = Utf8(UT_FormatMessage("%.2f %d %.*f", 1234.5, 1234567, 1, 0.25));
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(printed, "1,50"); // the locale really was in force
    EXPECT_EQ(ours, "1234.50 1234567 0.2");
}

TEST(UTFormatMessage, TextConversionsTakeEveryTextForm)
{
    const UT_String name(u"Strich ß");
    const std::u16string units(u"units");
    // A bare pointer carries no length, so the units need their own terminating zero.
    const unsigned short raw[] = {'r', 'a', 'w', 0};
    EXPECT_EQ(Utf8(UT_FormatMessage("[%S]", name)), "[Strich ß]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%S]", name.c_str())), "[Strich ß]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%S]", name.units())), "[Strich ß]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%S]", units)), "[units]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%S]", raw)), "[raw]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%s]", "bytes ü")), "[bytes ü]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%s]", std::string("std"))), "[std]");
    EXPECT_EQ(Utf8(UT_FormatMessage("[%s|%S]", name, "bytes")), "[Strich ß|bytes]");
    // Width only pads and precision only cuts: "ab" gets six spaces in front, the eight characters
    // of "Strich ß" overflow a width of 6 uncut, and .3 keeps "Str".
    EXPECT_EQ(Utf8(UT_FormatMessage("[%8s][%-6S][%.3S]", "ab", name, name)), "[      ab][Strich ß][Str]");
    EXPECT_EQ(
        Utf8(UT_FormatMessage("[%s][%S]", static_cast<const char*>(nullptr), static_cast<const UT_Char*>(nullptr))),
        "[(null)][(null)]");
}

TEST(UTFormatMessage, EveryFormatFormGivesTheSameText)
{
    const UT_String format(u"%S has %d frames");
    const UT_String name(u"Scène");
    const std::string expected = "Scène has 12 frames";
    EXPECT_EQ(Utf8(UT_FormatMessage(format, name, 12)), expected);
    EXPECT_EQ(Utf8(UT_FormatMessage(format.c_str(), name, 12)), expected);
    EXPECT_EQ(Utf8(UT_FormatMessage(format.units(), name, 12)), expected);
    EXPECT_EQ(Utf8(UT_FormatMessage(format.utf8().c_str(), name, 12)), expected);
    // A null format gives an empty text, unlike a null text argument, which prints as "(null)".
    EXPECT_TRUE(UT_FormatMessage(static_cast<const char*>(nullptr), 1).empty());
}

TEST(UTFormatMessage, MismatchedArgumentsLeaveTheConversionAsItStands)
{
    const UT_String name(u"name");
    struct Case
    {
        // The results are formatted while the table is built, because the number and types of
        // arguments differ from row to row.
        UT_String result;
        const char* expected;
    };
    // What matters is which argument the next conversion gets. A wrong kind uses up its argument,
    // so name and 5 with "%d/%d" give "%d/5". A refused width or an unknown letter uses none, so
    // "%k%d" still prints 5. In "%.*f|%d" the star uses up 1.5 and the f uses up 2.0, leaving 9
    // for %d.
    const Case cases[] = {
        // Too few arguments.
        {UT_FormatMessage("%d and %d", 1), "1 and %d"},
        {UT_FormatMessage("%S : %S", name), "name : %S"},
        {UT_FormatMessage("%.*f", 2), "%.*f"},
        {UT_FormatMessage("Scene-%03d"), "Scene-%03d"},
        // Wrong kinds: the argument is used up, the next conversions keep theirs.
        {UT_FormatMessage("%d/%d", name, 5), "%d/5"},
        {UT_FormatMessage("%S/%d", 4, 5), "%S/5"},
        {UT_FormatMessage("%d", 2.5), "%d"},
        {UT_FormatMessage("%.*f|%d", 1.5, 2.0, 9), "%.*f|9"},
        // An integer is a fine value for %f.
        {UT_FormatMessage("%.1f", 3), "3.0"},
        // Unknown or malformed conversions use no argument.
        {UT_FormatMessage("%k%d", 5), "%k5"},
        {UT_FormatMessage("%qs%d", 5), "%qs5"},
        {UT_FormatMessage("50%", 5), "50%"},
        {UT_FormatMessage("%", 5), "%"},
        // Oversized fields are refused instead of allocated.
        {UT_FormatMessage("%999999999d|%d", 1, 2), "%999999999d|1"},
        {UT_FormatMessage("%.5000f|", 1.0), "%.5000f|"},
        {UT_FormatMessage("%*d|", 100000000, 3), "%*d|"},
        // Arguments left over are ignored.
        {UT_FormatMessage("%d", 1, 2, name), "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.result), c.expected);
}

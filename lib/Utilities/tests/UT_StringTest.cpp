/*
 * Checks UTF-8, UTF-16, UCS-4 and system-encoding conversions, along with the string's slicing,
 * trimming, case mapping, comparison and number parsing. Most tests walk a table of inputs and
 * name the row through SCOPED_TRACE. Expected values are literals where behaviour is particular to
 * this library, Qt's decoder for valid text, and the low-level converter run in small chunks for
 * random text. Malformed input is covered as closely as valid input, because its exact result is
 * part of what is tested.
 */
#include "UT_String.h"
#include "UT_ConvertUTF.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The units of a UTF-8 text as the toolkit decodes it; a fair oracle for
// valid input only.
UT_String oracle(const std::string& bytes)
{
    // Qt substitutes U+FFFD for malformed bytes, while UT_String follows the rules in the table
    // below, so the two agree only on well-formed text.
    return UT_String(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Restores the system encoding a test switched.
class SystemEncodingScope
{
public:
    // The initializer reads the current encoding before the body changes it. Reversing the two
    // would save the new value and restore nothing.
    explicit SystemEncodingScope(UT_Encoding::SystemEncoding e)
        : m_saved(UT_Encoding::GetSystemEncoding())
    {
        UT_Encoding::SetSystemEncoding(e);
    }
    // Runs on an early return or exception too, so a failing test doesn't pass its encoding on to
    // the next.
    ~SystemEncodingScope() { UT_Encoding::SetSystemEncoding(m_saved); }

private:
    UT_Encoding::SystemEncoding m_saved;
};

} // namespace

TEST(UTString, DecodesUtf8ByTheLegacyRules)
{
    struct Case
    {
        const char* name;
        // A C string can't carry a zero byte, which is why the NUL case uses the overlong form C0
        // 80.
        const char* bytes;
        std::u16string units;
    };
    // Trailing bytes are used without a check. For C3 41 the lead gives 0xC0 and the second byte
    // adds 0x41 - 0x80 = -0x3F, which makes 0x81; masking the byte would give 0xC1 instead. Five-
    // and six-byte forms are decoded as well: in F8 80 80 81 A9 the last two bytes give 0x40 +
    // 0x29 = 0x69, the letter i. A sequence cut off by the end of the text is dropped without a
    // replacement. Literals are split before a letter such as b because it would otherwise extend
    // the hex escape.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"four-byte gives a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"last character of Unicode", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"lone continuation byte", "\xA9", u"\u00A9"},
        {"continuation bytes between letters",
            "a\x80\xBF"
            "b",
            u"a\u0080\u00BFb"},
        {"cut two-byte sequence at the end", "ab\xC3", u"ab"},
        {"cut three-byte sequence at the end", "ab\xE2\x82", u"ab"},
        {"cut five-byte lead at the end", "x\xF8\x88\x80", u"x"},
        {"cut six-byte lead at the end", "x\xFC\x80\x80\x80\x80", u"x"},
        {"trailing bytes are not checked", "\xC3\x41", u"\u0081"},
        {"five-byte lead takes four trailing bytes", "\xF8\x80\x80\x81\xA9z", u"iz"},
        {"six-byte lead takes five trailing bytes", "\xFC\x80\x80\x80\x83\xA9z", u"\u00E9z"},
        {"beyond U+10FFFF becomes U+FFFD", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"five-byte value beyond Unicode", "\xF8\x88\x80\x80\x80", u"\uFFFD"},
        {"six-byte value beyond Unicode", "\xFF\xBF\xBF\xBF\xBF\xBF", u"\uFFFD"},
        {"encoded surrogate stays a lone unit", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
        {"overlong NUL gives a NUL unit",
            "a\xC0\x80"
            "b",
            std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UT_String(c.bytes), c.units);
    }
}

TEST(UTString, EmptyTextEqualsDefaultString)
{
    EXPECT_EQ(UT_String(""), UT_String());
    EXPECT_TRUE(UT_String("").empty());
    // The casts choose the overload, since a bare nullptr would fit several. Null is accepted for
    // each of the three character types and means empty text.
    EXPECT_TRUE(UT_String(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(UT_String(static_cast<const UT_Char*>(nullptr)).empty());
    EXPECT_TRUE(UT_String(static_cast<const unsigned short*>(nullptr)).empty());
}

TEST(UTString, CharactersOnChunkBoundariesDecodeOnce)
{
    // Characters of two and four bytes fill a 64-byte chunk exactly, so one ends right at each
    // boundary. Reading a character twice or skipping one there would change the sizes checked
    // below.
    const std::string twoByte = repeat("\xC3\xA9", 200);
    const UT_String s(twoByte.c_str());
    ASSERT_EQ(s.size(), 200u);
    EXPECT_EQ(s, UT_String(std::u16string(200, u'\u00E9')));
    EXPECT_EQ(s.utf8(), twoByte);

    const std::string astral = repeat("\xF0\x9F\x98\x80", 100);
    const UT_String pairs(astral.c_str());
    ASSERT_EQ(pairs.size(), 200u);
    EXPECT_EQ(pairs, oracle(astral));
    const std::string back = pairs.utf8();
    EXPECT_EQ(back.size(), 400u);
    EXPECT_EQ(back, astral);
}

// Three- and four-byte characters placed at every offset within the chunks
// of 64 bytes (encoding) and 256 units (decoding), in both directions, so
// the ASCII run before them ends at every place near a chunk's end.
TEST(UTString, MultiByteCharactersStraddlingEveryChunkOffsetRoundTrip)
{
    const char* const characters[] = {"\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xEF\xBF\xBD"};
    for (const char* ch : characters) {
        // 300 offsets go past both chunk sizes, 64 and 256, so a character starts at every
        // position relative to each boundary. The final z shows that conversion resumes correctly
        // after the last multi-byte character.
        for (int offset = 0; offset < 300; ++offset) {
            SCOPED_TRACE(testing::Message() << "character " << ch << " after " << offset << " ASCII bytes");
            const std::string text = std::string(offset, 'a') + repeat(ch, 70) + "z";
            const UT_String s(text.c_str());
            EXPECT_EQ(s, oracle(text));
            EXPECT_EQ(s.utf8(), text);
        }
    }
}

// The conversions a chunk at a time through the converter alone, as the
// strings convert once the ASCII runs are set aside.
UT_String chunkedDecode(const std::string& bytes)
{
    UT_String out;
    const UTF8* source = reinterpret_cast<const UTF8*>(bytes.c_str());
    // The length stops at the first zero byte, as it must to match the constructor taking a C
    // string.
    const UTF8* const end = source + std::strlen(bytes.c_str());
    ConversionResult result;
    // The converter advances source itself, so each pass continues where the last one stopped. A
    // chunk of 64 has room for any single character, so every pass makes progress and the loop
    // ends. Any result other than targetExhausted finishes it, including sourceExhausted, which
    // leaves a cut sequence at the end undecoded. Empty input still makes one pass.
    do {
        UTF16 chunk[64];
        UTF16* target = chunk;
        result = ConvertUTF8toUTF16(&source, end, &target, chunk + 64);
        out.append(chunk, static_cast<std::size_t>(target - chunk));
    } while (result == targetExhausted);
    return out;
}

std::string chunkedEncode(const std::u16string& units)
{
    std::string out;
    const UTF16* source = units.data();
    // The end comes from the size rather than a terminator, so zero units would be converted too.
    const UTF16* const end = source + units.size();
    ConversionResult result;
    do {
        UTF8 chunk[64];
        UTF8* target = chunk;
        result = ConvertUTF16toUTF8(&source, end, &target, chunk + 64);
        out.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(target - chunk));
    } while (result == targetExhausted);
    return out;
}

// Long ASCII runs take a faster path than the chunks; the result must be the
// same for every mix of runs, multi-byte and malformed sequences, and for
// texts that end inside a run or a cut sequence.
TEST(UTString, AsciiRunsConvertAsTheChunksDo)
{
    // The seed is fixed, so a failing row number points to the same text on every run.
    std::mt19937 random(20261214);
    // Valid, malformed and cut sequences are mixed. After the cut E2 82 the decoder takes the next
    // ASCII byte as the missing trailing byte, so the following run starts one byte late; at the
    // end of the text the cut piece is dropped.
    const std::vector<std::string> pieces = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xBF",
        "\xE2\x82", "\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80", "\xF4\x90\x80\x80", "\x7F"};
    // 0x7F, 0x7FF and 0x800 lie at the edges between one-, two- and three-byte encodings, and the
    // surrogates mostly end up without a partner.
    const std::vector<char16_t> specials = {0xE9, 0x20AC, 0xD83D, 0xDE00, 0xD800, 0xDFFF, 0xFFFD, 0x7FF, 0x800, 0x7F};
    for (int row = 0; row < 300; ++row) {
        std::string bytes;
        std::u16string units;
        const int parts = 1 + int(random() % 12);
        for (int p = 0; p < parts; ++p) {
            // Runs around every block size of the fast path, short ones too.
            const std::size_t run = random() % 3 == 0 ? random() % 20 : random() % 9000;
            for (std::size_t i = 0; i < run; ++i) {
                // Values run from 1 to 127. A zero would end the C string early and cut the row
                // short.
                const char c = char(1 + random() % 127);
                bytes += c;
                units += char16_t(c);
            }
            if (random() % 4 != 0) {
                // The two picks are independent, so bytes and units are separate inputs for the
                // two directions, not translations of each other.
                bytes += pieces[random() % pieces.size()];
                units += specials[random() % specials.size()];
            }
        }
        EXPECT_EQ(UT_String(bytes.c_str()), chunkedDecode(bytes)) << "row " << row << " decoding";
        EXPECT_EQ(UT_String(units).utf8(), chunkedEncode(units)) << "row " << row << " encoding";
    }
}

TEST(UTString, Utf8EncodesSurrogates)
{
    struct Case
    {
        const char* name;
        std::u16string units;
        std::string bytes;
    };
    // A surrogate without a partner is encoded as three bytes of its own, as D83D becomes ED A0
    // BD, instead of being replaced. In the row with two highs the first stands alone, and only
    // the second joins the low: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    const Case cases[] = {
        {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high at the end", std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},
        {"lone low", std::u16string(1, char16_t(0xDE00)), "\xED\xB8\x80"},
        {"high before a letter", std::u16string {char16_t(0xD800), u'a'},
            "\xED\xA0\x80"
            "a"},
        {"low before high", std::u16string {char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
        {"two highs then a low", std::u16string {char16_t(0xD800), char16_t(0xD83D), char16_t(0xDE00)},
            "\xED\xA0\x80\xF0\x9F\x98\x80"},
        {"NUL unit", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UT_String(c.units).utf8(), c.bytes);
    }
}

TEST(UTConvertUTF, CutSequenceLeavesSourceAtItsLead)
{
    const UTF8 bytes[] = {'a', 0xE2, 0x82};
    const UTF8* source = bytes;
    UTF16 out[8];
    UTF16* target = out;
    // The letter is delivered and the source stops on the lead byte, not past the end, so a caller
    // can see where the unfinished sequence begins.
    EXPECT_EQ(ConvertUTF8toUTF16(&source, bytes + 3, &target, out + 8), sourceExhausted);
    EXPECT_EQ(source, bytes + 1);
    EXPECT_EQ(target, out + 1);
}

TEST(UTConvertUTF, CharacterThatDoesNotFitStaysInTheSource)
{
    {
        const UTF8 bytes[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
        const UTF8* source = bytes;
        // After the letter one unit is free but the pair needs two. Neither half may be written,
        // and the source must stay on the lead so the next call can convert the whole character.
        UTF16 out[2];
        UTF16* target = out;
        EXPECT_EQ(ConvertUTF8toUTF16(&source, bytes + 5, &target, out + 2), targetExhausted);
        EXPECT_EQ(source, bytes + 1);
        EXPECT_EQ(target, out + 1);
    }
    {
        const UTF16 units[] = {u'a', 0xD83D, 0xDE00};
        const UTF16* source = units;
        // Three bytes remain after the letter and the character needs four, so again nothing of it
        // is written.
        UTF8 out[4];
        UTF8* target = out;
        EXPECT_EQ(ConvertUTF16toUTF8(&source, units + 3, &target, out + 4), targetExhausted);
        EXPECT_EQ(source, units + 1);
        EXPECT_EQ(target, out + 1);
    }
    {
        const UTF16 units[] = {u'\u20AC'};
        const UTF16* source = units;
        // An exact fit must report conversionOK; targetExhausted would make a chunk loop go round
        // once more for nothing.
        UTF8 out[3];
        UTF8* target = out;
        EXPECT_EQ(ConvertUTF16toUTF8(&source, units + 1, &target, out + 3), conversionOK);
        EXPECT_EQ(target, out + 3);
    }
}

TEST(UTConvertUTF, Ucs4RoundTripKeepsValuesUpTo31Bits)
{
    const UCS4 values[] = {0x41, 0xE9, 0x20AC, 0x1F600, 0x10FFFF, 0x200000, 0x7FFFFFFF};
    UTF8 bytes[64];
    const UCS4* source = values;
    UTF8* target = bytes;
    ASSERT_EQ(ConvertUCS4toUTF8(&source, std::end(values), &target, std::end(bytes)), conversionOK);
    // The lengths follow the values in order: 0x200000 is the first to need five bytes, and
    // 0x7FFFFFFF is the largest that six can hold.
    EXPECT_EQ(target - bytes, 1 + 2 + 3 + 4 + 4 + 5 + 6);

    UCS4 back[16];
    const UTF8* in = bytes;
    UCS4* out = back;
    ASSERT_EQ(ConvertUTF8toUCS4(&in, target, &out, std::end(back)), conversionOK);
    // Stops the test unless there are exactly seven values, since the comparison below would
    // otherwise read past the end of the source array.
    ASSERT_EQ(out - back, 7);
    EXPECT_TRUE(std::equal(back, out, values));

    // Needs a 32nd bit, which no six-byte form can hold. It is written as U+FFFD, and the call
    // still reports conversionOK.
    const UCS4 tooLarge[] = {0x80000000u};
    source = tooLarge;
    target = bytes;
    ASSERT_EQ(ConvertUCS4toUTF8(&source, std::end(tooLarge), &target, std::end(bytes)), conversionOK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), target - bytes), "\xEF\xBF\xBD");
}

TEST(UTString, QStringConversionKeepsEveryUnit)
{
    // Both byte-order-mark values, unpaired surrogates and a final zero: a conversion that decoded
    // or validated the text could drop or replace any of these. The size of 6 shows the zero is
    // counted.
    const std::u16string units {0xFEFF, u'a', 0xD800, 0xFFFE, 0xDC00, 0};
    const UT_String s(units);
    const QString q = s.ToQString();
    ASSERT_EQ(q.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(q.at(i).unicode(), units[i]);
    EXPECT_EQ(UT_String(q), s);
}

TEST(UTString, UnsignedShortArraysCopyUnitsUnchanged)
{
    const unsigned short units[] = {0x48, 0xE9, 0xD83D, 0xDE00, 0};
    const UT_String s(units);
    EXPECT_EQ(s, UT_String(u"H\u00E9\U0001F600"));
    EXPECT_EQ(s.units()[2], 0xD83D);
    // The text has four units, so index 4 is the terminator after the last one and must be
    // readable.
    EXPECT_EQ(s.units()[4], 0);
}

TEST(UTString, SubstrTakesAtMostCountUnits)
{
    struct Case
    {
        std::u16string source;
        std::size_t pos;
        std::size_t count;
        std::u16string expected;
    };
    // A count beyond the end is cut to what is left, so 3 and 99 on hello give lo. A position
    // equal to the size is still valid and gives empty text.
    const Case cases[] = {
        {u"", 0, 5, u""},
        {u"hello", 0, UT_String::npos, u"hello"},
        {u"hello", 1, 3, u"ell"},
        {u"hello", 3, 99, u"lo"},
        {u"hello", 5, 1, u""},
        {u"hello", 2, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.pos << " count " << c.count);
        EXPECT_EQ(UT_String(c.source).substr(c.pos, c.count), c.expected);
        // The constructor with position and count must agree with substr in every row.
        EXPECT_EQ(UT_String(UT_String(c.source), c.pos, c.count), c.expected);
    }
}

TEST(UTString, SubstrPastTheEndThrowsOutOfRange)
{
    // Each position is one past the size, the first invalid one. The count of 0 shows that the
    // position is checked even when nothing would be taken.
    for (const auto& [source, pos] : std::vector<std::pair<std::u16string, std::size_t>> {{u"", 1}, {u"abc", 4}}) {
        try {
            (void)UT_String(source).substr(pos, 0);
            ADD_FAILURE() << "no exception for pos " << pos;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "UT_String::substr pos out of range");
        }
    }
}

TEST(UTString, TrimsRemoveLeadingAndTrailingRuns)
{
    struct Case
    {
        const char16_t* source;
        const char16_t* set; // null: the default set
        const char16_t* left;
        const char16_t* right;
    };
    // The rows with carriage returns pin down the default set: space, tab and newline are removed,
    // \r is not, and it also shields the spaces behind it. An empty set removes nothing, unlike a
    // null one, which selects the default.
    const Case cases[] = {
        {u" \t\nabc", nullptr, u"abc", u" \t\nabc"},
        {u"\r abc \r", nullptr, u"\r abc \r", u"\r abc \r"},
        {u"abc \t\n", nullptr, u"abc \t\n", u"abc"},
        {u"    ", nullptr, u"", u""},
        {u"", nullptr, u"", u""},
        {u"xyaxby", u"xy", u"axby", u"xyaxb"},
        {u"xyxy", u"yx", u"", u""},
        {u"abc", u"", u"abc", u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        UT_String left(c.source);
        UT_String right(c.source);
        if (c.set) {
            left.TrimLeft(c.set);
            // A UT_String here, a char16_t pointer for the left side and an unsigned short array
            // further down cover the different ways of passing a set.
            right.TrimRight(UT_String(c.set));
        } else {
            left.TrimLeft();
            right.TrimRight();
        }
        EXPECT_EQ(left, UT_String(c.left));
        EXPECT_EQ(right, UT_String(c.right));
    }
    const unsigned short set[] = {u'-', 0};
    UT_String both(u"--a-b--");
    // The calls can be chained, and the hyphen between the letters stays because trimming stops at
    // the first unit outside the set.
    EXPECT_EQ(both.TrimLeft(set).TrimRight(set), UT_String(u"a-b"));
}

TEST(UTString, CaseMappingsUseFullMappings)
{
    // One letter becomes two, so the result grows from 6 units to 7 and can't be produced unit by
    // unit in place.
    EXPECT_EQ(UT_String("stra\xC3\x9F"
                        "e")
                  .upper(),
        UT_String("STRASSE"));
    // The capital sigma ends the word yet maps to the ordinary small sigma U+03C3, not the final
    // form U+03C2, so the mapping ignores context.
    EXPECT_EQ(UT_String("\xC3\x80"
                        "B\xCE\xA3")
                  .lower(),
        UT_String("\xC3\xA0"
                  "b\xCF\x83"));
    EXPECT_EQ(UT_String("\xF0\x90\x90\x80").lower(), UT_String("\xF0\x90\x90\xA8")); // Deseret
}

TEST(UTString, CompareNoCaseIgnoresCaseWithoutLocale)
{
    struct Case
    {
        const char* a;
        const char* b;
        // Compared for equality, so the function must return exactly -1, 0 or 1 and not just a
        // value with the right sign.
        int expected;
    };
    const Case cases[] = {
        {"hello", "HELLO", 0},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0},
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", 0},
        {"apple", "BANANA", -1},
        {"b", "A", 1},
        {"abc", "ABCD", -1},
        {"abcd", "ABC", 1},
        {"", "", 0},
        {"a", "", 1},
        // Code-unit order: a surrogate sorts before U+FFFD.
        {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(UT_String(c.a).compare_nocase(UT_String(c.b)), c.expected);
    }
}

TEST(UTString, LocaleComparisonsKeepOrIgnoreCase)
{
    const UT_String lower("hello");
    const UT_String upper("HELLO");
    EXPECT_EQ(lower.compare_nocase(upper), 0);
    // Which case sorts first depends on the locale, so only a difference is required here, and the
    // next line requires that swapping the arguments flips the sign.
    EXPECT_NE(UT_Compare(lower, upper), 0);
    EXPECT_EQ(UT_Compare(lower, upper), -UT_Compare(upper, lower));
    EXPECT_EQ(UT_CompareNoCase(lower, upper), 0);
    EXPECT_EQ(UT_Compare(lower, lower), 0);
    EXPECT_EQ(UT_Compare(UT_String("apple"), UT_String("banana")), -1);
    EXPECT_EQ(UT_CompareNoCase(UT_String("Banana"), UT_String("apple")), 1);
}

TEST(UTString, W2IntReadsLikeAtoiAndSaturates)
{
    struct Case
    {
        std::u16string text;
        int32_t expected;
    };
    // Overflow in atoi is undefined, but here it must stop at the int32_t limits, also for numbers
    // far longer than any integer type holds. Leading whitespace is skipped and a sign has to be
    // followed directly by a digit, so a minus and a space give 0.
    const Case cases[] = {
        {u"  -42ab", -42},
        {u"abc", 0},
        {u"", 0},
        {u"+7", 7},
        {u"\t\n\v\f\r 12", 12},
        {u"- 5", 0},
        {u"0012", 12},
        {u"2147483647", INT32_MAX},
        {u"2147483648", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-2147483649", INT32_MIN},
        {u"99999999999999999999999999999999", INT32_MAX},
        {u"-99999999999999999999999999999999", INT32_MIN},
        // Units count by their low byte: U+0131 reads as '1', U+0100 as the end.
        {u"\u0131\u0132", 12},
        {u"4\u01005", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UT_String(c.text).utf8());
        EXPECT_EQ(UT_W2Int(UT_String(c.text)), c.expected);
    }
}

TEST(UTString, W2FloatAcceptsCommaOrFullStop)
{
    struct Case
    {
        std::u16string text;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Only the first separator counts, so 1,5,3 reads as 1.5. Overflow gives a signed infinity,
    // hexadecimal is accepted as in strtod, and U+0100 ends the number because its low byte is
    // zero.
    const Case cases[] = {
        {u"3,25", 3.25},
        {u"3.25", 3.25},
        {u" -1.5e2x", -150.0},
        {u"abc", 0.0},
        {u"", 0.0},
        {u".5", 0.5},
        {u"1,5,3", 1.5},
        {u"1e999", inf},
        {u"-1e999", -inf},
        {u"7\u01009", 7.0},
        {u"0x10", 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UT_String(c.text).utf8());
        // Exact comparison works because every expected value, such as 3.25 or 0.5, has an exact
        // binary form.
        EXPECT_EQ(UT_W2Float(UT_String(c.text)), c.expected);
    }
}

TEST(UTString, SystemEncodingLossByteIsOnePerCharacter)
{
    SystemEncodingScope latin1(UT_Encoding::SystemEncoding::Latin1);
    // The euro sign has no Latin-1 code and becomes a single question mark, although it takes
    // three bytes in UTF-8.
    EXPECT_EQ(UT_W2S(UT_String("a\xC3\xA9\xE2\x82\xAC"
                               "b")),
        "a\xE9?b");
    // A surrogate pair is one character and must give one question mark, not one for each unit.
    EXPECT_EQ(UT_W2S(UT_String("x\xF0\x9F\x98\x80y")), "x?y");
    EXPECT_EQ(UT_W2S(UT_String(std::u16string {u'a', char16_t(0xDC00)})), "a?");
    EXPECT_EQ(UT_A2W("\xE9t\xE9"), UT_String("\xC3\xA9t\xC3\xA9"));
    // Starts with old text to show that the output is replaced, even when the input is empty.
    std::string out = "stale";
    UT_W2S(UT_String(), out);
    EXPECT_EQ(out, "");
}

TEST(UTString, Utf8SystemEncodingRoundTripsAndReplacesWhatItCannotHold)
{
    SystemEncodingScope utf8(UT_Encoding::SystemEncoding::Utf8);
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(UT_W2S(UT_String(text.c_str())), text);
    EXPECT_EQ(UT_A2W(text.c_str()), UT_String(text.c_str()));
    // An unpaired surrogate becomes a question mark here, whereas utf8() would write it out as
    // three bytes.
    EXPECT_EQ(UT_W2S(UT_String(std::u16string {u'a', char16_t(0xD800), u'b'})), "a?b");
    EXPECT_EQ(UT_A2W("\xEF\xBB\xBFx"), UT_String(u"\uFEFFx"));
    // Malformed bytes become U+FFFD here. The UT_String constructor would instead take FF as the
    // lead of a six-byte sequence.
    EXPECT_EQ(UT_A2W("a\xFF"
                     "b"),
        UT_String(u"a\uFFFDb"));
    // The text ends at the embedded zero, even though the std::string knows its full length of
    // five.
    EXPECT_EQ(UT_S2W(std::string("ab\0cd", 5)), UT_String("ab"));
    UT_String out(u"stale");
    UT_A2W(nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST(UTString, ConcatenationAppendsUnits)
{
    const UT_String a("ab");
    EXPECT_EQ(a + UT_String("cd"), UT_String("abcd"));
    // Strings, literals on either side and single units can all be operands, and a itself stays
    // unchanged for the next line.
    EXPECT_EQ(a + u"c", UT_String("abc"));
    EXPECT_EQ(u"z" + a, UT_String("zab"));
    EXPECT_EQ(a + u'!', UT_String("ab!"));
    // The hash must equal that of a std::u16string with the same units.
    EXPECT_EQ(std::hash<UT_String> {}(a), std::hash<std::u16string> {}(u"ab"));
}

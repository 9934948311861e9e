/*
 * Checks how matrices and colour transforms are packed into SWF bit fields, read back and
 * combined. The record tests share one path: a table of values, DumpInFile into a flaDump, a
 * comparison with a hand-made bit string, then ReadFromFile on the same bytes. The remaining tests
 * cover multiplication order, equality and composition without touching bytes.
 */
#include "flaMatrix.h"
#include "flaColorXForm.h"
#include "flaDump.h"
#include "flaRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bits a writer produced, as text, for comparing with hand-made fields.
std::string flaMatrixTestBits(const flaDump& dump)
{
    std::string bits;
    // The cast matters because char may be signed; the count runs from 7 down because SWF bit
    // fields fill a byte from its highest bit.
    for (char c : dump.GetData())
        for (int i = 7; i >= 0; --i)
            bits += (uint8_t(c) >> i) & 1 ? '1' : '0';
    return bits;
}

// Gives the low bits of value, highest first, so a negative number comes out in two's complement:
// -3 in 10 bits is 1111111101.
std::string flaMatrixTestField(int64_t value, int bits)
{
    std::string s;
    for (int i = bits - 1; i >= 0; --i)
        s += (uint64_t(value) >> i) & 1 ? '1' : '0';
    return s;
}

} // namespace

TEST(flaMatrix, RecordsAsWritten)
{
    struct Case
    {
        const char* name;
        flaMatrix matrix;
        std::string bits;
    };
    using F = std::string (*)(int64_t, int);
    const F f = &flaMatrixTestField;
    // Shifts are fractions of the stage width, the vertical one too: 0.5 of 640 pixels at 20 twips
    // each is 6400, which takes 13 bits and a sign bit, hence 14. Scales are 16.16 fixed point, so
    // 0.5 is 32768 in 17 bits. The clamped shift ends at 2^30 - 1, the largest signed number of 31
    // bits.
    const Case cases[] = {
        {"identity", flaMatrix(),
            "0"
            "0"
            "00010"
            "00"
            "00"},
        {"half scale", flaMatrix(0.5f, 0, 0, 0.5f, 0, 0),
            "1" + f(17, 5) + f(32768, 17) + f(32768, 17) + "0"
                + "00010"
                  "00"
                  "00"},
        {"half the stage across", flaMatrix(1, 0, 0, 1, 0.5f, 0), "00" + f(14, 5) + f(6400, 14) + f(0, 14)},
        {"rotation and a negative shift", flaMatrix(1, 1, -1, 1, 0, -0.25f),
            "0"
            "1" + f(18, 5)
                + f(65536, 18) + f(-65536, 18) + f(13, 5) + f(0, 13) + f(-3200, 13)},
        {"beyond 31 bits is clamped", flaMatrix(1, 0, 0, 1, 1e9f, 0), "00" + f(31, 5) + f(1073741823, 31) + f(0, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaDump dump(640, nullptr);
        c.matrix.DumpInFile(dump);
        std::string expected = c.bits;
        expected.resize((expected.size() + 7) / 8 * 8, '0');
        EXPECT_EQ(flaMatrixTestBits(dump), expected);

        flaRead reader(int(dump.GetData().size()), dump.GetData().data());
        // The inverse of the stage width in twips, 12800, so that a stored 6400 comes back as 0.5.
        reader.SetCoordinateScale(1.0f / (640 * 20));
        flaMatrix back;
        back.ReadFromFile(reader);
        // A clamped shift has lost its value, so only its bits can be checked.
        if (std::string(c.name).find("clamped") == std::string::npos) {
            EXPECT_EQ(back, c.matrix);
        }
    }
    // Spelled out without the helpers: 11 bits, 0 0 00010 00 00, padded with five zeros.
    flaDump identity(640, nullptr);
    flaMatrix().DumpInFile(identity);
    EXPECT_EQ(identity.GetData(), (std::vector<char> {0x04, 0x00}));
}

TEST(flaMatrix, MultiplyAppliesTheFirstThenTheSecond)
{
    const flaMatrix scale(2, 0, 0, 3, 0, 0);
    const flaMatrix shift(1, 0, 0, 1, 5, 7);
    flaMatrix m;
    m.Multiply(scale, shift);
    EXPECT_EQ(m, flaMatrix(2, 0, 0, 3, 5, 7));
    // With the shift first, the scale acts on it as well: 5 * 2 = 10 and 7 * 3 = 21.
    m.Multiply(shift, scale);
    EXPECT_EQ(m, flaMatrix(2, 0, 0, 3, 10, 21));
    // Equality is byte equality: 0 and -0 differ.
    EXPECT_NE(flaMatrix(1, 0, 0, 1, 0, 0), flaMatrix(1, -0.0f, 0, 1, 0, 0));
}

TEST(flaColorXForm, RecordsAsWritten)
{
    using F = std::string (*)(int64_t, int);
    const F f = &flaMatrixTestField;
    struct Case
    {
        const char* name;
        flaColorXForm transform;
        std::string bits;
    };
    // The flag bits are add, then multiply, yet the multiply fields come first when both are
    // present. A factor of 256 means one and needs ten signed bits, while 30 fits in six.
    const Case cases[] = {
        {"add only", flaColorXForm(256, 256, 256, 256, 10, 20, 30, 0),
            "10" + f(6, 4) + f(10, 6) + f(20, 6) + f(30, 6) + f(0, 6)},
        {"multiply only", flaColorXForm(128, 256, -256, 256, 0, 0, 0, 0),
            "01" + f(10, 4) + f(128, 10) + f(256, 10) + f(-256, 10) + f(256, 10)},
        {"no terms", flaColorXForm(), "00" + f(2, 4)},
        {"add clamped to 15 bits", flaColorXForm(256, 256, 256, 256, -32768, 0, 0, 0),
            "10" + f(15, 4) + f(-16383, 15) + f(0, 15) + f(0, 15) + f(0, 15)},
        {"both", flaColorXForm(0, 256, 256, 256, 0, 0, 0, -3),
            "11" + f(10, 4) + f(0, 10) + f(256, 10) + f(256, 10) + f(256, 10) + f(0, 10) + f(0, 10) + f(0, 10)
                + f(-3, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaDump dump(640, nullptr);
        c.transform.DumpInFile(dump);
        dump.PadLastByte();
        std::string expected = c.bits;
        expected.resize((expected.size() + 7) / 8 * 8, '0');
        EXPECT_EQ(flaMatrixTestBits(dump), expected);
        flaRead reader(int(dump.GetData().size()), dump.GetData().data());
        flaColorXForm back;
        back.ReadFromFile(reader, true);
        if (std::string(c.name).find("clamped") == std::string::npos) {
            EXPECT_TRUE(back.Equal(c.transform));
        }
    }
}

TEST(flaColorXForm, EqualLooksOnlyAtFlaggedTerms)
{
    flaColorXForm cleared1(1, 2, 3, 4, 5, 6, 7, 8);
    flaColorXForm cleared2(9, 9, 9, 9, 0, 0, 0, 1);
    // The two hold different numbers; once Reset has dropped their terms, those must not count.
    cleared1.Reset();
    cleared2.Reset();
    EXPECT_TRUE(cleared1.Equal(cleared2));
    const flaColorXForm addOnly(256, 256, 256, 256, 5, 0, 0, 0);
    EXPECT_TRUE(addOnly.Equal(flaColorXForm(256, 256, 256, 256, 5, 0, 0, 0)));
    EXPECT_FALSE(addOnly.Equal(flaColorXForm(256, 256, 256, 256, 6, 0, 0, 0)));
    EXPECT_FALSE(addOnly.Equal(flaColorXForm(255, 256, 256, 256, 5, 0, 0, 0)));
    EXPECT_FALSE(addOnly.Equal(cleared1));
}

TEST(flaColorXForm, ComposeAppliesTheInnerFirst)
{
    struct Case
    {
        const char* name;
        flaColorXForm outer;
        flaColorXForm inner;
        flaColorXForm expected;
    };
    flaColorXForm identityOuter(256, 256, 256, 256, 0, 0, 0, 0);
    // Per channel the factors give outer * inner / 256, and the inner add is scaled before the
    // outer add joins it: 100 * 128 / 256 + 4 = 54.
    const Case cases[] = {
        {"neutral outer keeps the inner add", identityOuter, flaColorXForm(256, 256, 256, 256, 10, 0, 0, 0),
            flaColorXForm(256, 256, 256, 256, 10, 0, 0, 0)},
        {"outer multiply scales the inner add", flaColorXForm(128, 256, 256, 256, 4, 0, 0, 0),
            flaColorXForm(256, 256, 256, 256, 100, 0, 0, 0), flaColorXForm(128, 256, 256, 256, 54, 0, 0, 0)},
        {"multiplies multiply", flaColorXForm(128, 512, 256, 256, 0, 0, 0, 0),
            flaColorXForm(128, 128, 256, 256, 0, 0, 0, 0), flaColorXForm(64, 256, 256, 256, 0, 0, 0, 0)},
        {"an outer without terms takes the inner", flaColorXForm(), flaColorXForm(64, 256, 256, 256, 1, 2, 3, 4),
            flaColorXForm(64, 256, 256, 256, 1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flaColorXForm t = c.outer;
        t.Compose(c.inner);
        EXPECT_TRUE(t.Equal(c.expected));
        EXPECT_EQ(t.HasMultiply(), c.expected.HasMultiply());
        EXPECT_EQ(t.HasAdd(), c.expected.HasAdd());
    }
}

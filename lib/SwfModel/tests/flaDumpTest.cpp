/*
 * Checks flaDump, which packs bit fields and little-endian words into a growing byte buffer,
 * reports bit counts to a callback and saves the buffer as a plain or compressed file. The first
 * tests compare buffers and reports with hand-computed values, or read the bits back through
 * flaRead. The later ones send a small file with an eight-byte header through WriteFileOnDisk and
 * look at what reached the disk. There the compress flag travels both ways: it goes in as a
 * request and comes back as what was done, except after a failed open, which leaves it as it was.
 */
#include "flaDump.h"
#include "flaRead.h"

#include "PL_FilePath.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace {

// Keeps the reports in call order, as pairs of cost code and bit count, so a test can check the
// exact sequence and not just the total.
struct flaDumpTestCallback : flaDump::SizeCallback
{
    void ReportBits(unsigned int costCode, unsigned int bits) override { reports.emplace_back(costCode, bits); }
    std::vector<std::pair<unsigned, unsigned>> reports;
};

// Copies char data into uint8_t, so that 0xA0 compares as 160 whether or not plain char is signed.
std::vector<uint8_t> flaDumpTestBytes(const flaDump& dump)
{
    return {dump.GetData().begin(), dump.GetData().end()};
}

std::vector<uint8_t> flaDumpTestReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PL_FileSpec flaDumpTestSpec(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

} // namespace

TEST(flaDump, BitFieldsThenWordAreMsbFirstThenLittleEndianWithEveryBitReported)
{
    flaDumpTestCallback callback;
    flaDump dump(550, &callback);
    dump.SetCostCode(7);
    dump.Bit(true);
    dump.Bit(false);
    dump.Bit(true);
    dump.DataU16(0x1234);
    EXPECT_EQ(flaDumpTestBytes(dump), (std::vector<uint8_t> {0xA0, 0x34, 0x12}));
    // The word starts on a byte boundary, so five zero bits complete 101 to 0xA0. That padding is
    // reported after the word's own 16 bits, and 1 + 1 + 1 + 16 + 5 makes the 24 bits of the three
    // bytes.
    const std::vector<std::pair<unsigned, unsigned>> expected {{7, 1}, {7, 1}, {7, 1}, {7, 16}, {7, 5}};
    EXPECT_EQ(callback.reports, expected);
    EXPECT_EQ(dump.GetCurrentPosition(), 3);
}

TEST(flaDump, MixedBitFieldsPackAcrossBytes)
{
    flaDump dump(1, nullptr);
    // All bits above the field are set in this value. Only the low four, 1101, may reach the
    // output, or they would spoil the bits around them.
    const uint32_t minusThree = uint32_t(-3);
    dump.Bits(5, 3); // 101
    dump.Bits(minusThree, 4); // 1101
    // In bit mode the word is not aligned first: it follows directly after the seven bits already
    // written and ends on a byte boundary (3 + 4 + 9 = 16).
    dump.DataU16(reinterpret_cast<const char*>("\xFF\x01"), 9, true); // 1 1111 1111
    const uint32_t wide = 0x12345678;
    dump.Bit(true);
    dump.DataU32(reinterpret_cast<const char*>(&wide), 32, true);
    dump.PadLastByte();
    // 101 1101 111111111, then 1 and 0x12345678 from bit 17 on, padded.
    EXPECT_EQ(flaDumpTestBytes(dump), (std::vector<uint8_t> {0xBB, 0xFF, 0x89, 0x1A, 0x2B, 0x3C, 0x00}));

    flaRead reader(int(dump.GetData().size()), dump.GetData().data());
    EXPECT_EQ(reader.GetBits(3), 5u);
    EXPECT_EQ(reader.GetSBits(4), -3);
    EXPECT_EQ(reader.GetBits(9), 0x1FFu);
    EXPECT_EQ(reader.GetBits(1), 1u);
    EXPECT_EQ(reader.GetBits(32), 0x12345678u);
}

TEST(flaDump, GetBitNumberCountsSignificantBits)
{
    // Zero still needs one bit, and negative input gives 0. 11000 lies between 2^13 and 2^14,
    // hence 14.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {255, 8}, {256, 9}, {11000, 14},
        {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(flaDump::GetBitNumber(c.first), c.second) << c.first;
}

TEST(flaDump, ChunksStringsAndAlignment)
{
    flaDumpTestCallback callback;
    flaDump dump(1, &callback);
    // A null pointer writes nothing even with a length of 10, and aligning an empty buffer adds no
    // byte.
    dump.ChunkDump(nullptr, 10);
    dump.WriteZeroToAlignBlock();
    EXPECT_TRUE(dump.GetData().empty());
    EXPECT_TRUE(callback.reports.empty());

    dump.StringPrint("");
    EXPECT_EQ(flaDumpTestBytes(dump), (std::vector<uint8_t> {0}));

    dump.Bit(true);
    dump.ChunkDump("ab", 2);
    dump.StringPrint("c");
    EXPECT_EQ(flaDumpTestBytes(dump), (std::vector<uint8_t> {0, 0x80, 'a', 'b', 'c', 0}));
    // In order: the terminator of the empty string, the single bit, the 7 bits that pad it to
    // 0x80, the two chunk bytes, then 'c' and its terminator as separate reports.
    const std::vector<std::pair<unsigned, unsigned>> expected {{0, 8}, {0, 1}, {0, 7}, {0, 16}, {0, 8}, {0, 8}};
    EXPECT_EQ(callback.reports, expected);
}

TEST(flaDump, FixUpsOverwriteAlignedFieldsWithoutReportingAndKeepPendingBits)
{
    flaDumpTestCallback callback;
    flaDump dump(1, &callback);
    dump.DataU16(0x0680);
    dump.DataU32(0);
    // Left pending during the fix-ups. The five bits written at the end must join them in one
    // byte: 101 and 00001 give 0xA1.
    dump.Bits(0x5, 3);
    const std::size_t reported = callback.reports.size();

    dump.FixU16(0, 0x0685);
    dump.FixU32(2, 0xAABBCCDD);
    const uint32_t bitModeValue = 0xFFFFFFFF;
    // Refusals are printed to standard output. The first call uses bit mode, the second would end
    // at byte 4 + 4 = 8; the bytes compared below show that neither changed anything.
    testing::internal::CaptureStdout();
    dump.FixData(0, reinterpret_cast<const char*>(&bitModeValue), 32, 32, true);
    dump.FixU32(4, 1); // would run past the bytes written
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error: Can't fix a not align byte"), std::string::npos);

    dump.Bits(0x1, 5);
    EXPECT_EQ(flaDumpTestBytes(dump), (std::vector<uint8_t> {0x85, 0x06, 0xDD, 0xCC, 0xBB, 0xAA, 0xA1}));
    EXPECT_EQ(callback.reports.size(), reported + 1);
    EXPECT_EQ(dump.GetCurrentPosition(), 7);
}

namespace {

// A plain file of the given body, with the real length in its header.
std::vector<uint8_t> flaDumpTestFile(const std::vector<uint8_t>& body, uint8_t version)
{
    std::vector<uint8_t> file {'F', 'W', 'S', version, 0, 0, 0, 0};
    file.insert(file.end(), body.begin(), body.end());
    const auto n = uint32_t(file.size());
    // Low byte first, header included: a body of 5000 bytes gives 5008, or 0x1390, stored as 90 13
    // 00 00.
    for (int i = 0; i < 4; ++i)
        file[4 + i] = uint8_t(n >> (8 * i));
    return file;
}

void flaDumpTestWriteAll(flaDump& dump, const std::vector<uint8_t>& file)
{
    dump.ChunkDump(file.data(), unsigned(file.size()));
}

} // namespace

TEST(flaDump, WritesCompressedOnlyWhenSmaller)
{
    pellar::test::TestTempDir dir;
    std::vector<uint8_t> random(600);
    // A fixed seed gives the same 600 bytes on every run, so the case that must not shrink does
    // not depend on chance.
    std::mt19937 rng(5);
    for (auto& b : random)
        b = uint8_t(rng());
    struct Case
    {
        const char* name;
        std::vector<uint8_t> body;
        uint8_t version;
        bool askCompress;
        // What the flag must hold after the call, which is also whether the file on disk is
        // compressed.
        bool compressed;
        // Compressing raises version 4 to 6 but leaves 8 alone; a plain file keeps the version it
        // had.
        uint8_t writtenVersion;
    };
    const Case cases[] = {
        {"zeros v4", std::vector<uint8_t>(5000, 0), 4, true, true, 6},
        {"zeros v8 keeps its version", std::vector<uint8_t>(5000, 0), 8, true, true, 8},
        {"random does not shrink", random, 4, true, false, 4},
        {"one byte body", {1}, 4, true, false, 4},
        {"not asked", std::vector<uint8_t>(5000, 0), 4, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = flaDumpTestFile(c.body, c.version);
        flaDump dump(1, nullptr);
        flaDumpTestWriteAll(dump, file);
        // Every case writes to the same path, so the 9-byte file that follows a 608-byte one also
        // shows that old content is replaced.
        const auto path = dir.path() / "out.swf";
        bool compress = c.askCompress;
        ASSERT_TRUE(dump.WriteFileOnDisk(flaDumpTestSpec(path), compress));
        EXPECT_EQ(compress, c.compressed);
        const std::vector<uint8_t> written = flaDumpTestReadFile(path);
        ASSERT_GE(written.size(), 8u);
        EXPECT_EQ(written[0], c.compressed ? 'C' : 'F');
        EXPECT_EQ(written[3], c.writtenVersion);
        // The length field is the plain file's, whichever form was written.
        EXPECT_TRUE(std::equal(written.begin() + 4, written.begin() + 8, file.begin() + 4));
        if (c.compressed) {
            EXPECT_LT(written.size(), file.size());
            // flaRead expands the body, so its data length is the plain one. The comparison skips
            // the first eight bytes because the signature, and in one case the version, differ.
            flaRead reader(int(written.size()), written.data());
            ASSERT_EQ(reader.GetDataLength(), file.size());
            EXPECT_TRUE(std::equal(file.begin() + 8, file.end(), reader.GetData() + 8));
        } else {
            EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin(), file.end()));
        }
    }
}

TEST(flaDump, HeaderOnlyOutputIsNeverCompressed)
{
    pellar::test::TestTempDir dir;
    flaDump dump(1, nullptr);
    // The length is passed explicitly because the header contains zero bytes. No body follows it,
    // so the flag must come back false.
    dump.ChunkDump("FWS\x04\x08\0\0\0", 8);
    bool compress = true;
    ASSERT_TRUE(dump.WriteFileOnDisk(flaDumpTestSpec(dir.path() / "h.swf"), compress));
    EXPECT_FALSE(compress);
    EXPECT_EQ(flaDumpTestReadFile(dir.path() / "h.swf").size(), 8u);
}

TEST(flaDump, FileIsOpenedByItsUtf8Path)
{
    pellar::test::TestTempDir dir;
    flaDump dump(1, nullptr);
    dump.ChunkDump("FWS\x04\x09\0\0\0\0", 9);
    const auto path = dir.path() / std::filesystem::path(u8"Ψ-ümlaut-映画.swf");
    bool compress = false;
    ASSERT_TRUE(dump.WriteFileOnDisk(flaDumpTestSpec(path), compress));
    // Reading through the original path object shows that the name survived the conversion to a
    // PL_FileSpec.
    EXPECT_EQ(flaDumpTestReadFile(path).size(), 9u);
}

TEST(flaDump, UnopenableFileFailsAndLeavesTheFlag)
{
    pellar::test::TestTempDir dir;
    flaDump dump(1, nullptr);
    dump.ChunkDump("FWS\x04\x09\0\0\0\0", 9);
    bool compress = true;
    testing::internal::CaptureStdout();
    // The parent directory does not exist, so opening fails. The flag stays true here, unlike
    // after a successful plain write.
    EXPECT_FALSE(dump.WriteFileOnDisk(flaDumpTestSpec(dir.path() / "missing" / "x.swf"), compress));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot open file for write: "), std::string::npos);
    EXPECT_TRUE(compress);
}

TEST(flaDump, ShortWriteIsReportedAsFailure)
{
    // On Linux this device can be opened but refuses writes for lack of space, which separates a
    // failed write from a failed open. Where it does not exist the test is skipped.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    flaDump dump(1, nullptr);
    std::vector<char> big(1 << 16, 'x');
    dump.ChunkDump(big.data(), unsigned(big.size()));
    bool compress = false;
    EXPECT_FALSE(dump.WriteFileOnDisk(PL_FileSpec(UT_String("/dev/full")), compress));
}

/*
 * Exercises three byte streams, over a caller's buffer, growing memory and a disk file, and the
 * text carried by their exceptions. The cases mix reads, writes and position changes, then check
 * positions, remaining bytes and contents. Several make a read fail and confirm that the position
 * stayed put, so a caller can carry on from there. The disk cases work in a temporary folder held
 * by their fixture.
 */
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "DB_File.h"
#include "DB_MemFile.h"
#include "DB_TestSupport.h"
#include "TestTempDir.h"
#include "UT_String.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Returns the message of the DB_Exception the action throws. If nothing is thrown, it records a
// non-fatal failure and returns an empty string, so the calling test continues; other exception
// types pass through.
UT_String MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DB_Exception& e) {
        return e.GetMessage();
    }
    ADD_FAILURE() << "no DB_Exception";
    return UT_String();
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(DBBufferFile, ReadsExactlyTheRestThenRefusesOneMoreWithoutMoving)
{
    // Passed with true and not deleted here, whereas the stack arrays in the other cases are
    // passed with false.
    auto* data = new unsigned char[4] {1, 2, 3, 4};
    DB_BufferFile file;
    file.SetBuffer(data, 4, true);
    unsigned char out[4] = {};
    file.Read(out, 1);
    file.Read(out, 3);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(MessageOf([&] { file.Read(out, 1); }), UT_String("Read paste end of file"));
    EXPECT_EQ(file.GetPos(), 4u);
    file.Reset();
    EXPECT_EQ(file.Remaining(), 4u);
}

TEST(DBBufferFile, HugeLengthDoesNotWrapTheBoundsCheck)
{
    unsigned char data[8] = {};
    DB_BufferFile file;
    file.SetBuffer(data, 8, false);
    unsigned char out[8];
    file.Read(out, 4);
    // In 32 bits 4 + 0xFFFFFFFF wraps to 3, which is below 8, so a check that adds position and
    // length would let this read through.
    EXPECT_THROW(file.Read(out, 0xFFFFFFFFu), DB_Exception);
    EXPECT_EQ(file.GetPos(), 4u);
}

TEST(DBBufferFile, WriteLeavesTheBufferAlone)
{
    unsigned char data[3] = {1, 2, 3};
    DB_BufferFile file;
    file.SetBuffer(data, 3, false);
    const unsigned char junk[3] = {9, 9, 9};
    file.Write(junk, 3);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(file.GetStreamName(), UT_String("<buffer file>"));
}

TEST(DBBufferFile, SmallerBufferAfterReadingPastItFailsCleanly)
{
    unsigned char big[8] = {}, small[2] = {};
    DB_BufferFile file;
    file.SetBuffer(big, 8, false);
    unsigned char out[8];
    file.Read(out, 6);
    file.SetBuffer(small, 2, false);
    // The position stays at 6 when the shorter buffer is set. Unsigned 2 - 6 would wrap to a huge
    // number, so the expected remainder is 0.
    EXPECT_EQ(file.Remaining(), 0u);
    EXPECT_THROW(file.Read(out, 1), DB_Exception);
}

TEST(DBMemFile, GrowsTo4096ThenDoublesOrToTheExactNeed)
{
    struct Case
    {
        std::vector<uint32_t> writes;
        uint32_t capacity;
    };
    // A first write gets at least 4096 bytes, or its exact size if larger. Later growth doubles
    // the capacity unless more is needed: 5000 becomes 10000 for one extra byte, but after 100
    // bytes, doubling 4096 gives 8192, short of the 20100 needed.
    const Case cases[] = {
        {{10}, 4096},
        {{5000}, 5000},
        {{5000, 1}, 10000},
        {{4096, 1}, 8192},
        {{100, 20000}, 20100},
    };
    for (const Case& c : cases) {
        DB_MemFile file;
        uint32_t total = 0;
        for (const uint32_t n : c.writes) {
            std::vector<unsigned char> data(n, 0xAB);
            file.Write(data.data(), n);
            total += n;
        }
        EXPECT_EQ(file.GetCapacity(), c.capacity) << c.writes.size() << " writes";
        EXPECT_EQ(file.GetLength(), total);
    }
}

TEST(DBMemFile, ShrinkingKeepsTheBytesAndStillGrows)
{
    DB_MemFile file;
    file.ShrinkToFit();
    EXPECT_EQ(file.GetCapacity(), 0u);
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    file.Write(bytes, 6);
    file.ShrinkToFit();
    EXPECT_EQ(file.GetCapacity(), 6u);
    // The buffer is full at 6, so this write must grow it; doubling gives 12, exactly the need,
    // and the 4096 minimum does not come back.
    file.Write(bytes, 6);
    EXPECT_EQ(file.GetCapacity(), 12u);
    ASSERT_EQ(file.GetLength(), 12u);
    EXPECT_TRUE(std::equal(bytes, bytes + 6, file.GetBuffer() + 6));
    EXPECT_TRUE(std::equal(bytes, bytes + 6, file.GetBuffer()));
}

TEST(DBMemFile, WritesAppendWhateverTheReadPosition)
{
    auto file = MemFileOf(Hex("01 02 03"));
    unsigned char out[3] = {};
    file->Read(out, 2);
    const unsigned char more = 4;
    // The byte goes to the end, not to read position 2, and the read position does not move.
    file->Write(&more, 1);
    EXPECT_EQ(Contents(*file), Hex("01 02 03 04"));
    EXPECT_EQ(file->GetPos(), 2u);
    file->Reset();
    file->Read(out, 3);
    EXPECT_EQ(out[0], 1);
}

TEST(DBMemFile, ReadPastTheEndThrowsAndKeepsThePosition)
{
    auto file = MemFileOf(Hex("01 02 03"));
    unsigned char out[4];
    file->Read(out, 1);
    // Three bytes are asked for with two left. Nothing is consumed, so the read of two below still
    // succeeds.
    EXPECT_EQ(MessageOf([&] { file->Read(out, 3); }), UT_String("End of file on mem file"));
    EXPECT_EQ(file->GetPos(), 1u);
    file->Read(out, 2);
    EXPECT_EQ(file->Remaining(), 0u);
}

// GoogleTest builds a new fixture object for each test, so each has its own m_dir, which outlives
// the streams declared in the test body.
class DBFileTest : public ::testing::Test
{
protected:
    pellar::test::TestTempDir m_dir;
};

TEST_F(DBFileTest, SeekBackAndPositionOfOpenAndClosedFiles)
{
    const auto path = m_dir.path() / "Film.kvp";
    WriteFile(path, Hex("00 01 02 03 04 05 06 07"));
    DB_File file;
    EXPECT_EQ(file.GetPos(), 0);
    ASSERT_TRUE(file.OpenForInput(path));
    unsigned char out[8];
    file.Read(out, 6);
    // The offset is relative to the current position: 6 - 4 = 2. The next byte read has value 2,
    // leaving the position at 3 and 5 of 8 bytes remaining.
    file.Seek(-4);
    EXPECT_EQ(file.GetPos(), 2);
    file.Read(out, 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(file.Remaining(), 5u);
    EXPECT_EQ(file.GetStreamName(), UT_String("Film.kvp"));
    file.Close();
    EXPECT_EQ(file.GetPos(), 0);
}

TEST_F(DBFileTest, ShortReadAtTheEndGivesTheEndOfFileText)
{
    const auto path = m_dir.path() / "short.bin";
    WriteFile(path, Hex("01 02"));
    DB_File file;
    ASSERT_TRUE(file.OpenForInput(path));
    unsigned char out[4];
    EXPECT_EQ(MessageOf([&] { file.Read(out, 4); }), UT_String("The file ended before all of its data could be read."));
}

TEST_F(DBFileTest, FailedOpenKeepsTheStreamClosedAndThePath)
{
    const auto good = m_dir.path() / "a.bin";
    WriteFile(good, Hex("01"));
    DB_File file;
    ASSERT_TRUE(file.OpenForInput(good));
    // The failed open sets an error but leaves the path of the last successful open in place.
    EXPECT_FALSE(file.OpenForInput(m_dir.path() / "missing.bin"));
    EXPECT_NE(file.Error(), 0);
    EXPECT_EQ(file.GetPath(), good);
    EXPECT_FALSE(file.CreateForOutput(m_dir.path() / "no-such-folder" / "x.bin"));
}

TEST_F(DBFileTest, WriteThenResetReadsBackAndAppendAddsAtTheEnd)
{
    const auto path = m_dir.path() / "rw.bin";
    {
        // The inner scope ends the writer's life before the same path is opened for appending.
        DB_File file;
        ASSERT_TRUE(file.CreateForOutput(path));
        file.Write("abcd", 4);
        EXPECT_EQ(file.Remaining(), 0u);
        file.Reset();
        char out[4];
        file.Read(out, 4);
        EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
        // Reading four bytes back has returned the position to the end, so this extends the file
        // to 6 bytes; the appended one makes the 7 checked last.
        file.Write("ef", 2);
    }
    DB_File append;
    ASSERT_TRUE(append.OpenForAppend(path));
    append.Write("g", 1);
    append.Close();
    DB_File in;
    ASSERT_TRUE(in.OpenForInput(path));
    EXPECT_EQ(in.Remaining(), 7u);
}

TEST(DBException, WhatUsesTheSystemEncodingWithQuestionMarkForTheRest)
{
    // The encoding is a static setting, so it outlasts this test unless changed again. In Latin-1
    // U+00E9 fits in one byte, while U+4E2D has no equivalent and becomes a question mark.
    UT_Encoding::SetSystemEncoding(UT_Encoding::SystemEncoding::Latin1);
    const DB_Exception e(UT_String(u"a\u00e9\u4e2db"));
    EXPECT_STREQ(e.what(), "a\xe9?b");
    UT_Encoding::SetSystemEncoding(UT_Encoding::SystemEncoding::Utf8);
    EXPECT_EQ(DB_Exception("Unable to write to file").GetMessage(), UT_String(u"Unable to write to file"));
    // A lone E9 byte is not valid UTF-8, yet it is expected to come through as U+00E9 and not be
    // lost.
    EXPECT_EQ(DB_Exception("\xe9").GetMessage(), UT_String(u"\u00e9"));
}

TEST(DBMemFile, AppendingItsOwnBytesSurvivesGrowth)
{
    DB_MemFile file;
    std::vector<unsigned char> data(4096);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i);
    file.Write(data.data(), 4096);
    // The source is the stream's own full buffer, and this write forces it to grow. The old bytes
    // must stay readable until they are copied, or the second half would not match the first.
    file.Write(file.GetBuffer(), 4096);
    ASSERT_EQ(file.GetLength(), 8192u);
    EXPECT_EQ(std::memcmp(file.GetBuffer() + 4096, data.data(), 4096), 0);
}

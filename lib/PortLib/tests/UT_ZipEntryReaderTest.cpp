/*
 * Tests reading single entries from a zip archive without unpacking it. A table of names and size
 * bounds drives Read and Has together, so the two must agree on each row. Archives that are
 * damaged or missing must leave the reader closed, and reads from it must fail.
 */
#include "UT_ZipEntryReader.h"
#include "UT_ZipUnzipUtils.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "TestTempDir.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

TEST(ZipEntryReader, ReadsWholeEntriesWithinTheirBound)
{
    pellar::test::TestTempDir dir;
    Write(dir.path() / "src" / "AddedFiles" / "list.afi", "<addedFiles/>");
    // At exactly 5000 bytes the entry tests both sides of the limit: a bound of 5000 still reads
    // it and 4999 does not.
    Write(dir.path() / "src" / "big.bin", std::string(5000, 'x'));
    const fs::path archive = dir.path() / "p.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(UT_String((dir.path() / "src").c_str()), UT_String(archive.c_str())));

    const UT_ZipEntryReader reader(UT_String(archive.c_str()));
    ASSERT_TRUE(reader.IsOpen());
    struct Case
    {
        const char* name;
        std::size_t bound;
        bool read;
        std::size_t size;
    } cases[] = {
        {"AddedFiles/list.afi", 1024, true, 13},
        {"big.bin", 5000, true, 5000},
        {"big.bin", 4999, false, 0}, // larger than the caller takes
        {"AddedFiles/", 1024, false, 0}, // a folder
        {"missing.txt", 1024, false, 0},
        {"addedfiles/list.afi", 1024, false, 0}, // names are exact
        {"", 1024, false, 0},
    };
    for (const Case& c : cases) {
        // The old content shows that a refused read also clears the output: such rows expect size
        // 0, not the 3 bytes of "old".
        std::string bytes = "old";
        EXPECT_EQ(reader.Read(c.name, c.bound, bytes), c.read) << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_EQ(reader.Has(c.name, c.bound), c.read) << c.name;
    }
}

TEST(ZipEntryReader, DamagedOrMissingArchivesOpenAsNothing)
{
    pellar::test::TestTempDir dir;
    Write(dir.path() / "garbage.plp", "PK\x03\x04 and nothing else");
    Write(dir.path() / "empty.plp", "");
    fs::create_directories(dir.path() / "folder.plp");
    // The names cover a file with little more than a zip signature, a file of zero bytes, a
    // directory and a path that does not exist.
    for (const char* name : {"garbage.plp", "empty.plp", "folder.plp", "missing.plp"}) {
        const UT_ZipEntryReader reader(UT_String((dir.path() / name).c_str()));
        EXPECT_FALSE(reader.IsOpen()) << name;
        std::string bytes;
        // Reading through a reader that did not open is allowed and simply returns false.
        EXPECT_FALSE(reader.Read("project.plp", 1024, bytes)) << name;
    }
    EXPECT_FALSE(UT_ZipEntryReader(UT_String()).IsOpen());
}

} // namespace

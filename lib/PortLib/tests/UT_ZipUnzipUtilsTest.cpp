/*
 * Tests packing a folder into a zip archive and unpacking it, both against the module itself and
 * against the zip and unzip command-line tools. Round trips pack the ZipTest source folder, unpack
 * into target and compare the two as maps from path to content. Archives that must be refused are
 * mainly built by short Python scripts, and a refusal has to leave the target folder as it was.
 * The commands run through std::system, so python3, zip and unzip must be installed.
 */
#include "UT_ZipUnzipUtils.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "PL_FilePath.h"
#include "TestTempDir.h"

namespace fs = std::filesystem;

namespace {

UT_String U(const fs::path& path)
{
    return UT_String(path.c_str());
}

void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // Inserting an empty file sets the failbit on out because no characters arrive, but str()
    // still returns empty text.
    out << in.rdbuf();
    return out.str();
}

// Relative path -> content ("/" for folders) of everything below root.
std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Keys are relative so that trees under different roots can compare equal. Empty folders
        // count as well, since a folder gets an entry of its own.
        const std::string rel = fs::relative(entry.path(), root).string();
        tree[rel] = entry.is_directory() ? "/" : Read(entry.path());
    }
    return tree;
}

int Shell(const std::string& command)
{
    // Returns the raw status of std::system, not an exit code. Callers only compare it with 0,
    // which means the command ran and succeeded.
    return std::system(command.c_str());
}

// Single quotes stop the shell from expanding what is inside. A quote in the path closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quote(const fs::path& path)
{
    std::string out = "'";
    for (char c : path.string())
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Builds an archive with Python's zipfile; the script sees the archive path
// as `path` and the module as `zipfile`.
void MakeArchive(const fs::path& archive, const std::string& body)
{
    // The script is written beside the archive, so the archive must not be placed in a folder
    // whose content the test compares. Each call overwrites the previous script.
    const fs::path script = archive.parent_path() / "make.py";
    Write(script, "import sys, zipfile\npath = sys.argv[1]\n" + body);
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(Shell(python + " " + Quote(script) + " " + Quote(archive)), 0) << body;
}

class ZipTest : public ::testing::Test
{
protected:
    // The tree covers a compressible file, nested folders, a hidden file further down, bytes that
    // are not text, an empty folder and a dot name at the top.
    // ArchiveFromMemoryHonoursTighterLimits relies on it having more than 3 entries and more than
    // 1000 bytes.
    void SetUp() override
    {
        source = dir.path() / "work";
        target = dir.path() / "out";
        fs::create_directories(source);
        fs::create_directories(target);
        Write(source / "scene.kvo", std::string(5000, 'a') + "end");
        Write(source / "drawings" / "d1.kvd", "first drawing");
        Write(source / "drawings" / "nested" / ".hidden", "packed as zip -r packs it");
        Write(source / "media" / "clip.png", std::string(300, '\x89'));
        fs::create_directories(source / "empty");
        Write(source / ".DS_Store", "top-level dot names stay out");
    }

    pellar::test::TestTempDir dir;
    fs::path source;
    fs::path target;
};

} // namespace

TEST_F(ZipTest, OwnArchivePassesInfoZipTestAndUnpacksToTheSameTree)
{
    const fs::path archive = dir.path() / "project.plp";
    UT_String error;
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(source), U(archive), &error)) << error.utf8();
    // unzip -t reads the entries and checks their CRCs without writing any files.
    EXPECT_EQ(Shell("unzip -tq " + Quote(archive) + " >/dev/null"), 0);

    ASSERT_TRUE(UT_ZipUnzipUtils::UnZip(U(archive), U(target), &error)) << error.utf8();
    auto expected = Tree(source);
    // Zip leaves out dot names only at the top level, so drawings/nested/.hidden stays in the
    // expected tree.
    expected.erase(".DS_Store");
    EXPECT_EQ(Tree(target), expected);
    // Zip entries keep times to two seconds.
    const auto drift = fs::last_write_time(target / "scene.kvo") - fs::last_write_time(source / "scene.kvo");
    EXPECT_LE(std::chrono::abs(std::chrono::duration_cast<std::chrono::seconds>(drift)).count(), 2)
        << "modification times travel with the files";

    const fs::path infoZipOut = dir.path() / "infozip";
    fs::create_directories(infoZipOut);
    // The -o option overwrites without asking, so the command cannot stop at a prompt.
    ASSERT_EQ(Shell("cd " + Quote(infoZipOut) + " && unzip -qo " + Quote(archive)), 0);
    EXPECT_EQ(Tree(infoZipOut), expected);
}

TEST_F(ZipTest, InfoZipArchiveUnpacksIdentically)
{
    const fs::path archive = dir.path() / "infozip.zip";
    // The shell expands * without names that begin with a dot, so .DS_Store stays out here too,
    // while zip -r still packs the hidden file further down.
    ASSERT_EQ(Shell("cd " + Quote(source) + " && zip -r -q " + Quote(archive) + " *"), 0);
    UT_String error;
    ASSERT_TRUE(UT_ZipUnzipUtils::UnZip(U(archive), U(target), &error)) << error.utf8();
    auto expected = Tree(source);
    expected.erase(".DS_Store");
    EXPECT_EQ(Tree(target), expected);
}

TEST_F(ZipTest, ResavingAfterDeletingAFileDropsIt)
{
    const fs::path archive = dir.path() / "project.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(source), U(archive)));
    fs::remove(source / "drawings" / "d1.kvd");
    // The second Zip has to replace the archive; adding to the existing one would keep the deleted
    // d1.kvd.
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(source), U(archive)));
    ASSERT_TRUE(UT_ZipUnzipUtils::UnZip(U(archive), U(target)));
    EXPECT_FALSE(fs::exists(target / "drawings" / "d1.kvd"));
    EXPECT_TRUE(fs::exists(target / "scene.kvo"));
}

TEST_F(ZipTest, PathsWithShellCharactersAreOnlyNames)
{
    // If the path ever passed through a shell, the $() or the backticks would run touch and leave
    // a file behind. The test looks for pwned in both the working directory and the temporary
    // folder.
    const fs::path odd = dir.path() / "a \"$(touch pwned)`touch pwned2`\\.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(source), U(odd)));
    ASSERT_TRUE(UT_ZipUnzipUtils::UnZip(U(odd), U(target)));
    EXPECT_TRUE(fs::exists(target / "scene.kvo"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(ZipTest, RefusesMissingFoldersEmptyFoldersAndBrokenArchives)
{
    const fs::path archive = dir.path() / "project.plp";
    Write(archive, "previous content");
    const fs::path empty = dir.path() / "nothing";
    fs::create_directories(empty);
    // A folder holding only a top-level dot name counts as empty, because Zip skips such names.
    Write(empty / ".only-hidden", "x");

    UT_String error;
    EXPECT_FALSE(UT_ZipUnzipUtils::Zip(U(dir.path() / "missing"), U(archive), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(UT_ZipUnzipUtils::Zip(U(empty), U(archive), &error)) << "nothing to pack";
    EXPECT_EQ(Read(archive), "previous content") << "a failed save leaves the old file alone";

    // The file still holds its plain text after the failed saves, so it doubles as the broken
    // archive here.
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(archive), U(target), &error)) << "not an archive";
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(dir.path() / "missing.plp"), U(target), &error));
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(archive), U(dir.path() / "missing"), &error));
    EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(ZipTest, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        const char* script;
    };
    // Each script adds a harmless ok.txt first, so an unpacker that checked entries one by one
    // while writing would already have left a file behind. The modes shifted left by 16 are Unix
    // modes in the upper half of external_attr: 0o120000 marks a symlink and 0o020000 a character
    // device. The last script writes 300 blocks of 1 MiB of zeros, which is 300 MiB from a small
    // archive.
    const Case cases[] = {
        {"parent escape", "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('../x', 'evil')\n"},
        {"nested escape",
            "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('a/../../x', 'e')\n"},
        {"absolute name",
            "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('/tmp/abs', 'e')\n"},
        {"backslash", "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('..\\\\x', 'e')\n"},
        {"drive name", "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('C:/x', 'e')\n"},
        {"symlink",
            "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\ni = zipfile.ZipInfo('link')\n"
            "i.create_system = 3\ni.external_attr = (0o120777 << 16)\nz.writestr(i, '/etc/passwd')\n"},
        {"device",
            "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\ni = zipfile.ZipInfo('dev')\n"
            "i.create_system = 3\ni.external_attr = (0o020644 << 16)\nz.writestr(i, '')\n"},
        {"entry without a name",
            "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr(zipfile.ZipInfo(''), 'x')\n"},
        {"duplicate names",
            "import warnings\nwarnings.simplefilter('ignore')\nz = zipfile.ZipFile(path, 'w')\n"
            "z.writestr('ok.txt', 'fine')\nz.writestr('ok.txt', 'other')\n"},
        {"file and folder of one name",
            "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('ok.txt/inner', 'x')\n"},
        {"zip bomb",
            "z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)\nz.writestr('ok.txt', 'fine')\n"
            "with z.open('bomb.bin', 'w', force_zip64=True) as f:\n"
            "    block = bytes(1 << 20)\n    for _ in range(300): f.write(block)\n"},
    };
    for (const Case& c : cases) {
        const fs::path archive = dir.path() / "hostile.zip";
        fs::remove(archive);
        MakeArchive(archive, c.script);
        // Unpacking two levels below target gives an escape a place to land where the test can see
        // it: both ../x and a/../../x would end up as target/deep/x.
        const fs::path into = target / "deep" / "into";
        fs::create_directories(into);
        UT_String error;
        EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(archive), U(into), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(fs::is_empty(into)) << c.what << ": nothing is written once refused";
        EXPECT_FALSE(fs::exists(target / "deep" / "x")) << c.what;
        EXPECT_FALSE(fs::exists(target / "x")) << c.what;
        // Clearing up here keeps a file that one failing case left behind from failing the next
        // cases as well.
        fs::remove_all(target / "deep");
    }
}

TEST_F(ZipTest, ArchiveFromMemoryHonoursTighterLimits)
{
    const fs::path archive = dir.path() / "project.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(source), U(archive)));
    const std::string bytes = Read(archive);

    UT_ZipUnzipUtils::Limits few;
    // The four packed files alone already exceed three entries, before any folders are counted.
    few.maxEntries = 3;
    UT_String error;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZipData(bytes.data(), bytes.size(), U(target), few, &error));
    EXPECT_TRUE(fs::is_empty(target));

    UT_ZipUnzipUtils::Limits small;
    // scene.kvo alone unpacks to 5003 bytes, so the total passes 1000 however small the archive
    // itself is.
    small.maxTotalSize = 1000;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZipData(bytes.data(), bytes.size(), U(target), small, &error));
    EXPECT_TRUE(fs::is_empty(target));

    // The same bytes unpack under the default limits, which shows that the two refusals above came
    // from the limits and not from the archive.
    EXPECT_TRUE(UT_ZipUnzipUtils::UnZipData(bytes.data(), bytes.size(), U(target), {}, &error)) << error.utf8();
    EXPECT_EQ(Read(target / "drawings" / "d1.kvd"), "first drawing");
}

TEST_F(ZipTest, UnpackNeverWritesThroughALinkInTheTargetFolder)
{
    const fs::path archive = dir.path() / "project.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(U(source), U(archive)));
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The archive has entries below drawings/, and here that name is a link to a folder outside
    // target. Following it would put files in elsewhere, so the unpack has to fail instead.
    fs::create_directory_symlink(elsewhere, target / "drawings");
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(archive), U(target)));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(ZipTest, NamesHoldingANulAreRefused)
{
    const fs::path archive = dir.path() / "nul.zip";
    // zipfile cuts names at a NUL, so the NUL is put in afterwards, in the
    // local header and in the directory alike.
    MakeArchive(archive,
        "z = zipfile.ZipFile(path, 'w')\nz.writestr('ok.txt', 'fine')\nz.writestr('evilXname', 'x')\nz.close()\n"
        "data = open(path, 'rb').read().replace(b'evilXname', b'evil\\x00name')\n"
        "open(path, 'wb').write(data)\n");
    UT_String error;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(archive), U(target), &error));
    // The patch swaps one byte for one byte, so lengths and offsets in the archive still hold. The
    // message must mention the NUL to show that the name was the reason for the refusal.
    EXPECT_NE(error.utf8().find("NUL"), std::string::npos) << error.utf8();
    const std::string bytes = Read(archive);
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZipData(bytes.data(), bytes.size(), U(target), {}, &error));
    EXPECT_TRUE(fs::is_empty(target));
}

// A whole-archive ratio is diluted by incompressible filler; each entry is
// judged on its own. Blank bitmaps, which compress about 1,000:1, still pass.
TEST_F(ZipTest, EachEntryIsHeldToAPlausibleRatio)
{
    // Random bytes hardly shrink, so 2 MiB of noise beside 2 MiB of zeros gives a ratio near 2:1
    // for the whole archive, although zeros.bin on its own is close to 1,000:1.
    const fs::path bomb = dir.path() / "bomb.zip";
    MakeArchive(bomb,
        "import os\nz = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('noise.bin', os.urandom(2 << 20))\nz.writestr('zeros.bin', bytes(2 << 20))\n");
    UT_ZipUnzipUtils::Limits limits;
    // 1 << 20 is 1 MiB, half the size of zeros.bin, which puts that entry above the floor.
    limits.entryRatioFloor = 1 << 20;
    UT_String error;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(bomb), U(target), limits, &error));
    // noise.bin is just as large, so the message has to name zeros.bin to show that the right
    // entry was judged.
    EXPECT_NE(error.utf8().find("zeros.bin"), std::string::npos) << error.utf8();
    EXPECT_TRUE(fs::is_empty(target));

    // Going back to the defaults undoes the lowered entryRatioFloor, so the next refusal rests on
    // the two limits set here.
    limits = {};
    limits.entryBombFloor = 1 << 20;
    limits.maxEntryRatio = 500;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(bomb), U(target), limits, &error));

    const fs::path blank = dir.path() / "blank.zip";
    MakeArchive(blank,
        "z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9)\n"
        "z.writestr('layer.tga', bytes(16 << 20))\n");
    // The 16 MiB of zeros are unpacked without a Limits argument, so whatever applies by default
    // must leave room for a blank image of this size.
    EXPECT_TRUE(UT_ZipUnzipUtils::UnZip(U(blank), U(target), &error)) << error.utf8();
}

// The unpack cache deletes its folders from two levels up, and packing and
// deleting stop at the file layer's depth: no deeper tree may come in.
TEST_F(ZipTest, FolderTreesTooDeepToDeleteOrPackAreRefused)
{
    // Taking the limit from the constant keeps the test right if it changes: limit + 1 folders
    // must be refused and exactly limit accepted. With a limit of 3 the accepted name would be
    // d/d/d/f.
    const std::size_t limit = UT_ZipUnzipUtils::kMaxFolderDepth;
    const fs::path tooDeep = dir.path() / "deep.zip";
    MakeArchive(tooDeep, "zipfile.ZipFile(path, 'w').writestr('d/' * " + std::to_string(limit + 1) + " + 'f', 'x')\n");
    UT_String error;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(tooDeep), U(target), &error));
    EXPECT_TRUE(fs::is_empty(target));

    const fs::path deepest = dir.path() / "deepest.zip";
    MakeArchive(deepest, "zipfile.ZipFile(path, 'w').writestr('d/' * " + std::to_string(limit) + " + 'f', 'x')\n");
    const fs::path cacheRoot = dir.path() / "ProjectCache";
    // The cache root and {entry} sit above the deepest tree allowed, as they do in the unpack
    // cache, so Delete on cacheRoot shows that the depth limit leaves room for both.
    const fs::path folder = cacheRoot / "{entry}";
    fs::create_directories(folder);
    ASSERT_TRUE(UT_ZipUnzipUtils::UnZip(U(deepest), U(folder), &error)) << error.utf8();
    // The deepest tree that can be unpacked must also be packable, or a project could be opened
    // but not saved again.
    EXPECT_TRUE(UT_ZipUnzipUtils::Zip(U(folder), U(dir.path() / "again.zip"), &error)) << error.utf8();
    EXPECT_EQ(PL_FileSpec(U(cacheRoot)).Delete(), 0);
    EXPECT_FALSE(fs::exists(cacheRoot));
}

// The directory announced a small entry; one that inflates beyond it stops
// the unpack, and what the unpack had written goes again.
TEST_F(ZipTest, EntryLargerThanAnnouncedTakesBackWhatWasWritten)
{
    // The script lowers the stated size of liar.bin from 100000 to 1000 in both places that hold
    // it: offset 22 of its local header and offset 24 of its central directory record. The loop
    // finds that record by searching for the directory signature and comparing the name, whose
    // length is at offset 28 and whose text starts at 46. sub/first.txt is sound and comes first,
    // so there is something to take back when liar.bin fails.
    const fs::path archive = dir.path() / "liar.zip";
    MakeArchive(archive,
        "import struct\nz = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('sub/first.txt', 'fine')\nz.writestr('liar.bin', b'x' * 100000)\nz.close()\n"
        "data = bytearray(open(path, 'rb').read())\n"
        "struct.pack_into('<I', data, zipfile.ZipFile(path).getinfo('liar.bin').header_offset + 22, 1000)\n"
        "at = data.find(b'PK\\x01\\x02')\n"
        "while at >= 0:\n"
        "    n = struct.unpack_from('<H', data, at + 28)[0]\n"
        "    if data[at + 46:at + 46 + n] == b'liar.bin': struct.pack_into('<I', data, at + 24, 1000)\n"
        "    at = data.find(b'PK\\x01\\x02', at + 4)\n"
        "open(path, 'wb').write(data)\n");
    Write(target / "kept.txt", "was there before");
    UT_String error;
    EXPECT_FALSE(UT_ZipUnzipUtils::UnZip(U(archive), U(target), &error));
    EXPECT_NE(error.utf8().find("larger than announced"), std::string::npos) << error.utf8();
    // Comparing the whole tree shows both halves of the rule: the sub folder and first.txt are
    // gone, while kept.txt, which this unpack did not create, is untouched.
    EXPECT_EQ(Tree(target), (std::map<std::string, std::string> {{"kept.txt", "was there before"}}));
}

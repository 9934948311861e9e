// File operations on real trees: access, copy, move, rename, delete, folders
// and listings.
#include "PL_FilePath.h"

#include "PL_TestFiles.h"
#include "TestTempDir.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pl_test::ReadFile;
using pl_test::Spec;
using pl_test::U;
using pl_test::WriteFile;

namespace {

// Directory order is unspecified, so the names are sorted to make them comparable with a fixed
// list. A folder that cannot be listed gives an empty result, not an error.
std::vector<UT_String> ListNames(const PL_FileSpec& folder)
{
    std::vector<UT_String> names;
    for (const PL_FileSpec& entry : folder)
        names.push_back(entry.GetName(true));
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the umask for one test and puts the old one back on every way out, including a failed
// ASSERT. The umask belongs to the whole process, so a leftover value would change the modes of
// files made by later tests.
class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask)
        : m_old(umask(mask))
    { }
    ~UmaskScope() { umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

TEST(PLFileSpecTree, TestsOfAMissingItemAnswerNegatively)
{
    pellar::test::TestTempDir dir;
    const PL_FileSpec missing = Spec(dir.path() / "missing");
    EXPECT_EQ(missing.TestAccess(false), ENOENT);
    EXPECT_EQ(missing.GetFileLength(), 0u);
    // The odd start values show that a failed call leaves both outputs untouched.
    int64_t changed = -7, modified = -7;
    EXPECT_EQ(missing.GetFileTime(changed, modified), ENOENT);
    EXPECT_EQ(changed, -7);
    EXPECT_EQ(modified, -7);
    EXPECT_FALSE(missing.IsFile());
    EXPECT_FALSE(missing.IsFolder());

    WriteFile(dir.path() / "five", "12345");
    const PL_FileSpec file = Spec(dir.path() / "five");
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsFolder());
    EXPECT_TRUE(Spec(dir.path()).IsFolder());
    EXPECT_EQ(file.TestAccess(true), 0);
    EXPECT_EQ(file.GetFileLength(), 5u);
    // An ASSERT, because after a failure the comparisons below would judge the start values.
    ASSERT_EQ(file.GetFileTime(changed, modified), 0);
    EXPECT_GT(modified, 1'600'000'000);
    EXPECT_GE(changed, modified);
}

// A copy has to settle what its source and target are before it opens the target for writing.
// Otherwise a refused copy could leave an emptied source or a stray new file.
TEST(PLFileSpecTree, CopyReproducesTheBytesAndRefusesToTruncateItsSource)
{
    pellar::test::TestTempDir dir;
    std::string content(100'000, '\0');
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats. A copy that
    // stopped at a zero byte or converted line ends would differ.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteFile(dir.path() / "src", content);
    WriteFile(dir.path() / "old", "previous content that is longer");
    const PL_FileSpec source = Spec(dir.path() / "src");

    EXPECT_EQ(source.Copy(Spec(dir.path() / "new")), 0);
    EXPECT_EQ(ReadFile(dir.path() / "new"), content);
    EXPECT_EQ(source.Copy(Spec(dir.path() / "old")), 0);
    EXPECT_EQ(ReadFile(dir.path() / "old"), content);

    EXPECT_EQ(source.Copy(source), EINVAL);
    fs::create_symlink(dir.path() / "src", dir.path() / "alias");
    // The alias has another path but is the same file, so comparing paths is not enough to detect
    // it. Truncating the target here would empty the source, which the next check rules out.
    EXPECT_EQ(source.Copy(Spec(dir.path() / "alias")), EINVAL);
    EXPECT_EQ(ReadFile(dir.path() / "src"), content);

    // A missing source and a folder are both refused without creating the target.
    EXPECT_EQ(Spec(dir.path() / "missing").Copy(Spec(dir.path() / "never")), ENOENT);
    EXPECT_FALSE(fs::exists(dir.path() / "never"));
    EXPECT_EQ(Spec(dir.path()).Copy(Spec(dir.path() / "never")), EISDIR);
    EXPECT_FALSE(fs::exists(dir.path() / "never"));

    // Neither an endless source nor a FIFO without reader may hang the copy.
    EXPECT_EQ(PL_FileSpec(U("/dev/zero")).Copy(Spec(dir.path() / "never")), EINVAL);
    EXPECT_FALSE(fs::exists(dir.path() / "never"));
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads; a blocking
    // open would wait for a reader. The FIFO must survive the failed copy.
    EXPECT_EQ(source.Copy(Spec(dir.path() / "fifo")), ENXIO);
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
}

// /dev/full can be opened, but writes to it fail with ENOSPC. The clean-up after a failed copy
// must not unlink such a target, which a process running as root would be able to do.
TEST(PLFileSpecTree, CopyOntoAFullDeviceReportsTheErrorAndLeavesTheDevice)
{
    pellar::test::TestTempDir dir;
    WriteFile(dir.path() / "src", std::string(10'000, 'x'));
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(Spec(dir.path() / "src").Copy(PL_FileSpec(U("/dev/full"))), ENOSPC);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Here the target is a regular file that the copy itself created, so after the failure it has to
// go, unlike the device in the test before.
TEST(PLFileSpecTree, CopyOntoAFullFileSystemRemovesThePartialFile)
{
    pellar::test::TestTempDir dir;
    pl_test::TmpfsMount small(dir.path() / "small", "size=64k");
    if (!small.IsMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // 1 MiB cannot fit into the 64 KiB file system, so the copy runs out of space while writing.
    WriteFile(dir.path() / "big", std::string(1 << 20, 'x'));
    EXPECT_EQ(Spec(dir.path() / "big").Copy(Spec(dir.path() / "small" / "copy")), ENOSPC);
    EXPECT_FALSE(fs::exists(dir.path() / "small" / "copy"));
}

// Within one file system a move replaces the target. Between two of them rename fails with EXDEV,
// so a file is copied and its source removed. The tmpfs supplies the second file system; where it
// cannot be mounted, the first half has still been checked.
TEST(PLFileSpecTree, MoveReplacesTheTargetAndFallsBackToCopyAcrossFileSystems)
{
    pellar::test::TestTempDir dir;
    WriteFile(dir.path() / "a", "first");
    WriteFile(dir.path() / "b", "second");
    EXPECT_EQ(Spec(dir.path() / "a").Move(Spec(dir.path() / "b")), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
    EXPECT_EQ(ReadFile(dir.path() / "b"), "first");
    EXPECT_EQ(Spec(dir.path() / "missing").Move(Spec(dir.path() / "c")), ENOENT);

    pl_test::TmpfsMount other(dir.path() / "other", "size=1m");
    if (!other.IsMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    chmod((dir.path() / "b").c_str(), 0640);
    // Five hours back, so that a copy which merely got the current time would be noticed.
    const auto modified = fs::last_write_time(dir.path() / "b") - std::chrono::hours(5);
    fs::last_write_time(dir.path() / "b", modified);
    WriteFile(dir.path() / "other" / "b", "old target");
    EXPECT_EQ(Spec(dir.path() / "b").Move(Spec(dir.path() / "other" / "b")), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "b"));
    EXPECT_EQ(ReadFile(dir.path() / "other" / "b"), "first");
    EXPECT_EQ(pl_test::ModeOf(dir.path() / "other" / "b"), 0640u);
    EXPECT_EQ(fs::last_write_time(dir.path() / "other" / "b"), modified);
    // One entry means that no temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "other"), fs::directory_iterator()), 1);

    fs::create_directory(dir.path() / "folder");
    // The copying fallback covers files, not folders: the caller gets EXDEV and the folder stays
    // where it was.
    EXPECT_EQ(Spec(dir.path() / "folder").Move(Spec(dir.path() / "other" / "folder")), EXDEV);
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

// Plain rename() replaces an existing file without a word, so the collision has to be refused
// explicitly. Both files must keep their contents.
TEST(PLFileSpecTree, RenameNeverReplacesAnExistingItem)
{
    pellar::test::TestTempDir dir;
    WriteFile(dir.path() / "a.txt", "a");
    WriteFile(dir.path() / "b.txt", "b");
    const PL_FileSpec a = Spec(dir.path() / "a.txt");

    EXPECT_EQ(a.Rename(U("b.txt")), EEXIST);
    EXPECT_EQ(ReadFile(dir.path() / "a.txt"), "a");
    EXPECT_EQ(ReadFile(dir.path() / "b.txt"), "b");
    // The item's own name is no collision, although an item of that name exists.
    EXPECT_EQ(a.Rename(U("a.txt")), 0);
    // Unsuitable names give -1 instead of an errno value. They include characters that Linux
    // itself would accept, such as the colon and the backslash.
    for (const char* refused : {"", "x:y", "x?y", "x*y", "x/y", "x\\y", ".."})
        EXPECT_EQ(a.Rename(U(refused)), -1) << refused;
    EXPECT_EQ(a.Rename(U("c.txt")), 0);
    // The object keeps its old path after a successful rename, so from here on it names an item
    // that is gone. Callers need a new PL_FileSpec for the new name.
    EXPECT_EQ(a.GetFilePath(), Spec(dir.path() / "a.txt").GetFilePath());
    EXPECT_EQ(ReadFile(dir.path() / "c.txt"), "a");

    // A missing item is left alone and nothing is created.
    EXPECT_EQ(Spec(dir.path() / "gone").Rename(U("d.txt")), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "d.txt"));
    // A dangling link is an item of its own.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "link");
    EXPECT_EQ(Spec(dir.path() / "link").Rename(U("link2")), 0);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link2"));
}

TEST(PLFileSpecTree, CreateFolderMakesMissingParentsWithTheUmaskApplied)
{
    pellar::test::TestTempDir dir;
    // 0777 without the bits of 027 leaves 0750, expected both for the missing parent b and for c
    // itself.
    UmaskScope mask(027);
    fs::create_directory(dir.path() / "a");
    const PL_FileSpec c = Spec(dir.path() / "a" / "b" / "c");
    EXPECT_EQ(c.CreateFolder(), 0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b" / "c"));
    EXPECT_EQ(pl_test::ModeOf(dir.path() / "a" / "b"), 0750u);
    EXPECT_EQ(pl_test::ModeOf(dir.path() / "a" / "b" / "c"), 0750u);
    // An existing folder counts as success, so the call can be repeated.
    EXPECT_EQ(c.CreateFolder(), 0);

    WriteFile(dir.path() / "file", "x");
    EXPECT_EQ(Spec(dir.path() / "file").CreateFolder(), EEXIST);
    // A file in the middle of the path also gives EEXIST, where a bare mkdir would report ENOTDIR.
    EXPECT_EQ(Spec(dir.path() / "file" / "sub").CreateFolder(), EEXIST);
    EXPECT_EQ(PL_FileSpec().CreateFolder(), -1);
}

TEST(PLFileSpecTree, PrivateFoldersAreOwnedAndClosedToOthers)
{
    pellar::test::TestTempDir dir;
    // With no bits masked, 0700 can come only from the call itself. Parents made on the way are
    // closed as well.
    UmaskScope mask(0);
    EXPECT_EQ(Spec(dir.path() / "p" / "q").CreatePrivateFolder(), 0);
    EXPECT_EQ(pl_test::ModeOf(dir.path() / "p"), 0700u);
    EXPECT_EQ(pl_test::ModeOf(dir.path() / "p" / "q"), 0700u);

    fs::create_directory(dir.path() / "open");
    chmod((dir.path() / "open").c_str(), 0777);
    // A folder that already exists and belongs to the user is accepted, but its mode is tightened
    // from 0777 to 0700.
    EXPECT_EQ(Spec(dir.path() / "open").CreatePrivateFolder(), 0);
    EXPECT_EQ(pl_test::ModeOf(dir.path() / "open"), 0700u);

    // Giving a folder to another user takes root, so other users end the test here with the checks
    // above passed.
    if (geteuid() != 0)
        return;
    fs::create_directory(dir.path() / "foreign");
    ASSERT_EQ(chown((dir.path() / "foreign").c_str(), 65534, 65534), 0);
    // Root could change the mode of this folder, so the refusal comes from comparing the owner and
    // not from a failing system call.
    EXPECT_EQ(Spec(dir.path() / "foreign").CreatePrivateFolder(), EACCES);
}

// Deleting asks for the item to be absent afterwards, so a missing item, a missing parent and an
// empty path all count as success.
TEST(PLFileSpecTree, DeleteRemovesTreesAndAnswersZeroForMissingItems)
{
    pellar::test::TestTempDir dir;
    EXPECT_EQ(Spec(dir.path() / "missing").Delete(), 0);
    EXPECT_EQ(Spec(dir.path() / "missing" / "deeper").Delete(), 0);
    EXPECT_EQ(PL_FileSpec().Delete(), 0);

    fs::create_directories(dir.path() / "t" / "a" / "b");
    WriteFile(dir.path() / "t" / "a" / "b" / "f", "x");
    // A hidden entry that was passed over would keep its folder from being removed.
    WriteFile(dir.path() / "t" / ".hidden", "x");
    // Names that are not UTF-8 cannot be listed but are deleted all the same.
    WriteFile(dir.path() / "t" / "a" / "\xff\xfe", "x");
    WriteFile(dir.path() / "t" / "locked", "x");
    // Removing a file takes write permission on its folder, not on the file, so mode 0 must not
    // stop the deletion.
    chmod((dir.path() / "t" / "locked").c_str(), 0);
    EXPECT_EQ(Spec(dir.path() / "t").Delete(), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "t"));
}

// The tree holds links to a folder and a file outside it, to its own top and to nothing. Following
// the first would empty the outside folder, and following the loop would lead back into the tree
// again and again.
TEST(PLFileSpecTree, DeleteNeverFollowsSymbolicLinks)
{
    pellar::test::TestTempDir dir;
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside / "sub");
    WriteFile(outside / "keep", "keep");
    WriteFile(outside / "sub" / "keep", "keep");
    fs::create_directories(dir.path() / "tree" / "inner");
    fs::create_directory_symlink(outside, dir.path() / "tree" / "to-folder");
    fs::create_symlink(outside / "keep", dir.path() / "tree" / "inner" / "to-file");
    fs::create_directory_symlink(dir.path() / "tree", dir.path() / "tree" / "inner" / "loop");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "tree" / "dangling");

    EXPECT_EQ(Spec(dir.path() / "tree").Delete(), 0);
    // symlink_status looks at the item itself; plain exists() would follow a link and call a
    // dangling one missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "tree")));
    EXPECT_EQ(ReadFile(outside / "keep"), "keep");
    EXPECT_EQ(ReadFile(outside / "sub" / "keep"), "keep");

    // A link named directly is removed as a link.
    fs::create_directory_symlink(outside, dir.path() / "top-link");
    EXPECT_EQ(Spec(dir.path() / "top-link").Delete(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "top-link")));
    EXPECT_EQ(ReadFile(outside / "sub" / "keep"), "keep");
}

// An immutable file cannot be unlinked even by root, which gives a dependable failure deep inside
// the tree. The error has to reach the caller.
TEST(PLFileSpecTree, DeleteStopsAtAnImmutableFileAndKeepsTheRest)
{
    pellar::test::TestTempDir dir;
    fs::create_directories(dir.path() / "t" / "sub");
    WriteFile(dir.path() / "t" / "sub" / "pinned", "x");
    pl_test::ImmutableFlag pinned(dir.path() / "t" / "sub" / "pinned");
    if (!pinned.IsSet())
        GTEST_SKIP() << "immutable flag unavailable";
    EXPECT_EQ(Spec(dir.path() / "t").Delete(), EPERM);
    EXPECT_TRUE(fs::exists(dir.path() / "t" / "sub" / "pinned"));
}

TEST(PLFileSpecTree, ListingShowsEveryEntryButDotsAndUndecodableNames)
{
    pellar::test::TestTempDir dir;
    fs::create_directory(dir.path() / "f");
    WriteFile(dir.path() / "f" / ".profile", "");
    WriteFile(dir.path() / "f" / "a", "");
    fs::create_directory(dir.path() / "f" / "sub");
    // The byte 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it. The name is
    // therefore undecodable and is left out, while the valid "é" is listed.
    WriteFile(dir.path() / "f" / "bad\xc3(", "");
    WriteFile(dir.path() / "f" / "é", "");

    const PL_FileSpec folder = Spec(dir.path() / "f");
    EXPECT_EQ(ListNames(folder), (std::vector<UT_String> {U(".profile"), U("a"), U("sub"), U("é")}));
    // An empty folder, a missing one, a file and an empty path look the same to a caller: nothing
    // to iterate and no error.
    EXPECT_TRUE(ListNames(Spec(dir.path() / "f" / "sub")).empty());
    EXPECT_TRUE(ListNames(Spec(dir.path() / "missing")).empty());
    EXPECT_TRUE(ListNames(Spec(dir.path() / "f" / "a")).empty());
    EXPECT_TRUE(ListNames(PL_FileSpec()).empty());

    auto it = folder.begin();
    // An entry's path is built from the path of the folder as given, a slash and the name.
    EXPECT_EQ(it->GetFilePath(), folder.GetFilePath() + u"/" + it->GetName(true));
    ++it;
    // A copy reads on from the same position, independently of its source.
    PL_FileSpec_iterator copy = it;
    std::vector<UT_String> rest, restOfCopy;
    for (; it != folder.end(); ++it)
        rest.push_back(it->GetFilePath());
    for (; copy != folder.end(); ++copy)
        restOfCopy.push_back(copy->GetFilePath());
    // Four entries are listed and one was stepped over before the copy was made, so both iterators
    // have three left.
    EXPECT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest, restOfCopy);
    // Stepping on at the end is allowed: the iterator stays equal to end() and refers to an
    // invalid spec.
    ++it;
    EXPECT_TRUE(it == folder.end());
    EXPECT_FALSE(it->IsValid());
}

/*
 * Checks two questions that come before a file operation: whether an item can be deleted, and
 * whether a text may serve as a file name. The deletion tests build real files in a temporary
 * folder, call CanDeleteFile, and compare both its answer and the set of paths it reports as
 * obstacles. Immutable flags, a tmpfs remounted read-only and a child process under another user
 * id provoke the refusals; where the machine does not permit these, the tests skip or leave out a
 * check. The name test runs one table through ValidateKVOName and ValidateFileName, which must
 * agree.
 */
#include "PL_FileUtils.h"

#include "PL_TestFiles.h"
#include "TestTempDir.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pl_test::Spec;
using pl_test::U;
using pl_test::WriteFile;

namespace {

std::set<PL_FileSpec> Paths(std::initializer_list<fs::path> paths)
{
    // A set makes the comparison with the reported failures independent of the order in which a
    // tree is walked.
    std::set<PL_FileSpec> set;
    for (const fs::path& p : paths)
        set.insert(Spec(p));
    return set;
}

// The permission test asks its question as kNobody. kOther owns what that user does not, and
// kShared is a group the user joins only in the case that says so.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOther = 1000;
constexpr gid_t kShared = 4242;

} // namespace

TEST(CanDeleteFile, MissingItemsAreRefusedAndCollectedAcrossCalls)
{
    pellar::test::TestTempDir dir;
    std::set<PL_FileSpec> failures;
    EXPECT_FALSE(CanDeleteFile(Spec(dir.path() / "a"), false, &failures));
    EXPECT_FALSE(CanDeleteFile(Spec(dir.path() / "no" / "b"), true, &failures));
    EXPECT_FALSE(CanDeleteFile(PL_FileSpec(), true, nullptr));
    // "a" is still there after the second call, so CanDeleteFile adds to the caller's set and does
    // not clear it. The call with a null pointer shows that the set is optional.
    EXPECT_EQ(failures, Paths({dir.path() / "a", dir.path() / "no" / "b"}));
}

TEST(CanDeleteFile, NonRecursiveCheckRefusesAFolderWithEntries)
{
    pellar::test::TestTempDir dir;
    fs::create_directories(dir.path() / "empty");
    fs::create_directories(dir.path() / "full");
    WriteFile(dir.path() / "full" / "f", "x");
    std::set<PL_FileSpec> failures;
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "empty"), false, &failures));
    EXPECT_FALSE(CanDeleteFile(Spec(dir.path() / "full"), false, &failures));
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "full"), true, &failures));
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "full" / "f"), false, &failures));
    // Only the non-recursive question about "full" failed, and it reports the folder itself, not
    // the entry that keeps it from being empty.
    EXPECT_EQ(failures, Paths({dir.path() / "full"}));
}

TEST(CanDeleteFile, RecordsExactlyTheImmutableFileDeepInATree)
{
    pellar::test::TestTempDir dir;
    const fs::path tree = dir.path() / "t";
    fs::create_directories(tree / "a" / "b");
    fs::create_directories(tree / "frozen");
    WriteFile(tree / "x", "x");
    WriteFile(tree / "a" / "b" / "pinned", "x");
    WriteFile(tree / "frozen" / "inside", "x");
    // Locals are destroyed in reverse order, so this object goes before dir does. A file that is
    // still immutable could not be removed along with the folder.
    pl_test::ImmutableFlag pinned(tree / "a" / "b" / "pinned");
    if (!pinned.IsSet())
        GTEST_SKIP() << "immutable flag unavailable";

    std::set<PL_FileSpec> failures;
    EXPECT_FALSE(CanDeleteFile(Spec(tree / "a"), true, &failures));
    // The report names the item that blocks, not the folders "a" and "b" above it, although they
    // could not be removed either.
    EXPECT_EQ(failures, Paths({tree / "a" / "b" / "pinned"}));
    EXPECT_TRUE(CanDeleteFile(Spec(tree / "x"), true, nullptr));

    // Nothing can be removed from an immutable folder either.
    pl_test::ImmutableFlag frozen(tree / "frozen");
    ASSERT_TRUE(frozen.IsSet());
    // Failures accumulate across calls, so the pinned file from the first check would otherwise
    // spoil the comparison below.
    failures.clear();
    EXPECT_FALSE(CanDeleteFile(Spec(tree / "frozen" / "inside"), false, &failures));
    EXPECT_EQ(failures, Paths({tree / "frozen" / "inside"}));
}

TEST(CanDeleteFile, LinksAreJudgedAsLinksAndLoopsEnd)
{
    pellar::test::TestTempDir dir;
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside);
    WriteFile(outside / "pinned", "x");
    pl_test::ImmutableFlag pinned(outside / "pinned");
    fs::create_directories(dir.path() / "tree" / "sub");
    // Following this link would lead to the pinned file and turn the answer for "tree" into a
    // refusal. Deleting a link leaves its target alone, so the target must not count.
    fs::create_directory_symlink(outside, dir.path() / "tree" / "to-outside");
    // The link points back to its own ancestor; a walk that followed it would enter "tree" again
    // and again.
    fs::create_directory_symlink(dir.path() / "tree", dir.path() / "tree" / "sub" / "loop");
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "tree" / "dangling");

    std::set<PL_FileSpec> failures;
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "tree"), true, &failures));
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "tree" / "dangling"), false, &failures));
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "tree" / "to-outside"), false, &failures));
    EXPECT_TRUE(failures.empty());
    // Counter-check: asked directly, the same folder is refused, so the answers above come from
    // not following the link. It means something only if the flag could be set.
    if (pinned.IsSet()) {
        EXPECT_FALSE(CanDeleteFile(Spec(outside), true, nullptr));
    }
}

TEST(CanDeleteFile, UndecodableNamesAreCheckedAndReportedReadably)
{
    pellar::test::TestTempDir dir;
    fs::create_directories(dir.path() / "t");
    // The byte 0xff cannot occur in UTF-8, so this name has no exact text form. The check has to
    // reach the file by its raw bytes, because a converted name would not be found on disk.
    WriteFile(dir.path() / "t" / "bad\xff", "x");
    pl_test::ImmutableFlag pinned(dir.path() / "t" / "bad\xff");
    if (!pinned.IsSet())
        GTEST_SKIP() << "immutable flag unavailable";
    std::set<PL_FileSpec> failures;
    EXPECT_FALSE(CanDeleteFile(Spec(dir.path() / "t"), true, &failures));
    ASSERT_EQ(failures.size(), 1u);
    // The three expected bytes are U+FFFD in UTF-8: one replacement character stands in for the
    // one bad byte. The reported path is therefore for reading and does not lead back to the file.
    EXPECT_EQ(failures.begin()->GetName(true), U("bad\xef\xbf\xbd"));
}

TEST(CanDeleteFile, ReadOnlyFileSystemsRefuse)
{
    pellar::test::TestTempDir dir;
    pl_test::TmpfsMount mount(dir.path() / "m", "size=64k");
    if (!mount.IsMounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    WriteFile(dir.path() / "m" / "f", "x");
    // Asked once while the mount is writable, so that the refusal below can only come from the
    // remount.
    EXPECT_TRUE(CanDeleteFile(Spec(dir.path() / "m" / "f"), false, nullptr));
    ASSERT_TRUE(mount.RemountReadOnly());
    std::set<PL_FileSpec> failures;
    EXPECT_FALSE(CanDeleteFile(Spec(dir.path() / "m" / "f"), false, &failures));
    EXPECT_EQ(failures, Paths({dir.path() / "m" / "f"}));
}

// Ownership and permission rules, checked from a child process that runs as
// an unprivileged user.
TEST(CanDeleteFile, FolderPermissionsAndTheStickyBitDecideForOrdinaryUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to create files of other users";
    pellar::test::TestTempDir dir;
    // The unprivileged child must be able to reach the fixture.
    chmod(pellar::test::TestRoot().c_str(), 0711);
    // Search permission without read permission is enough, since the child uses a path it already
    // knows and does not list the folder.
    chmod(dir.path().c_str(), 0711);

    struct Case
    {
        const char* name;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        uid_t fileOwner;
        bool inSharedGroup;
        bool expected;
    };
    // Removing a file needs write and search permission on its folder; the file's own mode plays
    // no part. In "group-folder-stranger" the user owns the file but falls under the last digit of
    // 0775, which is 5 and lacks write, so the answer is no. With the sticky bit of 01777 everyone
    // may write, yet only the owner of the file or of the folder, or root, may remove it.
    const Case cases[] = {
        {"others-folder", kOther, kOther, 0755, kNobody, false, false},
        {"own-folder", kNobody, kNobody, 0755, kOther, false, true},
        {"own-read-only-folder", kNobody, kNobody, 0555, kNobody, false, false},
        {"group-folder-member", kOther, kShared, 0775, kOther, true, true},
        {"group-folder-stranger", kOther, kShared, 0775, kNobody, false, false},
        {"world-writable-folder", kOther, kOther, 0757, kOther, false, true},
        {"sticky-own-file", 0, 0, 01777, kNobody, false, true},
        {"sticky-others-file", 0, 0, 01777, kOther, false, false},
        {"sticky-own-folder", kNobody, kNobody, 01777, kOther, false, true},
    };
    for (const Case& c : cases) {
        const fs::path folder = dir.path() / c.name;
        fs::create_directory(folder);
        WriteFile(folder / "f", "x");
        // If a step fails, the case would test something other than its name says, so it is
        // reported and the loop goes on with the next one.
        if (chown((folder / "f").c_str(), c.fileOwner, c.fileOwner) != 0
            || chown(folder.c_str(), c.folderOwner, c.folderGroup) != 0 || chmod(folder.c_str(), c.folderMode) != 0) {
            ADD_FAILURE() << c.name << ": owners or mode not set";
            continue;
        }
        const PL_FileSpec file = Spec(folder / "f");
        const std::vector<gid_t> groups = c.inSharedGroup ? std::vector<gid_t> {kShared} : std::vector<gid_t> {};
        // The child has its own copy of memory, so a set filled there would not be seen here. The
        // result travels back as two numbers: the answer, and whether the file was recorded.
        const std::vector<int> answer = pl_test::RunAs(kNobody, kNobody, groups, [&] {
            std::set<PL_FileSpec> failures;
            const bool can = CanDeleteFile(file, false, &failures);
            return std::vector<int> {can ? 1 : 0, static_cast<int>(failures.count(file))};
        });
        // An allowed case must give {1, 0} and a refused one {0, 1}: the file is recorded exactly
        // when it is refused.
        EXPECT_EQ(answer, (std::vector<int> {c.expected ? 1 : 0, c.expected ? 0 : 1})) << c.name;
        // The super-user passes both checks.
        EXPECT_TRUE(CanDeleteFile(file, false, nullptr)) << c.name;
    }
}

TEST(ValidateKVOName, AcceptsUpTo255UnitsWithoutReservedCharacters)
{
    struct Case
    {
        UT_String name;
        bool valid;
    };
    // The limit lies between 255 and 256 units. An empty name passes here, although
    // PL_FileSpec::Add refuses it. The name with a NUL is built with an explicit length of 3,
    // since it would otherwise end after "a". Only "." and ".." are refused as dot names; "..." is
    // an ordinary one.
    const Case cases[] = {
        {U(std::string(255, 'a')), true},
        {U(std::string(256, 'a')), false},
        {U(""), true},
        {U(".profile"), true},
        {U("  blanks at both ends  "), true},
        {U("a.b.c"), true},
        {U("Scène 1"), true},
        {U("a:b"), false},
        {U("a\"b"), false},
        {U("a\\b"), false},
        {U("a/b"), false},
        {U("a*b"), false},
        {U("a?b"), false},
        {U("a<b"), false},
        {U("a>b"), false},
        {U("a|b"), false},
        {UT_String(std::u16string(u"a\0b", 3)), false},
        {U("."), false},
        {U(".."), false},
        {U("..."), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateKVOName(c.name), c.valid) << c.name.size();
        EXPECT_EQ(ValidateFileName(c.name), c.valid) << c.name.size();
    }
}

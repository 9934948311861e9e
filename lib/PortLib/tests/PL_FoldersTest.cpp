// Stored references, special folders and temporary files.
#include "PL_FilePath.h"

#include "PL_TestFiles.h"
#include "TestTempDir.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pl_test::Spec;
using pl_test::U;
using pl_test::WriteFile;

namespace {

// Wraps raw bytes without looking at them, so tests can hand IFileSpec references that
// GetSavableID would not produce.
PL_FileSpec::SavableID IdOf(const std::string& bytes)
{
    PL_FileSpec::SavableID id;
    id.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return id;
}

// Writes the lowest byte first whatever the byte order of the host: 300 is 0x12C and becomes 2C 01
// 00 00.
std::string U32(uint32_t v)
{
    return std::string {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

std::string Savable(const std::string& absolute, const std::string& relative)
{
    // The layout is a four-byte tag, then each path preceded by its length in bytes, with no
    // terminator. Savable("/f", "") has 4 + 4 + 2 + 4 + 0 = 14 bytes; an empty relative path still
    // needs its length field.
    return "PLS1" + U32(static_cast<uint32_t>(absolute.size())) + absolute + U32(static_cast<uint32_t>(relative.size()))
        + relative;
}

} // namespace

TEST(PLSavableID, BufferHoldsOneByteMoreThanTheLength)
{
    PL_FileSpec::SavableID id;
    EXPECT_EQ(id.length(), 0u);
    id.assign("abc", 3);
    // Index 3 lies one past the length, but the buffer has room for it. The memcmp over four bytes
    // shows that a copy carries this extra byte along.
    id.data()[3] = 'z';
    PL_FileSpec::SavableID copy = id;
    EXPECT_EQ(copy.length(), 3u);
    EXPECT_EQ(std::memcmp(copy.data(), "abcz", 4), 0);
    copy.resize(5);
    EXPECT_EQ(copy.length(), 5u);
    EXPECT_EQ(std::memcmp(copy.data(), "abc", 3), 0);
    // Resizing the copy left the original at 3, so the two do not share their length.
    EXPECT_EQ(id.length(), 3u);
}

TEST(PLSavableID, ResolvesTheRelativePathFirstThenTheAbsoluteOne)
{
    pellar::test::TestTempDir dir;
    fs::create_directories(dir.path() / "proj" / "img");
    WriteFile(dir.path() / "proj" / "film.kvp", "doc");
    WriteFile(dir.path() / "proj" / "img" / "a.png", "png");
    WriteFile(dir.path() / "shared.png", "png");
    const PL_FileSpec base = Spec(dir.path() / "proj" / "film.kvp");
    const PL_FileSpec image = Spec(dir.path() / "proj" / "img" / "a.png");

    // One reference has no base, one has its target below the base's folder, and one has its
    // target above it.
    PL_FileSpec::SavableID alone, relative, upward;
    ASSERT_EQ(image.GetSavableID(alone, nullptr), 0);
    ASSERT_EQ(image.GetSavableID(relative, &base), 0);
    ASSERT_EQ(Spec(dir.path() / "shared.png").GetSavableID(upward, &base), 0);
    // The relative part counts from the folder that holds film.kvp, not from the file itself,
    // hence "img/a.png".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(relative.data()), relative.length()),
        Savable(image.GetUTF8Path(), "img/a.png"));

    PL_FileSpec resolved;
    EXPECT_EQ(resolved.IFileSpec(alone, nullptr), 0);
    EXPECT_EQ(resolved, image);
    EXPECT_EQ(resolved.IFileSpec(upward, &base), 0);
    EXPECT_EQ(resolved, Spec(dir.path() / "shared.png"));

    // The project moves: the relative path finds the copy beside it, even
    // while the original still exists.
    fs::copy(dir.path() / "proj", dir.path() / "moved", fs::copy_options::recursive);
    const PL_FileSpec movedBase = Spec(dir.path() / "moved" / "film.kvp");
    EXPECT_EQ(resolved.IFileSpec(relative, &movedBase), 0);
    EXPECT_EQ(resolved, Spec(dir.path() / "moved" / "img" / "a.png"));

    // Without the relative target, the absolute path serves.
    fs::remove(dir.path() / "moved" / "img" / "a.png");
    EXPECT_EQ(resolved.IFileSpec(relative, &movedBase), 0);
    EXPECT_EQ(resolved, image);
    // Now both targets are gone. The answer is ENOENT rather than the -1 given for malformed
    // bytes, so a caller can tell a lost file from a damaged reference, and the path resolved
    // earlier is cleared.
    fs::remove(image.GetUTF8Path());
    EXPECT_EQ(resolved.IFileSpec(relative, &movedBase), ENOENT);
    EXPECT_FALSE(resolved.IsValid());
    EXPECT_EQ(Spec(dir.path() / "missing").GetSavableID(alone, nullptr), -1);
}

TEST(PLSavableID, MalformedBytesAreRefused)
{
    pellar::test::TestTempDir dir;
    WriteFile(dir.path() / "f", "x");
    // The file exists, so a refusal below cannot be blamed on a missing target.
    const std::string path = dir.path().string() + "/f";
    // The first cases break the framing: tag, lengths that run past the end, a missing field, a
    // surplus byte. A length of 0xFFFFFFFF would wrap if added to the offset in 32 bits, as 8 +
    // 0xFFFFFFFF gives 7, and slip past a bounds check. The later cases are framed correctly but
    // hold paths that are relative, empty, not UTF-8 or cut by a NUL, or a relative part that is
    // absolute. The bytes C0 80 are an overlong form of NUL, which strict UTF-8 forbids.
    const std::string cases[] = {
        "",
        "PLS",
        "PLS2" + U32(static_cast<uint32_t>(path.size())) + path + U32(0),
        "PLS1" + U32(0xFFFFFFFF) + path + U32(0),
        "PLS1" + U32(static_cast<uint32_t>(path.size()) + 1) + path,
        "PLS1" + U32(static_cast<uint32_t>(path.size())) + path,
        "PLS1" + U32(static_cast<uint32_t>(path.size())) + path + U32(5) + "ab",
        Savable(path, "") + "x",
        Savable("relative/f", ""),
        Savable("", ""),
        Savable(path + "\xff", ""),
        Savable(std::string("/a\0b", 4), ""),
        Savable(path, "/absolute"),
        Savable(path, "a\xc0\x80"),
    };
    for (const std::string& bytes : cases) {
        // Starts from a valid path, to show that a refused reference clears the old value instead
        // of leaving it.
        PL_FileSpec spec(U("/previous"));
        EXPECT_EQ(spec.IFileSpec(IdOf(bytes), nullptr), -1) << bytes;
        EXPECT_FALSE(spec.IsValid());
    }
    // Counter-check: the same path in proper form resolves, so the refusals above come from the
    // damage.
    PL_FileSpec spec;
    EXPECT_EQ(spec.IFileSpec(IdOf(Savable(path, "")), nullptr), 0);
}

TEST(PLFileSpecFolders, SpecialFoldersComeFromTheUsersLocations)
{
    PL_FileSpec spec;
    ASSERT_EQ(spec.IFileSpec(PL_FileSpec::kUserFolder), 0);
    EXPECT_EQ(spec.GetUTF8Path(), std::string(getenv("HOME")));
    ASSERT_EQ(spec.IFileSpec(PL_FileSpec::kUserDocumentsFolder), 0);
    EXPECT_EQ(spec.GetFilePath(), UT_String(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    EXPECT_TRUE(spec.IsFolder());
    for (auto type :
        {PL_FileSpec::kUserPicturesFolder, PL_FileSpec::kUserMusicFolder, PL_FileSpec::kUserMoviesFolder}) {
        EXPECT_EQ(spec.IFileSpec(type), 0);
        // The folder must exist once the call succeeds; a mere path to it would not do.
        EXPECT_TRUE(spec.IsFolder());
    }
    // The spec still holds a folder from the loop, so this also shows that a refused type clears
    // it.
    EXPECT_EQ(spec.IFileSpec(static_cast<PL_FileSpec::SpecialFolderType>(7)), -1);
    EXPECT_FALSE(spec.IsValid());
}

// All temporary-file checks live in one test: the folder and the counter
// belong to the process.
TEST(PLFileSpecFolders, TemporaryFilesLiveInAPrivateFolderOfTheirOwnProcess)
{
    // A process that ends normally removes its own folder.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Forked before this process asks for its first temporary file, because the child would
    // otherwise inherit a copy of the folder and the counter.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        PL_FileSpec temp;
        const std::string path = temp.IFileSpec(PL_FileSpec::kTemporaryFile) == 0 ? temp.GetUTF8Path() : "";
        const bool written = write(fds[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
        // exit runs the handlers and static destructors of a normal end. _exit would skip them,
        // and with them the clean-up this part checks.
        exit(written ? 0 : 1);
    }
    // While this process keeps its own write end open, read cannot report the end of the data and
    // the loop below would hang.
    close(fds[1]);
    std::string childFile;
    char buffer[512];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
        childFile.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(childFile.empty());
    // The path has the form root/own folder/file, so two steps up lead to the root that processes
    // share.
    const fs::path tempRoot = fs::path(childFile).parent_path().parent_path();
    EXPECT_EQ(tempRoot.filename(), "KelvaroTempDir");
    EXPECT_EQ(tempRoot.parent_path(), fs::path(getenv("XDG_DATA_HOME")) / "Pellar");
    EXPECT_FALSE(fs::exists(fs::path(childFile).parent_path()));

    // Another instance's files survive this process's first use.
    fs::create_directories(tempRoot / "{other}");
    // Uses the very name this process is about to get, to show that equal names in different
    // folders do not collide.
    WriteFile(tempRoot / "{other}" / "tmpfs_1.tmp", "in use");

    PL_FileSpec first, second, third;
    ASSERT_EQ(first.IFileSpec(PL_FileSpec::kTemporaryFile), 0);
    EXPECT_EQ(first.GetName(true), U("tmpfs_1.tmp"));
    const fs::path own = fs::path(first.GetUTF8Path()).parent_path();
    EXPECT_EQ(own.parent_path(), tempRoot);
    EXPECT_EQ(pl_test::ModeOf(tempRoot), 0700u);
    EXPECT_EQ(pl_test::ModeOf(own), 0700u);
    EXPECT_EQ(pl_test::ModeOf(first.GetUTF8Path()), 0600u);
    EXPECT_EQ(pl_test::ReadFile(tempRoot / "{other}" / "tmpfs_1.tmp"), "in use");

    // Occupies a name ahead of the counter. The second file gets 2; the third finds 3 taken,
    // leaves it untouched and moves on to 4.
    WriteFile(own / "tmpfs_3.tmp", "taken");
    ASSERT_EQ(second.InitTempFile(), 0);
    ASSERT_EQ(third.InitTempFile(), 0);
    EXPECT_EQ(second.GetName(true), U("tmpfs_2.tmp"));
    EXPECT_EQ(third.GetName(true), U("tmpfs_4.tmp"));
    EXPECT_EQ(pl_test::ReadFile(own / "tmpfs_3.tmp"), "taken");

    // The folder is made again if something removed it during the run.
    fs::remove_all(own);
    ASSERT_EQ(first.InitTempFile(), 0);
    // The new folder is empty, yet the number is 5: the counter goes on and does not start again
    // with the folder.
    EXPECT_EQ(first.GetName(true), U("tmpfs_5.tmp"));
    EXPECT_TRUE(first.IsFile());
}

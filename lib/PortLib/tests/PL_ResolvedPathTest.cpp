/*
 * Checks PL_LiesBelow against a real directory tree. The candidate path goes through
 * PL_ResolvedPath first, so the answer depends on where the path really leads and not on how it is
 * spelled.
 */
#include "PL_ResolvedPath.h"

#include "PL_FilePath.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

PL_FileSpec Spec(const fs::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

TEST(PLResolvedPath, OnlyPlacesReallyBelowTheFolderLieBelowIt)
{
    pellar::test::TestTempDir dir;
    const fs::path root = dir.path();
    fs::create_directories(root / "project" / "sub");
    fs::create_directories(root / "project2");
    for (const char* name : {"project/sub/in", "project2/out", "outside"})
        std::ofstream(root / name) << "x";
    // The link's own name sits inside project but its target is root/outside, so only a check that
    // follows links can answer false for it.
    fs::create_symlink(root / "outside", root / "project" / "link");

    const struct
    {
        fs::path file;
        bool below;
    } cases[] = {
        {root / "project/sub/in", true}, {root / "project/sub/../sub/in", true},
        {root / "project2/out", false}, // shares the folder's name as a prefix
        {root / "project/../outside", false}, {root / "project/link", false}, // a link leading out
        {root / "project/missing", false}, {root / "project", false}, // the folder itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(PL_LiesBelow(PL_ResolvedPath(Spec(c.file)), Spec(root / "project")), c.below) << c.file;
    // A folder that does not exist has nothing below it, even though the file itself does exist.
    EXPECT_FALSE(PL_LiesBelow(PL_ResolvedPath(Spec(root / "project/sub/in")), Spec(root / "gone")));
}

} // namespace

/*
 * Tests the resource lookups on a small tree built in a temporary folder, and the choice of resize
 * cursor from a table of angles. The fixture points the program at that tree through the
 * environment before any lookup. The tests then create just the files they need and compare the
 * paths returned.
 */
#include "RM_CoreResource.h"
#include "RM_CursorManagerInterface.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestTempDir.h"

namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders first, because ofstream does not and its failure would go
// unnoticed here.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::string S(const UT_String& text)
{
    return text.utf8();
}

std::vector<std::string> Names(const std::vector<UT_String>& paths, const fs::path& root)
{
    std::vector<std::string> out;
    // Purely textual, so results become short names such as "add-ons/A.xml" wherever the temporary
    // folder lies.
    for (const UT_String& p : paths)
        out.push_back(fs::path(p.utf8()).lexically_relative(root).string());
    return out;
}

class ResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixes the language so that the folder searched first is "en" on whichever machine the
        // test runs.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        // Two levels down, so that "../secret" and the Tutorials folder beside the resources still
        // fall inside the temporary folder.
        root = dir.path() / "share" / "Resources";
        fs::create_directories(root);
        setenv("PELLAR_RESOURCES", root.c_str(), 1);
    }
    // The resolver is shared by the whole process and would otherwise carry over into the next
    // test.
    void TearDown() override { RM_CoreResource::SetSkinResolver(nullptr); }

    pellar::test::TestTempDir dir;
    fs::path root;
};

} // namespace

TEST_F(ResourceTest, PathsPreferTheLanguageFolderAndSplitAtTheLastSlash)
{
    Touch(root / "DazazurAr");
    Touch(root / "icons" / "a.png");
    Touch(root / "en" / "icons" / "a.png");
    Touch(root / "icons" / "b.png");
    Touch(root / "x" / "y" / "c.png");
    // This file really exists, so the empty result for "../secret" comes from the check of the
    // name and not from a missing file.
    Touch(dir.path() / "share" / "secret");

    EXPECT_EQ(S(RM_CoreResource::RM_GetResourcePath(u"icons/a.png")), (root / "en" / "icons" / "a.png").string());
    EXPECT_EQ(S(RM_CoreResource::RM_GetResourcePath(u"icons/b.png")), (root / "icons" / "b.png").string());
    EXPECT_EQ(S(RM_CoreResource::RM_GetResourcePath(u"x/y/c.png")), (root / "x" / "y" / "c.png").string());
    EXPECT_EQ(S(RM_CoreResource::RM_DazazurArPath()), (root / "DazazurAr").string());
    // "c.png" exists under x/y alone, which shows that a bare name is not searched for in
    // sub-folders.
    for (const char16_t* missing : {u"c.png", u"icons/missing.png", u"", u"../secret", u"/etc/passwd"})
        EXPECT_TRUE(RM_CoreResource::RM_GetResourcePath(missing).empty()) << S(missing);
}

TEST_F(ResourceTest, FolderPaths)
{
    EXPECT_EQ(S(RM_CoreResource::RM_GetResourceFolderPath()), root.string());
    EXPECT_EQ(S(RM_CoreResource::RM_StyleSheetPath()), root.string() + "/Styles/");
    EXPECT_EQ(S(RM_CoreResource::RM_TutorialPath()), (dir.path() / "share").string() + "/Tutorials/");

    EXPECT_TRUE(RM_CoreResource::RM_AppBGPixFolderPath().empty()) << "no skin installed";
    fs::create_directories(root / "Styles" / "Classic.skin" / "backgrounds");
    EXPECT_EQ(S(RM_CoreResource::RM_AppBGPixFolderPath()), (root / "Styles/Classic.skin/backgrounds/").string());
    // The default folder exists by now, so the result below proves that the resolver takes
    // precedence over it.
    RM_CoreResource::SetSkinResolver([](const UT_String& name) { return UT_String(u"/skins/current/") + name; });
    EXPECT_EQ(S(RM_CoreResource::RM_AppBGPixFolderPath()), "/skins/current/backgrounds/");
}

TEST_F(ResourceTest, AddOnListHoldsReadableXmlFilesByNameIgnoringCase)
{
    EXPECT_TRUE(RM_CoreResource::RM_GoodiesFilesList().empty());
    Touch(root / "add-ons" / "b.xml");
    Touch(root / "add-ons" / "A.xml");
    Touch(root / "add-ons" / "c.txt");
    // A folder whose name fits the pattern must not be listed as an add-on.
    fs::create_directories(root / "add-ons" / "folder.xml");
    EXPECT_EQ(Names(RM_CoreResource::RM_GoodiesFilesList(), root),
        (std::vector<std::string> {"add-ons/A.xml", "add-ons/b.xml"}));
}

TEST_F(ResourceTest, CataloguesAreOrderedByTheirFolderNameKeepingScanOrderForTies)
{
    Touch(root / "Templates" / "B" / "one.kvc");
    Touch(root / "Templates" / "S" / "first.kvc");
    Touch(root / "Templates" / "S" / "notes.txt");
    Touch(root / "LocalizedTemplates" / "A" / "two.kvc");
    Touch(root / "LocalizedTemplates" / "S" / "second.kvc");
    // "A" comes first although its top folder is scanned second. The two "S" folders tie, so the
    // one from Templates stays in front.
    EXPECT_EQ(Names(RM_CoreResource::RM_TemplateCatalogFilesList(), root),
        (std::vector<std::string> {"LocalizedTemplates/A/two.kvc", "Templates/B/one.kvc", "Templates/S/first.kvc",
            "LocalizedTemplates/S/second.kvc"}));
}

TEST(RMCursorManagerInterface, ClosestDirectionalCursor)
{
    // The values sit on the sector borders: 11.25 already belongs to 15 degrees, while -11.25
    // still belongs to 0. 175 points the same way as -5 but gives 58, because from there 180 is
    // treated as its own sector start.
    const struct
    {
        double angle;
        int cursor;
    } cases[] = {
        {0, 51},
        {11.24, 51},
        {-11.25, 51},
        {11.25, 52},
        {15, 52},
        {-11.26, 58},
        {-15, 58},
        {90, 57},
        {100, 57},
        {105, 62},
        {180, 51},
        {-180, 51},
        {359, 51},
        {175, 58},
        {45, 54},
        {-45, 60},
        {-90, 57},
        {720, 51},
        {1e300, 51},
        {-1e300, 51},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RM_CursorManagerInterface::GetClosestDirectionnalCursor(c.angle), c.cursor) << c.angle;
    // NaN has no direction and falls back to the cursor of 0 degrees.
    EXPECT_EQ(RM_CursorManagerInterface::GetClosestDirectionnalCursor(std::nan("")), 51);
    EXPECT_EQ(RM_CursorManagerInterface::m_instance, nullptr);
}

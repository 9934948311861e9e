/*
 * Checks the configuration object: its default values by key, the temporary folder, the registered
 * instance, macro expansion and the small queries built on the defaults. TestConfig supplies the
 * product texts, and the fixture registers a new one before each test and unregisters it
 * afterwards. Tests outside the fixture either need no configuration or manage the registration
 * themselves. The folder tests work on real directories below XDG_CACHE_HOME, which has to be set
 * before they run.
 */
#include "UT_Config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bool = UT_Config::BoolConfig_t;
using Int = UT_Config::IntConfig_t;
using Str = UT_Config::StringConfig_t;

// The defaults untouched except where a test asks for one value.
class TestConfig : public UT_Config
{
public:
    // A non-null destroyed must point to a flag that outlives this object, because the destructor
    // writes to it.
    explicit TestConfig(bool* destroyed = nullptr, bool overwrite = false)
        : m_destroyed(destroyed)
        , m_overwrite(overwrite)
    { }
    ~TestConfig() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    UT_String BuildProductName() const override { return UT_String(u"TestProduct"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test Product"); }
    UT_String GetVersionText() const override { return UT_String(u"9.9"); }
    UT_String BuildRegistryHeader() const override { return UT_String(u"Software\\Test\\"); }
    UT_String Build_DD_MineType() const override { return UT_String(u"application/test.dd"); }

protected:
    // Runs as part of UT_Config::Register, so a changed value is visible as soon as Register
    // returns. CheckConfigs comes last and therefore sees the changed value.
    void OverwriteConfigs() override
    {
        if (m_overwrite)
            SetConfig(Int {2}, 4);
        CheckConfigs();
    }

private:
    bool* m_destroyed;
    bool m_overwrite;
};

class UTConfig : public ::testing::Test
{
protected:
    // Register takes ownership, so the null registration in TearDown also deletes this object and
    // leaves no instance for the next test.
    void SetUp() override { UT_Config::Register(new TestConfig); }
    void TearDown() override { UT_Config::Register(nullptr); }

    // Valid only between SetUp and TearDown, since Instance() is null outside them.
    static UT_Config& Config() { return *UT_Config::Instance(); }
};

std::string CacheHome()
{
    // The variable must be set: building a std::string from a null pointer is undefined.
    return std::getenv("XDG_CACHE_HOME");
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    // lstat describes a symbolic link itself, not its target. A missing path gives 0, which is
    // neither a directory nor mode 0700, so the callers' checks fail on it.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST_F(UTConfig, EveryBooleanKeyReadsItsDefaultAndUnsetKeysReadTrue)
{
    // Keys set to true by default; 29 and everything past 55 are never set.
    const std::vector<int> trueKeys = {9, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 27, 28, 29, 30, 33, 34, 36, 37, 38,
        39, 40, 41, 47, 48, 49, 50, 51, 52, 53, 55, 56, 100};
    for (int key = 0; key <= 56; ++key) {
        const bool expected = std::find(trueKeys.begin(), trueKeys.end(), key) != trueKeys.end();
        EXPECT_EQ(Config().GetConfig(Bool {key}), expected) << "boolean key " << key;
    }
    EXPECT_TRUE(Config().GetConfig(Bool {100}));
    // A negative key counts as unset like any other unknown key and reads true.
    EXPECT_TRUE(Config().GetConfig(Bool {-1}));
}

TEST_F(UTConfig, EveryIntegerKeyReadsItsDefaultAndUnsetKeysReadZero)
{
    // The position in this array is the key, so a value inserted in the middle shifts the
    // expectation of all keys after it.
    const int32_t expected[] = {1, 100, 100000, 1, 0, 1, 1, 4, 0, 0, 0, 7, 18, 13, 640, 480, 100, 100, 63, 47, 0, 6, 80,
        80, 16, 22, 44, 53, 0, 0};
    for (int key = 0; key < static_cast<int>(std::size(expected)); ++key)
        EXPECT_EQ(Config().GetConfig(Int {key}), expected[key]) << "integer key " << key;
}

TEST_F(UTConfig, EveryStringKeyReadsItsDefaultAndUnsetKeysReadEmpty)
{
    struct Case
    {
        int key;
        const char* expected;
    };
    // Key 1 is left out because it is a path that depends on the environment;
    // TempFolderIsPrivateToTheUser checks it. Keys 8, 9, 10, 14 and 19 show the texts TestConfig
    // returns, and key 17 joins name and version without a space.
    const Case cases[] = {
        {0, ""},
        {2, "kvp"},
        {3, "*.kvp"},
        {4, "kvpd"},
        {5, "kvd"},
        {6, "kvt"},
        {7, "ProjectTmpFile"},
        {8, "Software\\Test\\"},
        {9, "TestProduct"},
        {10, "Test Product"},
        {11, "AppIconPng.png"},
        {12, "AppIconPng_small.png"},
        {13, "Test Product"},
        {14, "9.9"},
        {15, "kvo_about.png"},
        {16, "zarvex"},
        {17, "Test Product9.9"},
        {18, "UI_HelpStrings"},
        {19, "application/test.dd"},
        {20, "Tivvel Dembit - Libraries 1.0"},
        {21, ""},
        {22, ""},
        {23, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Config().GetConfig(Str {c.key}).utf8(), c.expected) << "string key " << c.key;
}

TEST_F(UTConfig, TempFolderIsPrivateToTheUser)
{
    const std::string expected = CacheHome() + "/TestProduct/";
    EXPECT_EQ(Config().GetConfig(Str {1}).utf8(), expected);
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so none of
    // those may be set either.
    EXPECT_EQ(ModeOf(expected) & 07777, 0700u);
    EXPECT_TRUE(S_ISDIR(ModeOf(expected)));
}

TEST(UTPrivateTempFolder, WidePermissionsAreNarrowed)
{
    const std::string folder = CacheHome() + "/Widened";
    std::filesystem::create_directories(folder);
    // The mode is set explicitly because the umask would already narrow what create_directories
    // makes.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(UT_PrivateTempFolder(UT_String(u"Widened")).utf8(), folder + "/");
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
}

TEST(UTPrivateTempFolder, SymbolicLinkIsNeverFollowed)
{
    // Someone else's folder planted under our name must not become ours.
    const std::string target = CacheHome() + "/elsewhere";
    const std::string planted = CacheHome() + "/Planted";
    std::filesystem::create_directories(target);
    // 0755 differs from the 0700 a private folder gets, so a chmod that went through the link
    // would show up in the last mode check.
    chmod(target.c_str(), 0755);
    std::filesystem::create_directory_symlink(target, planted);

    const std::string folder = UT_PrivateTempFolder(UT_String(u"Planted")).utf8();
    EXPECT_NE(folder, planted + "/");
    EXPECT_EQ(folder.find(target), std::string::npos);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The trailing slash is cut off because with it lstat would resolve a symbolic link instead of
    // reporting it.
    EXPECT_EQ(ModeOf(folder.substr(0, folder.size() - 1)) & 07777, 0700u);
    EXPECT_EQ(ModeOf(target) & 07777, 0755u);
    // The substitute folder has a name the test cannot predict, so it is removed through the
    // returned path.
    std::filesystem::remove_all(folder);
}

TEST(UTConfigRegister, SecondConfigurationReplacesAndDeletesTheFirst)
{
    // Holds only if earlier tests unregistered their configuration, which the fixture does in
    // TearDown.
    EXPECT_EQ(UT_Config::Instance(), nullptr);
    bool firstDestroyed = false;
    auto* first = new TestConfig(&firstDestroyed, true);
    UT_Config::Register(first);
    EXPECT_EQ(UT_Config::Instance(), first);
    EXPECT_EQ(first->GetConfig(Int {2}), 4);

    auto* second = new TestConfig;
    UT_Config::Register(second);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(UT_Config::Instance(), second);
    // The 4 written by the first configuration is not carried over: the second one starts from the
    // default.
    EXPECT_EQ(second->GetConfig(Int {2}), 100000);

    // Registering the installed one again only fills it anew.
    UT_Config::Register(second);
    // Replacing normally deletes the old instance. For the same pointer that must not happen, or
    // the instance would be left dangling.
    EXPECT_EQ(UT_Config::Instance(), second);
    UT_Config::Register(nullptr);
    EXPECT_EQ(UT_Config::Instance(), nullptr);
}

TEST_F(UTConfig, ReplaceMacrosExpandsTheThreeMacrosCaseSensitively)
{
    struct Case
    {
        const char16_t* text;
        const char* expected;
    };
    // Text in another case, or without its closing percent sign, is no macro and stays as it is.
    const Case cases[] = {
        {u"%APPLICATION_NAME%", "Test Product"},
        {u"%APPLICATION_NAME_SAVE_CHARACTERS%|%APPLICATION_VERSION_NUMBER%", "Test Product|9.9"},
        {u"%APPLICATION_NAME% %APPLICATION_NAME%!", "Test Product Test Product!"},
        {u"%application_name% %Application_Name%", "%application_name% %Application_Name%"},
        {u"%APPLICATION_NAME", "%APPLICATION_NAME"},
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Config().ReplaceMacros(UT_String(c.text)).utf8(), c.expected);
}

TEST_F(UTConfig, IsProjectFileLooksAtTheExtensionAlone)
{
    struct Case
    {
        const char16_t* name;
        bool expected;
    };
    // Only what follows the last dot of the file name counts, and it must match in case. A name
    // that is nothing but ".kvp" has no extension, and a dot in a folder name does not count. The
    // files need not exist.
    const Case cases[] = {
        {u"/nowhere/at/all/story.kvp", true},
        {u"story.kvp", true},
        {u"/x/a.b.kvp", true},
        {u"/x/story.KVP", false},
        {u"/x/story.kvpd", false},
        {u"/x/story.kvp.bak", false},
        {u"/x/.kvp", false},
        {u"/x.kvp/story", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Config().IsProjectFile(UT_String(c.name)), c.expected) << UT_String(c.name).utf8();
}

TEST_F(UTConfig, DefaultDrawingLevelNamesComeFromTheLevelTable)
{
    EXPECT_EQ(Config().GetDefaultDrawingLevelName(0).utf8(), "Foreground");
    EXPECT_EQ(Config().GetDefaultDrawingLevelName(1).utf8(), "Background");
    // Levels count from 0 but names from 1, so level 5 becomes "Drawing 6". For the largest int,
    // adding 1 must happen in a wider type, or it would overflow.
    EXPECT_EQ(Config().GetDefaultDrawingLevelName(5).utf8(), "Drawing 6");
    EXPECT_EQ(Config().GetDefaultDrawingLevelName(2147483647).utf8(), "Drawing 2147483648");
}

TEST_F(UTConfig, DefaultColorsAreAppendedAndTheFilterIsThePattern)
{
    // A type local to this test, so GetDefaultColors has to be a template that accepts the
    // caller's own colour type.
    struct Rgba
    {
        uint8_t red, green, blue, alpha;
    };
    std::vector<Rgba> colours = {{1, 2, 3, 4}};
    Config().GetDefaultColors(colours);
    // The entry already present stays in front, so 1 + 8 defaults give 9 and the default with
    // index n sits at n + 1.
    ASSERT_EQ(colours.size(), 9u);
    EXPECT_EQ(colours[0].red, 1);
    EXPECT_EQ(colours[1].alpha, 255);
    EXPECT_EQ(colours[2].green, 129);
    EXPECT_EQ(colours[2].blue, 199);
    EXPECT_EQ(colours[8].red, 253);
    EXPECT_EQ(colours[8].green, 234);
    EXPECT_EQ(colours[8].blue, 41);

    const std::vector<UT_String> filter = Config().GetTemplateBrowserFilter();
    ASSERT_EQ(filter.size(), 1u);
    // The same text as string key 3.
    EXPECT_EQ(filter[0].utf8(), "*.kvp");
    EXPECT_TRUE(Config().IsAnimationSetValid(7, {1, 2}, {}));
}

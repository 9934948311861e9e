#include "QZConfig.h"

#include "UT_LoadString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using Bool = UT_Config::BoolConfig_t;
using Int = UT_Config::IntConfig_t;
using Str = UT_Config::StringConfig_t;

// The product's identity with the defaults alone, to tell which keys the
// product leaves as they are.
class DefaultsOnly : public QZConfig
{
protected:
    void OverwriteConfigs() override { }
};

class QZConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UT_Config::Register(new QZConfig);
        m_defaults.Init();
    }
    void TearDown() override { UT_Config::Register(nullptr); }

    static const UT_Config& Product() { return *UT_Config::Instance(); }

    DefaultsOnly m_defaults;
};

} // namespace

TEST_F(QZConfigTest, ProductValuesWinAndOtherKeysKeepTheirDefaults)
{
    const std::map<int, bool> bools = {
        {2, true},
        {7, false},
        {9, false},
        {13, false},
        {14, false},
        {15, false},
        {16, false},
        {18, false},
        {24, false},
        {26, true},
        {27, false},
        {30, false},
        {31, true},
        {32, true},
        {35, true},
        {37, false},
        {38, false},
        {39, false},
        {40, false},
        {41, false},
        {42, true},
        {44, true},
        {45, true},
        {46, true},
        {47, true},
        {48, true},
        {50, false},
        {51, false},
        {52, false},
        {53, false},
        {54, true},
        {55, false},
    };
    const std::map<int, int32_t> ints = {
        {0, 4},
        {1, 4},
        {2, 4},
        {5, 0},
        {6, 0},
        {13, 14},
        {14, 640},
        {15, 480},
        {16, 120},
        {17, 98},
        {18, 220},
        {19, 160},
        {20, 65},
        {21, 3},
        {22, 125},
        {23, 125},
        {24, 2},
        {25, 2},
        {26, 36},
        {27, 36},
    };
    const std::map<int, std::string> strings = {
        {2, "plp"},
        {3, "*.plp"},
        {4, "pld"},
        {20, "Pellar - Libraries 1.0"},
        {22, "help/full/help.html"},
    };
    for (int key = 0; key <= 60; ++key) {
        const auto b = bools.find(key);
        EXPECT_EQ(Product().GetConfig(Bool {key}), b != bools.end() ? b->second : m_defaults.GetConfig(Bool {key}))
            << "boolean key " << key;
        const auto i = ints.find(key);
        EXPECT_EQ(Product().GetConfig(Int {key}), i != ints.end() ? i->second : m_defaults.GetConfig(Int {key}))
            << "integer key " << key;
        const auto s = strings.find(key);
        EXPECT_EQ(Product().GetConfig(Str {key}).utf8(),
            s != strings.end() ? s->second : m_defaults.GetConfig(Str {key}).utf8())
            << "string key " << key;
    }
    // Keys the keyboard flags rely on, and a few defaults the product keeps.
    EXPECT_FALSE(Product().GetConfig(Bool {5}));
    EXPECT_FALSE(Product().GetConfig(Bool {8}));
    EXPECT_TRUE(Product().GetConfig(Bool {29}));
    EXPECT_EQ(Product().GetConfig(Int {3}), 1);
    EXPECT_EQ(Product().GetConfig(Int {9}), 0);
    EXPECT_EQ(Product().GetConfig(Str {5}).utf8(), "kvd");
}

TEST_F(QZConfigTest, IdentityTextsAndTheKeysMadeFromThem)
{
    EXPECT_EQ(Product().BuildProductNameText().utf8(), "Pellar");
    EXPECT_EQ(Product().BuildProductName().utf8(), "Pellar");
    EXPECT_EQ(Product().GetVersionText().utf8(), "1.0");
    EXPECT_EQ(Product().Build_DD_MineType().utf8(), "application/pellar.dd");
    EXPECT_EQ(Product().GetConfig(Str {8}).utf8(), "Software\\Zarvex Animation Inc.\\Pellar 1.0\\");
    EXPECT_EQ(Product().GetConfig(Str {9}).utf8(), "Pellar");
    EXPECT_EQ(Product().GetConfig(Str {17}).utf8(), "Pellar1.0");
    EXPECT_EQ(Product().GetConfig(Str {19}).utf8(), "application/pellar.dd");
    EXPECT_EQ(Product().GetConfig(Str {1}).utf8(), std::string(std::getenv("XDG_CACHE_HOME")) + "/Pellar/");
    EXPECT_EQ(
        Product().ReplaceMacros(UT_String(u"%APPLICATION_NAME% %APPLICATION_VERSION_NUMBER%")).utf8(), "Pellar 1.0");
    EXPECT_TRUE(Product().IsProjectFile(UT_String(u"/home/someone/story.plp")));
    EXPECT_FALSE(Product().IsProjectFile(UT_String(u"/home/someone/story.kvp")));
    EXPECT_EQ(UT_LoadString("IDS_DB_IS_NOT_KVO_FILE\0DB_Strings").utf8().find("%APPLICATION_NAME%"), std::string::npos);
}

TEST(QZConfigPhase, ProjectsAreLimitedByTheUserLevel)
{
    struct Case
    {
        int phase;
        int scenes;
        std::vector<int> frames;
        std::vector<int> levels;
        bool expected;
    };
    const Case cases[] = {
        // Anything but one scene with one count of each is refused everywhere.
        {0, 2, {3}, {1}, false},
        {1, 2, {3}, {1}, false},
        {3, 0, {}, {}, false},
        {0, 1, {3, 3}, {1}, false},
        {2, 1, {3}, {}, false},
        {1, 1, {4}, {1}, false},
        {1, 1, {3}, {2}, true},
        {1, 1, {3}, {3}, false},
        {2, 1, {100}, {2}, false},
        {2, 1, {100}, {1}, true},
        {3, 1, {100}, {2}, true},
        {3, 1, {100}, {3}, false},
        {0, 1, {1000}, {50}, true},
        {7, 1, {1000}, {50}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QZConfig::IsAnimationSetValidInPhase(c.phase, c.scenes, c.frames, c.levels), c.expected)
            << "phase " << c.phase << ", " << c.scenes << " scenes";
        const QZConfig config([&c] { return c.phase; });
        EXPECT_EQ(config.IsAnimationSetValid(c.scenes, c.frames, c.levels), c.expected);
    }
    EXPECT_TRUE(QZConfig().IsAnimationSetValid(1, {1000}, {50}));
}

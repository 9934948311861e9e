/*
 * Checks how the onion-skin settings load, store and yield to the product's configuration. The
 * first test goes from a hand-written document through the instance and back to disk; the second
 * swaps in a configuration that fixes the counts. Both rely on the fixture for directories and the
 * default configuration.
 */
#include "PR_PrefsRend.h"
#include "PR_TestSupport.h"
#include "UT_ConfigKeys.h"

namespace {

using prtest::PreferencesTest;

// A product that fixes the onion-skin counts.
class FixedCountsConfig : public prtest::ProductConfig
{
protected:
    void OverwriteConfigs() override
    {
        // The base sets the same keys, with fixed counts off and both defaults 0, so it has to run
        // first.
        ProductConfig::OverwriteConfigs();
        SetConfig(UT_ConfigKey::kFixedOnionSkinCounts, true);
        SetConfig(UT_ConfigKey::kOnionSkinPrevDefault, 2);
        SetConfig(UT_ConfigKey::kOnionSkinNextDefault, 3);
    }
};

TEST_F(PreferencesTest, OnionSkinSettingIsNotLoadedUntilAskedAndRoundTrips)
{
    WriteUserDocument(R"({"General": {"onionSkinEnabled": 0, "onionSkinPrev": 4, "onionSkinNext": -2}})");
    PR_PrefsRend& rend = PR_PrefsRend::GetInstance();
    // Still 1 although the document says 0, because getting the instance does not load this
    // setting.
    EXPECT_EQ(rend.m_onionSkinEnabled, 1);
    EXPECT_EQ(rend.OnionSkinPrev(), 0);

    rend.LoadAllPreferences();
    EXPECT_EQ(rend.m_onionSkinEnabled, 0);
    EXPECT_EQ(rend.OnionSkinPrev(), 4);
    // A negative count reads as the product's default.
    EXPECT_EQ(rend.OnionSkinNext(), 0);

    rend.m_onionSkinEnabled = 1;
    rend.m_onionSkinNext = 6;
    rend.StoreAllPreferences();
    const QJsonObject general = ReadUserDocument().value(QLatin1String("General")).toObject();
    EXPECT_EQ(general.value(QLatin1String("onionSkinEnabled")).toDouble(), 1.0);
    EXPECT_EQ(general.value(QLatin1String("onionSkinPrev")).toDouble(), 4.0);
    EXPECT_EQ(general.value(QLatin1String("onionSkinNext")).toDouble(), 6.0);
}

TEST_F(PreferencesTest, ProductWithFixedOnionSkinCountsIgnoresTheUsersCounts)
{
    UT_Config::Register(new FixedCountsConfig);
    PR_PrefsRend& rend = PR_PrefsRend::GetInstance();
    // Set on the members, yet the accessors must answer with the product's 2 and 3.
    rend.m_onionSkinPrev = 7;
    rend.m_onionSkinNext = 8;
    EXPECT_EQ(rend.OnionSkinPrev(), 2);
    EXPECT_EQ(rend.OnionSkinNext(), 3);
}

} // namespace

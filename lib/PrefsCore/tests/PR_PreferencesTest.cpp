/*
 * Checks the preferences object against its JSON documents: a test writes a document or sets
 * members, loads or stores, then checks the members or the file on disk. GetInstance already reads
 * the Animation section, so a document meant for that read has to be written before it.
 * PR_PreferencesTestAccess::Reset deletes the instance and stands for a restart; references taken
 * earlier dangle after it. The member table and its helpers serve the first test, which compares a
 * load from an empty store with a newly constructed object.
 */
#include "PR_MemoryBudget.h"
#include "PR_TestSupport.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <variant>

namespace {

using prtest::PreferencesTest;
using P = PR_Preferences;

using MemberPtr = std::variant<bool P::*, int32_t P::*, uint32_t P::*, float P::*, UT_String P::*, PL_FileSpec P::*>;
using Value = std::variant<bool, int32_t, uint32_t, float, UT_String, PL_FileSpec>;

// Name and pointer come from one token, so the name in a failure message cannot drift from the
// member compared, and a misspelt member does not compile.
#define MEMBER(name)                                                                                                   \
    {                                                                                                                  \
#name, &P::name                                                                                                \
    }

// Every member whose value the loading may touch.
const std::map<std::string, MemberPtr>& Members()
{
    // Member pointers belong to no object, so one table reads the constructed and the loaded
    // preferences alike. A member of a new type needs that type in both MemberPtr and Value.
    static const std::map<std::string, MemberPtr> members = {
        MEMBER(m_frameRate),
        MEMBER(m_cameraWidth),
        MEMBER(m_cameraHeight),
        MEMBER(m_defaultFrameRate),
        MEMBER(m_defaultCameraWidth),
        MEMBER(m_defaultCameraHeight),
        MEMBER(m_pegColor),
        MEMBER(m_effectColor),
        MEMBER(m_paramGroupColor),
        MEMBER(m_cameraColor),
        MEMBER(m_soundColor),
        MEMBER(m_drawingColor),
        MEMBER(m_imageColor),
        MEMBER(m_mediaColor),
        MEMBER(m_timelineBGColor),
        MEMBER(m_drawingViewBGColor),
        MEMBER(m_useSceneBGColor),
        MEMBER(m_useSceneBGColorInSV),
        MEMBER(m_outlineOnSelection),
        MEMBER(m_outlineOnOnionSkin),
        MEMBER(m_timeMeasurementUnit),
        MEMBER(m_colorBefore),
        MEMBER(m_colorAfter),
        MEMBER(m_enableOSShade),
        MEMBER(m_enableSLTShade),
        MEMBER(m_enableALTShade),
        MEMBER(m_rendererType),
        MEMBER(m_openGLFSAA),
        MEMBER(m_smoothPegs),
        MEMBER(m_smoothDrawings),
        MEMBER(m_smoothTools),
        MEMBER(m_smoothTextures),
        MEMBER(m_textureReductionSizeRatio),
        MEMBER(m_conservativeTextureManagement),
        MEMBER(m_polygonCacheMemory),
        MEMBER(m_useStencilForPencils),
        MEMBER(m_tension),
        MEMBER(m_continuity),
        MEMBER(m_bias),
        MEMBER(m_createConstantKeyFrame),
        MEMBER(m_shouldSnapLastFrame),
        MEMBER(m_angleUnit),
        MEMBER(m_coordinateUnit),
        MEMBER(m_showUnits),
        MEMBER(m_useBoxHiliting),
        MEMBER(m_useLinearSpline),
        MEMBER(m_selectionAlwaysVisible),
        MEMBER(m_firstRunUser),
        MEMBER(m_lang),
        MEMBER(m_skin),
        MEMBER(m_oldTimelineSelection),
        MEMBER(m_templateName),
        MEMBER(m_copyright),
        MEMBER(m_globalTemplatePath),
        MEMBER(m_exportDir),
        MEMBER(m_projectDir),
        MEMBER(m_startupBehavior),
        MEMBER(m_showIntroductionDlg),
        MEMBER(m_exportID),
        MEMBER(m_textureMemory),
        MEMBER(m_bitmapRAMPercent),
        MEMBER(m_lastUsedPresetName),
        MEMBER(m_lastUsedPresetDesc),
        MEMBER(m_lastUsedPresetFrameRate),
        MEMBER(m_lastUsedPresetCamWidth),
        MEMBER(m_lastUsedPresetCamHeight),
        MEMBER(m_startupOpenGLFSAA),
        MEMBER(m_startupRendererType),
    };
    return members;
}

#undef MEMBER

Value Get(const P& prefs, const MemberPtr& member)
{
    // Value takes the alternative of the member's own type, and variants are equal only when
    // alternative and value both agree. An int32_t member holding 12 therefore differs from an
    // expected 12.0f.
    return std::visit([&](auto ptr) { return Value(prefs.*ptr); }, member);
}

// Members whose value a load of an empty store sets, for the colours and
// frame sizes from the defaults the constructor holds.
std::map<std::string, Value> LoadedFromNothing(const P& constructed)
{
    // The test looks these names up while walking Members(), so a name missing from that table is
    // never compared. A member left out here is expected to keep its constructor value.
    return {
        {"m_frameRate", int32_t(12)},
        {"m_cameraWidth", int32_t(640)},
        {"m_cameraHeight", int32_t(480)},
        {"m_pegColor", constructed.m_defaultPegColor},
        {"m_effectColor", constructed.m_defaultEffectColor},
        {"m_paramGroupColor", constructed.m_defaultParamGroupColor},
        {"m_cameraColor", constructed.m_defaultCameraColor},
        {"m_soundColor", constructed.m_defaultSoundColor},
        {"m_drawingColor", constructed.m_defaultDrawingColor},
        {"m_imageColor", constructed.m_defaultImageColor},
        {"m_mediaColor", constructed.m_defaultMediaColor},
        {"m_timelineBGColor", constructed.m_defaultTimelineBGColor},
        {"m_drawingViewBGColor", constructed.m_defaultDrawingViewBGColor},
        {"m_colorBefore", constructed.m_defaultColorBefore},
        {"m_colorAfter", constructed.m_defaultColorAfter},
        {"m_startupRendererType", int32_t(14)},
        // Members whose missing-key default differs from the constructor value.
        {"m_outlineOnSelection", false},
        {"m_outlineOnOnionSkin", false},
        {"m_showUnits", true},
        {"m_useLinearSpline", true},
        {"m_selectionAlwaysVisible", true},
        {"m_smoothTextures", true},
        {"m_polygonCacheMemory", int32_t(64)},
        {"m_lang", UT_String(u"en")},
        {"m_skin", UT_String(u"Classic.skin")},
        {"m_startupBehavior", int32_t(4)},
        {"m_showIntroductionDlg", true},
        {"m_exportID", int32_t(65)},
        {"m_firstRunUser", false},
    };
}

std::string Describe(const Value& v)
{
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // This has to be if constexpr, because std::to_string takes only numbers and must not
            // be instantiated for strings and paths. A bool prints as 1 or 0, a float with six
            // decimals.
            if constexpr (std::is_same_v<T, UT_String>)
                return x.utf8();
            else if constexpr (std::is_same_v<T, PL_FileSpec>)
                return x.GetFilePath().utf8();
            else
                return std::to_string(x);
        },
        v);
}

TEST_F(PreferencesTest, FreshStoreKeepsConstructorValuesExceptTheMissingKeyDefaults)
{
    const auto constructed = PR_PreferencesTestAccess::Constructed();
    P& prefs = P::GetInstance();
    ASSERT_TRUE(prefs.LoadAllPreferences());
    EXPECT_TRUE(prefs.m_loaded);

    const auto expectedChanges = LoadedFromNothing(*constructed);
    for (const auto& [name, member] : Members()) {
        const auto change = expectedChanges.find(name);
        // An unlisted member must equal the constructor's value, so a load that changes one by
        // accident fails here. m_polygonCacheMemory, for example, is listed and must be 64, while
        // m_tension is not and must stay as constructed.
        const Value expected = change != expectedChanges.end() ? change->second : Get(*constructed, member);
        EXPECT_EQ(Get(prefs, member), expected)
            << name << " is " << Describe(Get(prefs, member)) << ", expected " << Describe(expected);
    }
    // Constructor values that come from elsewhere.
    EXPECT_EQ(constructed->m_templateName, u"Unknown Author");
    EXPECT_EQ(constructed->m_copyright, u"All rights reserved");
    EXPECT_EQ(constructed->m_rendererType, 14);
    EXPECT_EQ(constructed->m_defaultCameraWidth, 640);
    EXPECT_TRUE(constructed->m_globalTemplatePath.IsValid());
    EXPECT_EQ(constructed->m_defaultProjectDir, constructed->m_globalTemplatePath);
}

TEST_F(PreferencesTest, GetInstanceLoadsOnlyTheAnimationGroup)
{
    // Both sections are on disk before the instance exists: 24 shows that Animation was read, and
    // 0 instead of 9 shows that Renderer was not. m_loaded stays false because the full load is
    // still to come.
    WriteUserDocument(R"({"Animation": {"frameRate": 24}, "Renderer": {"polygonCacheMemory": 9}})");
    const P& prefs = P::GetInstance();
    EXPECT_EQ(prefs.m_frameRate, 24);
    EXPECT_EQ(prefs.m_polygonCacheMemory, 0);
    EXPECT_FALSE(prefs.m_loaded);
}

TEST_F(PreferencesTest, SecondLoadInTheSameRunChangesNothing)
{
    P& prefs = P::GetInstance();
    prefs.LoadAllPreferences();
    // Changes the file behind the loaded instance. Had the second call read it, the cache would be
    // 9 and the skin Other.skin; the call still returns true and leaves the values of the first
    // load.
    WriteUserDocument(R"({"Renderer": {"polygonCacheMemory": 9}, "skin": "Other.skin"})");
    EXPECT_TRUE(prefs.LoadAllPreferences());
    EXPECT_EQ(prefs.m_polygonCacheMemory, 64);
    EXPECT_EQ(prefs.m_skin, u"Classic.skin");
}

TEST_F(PreferencesTest, FractionsAreStoredAsIntegersAndReadBack)
{
    struct Case
    {
        float value;
        int32_t stored;
        float readBack;
    };
    // Scene fractions are stored as hundredths, halves rounded away from zero: 0.125 gives 12.5,
    // is stored as 13 and reads back as 0.13, while -0.004 gives -0.4 and is stored as 0. 1e30
    // stops at 2147483647, and a hundredth of that, 21474836.47, is 21474836 as the nearest float.
    const Case scene[] = {{0.5f, 50, 0.5f}, {-0.125f, -13, -0.13f}, {0.125f, 13, 0.13f}, {0.0f, 0, 0.0f},
        {-0.004f, 0, 0.0f}, {1e30f, std::numeric_limits<int32_t>::max(), 21474836.0f}};
    for (const Case& c : scene) {
        // A new instance for each case keeps the previous values out of the members, and the
        // reference has to be fetched again because the old instance is gone. The document
        // survives and is overwritten by the store.
        PR_PreferencesTestAccess::Reset();
        P& prefs = P::GetInstance();
        prefs.m_tension = prefs.m_continuity = prefs.m_bias = c.value;
        prefs.StoreSceneSettings();
        const QJsonObject section = ReadUserDocument().value(QLatin1String("Scene")).toObject();
        for (const char* key : {"Tension", "Continuity", "Bias"})
            EXPECT_EQ(section.value(QLatin1String(key)).toDouble(), c.stored) << c.value << " " << key;
        prefs.LoadSceneSettings();
        EXPECT_EQ(prefs.m_tension, c.readBack) << c.value;
        EXPECT_EQ(prefs.m_continuity, c.readBack) << c.value;
        EXPECT_EQ(prefs.m_bias, c.readBack) << c.value;
    }

    P& prefs = P::GetInstance();
    // Not scaled to hundredths like the Scene values: 1.5 is written as 1 and reads back as 1.0,
    // so the fraction is lost.
    prefs.m_textureReductionSizeRatio = 1.5f;
    prefs.StoreRenderingSettings();
    EXPECT_EQ(ReadUserDocument()
                  .value(QLatin1String("Renderer"))
                  .toObject()
                  .value(QLatin1String("textureReductionSizeRatio"))
                  .toDouble(),
        1.0);
    prefs.LoadRenderingSettings();
    EXPECT_EQ(prefs.m_textureReductionSizeRatio, 1.0f);
}

TEST_F(PreferencesTest, RendererSwitchesAreOnOnlyWhenStoredAsOne)
{
    // Integers other than 0 and 1 tell two ways of reading a switch apart. In Renderer, smoothPegs
    // at 2 and OpenGLFSAA at -1 must read as off; in the other two sections useBoxHiliting at 2
    // and enableSLTShade at -7 must read as on.
    WriteUserDocument(R"({
        "Renderer": {"smoothPegs": 2, "smoothTools": 1, "smoothDrawings": 1, "OpenGLFSAA": -1},
        "Scene": {"useBoxHiliting": 2, "useLinearSpline": 0},
        "OnionSkinColor": {"enableSLTShade": -7}
    })");
    P& prefs = P::GetInstance();
    prefs.LoadAllPreferences();
    EXPECT_FALSE(prefs.m_smoothPegs);
    EXPECT_TRUE(prefs.m_smoothTools);
    EXPECT_FALSE(prefs.m_smoothDrawings);
    EXPECT_FALSE(prefs.m_openGLFSAA);
    EXPECT_TRUE(prefs.m_useBoxHiliting);
    EXPECT_FALSE(prefs.m_useLinearSpline);
    EXPECT_TRUE(prefs.m_enableSLTShade);
}

TEST_F(PreferencesTest, StoreWritesEveryKeyOfTheLayoutInItsSection)
{
    P& prefs = P::GetInstance();
    prefs.LoadAllPreferences();
    prefs.m_openGLFSAA = true;
    prefs.StoreAllPreferences();

    const std::map<std::string, std::set<std::string>> layout = {
        {"Animation",
            {"frameRate", "cameraWidth", "cameraHeight", "LastUsedPresetName", "LastUsedPresetDesc",
                "LastUsedPresetFrameRate", "LastUsedPresetCamWidth", "LastUsedPresetCamHeight"}},
        {"Renderer",
            {"Type", "OpenGLFSAA", "smoothPegs", "smoothDrawings", "smoothTools", "smoothTextures",
                "textureReductionSizeRatio", "conservativeTextureManagement", "polygonCacheMemory", "bitmapRAMPercent",
                "useStencilForPencils"}},
        {"Scene",
            {"Tension", "Continuity", "Bias", "CreateConstantKeyFrame", "ShouldSnapLastFrame", "useBoxHiliting",
                "useLinearSpline", "selectionAlwaysVisible"}},
        {"UIUnits", {"angleUnit", "coordinateUnit", "showUnits"}},
        {"UIColors",
            {"pegColor", "effectColor", "paramGroupColor", "cameraColor", "mediaColor", "timelineBGColor",
                "drawingColor", "imageColor", "soundColor", "drawingViewBGColor", "useSceneBGColor",
                "useSceneBGColorInSV", "timeMeasurementUnit"}},
        {"OnionSkinColor", {"colorBefore", "colorAfter", "enableOSShade", "enableSLTShade", "enableALTShade"}},
        {"SoftRender", {"TextureMemory"}},
        {"Template", {"name", "copyright", "globaltemplatepath", "ExportDir", "ProjectDir"}},
        {"General",
            {"OldTimelineSelection", "OutlineOnSelection", "OutlineOnOnionSkin", "StartupBehavior",
                "showIntroductionDlg", "exportID"}},
    };
    const QJsonObject document = ReadUserDocument();
    for (const auto& [section, keys] : layout) {
        // Whole sets are compared, so an extra key fails as surely as a missing one, and a key
        // added to a section's store has to be added to the layout too. Sections the layout does
        // not name are not looked at.
        std::set<std::string> stored;
        for (const QString& key : document.value(QString::fromStdString(section)).toObject().keys())
            stored.insert(key.toStdString());
        EXPECT_EQ(stored, keys) << section;
    }
    // These sit at the top level, outside any section, and are strings, FirstRunUser included
    // although its member is a bool.
    for (const char* top : {"lang", "skin", "FirstRunUser"})
        EXPECT_TRUE(document.value(QLatin1String(top)).isString()) << top;
    EXPECT_EQ(document.value(QLatin1String("Renderer")).toObject().value(QLatin1String("OpenGLFSAA")).toDouble(), 1.0);
    // The Documents folder exists in the test home, so the paths are kept as
    // stored references.
    EXPECT_TRUE(document.value(QLatin1String("Template"))
                    .toObject()
                    .value(QLatin1String("ProjectDir"))
                    .toObject()
                    .value(QLatin1String("data"))
                    .isString());
}

TEST_F(PreferencesTest, StoredValuesReadBackAfterRestart)
{
    P& first = P::GetInstance();
    first.LoadAllPreferences();
    first.m_pegColor = 0x00D6A9B9;
    first.m_coordinateUnit = 5;
    first.m_lang = u"fr";
    first.setPreferredSkin(u"Dark.skin");
    first.m_templateName = u"Ann";
    // Set through m_rendererType but expected in m_startupRendererType after the restart, because
    // that is where the load puts the stored type.
    first.m_rendererType = 13;
    first.StoreAllPreferences();
    // Reset deletes the instance: what is compared later is copied first.
    const PL_FileSpec projectDir = first.m_projectDir;

    PR_PreferencesTestAccess::Reset();
    P& second = P::GetInstance();
    second.LoadAllPreferences();
    EXPECT_EQ(second.m_pegColor, 0x00D6A9B9u);
    EXPECT_EQ(second.m_coordinateUnit, 5);
    EXPECT_EQ(second.m_lang, u"fr");
    EXPECT_EQ(second.GetPreferredSkin(), u"Dark.skin");
    EXPECT_EQ(second.m_templateName, u"Ann");
    EXPECT_EQ(second.m_startupRendererType, 13);
    EXPECT_EQ(second.m_projectDir, projectDir);
}

TEST_F(PreferencesTest, TemplateAuthorAndCopyrightFallBackInOrder)
{
    struct Case
    {
        const char* user;
        const char* machine;
        const char16_t* name;
        const char16_t* copyright;
    };
    // A non-empty Template entry of the user comes first, then a top-level name from one of the
    // documents, then the built-in text. The third case shows the machine's company winning over
    // the user's, MachCo over Co; no case has UserName in both documents. The machine key is spelt
    // CompagnyName and the user key CompanyName, and the lookups depend on these spellings.
    const Case cases[] = {
        {"{}", "{}", u"Unknown Author", u"All rights reserved"},
        {R"({"Template": {"name": "", "copyright": ""}, "UserName": "Bo", "CompanyName": "Co"})", "{}", u"Bo", u"Co"},
        {R"({"CompanyName": "Co"})", R"({"UserName": "Mach", "CompagnyName": "MachCo"})", u"Mach", u"MachCo"},
        {R"({"Template": {"name": "Tn", "copyright": "Tc"}, "CompanyName": "Co"})", R"({"CompagnyName": "M"})", u"Tn",
            u"Tc"},
    };
    for (const Case& c : cases) {
        // No Reset is needed between cases: LoadTemplateSettings reads the documents on every
        // call, unlike LoadAllPreferences, which reads once per instance. Both files are rewritten
        // because those of the previous case are still on disk.
        WriteUserDocument(c.user);
        WriteMachineDocument(c.machine);
        P& prefs = P::GetInstance();
        prefs.LoadTemplateSettings();
        EXPECT_EQ(prefs.m_templateName, c.name) << c.user << c.machine;
        EXPECT_EQ(prefs.m_copyright, c.copyright) << c.user << c.machine;
    }
}

TEST_F(PreferencesTest, MissingOrBrokenTemplatePathsFallBackToTopLevelThenDocuments)
{
    const std::filesystem::path elsewhere = m_dir.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    P& prefs = P::GetInstance();
    // Stored while the folder exists and removed afterwards, so ExportDir holds a reference that
    // no longer resolves. ProjectDir fails differently: its section entry is no reference at all,
    // and the load falls through to the valid one at the top level.
    prefs.StoreUserPathPref(u"ExportDir", UT_String(), PL_FileSpec(UT_String(elsewhere.c_str())));
    std::filesystem::remove(elsewhere);
    prefs.StoreUserPathPref(u"ProjectDir", UT_String(), PL_FileSpec(UT_String(m_dir.path().c_str())));
    // A stored reference whose bytes are not a reference at all.
    prefs.StoreUserPref(u"Template", u"ProjectDir", UT_String(u"not a path"));

    prefs.LoadTemplateSettings();
    EXPECT_EQ(prefs.m_projectDir.GetFilePath(), UT_String(m_dir.path().c_str()));
    // The top-level reference no longer resolves: the default rather than
    // no folder at all.
    EXPECT_EQ(prefs.m_exportDir, prefs.m_defaultExportDir);
    EXPECT_EQ(prefs.m_globalTemplatePath, prefs.m_defaultGlobalTemplatePath);
}

TEST_F(PreferencesTest, FirstRunEndsForUserAndComputerAfterOneLoadAndStore)
{
    EXPECT_TRUE(P::CheckForFirstRun(true));
    EXPECT_TRUE(P::CheckForFirstRun(false));
    P& prefs = P::GetInstance();
    prefs.LoadAllPreferences();
    EXPECT_FALSE(prefs.m_firstRunUser);
    // The load has already cleared m_firstRunUser, yet the check still reports a first run, since
    // it goes by what is stored and not by the instance. The store ends it for both arguments by
    // writing to both documents.
    EXPECT_TRUE(P::CheckForFirstRun(true));
    prefs.StoreAllPreferences();
    EXPECT_FALSE(P::CheckForFirstRun(true));
    EXPECT_FALSE(P::CheckForFirstRun(false));
    // Stored as text, not as a JSON boolean, for which toString would give an empty string.
    EXPECT_EQ(ReadUserDocument().value(QLatin1String("FirstRunUser")).toString().toStdString(), "false");
    EXPECT_EQ(ReadMachineDocument().value(QLatin1String("FirstRun")).toString().toStdString(), "false");
}

TEST_F(PreferencesTest, FrameRateOfZeroReadsAsOne)
{
    WriteUserDocument(R"({"Animation": {"frameRate": 0}})");
    P& prefs = P::GetInstance();
    // The stored 0 stays in the raw member; the getter raises it to 1 on the way out and the
    // setter on the way in. Code that reads m_frameRate directly can still meet 0.
    EXPECT_EQ(prefs.m_frameRate, 0);
    EXPECT_EQ(prefs.GetAnimFrameRate(), 1);
    prefs.SetAnimFrameRate(0);
    EXPECT_EQ(prefs.m_frameRate, 1);
    prefs.SetAnimFrameRate(30);
    EXPECT_EQ(prefs.GetAnimFrameRate(), 30);
}

TEST_F(PreferencesTest, HandEditedValuesOfWrongKindOrRangeReadAsDefaults)
{
    // The entries are unusable in different ways: a wrong JSON type (text, array, null, object), a
    // number beyond int32_t (1e20), one that is not whole (2.5, which does not become 2) or one
    // outside the member's range (400 percent). effectColor is 16777216, one past 0xFFFFFF, the
    // largest 24-bit colour. Each falls back to its own default, which need not be 0:
    // coordinateUnit becomes 3.
    WriteUserDocument(R"({
        "Animation": {"frameRate": "fast", "cameraWidth": 1e20, "cameraHeight": 2.5},
        "Renderer": {"bitmapRAMPercent": 400, "polygonCacheMemory": [1], "Type": null},
        "UIUnits": {"angleUnit": 2, "coordinateUnit": -1, "showUnits": "yes"},
        "UIColors": {"pegColor": -1, "effectColor": 16777216, "timeMeasurementUnit": 3},
        "SoftRender": {"TextureMemory": -5},
        "General": {"StartupBehavior": 9, "exportID": {"data": "AA=="}},
        "Template": "not a section",
        "lang": 7,
        "skin": {"data": 12}
    })");
    P& prefs = P::GetInstance();
    prefs.LoadAllPreferences();
    EXPECT_EQ(prefs.m_frameRate, 12);
    EXPECT_EQ(prefs.m_cameraWidth, 640);
    EXPECT_EQ(prefs.m_cameraHeight, 480);
    EXPECT_EQ(prefs.m_bitmapRAMPercent, 10);
    EXPECT_EQ(prefs.m_polygonCacheMemory, 64);
    EXPECT_EQ(prefs.m_rendererType, 14);
    EXPECT_EQ(prefs.m_angleUnit, 0);
    EXPECT_EQ(prefs.m_coordinateUnit, 3);
    EXPECT_TRUE(prefs.m_showUnits);
    EXPECT_EQ(prefs.m_pegColor, prefs.m_defaultPegColor);
    EXPECT_EQ(prefs.m_effectColor, prefs.m_defaultEffectColor);
    EXPECT_EQ(prefs.m_timeMeasurementUnit, 1);
    EXPECT_EQ(prefs.m_textureMemory, P::GetDefaultTextureMemoryBufferSize());
    EXPECT_EQ(prefs.m_startupBehavior, 4);
    EXPECT_EQ(prefs.m_exportID, 65);
    EXPECT_EQ(prefs.m_templateName, u"Unknown Author");
    EXPECT_EQ(prefs.m_lang, u"en");
    EXPECT_EQ(prefs.m_skin, u"Classic.skin");
}

TEST_F(PreferencesTest, BrokenFileReadsAsDefaultsAndIsKeptAsideOnTheNextStore)
{
    // Cut off after the comma, so the text does not parse. The complete Animation part before the
    // cut is not salvaged: the frame rate reads 12, not 30.
    const std::string broken = R"({"Animation": {"frameRate": 30}, )";
    WriteUserDocument(broken);
    P& prefs = P::GetInstance();
    prefs.LoadAllPreferences();
    EXPECT_EQ(prefs.m_frameRate, 12);
    prefs.StoreAllPreferences();
    EXPECT_EQ(
        ReadUserDocument().value(QLatin1String("Animation")).toObject().value(QLatin1String("frameRate")).toDouble(),
        12.0);
    // The store keeps the unreadable text beside the new document under the added suffix.
    // istreambuf_iterator does not skip whitespace, so the comparison covers the full text.
    std::ifstream aside(UserDocument().string() + ".bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), broken);
}

TEST_F(PreferencesTest, GenericPreferencesOfOtherComponentsKeepTheirSections)
{
    P& prefs = P::GetInstance();
    prefs.StoreUserPref(u"General", u"theme", UT_String(u"qstyle"));
    // The slash makes this another section: names are matched as written, so General does not see
    // mainWindowPos. The explicit length 3 keeps the NUL in the middle, where the string would
    // otherwise end after one byte.
    prefs.StoreUserBinaryPref(u"General/", u"mainWindowPos", std::string("\x01\x00\xff", 3));
    EXPECT_EQ(prefs.LoadUserPref(u"General", u"theme", UT_String()), u"qstyle");
    EXPECT_EQ(prefs.LoadUserBinaryPref(u"General/", u"mainWindowPos"), std::string("\x01\x00\xff", 3));
    EXPECT_EQ(prefs.LoadUserBinaryPref(u"General", u"mainWindowPos"), "");
    EXPECT_EQ(
        ReadUserDocument().value(QLatin1String("General")).toObject().keys(), QStringList {QStringLiteral("theme")});

    // With a key only that entry goes, and later reads give the caller's default. Without a key
    // the section itself disappears from the document rather than staying behind empty.
    prefs.DeleteUserPref(u"General", u"theme");
    EXPECT_EQ(prefs.LoadUserPref(u"General", u"theme", UT_String(u"gone")), u"gone");
    prefs.DeleteUserPref(u"General/");
    EXPECT_TRUE(ReadUserDocument().value(QLatin1String("General/")).isUndefined());

    // Machine settings are static calls that write to the machine document. Binary values become
    // upper-case hex text there, so the byte 0x7F is stored as 7F.
    P::StoreStringMachineSettings(u"Lic", u"Key", u"abc");
    P::StoreBinaryMachineSettings(u"Lic", u"Blob", std::string("\x7f", 1));
    EXPECT_EQ(P::LoadStringMachineSettings(u"Lic", u"Key"), u"abc");
    EXPECT_EQ(P::LoadBinaryMachineSettings(u"Lic", u"Blob"), std::string("\x7f", 1));
    EXPECT_EQ(ReadMachineDocument()
                  .value(QLatin1String("Lic"))
                  .toObject()
                  .value(QLatin1String("Blob"))
                  .toString()
                  .toStdString(),
        "7F");
}

TEST(PRMemoryBudget, BudgetsFollowThePercentagesAndStayWithin32Bits)
{
    constexpr uint64_t GiB = uint64_t(1) << 30;
    // A tenth of 1 GiB is 107374182.4; the expected 107374184 is the single-precision result, as
    // 0.1f is slightly more than a tenth. The texture budget is 40 percent with the fraction cut,
    // 429496729.6 becoming 429496729. Changing the arithmetic of either function moves these
    // numbers.
    EXPECT_EQ(PR_BitmapMemoryBudget(10, GiB), 107374184);
    EXPECT_EQ(PR_TextureMemoryBudget(GiB), 429496729);
    // Hosts with 2 GiB or more once wrapped to negative budgets.
    EXPECT_EQ(PR_BitmapMemoryBudget(10, 3 * GiB), 322122560);
    EXPECT_EQ(PR_TextureMemoryBudget(3 * GiB), 1288490188);
    // The full 24 GiB and 40 percent of it both exceed int32_t and stop at 2147483647. A negative
    // percentage gives 0, not a negative budget.
    EXPECT_EQ(PR_BitmapMemoryBudget(100, 24 * GiB), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PR_TextureMemoryBudget(24 * GiB), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PR_BitmapMemoryBudget(-10, GiB), 0);
    EXPECT_GT(PR_PhysicalMemorySize(), 0u);
    EXPECT_GE(P::GetDefaultTextureMemoryBufferSize(), 0);
    EXPECT_EQ(P::GetMaximumSingleBitmapSize(), 80000000u);
    EXPECT_EQ(P::MIN_TEXTURE_MEMORY_SIZE, 204800.0f);
}

} // namespace

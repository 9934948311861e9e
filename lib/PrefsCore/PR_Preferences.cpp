/*
 * Keeps the preferences in one object created on demand and moves them between its members and the
 * settings store. GetInstance builds the object and loads the animation group; LoadAllPreferences
 * reads all groups once, and StoreAllPreferences writes them back. The group methods go through
 * the Store helper, which converts types and replaces unusable values by defaults, and from there
 * to LoadUserPref and StoreUserPref in the user scope. A few class-level methods use the machine
 * scope instead. Storing everything before LoadAllPreferences would write initial values over the
 * user's choices in groups not yet loaded.
 */
#include "PR_Preferences.h"

#include "PR_Config.h"
#include "PR_MemoryBudget.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "UserSettings.h"

#include <cmath>
#include <limits>

const float PR_Preferences::MIN_TEXTURE_MEMORY_SIZE = 204800.0f;

std::unique_ptr<PR_Preferences> PR_Preferences::ms_instance;

namespace {

using UserSettings::kMachineScope;
using UserSettings::kUserScope;

// The highest colour that fits in 24 bits; Store::Color rejects stored values above it.
constexpr uint32_t kMaxPackedColor = 0xFFFFFF;

// Passed to the store with each access in place of a saved copy, so a configuration registered
// after start-up is picked up. Without one the header is empty.
UT_String Header()
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_ConfigKey::kRegistryHeader) : UT_String();
}

// Floats of the store are integers: out-of-range and NaN values saturate
// instead of converting with undefined behaviour.
int32_t SaturateToInt32(double value)
{
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    // Both 32-bit limits are exact in double, so these comparisons lose nothing to rounding.
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// 100 x value, rounded half away from zero.
int32_t ToHundredths(float value)
{
    // LoadSceneSettings divides by 100 again. The half keeps a product just under a whole number
    // from losing a hundredth with each store and load. 0.25 gives 25.5, cut to 25; -0.125 gives
    // -12.5 - 0.5 = -13; zero gives -0.5, cut to 0. NaN fails the test, stays NaN and is stored as
    // 0.
    const float product = value * 100.0f;
    return SaturateToInt32(product > 0 ? double(product) + 0.5 : double(product) - 0.5);
}

// A typed layer over the user-scope calls, in which flags and colours travel as 32-bit integers.
// It holds just a reference, so it must not outlive the preferences object; the methods below
// create one on the stack for the length of a call. Load methods declare it const, which rules out
// the Put calls.
class Store
{
public:
    explicit Store(PR_Preferences& prefs)
        : m_prefs(prefs)
    { }

    int32_t Int(const char16_t* section, const char16_t* key, int32_t defaultValue) const
    {
        return m_prefs.LoadUserPref(section, key, defaultValue);
    }
    // Any stored value other than one in [low, high] reads as the default.
    int32_t IntIn(const char16_t* section, const char16_t* key, int32_t defaultValue, int32_t low, int32_t high) const
    {
        const int32_t value = Int(section, key, defaultValue);
        // The default is returned unchecked, so the caller has to pass one that is valid itself.
        return value >= low && value <= high ? value : defaultValue;
    }
    bool Bool(const char16_t* section, const char16_t* key, bool defaultValue) const
    {
        // Any stored number but 0 counts as true here: a stored 2 is true, while RendererBool
        // reads it as false.
        return Int(section, key, defaultValue ? 1 : 0) != 0;
    }
    // The renderer's switches are on only when stored as exactly 1.
    bool RendererBool(const char16_t* key, bool defaultValue) const
    {
        return Int(u"Renderer", key, defaultValue ? 1 : 0) == 1;
    }
    uint32_t Color(const char16_t* section, const char16_t* key, uint32_t defaultValue) const
    {
        const int32_t value = Int(section, key, static_cast<int32_t>(defaultValue));
        // 16777215 is accepted, while 16777216 and -1 read as the default. The sign is tested
        // before the cast, which would turn a negative number into a large positive one.
        return value >= 0 && uint32_t(value) <= kMaxPackedColor ? uint32_t(value) : defaultValue;
    }
    UT_String Text(const char16_t* section, const char16_t* key, const UT_String& defaultValue) const
    {
        return m_prefs.LoadUserPref(section, key, defaultValue);
    }

    // The overload follows from the member's type, so changing that type changes what is stored. A
    // float fits none of them without ambiguity and has to be converted first.
    void Put(const char16_t* section, const char16_t* key, int32_t value)
    {
        m_prefs.StoreUserPref(section, key, value);
    }
    void Put(const char16_t* section, const char16_t* key, bool value)
    {
        m_prefs.StoreUserPref(section, key, int32_t(value ? 1 : 0));
    }
    void Put(const char16_t* section, const char16_t* key, uint32_t color)
    {
        m_prefs.StoreUserPref(section, key, static_cast<int32_t>(color));
    }
    // Texts must arrive as UT_String. A bare character literal would convert to bool ahead of this
    // overload and be stored as 1.
    void Put(const char16_t* section, const char16_t* key, const UT_String& text)
    {
        m_prefs.StoreUserPref(section, key, text);
    }

private:
    PR_Preferences& m_prefs;
};

// The packed colours of a group with the members holding their defaults,
// in the order they are loaded and stored.
struct ColorKey
{
    // The name under which the colour is saved: renaming it makes values stored before
    // unreachable.
    const char16_t* key;
    uint32_t PR_Preferences::*member;
    uint32_t PR_Preferences::*fallback;
};

// LoadColorSettings and StoreColorSettings both loop over this table, so a colour added here is
// loaded and stored without further code.
constexpr ColorKey kUIColors[] = {
    {u"pegColor", &PR_Preferences::m_pegColor, &PR_Preferences::m_defaultPegColor},
    {u"effectColor", &PR_Preferences::m_effectColor, &PR_Preferences::m_defaultEffectColor},
    {u"paramGroupColor", &PR_Preferences::m_paramGroupColor, &PR_Preferences::m_defaultParamGroupColor},
    {u"cameraColor", &PR_Preferences::m_cameraColor, &PR_Preferences::m_defaultCameraColor},
    {u"mediaColor", &PR_Preferences::m_mediaColor, &PR_Preferences::m_defaultMediaColor},
    {u"timelineBGColor", &PR_Preferences::m_timelineBGColor, &PR_Preferences::m_defaultTimelineBGColor},
    {u"drawingColor", &PR_Preferences::m_drawingColor, &PR_Preferences::m_defaultDrawingColor},
    {u"imageColor", &PR_Preferences::m_imageColor, &PR_Preferences::m_defaultImageColor},
    {u"soundColor", &PR_Preferences::m_soundColor, &PR_Preferences::m_defaultSoundColor},
    {u"drawingViewBGColor", &PR_Preferences::m_drawingViewBGColor, &PR_Preferences::m_defaultDrawingViewBGColor},
};

// Used in the same way by the onion skin group, whose keys lie in the section "OnionSkinColor".
constexpr ColorKey kOnionSkinColors[] = {
    {u"colorBefore", &PR_Preferences::m_colorBefore, &PR_Preferences::m_defaultColorBefore},
    {u"colorAfter", &PR_Preferences::m_colorAfter, &PR_Preferences::m_defaultColorAfter},
};

PL_FileSpec DocumentsFolder()
{
    PL_FileSpec folder;
    folder.IFileSpec(PL_FileSpec::kUserDocumentsFolder);
    return folder;
}

// A missing text comes back empty, which LoadTemplateSettings takes as the sign to try its next
// source.
UT_String MachineText(const char16_t* section, const char16_t* key)
{
    return UserSettings::PL_ReadUserSetting(kMachineScope, Header(), section, key, UT_String());
}

} // namespace

// Sets defaults from the configuration, string resources and memory size, without reading the
// settings store. Members are initialised in the order of their declaration in the class, not of
// this list, so m_globalTemplatePath has to be declared before the folders copied from it. The
// configuration fallbacks, such as 14 for the renderer type, are repeated in the load methods and
// have to be kept in step with them.
PR_Preferences::PR_Preferences()
    : m_defaultCameraWidth(PR_ConfigInt(UT_ConfigKey::kCameraWidth, 640))
    , m_defaultCameraHeight(PR_ConfigInt(UT_ConfigKey::kCameraHeight, 480))
    , m_enableOSShade(PR_ConfigBool(UT_ConfigKey::kOnionSkinShadeDefault, false))
    , m_rendererType(PR_ConfigInt(UT_ConfigKey::kRendererTypeDefault, 14))
    , m_openGLFSAA(PR_ConfigBool(UT_ConfigKey::kOpenGLFSAADefault, false))
    , m_globalTemplatePath(DocumentsFolder())
    , m_exportDir(m_globalTemplatePath)
    , m_projectDir(m_globalTemplatePath)
    , m_defaultTemplateName(UT_LoadString(u"IDS_PR_DEFAULT_NAME", "PR_Strings"))
    , m_defaultCopyright(UT_LoadString(u"IDS_PR_DEFAULT_COPYRIGHT", "PR_Strings"))
    , m_defaultGlobalTemplatePath(m_globalTemplatePath)
    , m_defaultExportDir(m_globalTemplatePath)
    , m_defaultProjectDir(m_globalTemplatePath)
    , m_textureMemory(GetDefaultTextureMemoryBufferSize())
{
    // Assigned in the body, when all members are built, so these copies do not depend on
    // declaration order.
    m_templateName = m_defaultTemplateName;
    m_copyright = m_defaultCopyright;
}

PR_Preferences::~PR_Preferences() = default;

PR_Preferences& PR_Preferences::GetInstance()
{
    if (!ms_instance) {
        ms_instance.reset(new PR_Preferences);
        // Makes the frame rate and camera size usable without a full load. m_loaded is not set by
        // this, so LoadAllPreferences still does its work later.
        ms_instance->LoadAnimSettings();
    }
    return *ms_instance;
}

// Class-level operations -------------------------------------------------------

UT_String PR_Preferences::GetPreferredLanguage()
{
    // Needs no instance, so the language can be asked for before GetInstance has run. The empty
    // key makes "lang" a top-level value.
    return UserSettings::PL_ReadUserSetting(kUserScope, Header(), u"lang", UT_String(), UT_String(u"en"));
}

bool PR_Preferences::CheckForFirstRun(bool user)
{
    // The flags are texts, and a missing one counts as "true": it is a first run until something
    // else has been stored. Any text other than exactly "true" means that the first run is over.
    const UT_String value = UserSettings::PL_ReadUserSetting(
        user ? kUserScope : kMachineScope, Header(), user ? u"FirstRunUser" : u"FirstRun", UT_String(), u"true");
    return value == u"true";
}

UT_String PR_Preferences::LoadStringMachineSettings(const UT_String& section, const UT_String& key)
{
    // The result need not come from the machine's file, because the store prefers the user's own
    // value in this scope too.
    return UserSettings::PL_ReadUserSetting(kMachineScope, Header(), section, key, UT_String());
}

void PR_Preferences::StoreStringMachineSettings(const UT_String& section, const UT_String& key, const UT_String& text)
{
    // Where the machine's folder cannot be written, the store puts the value into the user's
    // settings instead, and the matching load finds it there.
    UserSettings::PL_WriteUserSetting(kMachineScope, Header(), section, key, text);
}

std::string PR_Preferences::LoadBinaryMachineSettings(const UT_String& section, const UT_String& key)
{
    // An empty result stands for a missing entry as well as for one stored empty.
    return UserSettings::PL_ReadUserBinarySetting(kMachineScope, Header(), section, key, std::string());
}

void PR_Preferences::StoreBinaryMachineSettings(
    const UT_String& section, const UT_String& key, const std::string& bytes)
{
    UserSettings::PL_WriteUserBinarySetting(kMachineScope, Header(), section, key, bytes);
}

int32_t PR_Preferences::GetDefaultTextureMemoryBufferSize()
{
    // 4 GiB of memory gives 1717986918 bytes; from 5 GiB upwards the result stays at the 32-bit
    // maximum.
    return PR_TextureMemoryBudget(PR_PhysicalMemorySize());
}

int32_t PR_Preferences::GetMaximumBitmapMemory() const
{
    // Worked out anew on each call, so a changed percentage takes effect at once.
    return PR_BitmapMemoryBudget(m_bitmapRAMPercent, PR_PhysicalMemorySize());
}

// Generic user-scope operations --------------------------------------------------

int32_t PR_Preferences::LoadUserPref(const UT_String& section, const UT_String& key, int32_t defaultValue) const
{
    // A missing key and a stored value of another kind, such as a text, both give defaultValue.
    return UserSettings::PL_ReadUserSetting(kUserScope, Header(), section, key, defaultValue);
}

UT_String PR_Preferences::LoadUserPref(
    const UT_String& section, const UT_String& key, const UT_String& defaultValue) const
{
    return UserSettings::PL_ReadUserSetting(kUserScope, Header(), section, key, defaultValue);
}

PL_FileSpec PR_Preferences::LoadUserPathPref(
    const UT_String& section, const UT_String& key, const PL_FileSpec& defaultValue) const
{
    // A stored path whose target is gone comes back invalid and not as defaultValue, so callers
    // that need a usable path have to check IsValid as well.
    return UserSettings::PL_ReadUserPathSetting(kUserScope, Header(), section, key, defaultValue);
}

std::string PR_Preferences::LoadUserBinaryPref(const UT_String& section, const UT_String& key) const
{
    return UserSettings::PL_ReadUserBinarySetting(kUserScope, Header(), section, key, std::string());
}

void PR_Preferences::StoreUserPref(const UT_String& section, const UT_String& key, int32_t value)
{
    // The store leaves its file alone when it holds the value already, so StoreAllPreferences can
    // put its keys without comparing them first.
    UserSettings::PL_WriteUserSetting(kUserScope, Header(), section, key, value);
}

void PR_Preferences::StoreUserPref(const UT_String& section, const UT_String& key, const UT_String& value)
{
    UserSettings::PL_WriteUserSetting(kUserScope, Header(), section, key, value);
}

void PR_Preferences::StoreUserPrefs(
    const UT_String& section, const std::vector<std::pair<UT_String, UT_String>>& values)
{
    // The whole batch costs at most one write of the file, where a loop over StoreUserPref could
    // cost one for each entry. For a key given twice the last value stays.
    UserSettings::PL_WriteUserSettings(kUserScope, Header(), section, values);
}

void PR_Preferences::StoreUserPathPref(const UT_String& section, const UT_String& key, const PL_FileSpec& value)
{
    // The store skips a path that does not exist at the time of the call.
    UserSettings::PL_WriteUserPathSetting(kUserScope, Header(), section, key, value);
}

void PR_Preferences::StoreUserBinaryPref(const UT_String& section, const UT_String& key, const std::string& bytes)
{
    UserSettings::PL_WriteUserBinarySetting(kUserScope, Header(), section, key, bytes);
}

void PR_Preferences::DeleteUserPref(const UT_String& section, const UT_String& key)
{
    // An empty key does not mean "nothing to delete": it widens the call to the whole section, as
    // the overload below uses it.
    UserSettings::PL_DeleteUserSetting(kUserScope, Header(), section, key);
}

void PR_Preferences::DeleteUserPref(const UT_String& section)
{
    // The empty key removes the top-level entry, be it a section or a single value. With an empty
    // section too, all of the user's settings would go.
    UserSettings::PL_DeleteUserSetting(kUserScope, Header(), section, UT_String());
}

// Whole object ---------------------------------------------------------------------

bool PR_Preferences::LoadAllPreferences()
{
    // Later calls read nothing, so changes made to the members since the first load are kept.
    if (m_loaded)
        return true;
    // Set before the work starts, so a call made from within the loading would return at once.
    m_loaded = true;
    // Repeats what GetInstance has read, so a frame rate or camera size changed in memory before
    // this point is replaced by the stored one.
    LoadAnimSettings();
    LoadRenderingSettings();
    LoadSceneSettings();
    LoadColorSettings();
    LoadOnionSkinSettings();
    LoadTemplateSettings();
    LoadSoftwareRendererSettings();
    LoadFirstRunSettings();
    LoadProjectPresetSetting();
    m_lang = GetPreferredLanguage();
    m_skin = LoadUserPref(u"skin", UT_String(), UT_String(u"Classic.skin"));

    const Store store(*this);
    m_oldTimelineSelection = store.Bool(u"General", u"OldTimelineSelection", false);
    m_outlineOnSelection = store.Bool(u"General", u"OutlineOnSelection", false);
    m_outlineOnOnionSkin = store.Bool(u"General", u"OutlineOnOnionSkin", false);
    // 5 or -1 in the store reads as the configured default, 4 if no configuration is registered.
    m_startupBehavior
        = store.IntIn(u"General", u"StartupBehavior", PR_ConfigInt(UT_ConfigKey::kStartupBehaviorDefault, 4), 0, 4);
    m_showIntroductionDlg
        = store.Bool(u"General", u"showIntroductionDlg", PR_ConfigBool(UT_ConfigKey::kShowIntroductionDefault, true));
    m_exportID = store.Int(u"General", u"exportID", PR_ConfigInt(UT_ConfigKey::kExportIDDefault, 65));
    // Has to come after LoadRenderingSettings, whose results it copies.
    SetStartupDisplaySettings();
    return true;
}

// Writes the current members whether or not they were loaded, and reports true whatever the single
// writes do.
bool PR_Preferences::StoreAllPreferences()
{
    StoreAnimSettings();
    StoreRenderingSettings();
    StoreSceneSettings();
    StoreColorSettings();
    StoreOnionSkinSettings();
    StoreTemplateSettings();
    StoreSoftwareRendererSettings();
    StoreFirstRunSettings();
    StoreProjectPresetSetting();

    Store store(*this);
    StoreUserPref(u"lang", UT_String(), m_lang);
    StoreUserPref(u"skin", UT_String(), m_skin);
    store.Put(u"General", u"OldTimelineSelection", m_oldTimelineSelection);
    store.Put(u"General", u"OutlineOnSelection", m_outlineOnSelection);
    store.Put(u"General", u"OutlineOnOnionSkin", m_outlineOnOnionSkin);
    // Written as it stands; the range is checked when the value is loaded again.
    store.Put(u"General", u"StartupBehavior", m_startupBehavior);
    store.Put(u"General", u"showIntroductionDlg", m_showIntroductionDlg);
    store.Put(u"General", u"exportID", m_exportID);
    return true;
}

void PR_Preferences::SetStartupDisplaySettings()
{
    // These copies keep the values from the time of the call, so later changes to the live members
    // can be told from what start-up used.
    m_startupOpenGLFSAA = m_openGLFSAA;
    m_startupRendererType = m_rendererType;
}

void PR_Preferences::SetAnimFrameRate(uint32_t rate)
{
    // A rate of 0 becomes 1. A rate beyond the signed range is held at its maximum: 3000000000
    // becomes 2147483647 and not a negative number.
    m_frameRate = rate == 0 ? 1 : SaturateToInt32(double(rate));
}

// Groups -----------------------------------------------------------------------------

void PR_Preferences::LoadAnimSettings()
{
    const Store store(*this);
    // The keys are the ones StoreAnimSettings writes; a missing one takes the default member set
    // up on construction.
    m_frameRate = store.Int(u"Animation", u"frameRate", m_defaultFrameRate);
    m_cameraWidth = store.Int(u"Animation", u"cameraWidth", m_defaultCameraWidth);
    m_cameraHeight = store.Int(u"Animation", u"cameraHeight", m_defaultCameraHeight);
}

void PR_Preferences::StoreAnimSettings()
{
    Store store(*this);
    store.Put(u"Animation", u"frameRate", m_frameRate);
    store.Put(u"Animation", u"cameraWidth", m_cameraWidth);
    store.Put(u"Animation", u"cameraHeight", m_cameraHeight);
}

void PR_Preferences::LoadRenderingSettings()
{
    const Store store(*this);
    // The default is asked for again, so a configuration registered after construction still
    // counts.
    m_rendererType = store.Int(u"Renderer", u"Type", PR_ConfigInt(UT_ConfigKey::kRendererTypeDefault, 14));
    m_openGLFSAA = store.RendererBool(u"OpenGLFSAA", PR_ConfigBool(UT_ConfigKey::kOpenGLFSAADefault, false));
    m_smoothPegs = store.RendererBool(u"smoothPegs", true);
    // Drawings are never smoothed at start-up; the stored value is not read.
    m_smoothDrawings = false;
    m_smoothTools = store.RendererBool(u"smoothTools", true);
    m_smoothTextures = store.RendererBool(u"smoothTextures", true);
    // Held as a float but kept in the store as a whole number.
    m_textureReductionSizeRatio = static_cast<float>(store.Int(u"Renderer", u"textureReductionSizeRatio", 1));
    m_conservativeTextureManagement = store.RendererBool(u"conservativeTextureManagement", true);
    m_polygonCacheMemory = store.Int(u"Renderer", u"polygonCacheMemory", 64);
    // 0, 101 or a negative percentage reads as 10, so GetMaximumBitmapMemory works with a share
    // between 1 and 100 after loading.
    m_bitmapRAMPercent = store.IntIn(u"Renderer", u"bitmapRAMPercent", 10, 1, 100);
    m_useStencilForPencils = store.RendererBool(u"useStencilForPencils", true);
}

void PR_Preferences::StoreRenderingSettings()
{
    Store store(*this);
    store.Put(u"Renderer", u"Type", m_rendererType);
    store.Put(u"Renderer", u"OpenGLFSAA", m_openGLFSAA);
    store.Put(u"Renderer", u"smoothPegs", m_smoothPegs);
    store.Put(u"Renderer", u"smoothDrawings", m_smoothDrawings);
    store.Put(u"Renderer", u"smoothTools", m_smoothTools);
    store.Put(u"Renderer", u"smoothTextures", m_smoothTextures);
    // The fraction is cut off, so 2.5 is stored as 2 and comes back as 2.0.
    store.Put(u"Renderer", u"textureReductionSizeRatio", SaturateToInt32(double(m_textureReductionSizeRatio)));
    store.Put(u"Renderer", u"conservativeTextureManagement", m_conservativeTextureManagement);
    store.Put(u"Renderer", u"polygonCacheMemory", m_polygonCacheMemory);
    store.Put(u"Renderer", u"bitmapRAMPercent", m_bitmapRAMPercent);
    store.Put(u"Renderer", u"useStencilForPencils", m_useStencilForPencils);
}

void PR_Preferences::LoadSceneSettings()
{
    const Store store(*this);
    // These three are stored in hundredths: 25 in the file becomes 0.25 in the member below.
    const int32_t tension = store.Int(u"Scene", u"Tension", 0);
    const int32_t continuity = store.Int(u"Scene", u"Continuity", 0);
    const int32_t bias = store.Int(u"Scene", u"Bias", 0);
    // The member's current value is the default for this flag and the next, so a missing key
    // leaves them as they are.
    m_createConstantKeyFrame = store.Bool(u"Scene", u"CreateConstantKeyFrame", m_createConstantKeyFrame);
    m_shouldSnapLastFrame = store.Bool(u"Scene", u"ShouldSnapLastFrame", m_shouldSnapLastFrame);
    m_tension = static_cast<float>(tension) / 100.0f;
    m_continuity = static_cast<float>(continuity) / 100.0f;
    m_bias = static_cast<float>(bias) / 100.0f;
    // Units index conversion tables: a unit outside them reads as the
    // current one.
    m_angleUnit = store.IntIn(u"UIUnits", u"angleUnit", m_angleUnit, 0, 1);
    // 0 to 5 are accepted; a stored 6 leaves the current unit in place.
    m_coordinateUnit = store.IntIn(u"UIUnits", u"coordinateUnit", m_coordinateUnit, 0, 5);
    m_showUnits = store.Bool(u"UIUnits", u"showUnits", true);
    m_useBoxHiliting = store.Bool(u"Scene", u"useBoxHiliting", true);
    m_useLinearSpline = store.Bool(u"Scene", u"useLinearSpline", true);
    m_selectionAlwaysVisible = store.Bool(u"Scene", u"selectionAlwaysVisible", true);
}

void PR_Preferences::StoreSceneSettings()
{
    Store store(*this);
    // ToHundredths is the inverse of the division on loading; a plain cast would cut off the
    // fraction instead of rounding it.
    store.Put(u"Scene", u"Tension", ToHundredths(m_tension));
    store.Put(u"Scene", u"Continuity", ToHundredths(m_continuity));
    store.Put(u"Scene", u"Bias", ToHundredths(m_bias));
    store.Put(u"Scene", u"CreateConstantKeyFrame", m_createConstantKeyFrame);
    store.Put(u"Scene", u"ShouldSnapLastFrame", m_shouldSnapLastFrame);
    store.Put(u"UIUnits", u"angleUnit", m_angleUnit);
    store.Put(u"UIUnits", u"coordinateUnit", m_coordinateUnit);
    store.Put(u"UIUnits", u"showUnits", m_showUnits);
    store.Put(u"Scene", u"useBoxHiliting", m_useBoxHiliting);
    store.Put(u"Scene", u"useLinearSpline", m_useLinearSpline);
    store.Put(u"Scene", u"selectionAlwaysVisible", m_selectionAlwaysVisible);
}

void PR_Preferences::LoadColorSettings()
{
    const Store store(*this);
    // A colour that is missing or out of range falls back to its own default and leaves the others
    // in the table unaffected.
    for (const ColorKey& c : kUIColors)
        this->*c.member = store.Color(u"UIColors", c.key, this->*c.fallback);
    m_useSceneBGColor = store.Bool(u"UIColors", u"useSceneBGColor", true);
    m_useSceneBGColorInSV = store.Bool(u"UIColors", u"useSceneBGColorInSV", false);
    // The units count from 1, so a stored 0 is out of range and reads as 1.
    m_timeMeasurementUnit = store.IntIn(u"UIColors", u"timeMeasurementUnit", 1, 1, 2);
}

void PR_Preferences::StoreColorSettings()
{
    Store store(*this);
    // The members are unsigned, which selects the colour overload of Put.
    for (const ColorKey& c : kUIColors)
        store.Put(u"UIColors", c.key, this->*c.member);
    store.Put(u"UIColors", u"useSceneBGColor", m_useSceneBGColor);
    store.Put(u"UIColors", u"useSceneBGColorInSV", m_useSceneBGColorInSV);
    store.Put(u"UIColors", u"timeMeasurementUnit", m_timeMeasurementUnit);
}

void PR_Preferences::LoadOnionSkinSettings()
{
    const Store store(*this);
    for (const ColorKey& c : kOnionSkinColors)
        this->*c.member = store.Color(u"OnionSkinColor", c.key, this->*c.fallback);
    // This default comes from the configuration, as in the constructor, while the two shades below
    // default to on.
    m_enableOSShade
        = store.Bool(u"OnionSkinColor", u"enableOSShade", PR_ConfigBool(UT_ConfigKey::kOnionSkinShadeDefault, false));
    m_enableSLTShade = store.Bool(u"OnionSkinColor", u"enableSLTShade", true);
    m_enableALTShade = store.Bool(u"OnionSkinColor", u"enableALTShade", true);
}

void PR_Preferences::StoreOnionSkinSettings()
{
    Store store(*this);
    // The same table as on loading, so both directions use the same keys.
    for (const ColorKey& c : kOnionSkinColors)
        store.Put(u"OnionSkinColor", c.key, this->*c.member);
    store.Put(u"OnionSkinColor", u"enableOSShade", m_enableOSShade);
    store.Put(u"OnionSkinColor", u"enableSLTShade", m_enableSLTShade);
    store.Put(u"OnionSkinColor", u"enableALTShade", m_enableALTShade);
}

void PR_Preferences::LoadTemplateSettings()
{
    const Store store(*this);
    // The name is looked up in the template section, then in the machine's "UserName", then in the
    // user's. Each step runs only while the name is still empty, so a text stored empty counts as
    // missing. The product default is passed to the last look-up alone; given earlier, it would
    // end the search too soon.
    m_templateName = store.Text(u"Template", u"name", UT_String());
    if (m_templateName.empty())
        m_templateName = MachineText(u"UserName", u"");
    if (m_templateName.empty())
        m_templateName = store.Text(u"UserName", u"", m_defaultTemplateName);

    // "CompagnyName" (machine) and "CompanyName" (user) are two keys.
    m_copyright = store.Text(u"Template", u"copyright", UT_String());
    if (m_copyright.empty())
        m_copyright = MachineText(u"CompagnyName", u"");
    if (m_copyright.empty())
        m_copyright = store.Text(u"CompanyName", u"", m_defaultCopyright);

    // Each folder is looked for under its key in "Template" and then as a top-level entry of the
    // same name.
    const struct
    {
        const char16_t* key;
        PL_FileSpec PR_Preferences::*member;
        PL_FileSpec PR_Preferences::*fallback;
    } paths[] = {
        {u"globaltemplatepath", &PR_Preferences::m_globalTemplatePath, &PR_Preferences::m_defaultGlobalTemplatePath},
        {u"ExportDir", &PR_Preferences::m_exportDir, &PR_Preferences::m_defaultExportDir},
        {u"ProjectDir", &PR_Preferences::m_projectDir, &PR_Preferences::m_defaultProjectDir},
    };
    for (const auto& path : paths) {
        // The empty path as default makes a missing entry and a folder that is gone look alike, so
        // both lead on to the top-level entry.
        this->*path.member = LoadUserPathPref(u"Template", path.key, PL_FileSpec());
        if (!(this->*path.member).IsValid())
            this->*path.member = LoadUserPathPref(path.key, UT_String(), this->*path.fallback);
        // A stored folder that no longer exists reads as the empty path;
        // the user's Documents folder serves better than no folder at all.
        if (!(this->*path.member).IsValid())
            this->*path.member = this->*path.fallback;
    }
}

void PR_Preferences::StoreTemplateSettings()
{
    Store store(*this);
    // Stores the name as resolved, wherever it came from. On the next load it is found in
    // "Template" first, so a later change of the machine's "UserName" no longer shows.
    store.Put(u"Template", u"name", m_templateName);
    store.Put(u"Template", u"copyright", m_copyright);
    // Written to "Template" alone, so a folder that was found under a top-level key is from then
    // on found at the first look-up.
    StoreUserPathPref(u"Template", u"globaltemplatepath", m_globalTemplatePath);
    StoreUserPathPref(u"Template", u"ExportDir", m_exportDir);
    StoreUserPathPref(u"Template", u"ProjectDir", m_projectDir);
}

void PR_Preferences::LoadSoftwareRendererSettings()
{
    const Store store(*this);
    // Computed from the memory present now, and used when nothing or a negative number is stored.
    const int32_t fallback = GetDefaultTextureMemoryBufferSize();
    m_textureMemory = store.IntIn(u"SoftRender", u"TextureMemory", fallback, 0, std::numeric_limits<int32_t>::max());
}

void PR_Preferences::StoreSoftwareRendererSettings()
{
    Store store(*this);
    // This fixes a derived default as well: once stored, the size no longer follows a change of
    // the physical memory.
    store.Put(u"SoftRender", u"TextureMemory", m_textureMemory);
}

// The answer is the return value, true while no other text has been stored. The member does not
// carry it: it is set to false in any case, so that the next StoreFirstRunSettings records the
// first run as over. LoadAllPreferences drops the result.
bool PR_Preferences::LoadFirstRunSettings()
{
    m_firstRunUser = false;
    return LoadUserPref(u"FirstRunUser", UT_String(), UT_String(u"true")) == u"true";
}

void PR_Preferences::StoreFirstRunSettings()
{
    StoreUserPref(u"FirstRunUser", UT_String(), UT_String(m_firstRunUser ? u"true" : u"false"));
    // The machine's flag is written just while it still reads as a first run, which spares the
    // machine scope a write on later stores.
    if (CheckForFirstRun(false))
        StoreStringMachineSettings(u"FirstRun", UT_String(), u"false");
}

void PR_Preferences::LoadProjectPresetSetting()
{
    const Store store(*this);
    // Missing entries read as empty texts and zeros, with no product default behind them.
    m_lastUsedPresetName = store.Text(u"Animation", u"LastUsedPresetName", UT_String());
    m_lastUsedPresetDesc = store.Text(u"Animation", u"LastUsedPresetDesc", UT_String());
    m_lastUsedPresetFrameRate = store.Int(u"Animation", u"LastUsedPresetFrameRate", 0);
    m_lastUsedPresetCamWidth = store.Int(u"Animation", u"LastUsedPresetCamWidth", 0);
    m_lastUsedPresetCamHeight = store.Int(u"Animation", u"LastUsedPresetCamHeight", 0);
}

void PR_Preferences::StoreProjectPresetSetting()
{
    Store store(*this);
    // These keys share the section "Animation" with StoreAnimSettings. The longer names keep them
    // apart, so the preset's frame rate does not overwrite the current one.
    store.Put(u"Animation", u"LastUsedPresetName", m_lastUsedPresetName);
    store.Put(u"Animation", u"LastUsedPresetDesc", m_lastUsedPresetDesc);
    store.Put(u"Animation", u"LastUsedPresetFrameRate", m_lastUsedPresetFrameRate);
    store.Put(u"Animation", u"LastUsedPresetCamWidth", m_lastUsedPresetCamWidth);
    store.Put(u"Animation", u"LastUsedPresetCamHeight", m_lastUsedPresetCamHeight);
}

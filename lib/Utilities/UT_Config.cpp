/*
 * Holds the application's settings in three maps, one each for boolean, integer and string keys,
 * and keeps one installed configuration for the whole process. Register installs an object, takes
 * ownership of it and runs Init, which fills the maps with defaults and then lets OverwriteConfigs
 * change them. Filling the defaults also prepares a private temporary folder on disk, so Init has
 * effects outside the object. Reading a key that was never set is allowed and gives a fallback
 * that depends on the key's type.
 */
#include "UT_Config.h"

#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace K = UT_ConfigKey;

// A plain pointer, never destroyed itself, so that code running during exit
// after the configuration was deleted finds none instead of a dead object.
UT_Config* g_installed = nullptr;

void DeleteInstalledConfig()
{
    // The global is emptied before the destructor starts, so Instance() already returns null while
    // the object is being destroyed.
    delete std::exchange(g_installed, nullptr);
}

// Defaults of the boolean and integer keys; keys not listed are never set.
constexpr std::pair<UT_Config::BoolConfig_t, bool> kBoolDefaults[] = {
    {K::kReducedDrawingTools, false},
    {K::kSkipPaintGapClosing, false},
    {K::kActionHelpTexts, false},
    {K::kTransformToolPicking, false},
    {K::kScenePlanningDropMode, false},
    {K::kPickerOverrideKey, false},
    {K::kPaintAllDrawingsOfLevel, false},
    {K::kZoomCommandsDisabled, false},
    {K::kRotateOverrideKey, false},
    {K::kOnionSkinShadeDefault, true},
    {K::kSecondCameraLevel, false},
    {K::kFullPalettes, false},
    {K::kFixedOnionSkinCounts, false},
    {K::kOnionSkinEnabledDefault, false},
    {K::kDopeSheetScrollBarMode, true},
    {K::kDopeSheetDisplayFlag, true},
    {K::kDopeSheetFocusMark, true},
    {K::kScaleBitmapLevelsToView, true},
    {K::kOuterFrameContainer, true},
    {K::kSaveAlwaysSavesAs, false},
    {K::kSaveWritesTemplate, true},
    {K::kSaveWritesThumbnail, true},
    {K::kNoOnionSkinInPlayback, true},
    {K::kSizedCellThumbnails, true},
    {K::kOpenGLFSAADefault, true},
    {K::kProjectFileNamedAfterSet, false},
    {K::kAppBackgroundImageDefault, false},
    {K::kTimelineInsertBlankFrame, true},
    {K::kTimelineInsertBlankFrameFlag, true},
    {K::kFixedWindowSize, true},
    {K::kLoadGlobalTemplates, false},
    {K::kDrawingViewDropMode, false},
    {K::kDrawingViewDropFlag, true},
    {K::kSaveLibraryTemplatesOnClose, true},
    {K::kUnreadBool35, false},
    {K::kKeepMovesInView, true},
    {K::kColourNoticeFirstFlag, true},
    {K::kRenameLibraryItems, true},
    {K::kPreferencesDialog, true},
    {K::kDrawOnTopDefault, true},
    {K::kLibraryAcceptsLevels, true},
    {K::kShowIntroductionDefault, false},
    {K::kColourSamplingFlag, false},
    {K::kToolsEnabledWithLibrary, false},
    {K::kGrabberOutsideLevel3, false},
    {K::kFixedLengthScenes, false},
    {K::kCatalogueThumbnails, true},
    {K::kGlobalTemplateFolder, true},
    {K::kColourNoticeSecondFlag, true},
    {K::kDeepCopyFrames, true},
    {K::kInsertBlankFrame, true},
    {K::kRemoveExposure, true},
    {K::kPlayOutsideLevel1, true},
    {K::kPickerAlwaysDropper, false},
    {K::kUnreadBool55, true},
};

constexpr std::pair<UT_Config::IntConfig_t, int32_t> kIntDefaults[] = {
    {K::kCameraFrameRange, 1},
    {K::kFramesAddedWhenMissing, 100},
    {K::kFramesPerScene, 100000},
    {K::kNewSceneDrawingLevels, 1},
    {K::kNewSceneImageLevels, 0},
    {K::kOnionSkinPrevDefault, 1},
    {K::kOnionSkinNextDefault, 1},
    {K::kStartupBehaviorDefault, 4},
    {K::kUnreadInt11, 7},
    {K::kCreditsMargin, 18},
    {K::kRendererTypeDefault, 13},
    {K::kCameraWidth, 640},
    {K::kCameraHeight, 480},
    {K::kColumnWidth, 100},
    {K::kCellThumbnailRowHeight, 100},
    {K::kCellThumbnailWidth, 63},
    {K::kCellThumbnailHeight, 47},
    {K::kExportIDDefault, 0},
    {K::kCategoryScrollCentring, 6},
    {K::kLibraryItemWidth, 80},
    {K::kLibraryItemHeight, 80},
    {K::kCataloguePreviewTop, 16},
    {K::kCataloguePreviewLeft, 22},
    {K::kCataloguePreviewHeight, 44},
    {K::kCataloguePreviewWidth, 53},
};

constexpr std::array<std::array<uint8_t, 4>, 8> kDefaultColors = {{
    {0, 0, 0, 255},
    {0, 129, 199, 255},
    {0, 178, 239, 255},
    {0, 172, 81, 255},
    {237, 24, 141, 255},
    {235, 42, 46, 255},
    {247, 175, 38, 255},
    {253, 234, 41, 255},
}};

// Continues after each inserted value, so a value that contains the macro itself is not expanded
// again and the loop ends. The macro must not be empty, since an empty one is found at every
// position.
void ReplaceAll(UT_String& text, std::u16string_view macro, const UT_String& value)
{
    std::size_t pos = 0;
    while ((pos = text.find(macro, pos)) != UT_String::npos) {
        text.replace(pos, macro.size(), value);
        pos += value.size();
    }
}

// The extension as the file layer defines it: the text after the last "."
// of the last component, none when that "." begins the component.
std::u16string_view Extension(const UT_String& path)
{
    const std::size_t slash = path.rfind(u'/');
    const std::size_t nameStart = slash == UT_String::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(u'.');
    // The second test also rejects a dot in a folder name: for "a.b/c" the dot is at 1 and the
    // name starts at 4. "d/x.kvp" gives "kvp" and "d/.kvp" gives nothing.
    if (dot == UT_String::npos || dot <= nameStart)
        return {};
    // The view points into `path`, so the caller must keep that string alive while using it.
    return std::u16string_view(path).substr(dot + 1);
}

// Tries XDG_CACHE_HOME, then .cache under HOME, then .cache under the home folder in the effective
// user's password entry. Environment values that are empty or relative are passed over; an empty
// result means no place was found.
std::string CacheHome()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache";
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return std::string(pw->pw_dir) + "/.cache";
    return {};
}

// Creates missing folders of `path` with mode 0700, as the cache home asks.
void CreateParents(const std::string& path)
{
    // Starts at 1 to skip the leading slash: "/home/u/.cache" tries "/home", then "/home/u", and
    // the whole path after the loop. Results are ignored because existing folders fail with
    // EEXIST; a real failure shows up when the caller makes its own folder inside.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        mkdir(path.substr(0, pos).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// A folder of ours that nobody else may enter: a real folder (no symbolic
// link), owned by the effective user, mode 0700.
bool MakePrivateFolder(const std::string& path)
{
    // An existing folder is accepted here only provisionally; the checks below decide whether it
    // can be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test; stat
    // would let it through.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Tightens a folder that already existed with wider permissions. The mask includes the set-id
    // and sticky bits, so those are cleared too.
    if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string SystemTempFolder()
{
    // A relative TMPDIR is ignored, since the folder would then depend on the current directory.
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

} // namespace

// Prefers a folder under the cache home, whose path stays the same from run to run, and falls back
// to a newly named one in the system's temporary folder. The returned path ends with a slash, so a
// file name can be appended directly.
UT_String UT_PrivateTempFolder(const UT_String& productName)
{
    const std::string name = productName.empty() ? std::string("Pellar") : productName.utf8();
    const std::string cacheHome = CacheHome();
    if (!cacheHome.empty()) {
        // MakePrivateFolder creates only the last component, so the folders above it must be tried
        // first.
        CreateParents(cacheHome);
        const std::string folder = cacheHome + "/" + name;
        if (MakePrivateFolder(folder))
            return UT_String((folder + "/").c_str());
        qWarning("The folder %s is not private to this user; using a temporary one", folder.c_str());
    }
    std::string pattern = SystemTempFolder() + "/" + name + "-XXXXXX";
    // mkdtemp creates the folder with mode 0700 and writes the chosen name over the X's, so
    // `pattern` must be writable and holds the real path afterwards.
    if (mkdtemp(pattern.data()))
        return UT_String((pattern + "/").c_str());
    qWarning("Cannot create a private temporary folder");
    return UT_String((cacheHome + "/" + name + "/").c_str());
}

UT_Config::~UT_Config() = default;

// Takes ownership of `config`, which must come from new, and deletes the one installed before.
// Null removes the current configuration. Registering the installed object again keeps it but
// resets its settings through Init.
void UT_Config::Register(UT_Config* config)
{
    if (config != g_installed) {
        // A static local, so the exit handler is registered once however often configurations are
        // exchanged.
        static const bool deletedAtExit = std::atexit(DeleteInstalledConfig) == 0;
        (void)deletedAtExit;
        // The new object is in place before the old one is destroyed, so Instance() never returns
        // the object being deleted.
        delete std::exchange(g_installed, config);
    }
    // Runs after installation, so code reached from Init that calls Instance() finds this object.
    if (config)
        config->Init();
}

UT_Config* UT_Config::Instance()
{
    return g_installed;
}

void UT_Config::Init()
{
    // Clearing first makes a repeated Init drop values set since the last one, including those for
    // keys without a default.
    m_bools.clear();
    m_ints.clear();
    m_strings.clear();
    for (const auto& [key, value] : kBoolDefaults)
        SetConfig(key, value);
    for (const auto& [key, value] : kIntDefaults)
        SetConfig(key, value);

    const auto set = [this](StringConfig_t key, const UT_String& value) { SetConfig(key, value); };
    set(K::kPrivateTempFolder, UT_PrivateTempFolder(BuildProductName()));
    set(K::kProjectExtension, u"kvp");
    set(K::kProjectFilePattern, u"*.kvp");
    set(K::kProjectFolderExtension, u"kvpd");
    set(K::kDrawingExtension, u"kvd");
    set(K::kTemplateExtension, u"kvt");
    set(K::kProjectTmpFile, u"ProjectTmpFile");
    set(K::kRegistryHeader, BuildRegistryHeader());
    set(K::kProductName, BuildProductName());
    set(K::kProductNameSaveCharacters, BuildProductNameText());
    set(K::kAppIcon, u"AppIconPng.png");
    set(K::kAppIconSmall, u"AppIconPng_small.png");
    set(K::kApplicationName, BuildProductNameText());
    set(K::kVersionText, GetVersionText());
    set(K::kAboutImage, GetAboutImageFilePath());
    set(K::kMakerTag, u"zarvex");
    set(K::kProductVersionName, BuildProductNameText() + GetVersionText());
    set(K::kHelpStringsTable, u"UI_HelpStrings");
    set(K::kDragMimeType, Build_DD_MineType());
    set(K::kGlobalLibraryFolder, u"Tivvel Dembit - Libraries 1.0");
    set(K::kFullHelpPage, UT_String());

    // Must stay last: a value set here replaces the default for the same key, and would itself be
    // replaced if the defaults came later.
    OverwriteConfigs();
}

void UT_Config::CheckConfigs() const { }

void UT_Config::SetConfig(BoolConfig_t key, bool value)
{
    m_bools[key] = value;
}

void UT_Config::SetConfig(IntConfig_t key, int32_t value)
{
    m_ints[key] = value;
}

void UT_Config::SetConfig(StringConfig_t key, const UT_String& value)
{
    m_strings[key] = value;
}

bool UT_Config::GetConfig(BoolConfig_t key) const
{
    const auto it = m_bools.find(key);
    // A missing boolean reads as true, unlike a missing integer, which reads as 0. A key that
    // should start as false therefore has to be listed in kBoolDefaults.
    return it == m_bools.end() ? true : it->second;
}

int32_t UT_Config::GetConfig(IntConfig_t key) const
{
    const auto it = m_ints.find(key);
    return it == m_ints.end() ? 0 : it->second;
}

UT_String UT_Config::GetConfig(StringConfig_t key) const
{
    const auto it = m_strings.find(key);
    return it == m_strings.end() ? UT_String() : it->second;
}

bool UT_Config::IsProjectFile(const UT_String& name) const
{
    const UT_Config* installed = Instance();
    // Asks the installed configuration even when called on another object, and uses this one only
    // when none is installed.
    const UT_String extension = (installed ? installed : this)->GetConfig(K::kProjectExtension);
    // The comparison is exact, so case matters. Without the test for empty, a blank setting would
    // match every name that has no extension.
    return !extension.empty() && Extension(name) == std::u16string_view(extension);
}

bool UT_Config::IsAnimationSetValid(int, std::vector<int>, std::vector<int>) const
{
    return true;
}

UT_String UT_Config::GetDefaultDrawingLevelName(int index) const
{
    if (index == 0)
        return UT_LoadString(UT_String(u"Foreground"), "AS_Strings");
    if (index == 1)
        return UT_LoadString(UT_String(u"Background"), "AS_Strings");
    // Levels are numbered from one, so index 2 gets the number 3. Widening before the addition
    // keeps the largest int from overflowing.
    const std::string number = std::to_string(static_cast<int64_t>(index) + 1);
    return UT_LoadString(UT_String(u"IDS_AS_DRAWING_BASE_NAME"), "AS_Strings") + u" " + UT_String(number.c_str());
}

// The passes run in order over the same text, so a macro inside an inserted application name is
// expanded if a later pass handles it. The closing percent sign keeps the first macro from
// matching the start of the second.
UT_String UT_Config::ReplaceMacros(const UT_String& text) const
{
    UT_String result = text;
    ReplaceAll(result, u"%APPLICATION_NAME%", GetConfig(K::kApplicationName));
    ReplaceAll(result, u"%APPLICATION_NAME_SAVE_CHARACTERS%", GetConfig(K::kProductNameSaveCharacters));
    ReplaceAll(result, u"%APPLICATION_VERSION_NUMBER%", GetConfig(K::kVersionText));
    return result;
}

std::vector<UT_String> UT_Config::GetTemplateBrowserFilter() const
{
    return {GetConfig(K::kProjectFilePattern)};
}

const std::array<std::array<uint8_t, 4>, 8>& UT_Config::DefaultColorValues()
{
    // The table has static storage, so the returned reference stays valid for the life of the
    // program.
    return kDefaultColors;
}

UT_String UT_Config::GetAboutImageFilePath() const
{
    return UT_String(u"kvo_about.png");
}

#include "UT_Config.h"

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

// A plain pointer, never destroyed itself, so that code running during exit
// after the configuration was deleted finds none instead of a dead object.
UT_Config* g_installed = nullptr;

void DeleteInstalledConfig()
{
    delete std::exchange(g_installed, nullptr);
}

// Defaults of the boolean and integer keys; keys not listed are never set.
constexpr std::pair<int32_t, bool> kBoolDefaults[] = {
    {0, false},
    {1, false},
    {2, false},
    {3, false},
    {4, false},
    {5, false},
    {6, false},
    {7, false},
    {8, false},
    {9, true},
    {10, false},
    {11, false},
    {12, false},
    {13, false},
    {14, true},
    {15, true},
    {16, true},
    {17, true},
    {18, true},
    {19, false},
    {20, true},
    {21, true},
    {22, true},
    {23, true},
    {24, true},
    {25, false},
    {26, false},
    {27, true},
    {28, true},
    {30, true},
    {31, false},
    {32, false},
    {33, true},
    {34, true},
    {35, false},
    {36, true},
    {37, true},
    {38, true},
    {39, true},
    {40, true},
    {41, true},
    {42, false},
    {43, false},
    {44, false},
    {45, false},
    {46, false},
    {47, true},
    {48, true},
    {49, true},
    {50, true},
    {51, true},
    {52, true},
    {53, true},
    {54, false},
    {55, true},
};

constexpr std::pair<int32_t, int32_t> kIntDefaults[] = {
    {0, 1},
    {1, 100},
    {2, 100000},
    {3, 1},
    {4, 0},
    {5, 1},
    {6, 1},
    {7, 4},
    {11, 7},
    {12, 18},
    {13, 13},
    {14, 640},
    {15, 480},
    {16, 100},
    {17, 100},
    {18, 63},
    {19, 47},
    {20, 0},
    {21, 6},
    {22, 80},
    {23, 80},
    {24, 16},
    {25, 22},
    {26, 44},
    {27, 53},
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
    if (dot == UT_String::npos || dot <= nameStart)
        return {};
    return std::u16string_view(path).substr(dot + 1);
}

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
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        mkdir(path.substr(0, pos).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// A folder of ours that nobody else may enter: a real folder (no symbolic
// link), owned by the effective user, mode 0700.
bool MakePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

std::string SystemTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

} // namespace

UT_String UT_PrivateTempFolder(const UT_String& productName)
{
    const std::string name = productName.empty() ? std::string("Pellar") : productName.utf8();
    const std::string cacheHome = CacheHome();
    if (!cacheHome.empty()) {
        CreateParents(cacheHome);
        const std::string folder = cacheHome + "/" + name;
        if (MakePrivateFolder(folder))
            return UT_String((folder + "/").c_str());
        qWarning("The folder %s is not private to this user; using a temporary one", folder.c_str());
    }
    std::string pattern = SystemTempFolder() + "/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()))
        return UT_String((pattern + "/").c_str());
    qWarning("Cannot create a private temporary folder");
    return UT_String((cacheHome + "/" + name + "/").c_str());
}

UT_Config::~UT_Config() = default;

void UT_Config::Register(UT_Config* config)
{
    if (config != g_installed) {
        static const bool deletedAtExit = std::atexit(DeleteInstalledConfig) == 0;
        (void)deletedAtExit;
        delete std::exchange(g_installed, config);
    }
    if (config)
        config->Init();
}

UT_Config* UT_Config::Instance()
{
    return g_installed;
}

void UT_Config::Init()
{
    m_bools.clear();
    m_ints.clear();
    m_strings.clear();
    for (const auto& [key, value] : kBoolDefaults)
        SetConfig(BoolConfig_t {key}, value);
    for (const auto& [key, value] : kIntDefaults)
        SetConfig(IntConfig_t {key}, value);

    const auto set = [this](int32_t key, const UT_String& value) { SetConfig(StringConfig_t {key}, value); };
    set(1, UT_PrivateTempFolder(BuildProductName()));
    set(2, u"kvp");
    set(3, u"*.kvp");
    set(4, u"kvpd");
    set(5, u"kvd");
    set(6, u"kvt");
    set(7, u"ProjectTmpFile");
    set(8, BuildRegistryHeader());
    set(9, BuildProductName());
    set(10, BuildProductNameText());
    set(11, u"AppIconPng.png");
    set(12, u"AppIconPng_small.png");
    set(13, BuildProductNameText());
    set(14, GetVersionText());
    set(15, GetAboutImageFilePath());
    set(16, u"zarvex");
    set(17, BuildProductNameText() + GetVersionText());
    set(18, u"UI_HelpStrings");
    set(19, Build_DD_MineType());
    set(20, u"Tivvel Dembit - Libraries 1.0");
    set(22, UT_String());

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
    const UT_String extension = (installed ? installed : this)->GetConfig(StringConfig_t {2});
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
    const std::string number = std::to_string(static_cast<int64_t>(index) + 1);
    return UT_LoadString(UT_String(u"IDS_AS_DRAWING_BASE_NAME"), "AS_Strings") + u" " + UT_String(number.c_str());
}

UT_String UT_Config::ReplaceMacros(const UT_String& text) const
{
    UT_String result = text;
    ReplaceAll(result, u"%APPLICATION_NAME%", GetConfig(StringConfig_t {13}));
    ReplaceAll(result, u"%APPLICATION_NAME_SAVE_CHARACTERS%", GetConfig(StringConfig_t {10}));
    ReplaceAll(result, u"%APPLICATION_VERSION_NUMBER%", GetConfig(StringConfig_t {14}));
    return result;
}

std::vector<UT_String> UT_Config::GetTemplateBrowserFilter() const
{
    return {GetConfig(StringConfig_t {3})};
}

const std::array<std::array<uint8_t, 4>, 8>& UT_Config::DefaultColorValues()
{
    return kDefaultColors;
}

UT_String UT_Config::GetAboutImageFilePath() const
{
    return UT_String(u"kvo_about.png");
}

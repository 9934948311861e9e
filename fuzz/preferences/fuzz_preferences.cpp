// Feeds arbitrary bytes to the preferences as the user's settings file (and
// the machine's), then reads every group and every value kind: whatever the
// file holds, reading gives values or defaults and never crashes.
#include "PR_Preferences.h"
#include "UserSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

std::string g_root, g_userFile, g_machineFile;

void RemoveFolders()
{
    std::error_code error;
    std::filesystem::remove_all(g_root, error);
}

void SetUpFolders()
{
    if (!g_userFile.empty())
        return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pellar-fuzz-prefs-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    std::atexit(RemoveFolders);
    const std::string config = pattern + "/config", machine = pattern + "/machine";
    for (const std::string& folder : {config, config + "/Pellar", machine, machine + "/Pellar"})
        if (mkdir(folder.c_str(), 0700) != 0)
            std::abort();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("PELLAR_MACHINE_CONFIG_DIR", machine.c_str(), 1);
    g_userFile = config + "/Pellar/preferences.json";
    g_machineFile = machine + "/Pellar/preferences.json";
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFolders();
    // The first byte chooses which scope's file the rest becomes.
    const bool machine = size > 0 && (data[0] & 1);
    if (size > 0)
        ++data, --size;
    WriteFile(machine ? g_machineFile : g_userFile, data, size);
    std::remove((machine ? g_userFile : g_machineFile).c_str());

    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.LoadAnimSettings();
    prefs.LoadRenderingSettings();
    prefs.LoadSceneSettings();
    prefs.LoadColorSettings();
    prefs.LoadOnionSkinSettings();
    prefs.LoadTemplateSettings();
    prefs.LoadSoftwareRendererSettings();
    prefs.LoadFirstRunSettings();
    prefs.LoadProjectPresetSetting();
    PR_Preferences::GetPreferredLanguage();
    PR_Preferences::CheckForFirstRun(false);

    for (const char16_t* section : {u"S", u"General", u"General/", u"Recent Files List", u"", u"data"})
        for (const char16_t* key : {u"", u"k", u"data", u"File0"}) {
            prefs.LoadUserPref(section, key, 0);
            prefs.LoadUserPref(section, key, UT_String());
            prefs.LoadUserPathPref(section, key, PL_FileSpec());
            prefs.LoadUserBinaryPref(section, key);
        }
    // A write over whatever was read must leave a readable document.
    prefs.StoreUserPref(u"S", u"k", 7);
    if (prefs.LoadUserPref(u"S", u"k", 0) != 7)
        std::abort();
    std::remove((g_userFile + ".bad").c_str());
    return 0;
}

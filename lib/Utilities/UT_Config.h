#pragma once

#include "UT_String.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// The product's identity and feature switches: boolean, integer and string
// settings addressed by small numbers, plus a few identity queries. Every
// subsystem reads product constants through UT_Config::Instance(). The
// product derives from this class, supplies its identity texts and writes its
// own values over the defaults in OverwriteConfigs().
//
// The key enumerations carry no names; UT_ConfigKeys.h names every key, for
// example `GetConfig(UT_ConfigKey::kFixedLengthScenes)`.
class UT_Config
{
public:
    enum BoolConfig_t : int32_t
    {
    };
    enum IntConfig_t : int32_t
    {
    };
    enum StringConfig_t : int32_t
    {
    };

    virtual ~UT_Config();

    // Makes `config` the installed configuration, deleting the one installed
    // before, and fills it (Init). Null only removes the installed one.
    static void Register(UT_Config* config);
    // The installed configuration; null before Register.
    static UT_Config* Instance();

    // True when `name`, taken as a file path, has the project extension
    // (string key 2). Only the name is looked at.
    virtual bool IsProjectFile(const UT_String& name) const;
    // Whether a loaded project (scene count, per-scene frame and level
    // counts) may be opened; every project may here.
    virtual bool IsAnimationSetValid(int sceneCount, std::vector<int> frames, std::vector<int> levels) const;
    // "Foreground" for 0, "Background" for 1, else the drawing base name, a
    // space and index + 1 (all from the table "AS_Strings").
    virtual UT_String GetDefaultDrawingLevelName(int index) const;
    // Replaces, case-sensitively and in this order, "%APPLICATION_NAME%"
    // (string key 13), "%APPLICATION_NAME_SAVE_CHARACTERS%" (key 10) and
    // "%APPLICATION_VERSION_NUMBER%" (key 14).
    virtual UT_String ReplaceMacros(const UT_String& text) const;
    // One entry: the project file pattern (string key 3).
    virtual std::vector<UT_String> GetTemplateBrowserFilter() const;

    // An absent key reads true, 0 or empty.
    virtual bool GetConfig(BoolConfig_t key) const;
    virtual int32_t GetConfig(IntConfig_t key) const;
    virtual UT_String GetConfig(StringConfig_t key) const;

    virtual UT_String BuildProductName() const = 0;
    virtual UT_String BuildProductNameText() const = 0;
    virtual UT_String GetVersionText() const = 0;
    virtual UT_String BuildRegistryHeader() const = 0;
    virtual UT_String Build_DD_MineType() const = 0;

    // The eight default colours as red, green, blue, alpha.
    static const std::array<std::array<uint8_t, 4>, 8>& DefaultColorValues();
    // Appends the eight default colours; the vector is not cleared first.
    // A template because the colour type lives in a library above this one:
    // it is built as `Rgba{red, green, blue, alpha}`.
    template <class Rgba> void GetDefaultColors(std::vector<Rgba>& colours) const
    {
        for (const auto& c : DefaultColorValues())
            colours.push_back(Rgba {c[0], c[1], c[2], c[3]});
    }

    UT_String GetAboutImageFilePath() const;

    // Fills every default, booleans first, then integers, then strings, and
    // then lets the product write its own values.
    void Init();

protected:
    UT_Config() = default;
    UT_Config(const UT_Config&) = delete;
    UT_Config& operator=(const UT_Config&) = delete;

    // The product writes its own values over the defaults here and ends by
    // calling CheckConfigs().
    virtual void OverwriteConfigs() = 0;
    void CheckConfigs() const;

    void SetConfig(BoolConfig_t key, bool value);
    void SetConfig(IntConfig_t key, int32_t value);
    void SetConfig(StringConfig_t key, const UT_String& value);

private:
    std::map<BoolConfig_t, bool> m_bools;
    std::map<IntConfig_t, int32_t> m_ints;
    std::map<StringConfig_t, UT_String> m_strings;
};

// The product's private working folder for temporary files, caches and the
// running-instance registry: `<cache home>/<product>/`, where the cache home
// is $XDG_CACHE_HOME or ~/.cache. It is created with mode 0700 and must be a
// real folder of the user; an existing one with wider permissions is
// narrowed. When it cannot be made safe a fresh private folder in the system
// temporary folder stands in. Ends with "/".
UT_String UT_PrivateTempFolder(const UT_String& productName);

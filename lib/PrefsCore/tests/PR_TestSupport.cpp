/*
 * Gives each preferences test its own directory and a known product configuration. SetUp points
 * two environment variables at subdirectories of m_dir, so that preferences are read and written
 * there, and TearDown puts the old values back. The document helpers build their paths from the
 * same subdirectories and have to stay in step with where the preferences store.
 */
#include "PR_TestSupport.h"

#include "UT_ConfigKeys.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdlib>
#include <fstream>

namespace prtest {

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

QJsonObject ReadJson(const std::filesystem::path& path)
{
    // A missing or unparsable file gives an empty object, so a check that a key is absent also
    // passes when nothing was written.
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<std::string> Env(const char* name)
{
    // The text is copied at once, since a later setenv may invalidate the pointer from getenv. No
    // value means the variable was unset, and Restore then unsets it again.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

void ProductConfig::OverwriteConfigs()
{
    namespace K = UT_ConfigKey;
    // The first pair fixes the element type of the list, so the bool and the integer settings need
    // separate loops.
    for (const auto& [key, value] : {std::pair {K::kOnionSkinShadeDefault, false}, {K::kFixedOnionSkinCounts, false},
             {K::kOnionSkinEnabledDefault, false}, {K::kOpenGLFSAADefault, false}, {K::kShowIntroductionDefault, true}})
        SetConfig(key, value);
    for (const auto& [key, value] : {std::pair {K::kOnionSkinPrevDefault, 0}, {K::kOnionSkinNextDefault, 0},
             {K::kStartupBehaviorDefault, 4}, {K::kRendererTypeDefault, 14}, {K::kCameraWidth, 640},
             {K::kCameraHeight, 480}, {K::kColumnWidth, 120}, {K::kCellThumbnailRowHeight, 98}, {K::kExportIDDefault, 65}})
        SetConfig(key, value);
    CheckConfigs();
}

void PreferencesTest::SetUp()
{
    m_previousConfig = Env("XDG_CONFIG_HOME");
    m_previousMachine = Env("PELLAR_MACHINE_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
    setenv("PELLAR_MACHINE_CONFIG_DIR", (m_dir.path() / "machine").c_str(), 1);
    std::filesystem::create_directories(m_dir.path() / "machine");
    UT_Config::Register(new ProductConfig);
    // Comes last so that the next instance is built under the new paths and configuration.
    PR_PreferencesTestAccess::Reset();
}

void PreferencesTest::TearDown()
{
    // Runs while the test's configuration and paths are still in place.
    PR_PreferencesTestAccess::Reset();
    UT_Config::Register(nullptr);
    Restore("XDG_CONFIG_HOME", m_previousConfig);
    Restore("PELLAR_MACHINE_CONFIG_DIR", m_previousMachine);
}

std::filesystem::path PreferencesTest::UserDocument() const
{
    return m_dir.path() / "config/Pellar/preferences.json";
}

std::filesystem::path PreferencesTest::MachineDocument() const
{
    return m_dir.path() / "machine/Pellar/preferences.json";
}

void PreferencesTest::WriteUserDocument(const std::string& json) const
{
    WriteText(UserDocument(), json);
}

void PreferencesTest::WriteMachineDocument(const std::string& json) const
{
    WriteText(MachineDocument(), json);
}

QJsonObject PreferencesTest::ReadUserDocument() const
{
    return ReadJson(UserDocument());
}

QJsonObject PreferencesTest::ReadMachineDocument() const
{
    return ReadJson(MachineDocument());
}

} // namespace prtest

#pragma once

#include "PR_Preferences.h"
#include "PR_PrefsRend.h"
#include "TestTempDir.h"
#include "UT_Config.h"

#include <QJsonObject>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

// Reaches the private parts tests need: a fresh instance per test.
class PR_PreferencesTestAccess
{
public:
    static void Reset()
    {
        PR_Preferences::ms_instance.reset();
        PR_PrefsRend::ms_instance.reset();
    }
    // An object with the constructor's values only.
    static std::unique_ptr<PR_Preferences> Constructed() { return std::unique_ptr<PR_Preferences>(new PR_Preferences); }
};

namespace prtest {

// This product's configuration values that the preferences read.
class ProductConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Header"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override;
};

// Each test gets empty user and machine settings of its own and fresh
// preference objects.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path UserDocument() const;
    std::filesystem::path MachineDocument() const;
    // Replaces a scope's document with the given text.
    void WriteUserDocument(const std::string& json) const;
    void WriteMachineDocument(const std::string& json) const;
    QJsonObject ReadUserDocument() const;
    QJsonObject ReadMachineDocument() const;

    pellar::test::TestTempDir m_dir;

private:
    std::optional<std::string> m_previousConfig, m_previousMachine;
};

} // namespace prtest

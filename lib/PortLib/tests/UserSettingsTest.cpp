/*
 * Exercises the settings store through its read, write and delete calls, with the user and machine
 * folders redirected by environment variables into a temporary directory. SetUp points the
 * variables there and TearDown puts the former values back, so a test starts with no stored
 * preferences. Tests either write through the store and read back, or place raw JSON with Write
 * and look at the result with Read. That pins down the file format, the way user values hide
 * machine values, and when the file is parsed or replaced. Steps within a test depend on their
 * order, since they work on the same two files.
 */
#include "UserSettings.h"

#include "TestTempDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using namespace UserSettings;

const UT_String kHeader = u"Header";

// Private user and machine settings folders for each test.
class UserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The former values must be saved before the calls below overwrite them.
        m_previousConfig = Env("XDG_CONFIG_HOME");
        m_previousMachine = Env("PELLAR_MACHINE_CONFIG_DIR");
        setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
        // The machine base is created here but the user's config folder is not, so the first user
        // write has to make its own folders.
        SetMachineBase(m_dir.path() / "machine");
        std::filesystem::create_directories(m_dir.path() / "machine");
    }
    void TearDown() override
    {
        Restore("XDG_CONFIG_HOME", m_previousConfig);
        Restore("PELLAR_MACHINE_CONFIG_DIR", m_previousMachine);
    }

    // Tests in one process use different bases, so this works only because the store follows the
    // variable's current value instead of keeping the first one it saw.
    static void SetMachineBase(const std::filesystem::path& base)
    {
        setenv("PELLAR_MACHINE_CONFIG_DIR", base.c_str(), 1);
    }
    std::filesystem::path UserFile() const { return m_dir.path() / "config/Pellar/preferences.json"; }
    std::filesystem::path MachineFile() const { return m_dir.path() / "machine/Pellar/preferences.json"; }
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        // Truncating in place keeps the inode of an existing file, which the parse-once test
        // relies on. The temporary stream closes at the end of the statement, so the text is in
        // the file when Write returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const std::filesystem::path& path)
    {
        // A missing file reads as an empty string, because a stream that failed to open yields no
        // characters.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // No test stores -99, so getting it back means that the store returned the default.
    static int32_t ReadInt(hKey scope, const UT_String& section, const UT_String& key, int32_t def = -99)
    {
        return PL_ReadUserSetting(scope, kHeader, section, key, def);
    }
    // No test stores the text "default" either, which tells a missing text from one stored empty.
    static UT_String ReadText(hKey scope, const UT_String& section, const UT_String& key)
    {
        return PL_ReadUserSetting(scope, kHeader, section, key, UT_String(u"default"));
    }

    // As a member the folder exists from before SetUp until after TearDown, when the variables no
    // longer point into it.
    pellar::test::TestTempDir m_dir;

private:
    // The text is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable gives nullopt, which differs from one set to the empty string.
    static std::optional<std::string> Env(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // A variable that was unset is removed again; setting it to an empty string would leave a
    // different environment behind.
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> m_previousConfig, m_previousMachine;
};

TEST_F(UserSettingsTest, IntegerAndTextRoundTripAndMissingKeysGiveTheDefault)
{
    EXPECT_TRUE(PL_WriteUserSetting(kUserScope, kHeader, u"General", u"StartupBehavior", 5));
    EXPECT_EQ(ReadInt(kUserScope, u"General", u"StartupBehavior", 4), 5);
    EXPECT_EQ(ReadInt(kUserScope, u"General", u"Never", 4), 4);
    EXPECT_EQ(ReadInt(kUserScope, u"Nowhere", u"StartupBehavior", 4), 4);

    // An empty key addresses a top-level value named by the section, so "lang" is stored beside
    // the sections and not inside one.
    PL_WriteUserSetting(kUserScope, kHeader, u"lang", UT_String(), UT_String(u"fr"));
    // The emoji lies outside the basic plane: a surrogate pair in UTF-16 and four bytes in UTF-8,
    // so the round trip covers more than one-unit characters.
    PL_WriteUserSetting(kUserScope, kHeader, u"General", u"name", UT_String(u"Zoë 😀"));
    EXPECT_EQ(ReadText(kUserScope, u"lang", UT_String()), u"fr");
    EXPECT_EQ(ReadText(kUserScope, u"General", u"name"), u"Zoë 😀");
    // Kinds are kept apart: a text is no integer, an integer no text.
    EXPECT_EQ(ReadInt(kUserScope, u"General", u"name"), -99);
    EXPECT_EQ(ReadText(kUserScope, u"General", u"StartupBehavior"), u"default");
    // A whole section is no top-level value of the asked kind.
    EXPECT_EQ(ReadInt(kUserScope, u"General", UT_String()), -99);
}

// Names that differ by case or a trailing slash stay separate sections. If "general" fell together
// with "General", the theme would read "other"; if the slash were dropped, mainWindowPos would be
// found as text in "General" instead of giving the default.
TEST_F(UserSettingsTest, SectionNamesAreKeptExactly)
{
    PL_WriteUserSetting(kUserScope, kHeader, u"General", u"theme", UT_String(u"qstyle"));
    PL_WriteUserBinarySetting(kUserScope, kHeader, u"General/", u"mainWindowPos", std::string("\x01\x02", 2));
    PL_WriteUserSetting(kUserScope, kHeader, u"general", u"theme", UT_String(u"other"));
    EXPECT_EQ(ReadText(kUserScope, u"General", u"theme"), u"qstyle");
    EXPECT_EQ(ReadText(kUserScope, u"General", u"mainWindowPos"), u"default");
    EXPECT_EQ(PL_ReadUserBinarySetting(kUserScope, kHeader, u"General/", u"mainWindowPos", "none"),
        std::string("\x01\x02", 2));
}

TEST_F(UserSettingsTest, WritingAKeyReplacesASectionThatIsNoDictionary)
{
    PL_WriteUserSetting(kUserScope, kHeader, u"Export", UT_String(), UT_String(u"plain"));
    // Storing a key inside "Export" turns the top-level text into a dictionary, so "plain" is lost
    // and the last check gets the default.
    PL_WriteUserSetting(kUserScope, kHeader, u"Export", u"FlashClip", 1);
    EXPECT_EQ(ReadInt(kUserScope, u"Export", u"FlashClip"), 1);
    EXPECT_EQ(ReadText(kUserScope, u"Export", UT_String()), u"default");
}

TEST_F(UserSettingsTest, ByteStringsAreUppercaseHexAndReadLeniently)
{
    // The explicit length keeps the leading zero byte, which the constructor from a plain literal
    // would take as the end.
    PL_WriteUserBinarySetting(kUserScope, kHeader, u"S", u"b", std::string("\x00\xFF", 2));
    // The quotes are part of the search, so the hexadecimal text must be the whole JSON string.
    EXPECT_NE(Read(UserFile()).find("\"00FF\""), std::string::npos);
    EXPECT_EQ(PL_ReadUserBinarySetting(kUserScope, kHeader, u"S", u"b", ""), std::string("\x00\xFF", 2));

    // Digits are taken in pairs and an odd last one is dropped: "0fF" gives the byte 0x0F alone.
    // In "GzG!" the first pair is 16 * 16 + 35 = 291 = 0x123, cut to 0x23, and the second is 16 *
    // 16 - 15 = 241 = 0xF1. An empty text gives no bytes, not the default.
    const struct
    {
        const char16_t* text;
        std::string bytes;
    } cases[] = {
        {u"0fF", std::string("\x0F", 1)},
        {u"00AB10", std::string("\x00\xAB\x10", 3)},
        {u"", ""},
        // Not hexadecimal, yet decoded by the same arithmetic: "G" is 16,
        // "z" is 35, "!" is -15; each pair is cut to one byte.
        {u"GzG!", std::string("\x23\xF1", 2)},
    };
    for (const auto& c : cases) {
        PL_WriteUserSetting(kUserScope, kHeader, u"S", u"t", UT_String(c.text));
        EXPECT_EQ(PL_ReadUserBinarySetting(kUserScope, kHeader, u"S", u"t", "default"), c.bytes)
            << UT_String(c.text).utf8();
    }
    // Bytes are held as text, so a stored integer is of the wrong kind and gives the default.
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"n", 12);
    EXPECT_EQ(PL_ReadUserBinarySetting(kUserScope, kHeader, u"S", u"n", "default"), "default");
}

TEST_F(UserSettingsTest, PathsAreStoredAsReferencesThatMayStopResolving)
{
    const std::filesystem::path file = m_dir.path() / "picture.png";
    // The file must exist before the path is stored, as the last check of this test shows.
    Write(file, "x");
    const PL_FileSpec spec(UT_String(file.c_str()));
    const PL_FileSpec fallback(UT_String(m_dir.path().c_str()));

    PL_WriteUserPathSetting(kUserScope, kHeader, u"Recent Files List", u"File0", spec);
    EXPECT_EQ(PL_ReadUserPathSetting(kUserScope, kHeader, u"Recent Files List", u"File0", fallback), spec);
    // The path is stored as an object with a "data" member, not as plain text.
    EXPECT_NE(Read(UserFile()).find("\"data\""), std::string::npos);

    // The stored entry outlives the file. It is still well formed, so the read gives an invalid
    // path and not the fallback, which is kept for missing or malformed entries.
    std::filesystem::remove(file);
    EXPECT_FALSE(PL_ReadUserPathSetting(kUserScope, kHeader, u"Recent Files List", u"File0", fallback).IsValid());
    // A path that does not exist is not stored at all.
    PL_WriteUserPathSetting(kUserScope, kHeader, u"Recent Files List", u"File1", spec);
    EXPECT_EQ(PL_ReadUserPathSetting(kUserScope, kHeader, u"Recent Files List", u"File1", fallback), fallback);
}

TEST_F(UserSettingsTest, MalformedStoredValuesReadAsDefaults)
{
    // Raw JSON is written because the integer call cannot produce these values. "big" and "small"
    // lie one past either end of the 32-bit range, while "min" is the lowest value that still
    // fits.
    Write(UserFile(), R"({
        "S": {
            "big": 2147483648, "small": -2147483649, "half": 2.5, "exp": 1e300, "bool": true, "null": null,
            "min": -2147483648,
            "noBase64": {"data": "***"}, "notRef": {"data": "AAAA"}, "numData": {"data": 5},
            "shortRef": {"data": "UExTMQEAAAA="}, "array": [1, 2]
        }
    })");
    for (const char16_t* key : {u"big", u"small", u"half", u"exp", u"bool", u"null", u"array"})
        EXPECT_EQ(ReadInt(kUserScope, u"S", key), -99) << UT_String(key).utf8();
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"min"), INT32_MIN);
    const PL_FileSpec fallback(UT_String(m_dir.path().c_str()));
    // An entry that cannot be understood gives the fallback, unlike a well-formed reference to a
    // file that is gone.
    for (const char16_t* key : {u"noBase64", u"notRef", u"numData", u"shortRef", u"array", u"half"})
        EXPECT_EQ(PL_ReadUserPathSetting(kUserScope, kHeader, u"S", key, fallback), fallback) << UT_String(key).utf8();
}

TEST_F(UserSettingsTest, BrokenDocumentsReadAsEmptyAndAreKeptAsideOnWrite)
{
    for (const std::string broken : {"{\"S\": {\"k\": 1}", "[1, 2, 3]", "\x00\xff garbage", ""}) {
        Write(UserFile(), broken);
        EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), -99);
        // The write has to start from an empty document, since there is nothing usable to add the
        // key to.
        PL_WriteUserSetting(kUserScope, kHeader, u"S", u"k", 2);
        EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), 2);
        // The copy holds the original bytes, and the copy from the previous round is replaced: the
        // name is the same each time.
        EXPECT_EQ(Read(UserFile().string() + ".bad"), broken);
    }
}

// Look-ups parse the file once: one that kept its inode, size and time is
// taken as unchanged (bytes swapped behind the store's back show it), and
// any change of those makes the next look-up read it again.
TEST_F(UserSettingsTest, AFileIsParsedAgainOnlyWhenItChanged)
{
    namespace fs = std::filesystem;
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"k", 1);
    // From here on the store has a parsed copy that matches the file's present inode, size and
    // time.
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), 1);
    std::string text = Read(UserFile());
    const std::size_t at = text.find("\"k\": 1");
    ASSERT_NE(at, std::string::npos);
    // Offset 5 from the opening quote of "k": 1 is the digit. Swapping one digit for another keeps
    // the file size.
    text[at + 5] = '2';
    const fs::file_time_type written = fs::last_write_time(UserFile());
    Write(UserFile(), text);
    // Write changed the time, so it is put back; with inode and size kept too, the store has no
    // sign of the change and still answers 1.
    fs::last_write_time(UserFile(), written);
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), 1);

    // Now the time alone differs, and that is enough for a new parse.
    fs::last_write_time(UserFile(), written + std::chrono::seconds(1));
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), 2);

    text[at + 5] = '3';
    const fs::path replacement = UserFile().string() + ".tmp";
    Write(replacement, text);
    // The replacement has the size and time of the current file and is made while that one still
    // exists, so after the rename the inode alone tells them apart.
    fs::last_write_time(replacement, written + std::chrono::seconds(1));
    fs::rename(replacement, UserFile());
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), 3);
}

TEST_F(UserSettingsTest, StoringTheValueHeldAlreadyLeavesTheFileAlone)
{
    // The inode serves to detect writes, because the store puts a new file in place of the old one
    // when it saves.
    const auto inode = [&] {
        struct stat st
        {
        };
        EXPECT_EQ(stat(UserFile().c_str(), &st), 0);
        return st.st_ino;
    };
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"k", 1);
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"t", UT_String(u"text"));
    const auto written = inode();
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"k", 1);
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"t", UT_String(u"text"));
    EXPECT_EQ(inode(), written);
    // A changed value, or the same value under another key, is written.
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"k", 2);
    EXPECT_NE(inode(), written);
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"k"), 2);
    PL_WriteUserSetting(kUserScope, kHeader, u"S", u"other", 2);
    EXPECT_EQ(ReadInt(kUserScope, u"S", u"other"), 2);
}

TEST_F(UserSettingsTest, ABatchOfTextsIsStoredInOrderInOneWrite)
{
    const auto inode = [&] {
        struct stat st
        {
        };
        EXPECT_EQ(stat(UserFile().c_str(), &st), 0);
        return st.st_ino;
    };
    Write(MachineFile(), R"({"Shortcut": {"fromMachine": "M"}})");
    PL_WriteUserSetting(kUserScope, kHeader, u"Other", u"kept", 7);
    // A key given twice ends with its last value, even when that value is
    // the one stored before the batch.
    PL_WriteUserSetting(kUserScope, kHeader, u"Shortcut", u"twice", UT_String(u"Ctrl+A"));
    // "twice" goes from the stored Ctrl+A to Ctrl+B and back. Comparing each entry with the file
    // as it was before the batch would skip the last one and leave Ctrl+B. The empty text for
    // "none" is stored as a value and does not remove the key.
    const std::vector<std::pair<UT_String, UT_String>> batch {
        {u"copy", u"Ctrl+C"}, {u"twice", u"Ctrl+B"}, {u"none", UT_String()}, {u"twice", u"Ctrl+A"}};
    EXPECT_TRUE(PL_WriteUserSettings(kUserScope, kHeader, u"Shortcut", batch));
    const struct
    {
        const char16_t* key;
        const char16_t* text;
    } cases[] = {{u"copy", u"Ctrl+C"}, {u"twice", u"Ctrl+A"}, {u"none", u""}, {u"fromMachine", u"M"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadText(kUserScope, u"Shortcut", c.key), UT_String(c.text)) << UT_String(c.key).utf8();
    EXPECT_EQ(ReadInt(kUserScope, u"Other", u"kept"), 7);
    // The same batch again changes nothing, so nothing is written.
    const auto written = inode();
    // The batch passes through Ctrl+B again, so the result as a whole, not each step, has to be
    // compared with what is stored.
    PL_WriteUserSettings(kUserScope, kHeader, u"Shortcut", batch);
    EXPECT_EQ(inode(), written);
}

TEST_F(UserSettingsTest, MachineScopeWritesGoToTheMachineWhenItIsWritable)
{
    // This stops the test on failure, since the writes below would otherwise land in the user's
    // file.
    ASSERT_TRUE(CanAccessToSystemPref());
    PL_WriteUserSetting(kMachineScope, kHeader, u"FirstRun", UT_String(), UT_String(u"false"));
    PL_WriteUserSetting(kMachineScope, kHeader, u"Lic", u"Key", UT_String(u"abc"));
    EXPECT_NE(Read(MachineFile()).find("FirstRun"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(UserFile()));
    // Both scopes see the machine's value while the user has none.
    EXPECT_EQ(ReadText(kUserScope, u"FirstRun", UT_String()), u"false");
    EXPECT_EQ(ReadText(kMachineScope, u"Lic", u"Key"), u"abc");

    // A user write into a section the user sees only from the machine starts
    // from the machine's dictionary.
    PL_WriteUserSetting(kUserScope, kHeader, u"Lic", u"Other", 1);
    EXPECT_EQ(ReadText(kUserScope, u"Lic", u"Key"), u"abc");
    // The user's value now hides the machine's in both scopes: the scope decides where a write
    // goes, while a machine-scope read still finds the user's value first.
    PL_WriteUserSetting(kUserScope, kHeader, u"FirstRun", UT_String(), UT_String(u"true"));
    EXPECT_EQ(ReadText(kMachineScope, u"FirstRun", UT_String()), u"true");
}

TEST_F(UserSettingsTest, MachineScopeFallsBackToTheUserWhenTheMachineFolderIsUnwritable)
{
    // A folder below a plain file can never be made, even by root.
    Write(m_dir.path() / "blocker", "");
    SetMachineBase(m_dir.path() / "blocker" / "xdg");
    EXPECT_FALSE(CanAccessToSystemPref());
    // The write still succeeds, because it goes to the user's file instead.
    EXPECT_TRUE(PL_WriteUserSetting(kMachineScope, kHeader, u"FirstRun", UT_String(), UT_String(u"false")));
    EXPECT_TRUE(PL_WriteUserBinarySetting(kMachineScope, kHeader, u"Lic", u"Blob", "ab"));
    EXPECT_EQ(ReadText(kMachineScope, u"FirstRun", UT_String()), u"false");
    EXPECT_EQ(PL_ReadUserBinarySetting(kMachineScope, kHeader, u"Lic", u"Blob", ""), "ab");
    EXPECT_NE(Read(UserFile()).find("FirstRun"), std::string::npos);
}

TEST_F(UserSettingsTest, DeletingWorksOnTheUsersSettingsOnly)
{
    Write(MachineFile(), R"({"Shared": {"a": 1, "b": 2}, "Top": "machine"})");
    PL_WriteUserSetting(kUserScope, kHeader, u"General", u"x", 1);
    PL_WriteUserSetting(kUserScope, kHeader, u"General", u"y", 2);
    PL_WriteUserSetting(kUserScope, kHeader, u"Top", UT_String(), UT_String(u"user"));

    PL_DeleteUserSetting(kUserScope, kHeader, u"General", u"x");
    EXPECT_EQ(ReadInt(kUserScope, u"General", u"x"), -99);
    EXPECT_EQ(ReadInt(kUserScope, u"General", u"y"), 2);
    // The user's copy of the machine's section loses the key; the machine
    // keeps it.
    PL_DeleteUserSetting(kMachineScope, kHeader, u"Shared", u"a");
    // The user's section hides the machine's as a whole; keys are not merged, or the machine's "a"
    // would show through here.
    EXPECT_EQ(ReadInt(kUserScope, u"Shared", u"a"), -99);
    EXPECT_EQ(ReadInt(kUserScope, u"Shared", u"b"), 2);
    EXPECT_NE(Read(MachineFile()).find("\"a\""), std::string::npos);

    // An empty section together with an empty key removes all of the user's settings, after which
    // the machine's values are visible again, "a" included.
    PL_DeleteUserSetting(kUserScope, kHeader, UT_String(), UT_String());
    EXPECT_EQ(ReadInt(kUserScope, u"General", u"y"), -99);
    EXPECT_EQ(ReadText(kUserScope, u"Top", UT_String()), u"machine");
    EXPECT_EQ(ReadInt(kUserScope, u"Shared", u"a"), 1);
}

} // namespace

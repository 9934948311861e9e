/*
 * Checks how a text is looked up by id in JSON tables and what happens to it on the way out. The
 * fixture points PELLAR_RESOURCES at a temporary tree, tests write small tables there, and Load
 * returns the result as UTF-8. An override table and a language variant come before the regular
 * table, an id without a text stands for itself, and then macros are expanded and ampersands
 * removed. The last two tests have no fixture and read the program's own tables.
 */
#include "UT_LoadString.h"

#include "TestTempDir.h"
#include "UT_Config.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace std::string_view_literals;

// Only the name and version texts matter for the macros, so the other texts stay empty.
class MacroConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return UT_String(u"TestProduct"); }
    UT_String BuildProductNameText() const override { return UT_String(u"Test Product"); }
    UT_String GetVersionText() const override { return UT_String(u"9.9"); }
    UT_String BuildRegistryHeader() const override { return UT_String(); }
    UT_String Build_DD_MineType() const override { return UT_String(); }

protected:
    void OverwriteConfigs() override { }
};

// Creates missing folders and replaces an existing file. Binary mode writes the bytes as they are,
// which the table with invalid UTF-8 relies on.
void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A resource tree of its own, with PELLAR_RESOURCES pointing at it while the
// test runs.
class UTLoadString : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is copied into a string because the pointer from getenv may become invalid
        // once setenv changes the variable.
        if (const char* previous = std::getenv("PELLAR_RESOURCES"))
            m_previous = previous;
        setenv("PELLAR_RESOURCES", m_dir.path().c_str(), 1);
        // Tests start without a configuration, so macros stay unexpanded unless a test registers
        // one.
        UT_Config::Register(nullptr);
    }

    void TearDown() override
    {
        UT_Config::Register(nullptr);
        // A variable that was not set is removed again, since an empty value is not the same as
        // none.
        if (m_previous)
            setenv("PELLAR_RESOURCES", m_previous->c_str(), 1);
        else
            unsetenv("PELLAR_RESOURCES");
    }

    // Without a language the table goes into Strings at the root of the tree, otherwise into
    // Strings below the language's folder.
    void WriteTable(const std::string& name, const std::string& json, const std::string& language = {})
    {
        const std::filesystem::path folder = language.empty() ? m_dir.path() : m_dir.path() / language;
        WriteFile(folder / "Strings" / (name + ".json"), json);
    }

    static std::string Load(const char* id, const char* table) { return UT_LoadString(UT_String(id), table).utf8(); }

    pellar::test::TestTempDir m_dir;
    std::optional<std::string> m_previous;
};

TEST_F(UTLoadString, OverrideTableWinsUnlessItsTextIsTheIdIgnoringCase)
{
    WriteTable("T", R"({"both": "regular", "echo": "regular echo", "only": "plain", "other": "regular other"})");
    WriteTable("overwr_T", R"({"both": "override", "echo": "ECHO", "ghost": "override ghost", "other": "echo"})");
    struct Case
    {
        const char* id;
        const char* expected;
    };
    // An id found only in the override table counts as found, as "ghost" shows. An id found in
    // neither table comes back as its own text.
    const Case cases[] = {
        {"both", "override"},
        {"echo", "regular echo"}, // the override only repeats the id
        {"only", "plain"},
        {"ghost", "override ghost"},
        {"other", "echo"}, // differs from its own id "other"
        {"missing", "missing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.id, "T"), c.expected) << c.id;
}

TEST_F(UTLoadString, AmpersandsAreRemovedFromFoundAndMissingTexts)
{
    WriteTable("T", R"({"menu": "&File", "pair": "&&", "inner": "Save && Quit"})");
    EXPECT_EQ(Load("menu", "T"), "File");
    EXPECT_EQ(Load("pair", "T"), "");
    // A doubled ampersand is not kept as a literal one: both go, which leaves the two spaces
    // around them.
    EXPECT_EQ(Load("inner", "T"), "Save  Quit");
    EXPECT_EQ(Load("&Missing", "T"), "Missing");
}

TEST_F(UTLoadString, MacrosExpandOnlyWhenAConfigurationIsRegistered)
{
    WriteTable("T", R"({"about": "About %APPLICATION_NAME% %APPLICATION_VERSION_NUMBER%",
                        "lower": "%application_name%"})");
    EXPECT_EQ(Load("about", "T"), "About %APPLICATION_NAME% %APPLICATION_VERSION_NUMBER%");
    UT_Config::Register(new MacroConfig);
    EXPECT_EQ(Load("about", "T"), "About Test Product 9.9");
    EXPECT_EQ(Load("lower", "T"), "%application_name%");
    // This id is in no table, so it becomes the text itself and is still expanded afterwards.
    EXPECT_EQ(Load("%APPLICATION_NAME_SAVE_CHARACTERS%", "T"), "Test Product");
}

TEST_F(UTLoadString, NullOrEmptyTableMeansLocalizable)
{
    // The two ids are split between the regular and the override table, so the default name has to
    // work for both.
    WriteTable("Localizable", R"({"Yes": "Ja"})");
    WriteTable("overwr_Localizable", R"({"No": "Nein"})");
    EXPECT_EQ(Load("Yes", nullptr), "Ja");
    EXPECT_EQ(Load("Yes", ""), "Ja");
    EXPECT_EQ(Load("No", nullptr), "Nein");
}

TEST_F(UTLoadString, IdAndTableTravelAsOneByteText)
{
    // The same id stands in both tables with different texts, so the result tells which table was
    // read.
    WriteTable("CUI_Strings", R"({"IDS_CUI_ADD_COLOR": "Add Colour"})");
    WriteTable("Localizable", R"({"IDS_CUI_ADD_COLOR": "wrong table"})");
    // The null inside the literal separates the id from the table name, and the literal's own
    // terminator ends the table name.
    static const char kId[] = "IDS_CUI_ADD_COLOR\0CUI_Strings";
    EXPECT_EQ(UT_LoadString(kId).utf8(), "Add Colour");
    // The sv suffix keeps the full length. A string_view made from a plain pointer would end at
    // the first null and lose the table.
    EXPECT_EQ(UT_LoadString("IDS_CUI_ADD_COLOR\0CUI_Strings"sv).utf8(), "Add Colour");
    // Without its table part the bounded form falls back to the default table.
    EXPECT_EQ(UT_LoadString("IDS_CUI_ADD_COLOR"sv).utf8(), "wrong table");
    EXPECT_EQ(UT_LoadString("IDS_CUI_ADD_COLOR\0"sv).utf8(), "wrong table");
    EXPECT_TRUE(UT_LoadString(static_cast<const char*>(nullptr)).empty());
}

TEST_F(UTLoadString, BrokenTablesBehaveLikeMissingKeys)
{
    // The closing brace is missing, so the whole file is invalid and even its complete entry is
    // not used.
    WriteTable("Broken", R"({"id": "text")");
    WriteTable("List", R"(["id", "text"])");
    // A value that is not a text affects its own key only; the other key stays usable.
    WriteTable("Typed", R"({"number": 5, "id": "text"})");
    WriteTable("T", R"({"id": "regular"})");
    WriteTable("overwr_T", "\xff\xfe not json");
    EXPECT_EQ(Load("id", "Broken"), "id");
    EXPECT_EQ(Load("id", "List"), "id");
    EXPECT_EQ(Load("number", "Typed"), "number");
    EXPECT_EQ(Load("id", "Typed"), "text");
    // A broken override table does not hide the regular one.
    EXPECT_EQ(Load("id", "T"), "regular");
    EXPECT_EQ(Load("id", "NoSuchTable"), "id");
    // Table names never leave the Strings folders.
    WriteFile(m_dir.path() / "Secret.json", R"({"id": "secret"})");
    // Seen from the Strings folder this name leads to an existing file with that id, so getting
    // the id back shows that the name itself was refused.
    EXPECT_EQ(Load("id", "../Secret"), "id");
}

TEST_F(UTLoadString, LanguageVariantIsSearchedFirst)
{
    // Works out the folder for the language the test machine runs in. The C locale names no real
    // language, so English takes its place.
    QString language = QLocale::languageToCode(QLocale::system().language());
    if (language.isEmpty() || language == QLatin1String("C"))
        language = QStringLiteral("en");
    WriteTable("T", R"({"greeting": "base", "farewell": "base farewell"})");
    WriteTable("T", R"({"greeting": "variant"})", language.toStdString());
    EXPECT_EQ(Load("greeting", "T"), "variant");
    // The fallback works per key: a variant that lacks an id does not hide the base table.
    EXPECT_EQ(Load("farewell", "T"), "base farewell");
}

TEST_F(UTLoadString, ChangedTableFileIsReadAgain)
{
    WriteTable("T", R"({"id": "first"})");
    EXPECT_EQ(Load("id", "T"), "first");
    // The new text is longer, so the file differs in size even if both writes get the same time
    // stamp.
    WriteTable("T", R"({"id": "second text"})");
    EXPECT_EQ(Load("id", "T"), "second text");
    std::filesystem::remove(m_dir.path() / "Strings" / "T.json");
    // A deleted table must not live on from an earlier read.
    EXPECT_EQ(Load("id", "T"), "id");
}

TEST(UTStringTables, EveryShippedTableIsAnObjectOfTexts)
{
    // This test does not use the fixture, so the folder is the one in force outside the temporary
    // trees.
    const std::filesystem::path folder = std::filesystem::path(UT_ResourcesFolder()) / "Strings";
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        QFile file(QString::fromStdString(entry.path().string()));
        // A file that does not open is reported and skipped, so one run names all the bad tables.
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << entry.path() << " does not open";
            continue;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << entry.path() << ": " << error.errorString().toStdString();
        EXPECT_TRUE(document.isObject()) << entry.path();
        // For a document that is no object this is empty, so the loop adds no further failures.
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            EXPECT_TRUE(it.value().isString()) << entry.path() << ": " << it.key().toStdString();
        ++tables;
    }
    // Without a lower bound an empty folder would pass, because the loop would have nothing to
    // check.
    EXPECT_GE(tables, 8);
    EXPECT_EQ(UT_LoadString("IDS_CUI_ADD_COLOR\0CUI_Strings").utf8(), "Add Color");
}

TEST(UTStringTables, EveryIdOfTheCoreLibrariesHasAnEnglishTextWithItsConversions)
{
    struct Case
    {
        const char* table;
        const char* id;
        const char* conversions; // the conversions its callers fill, in order
    };
    // Callers fill these texts with arguments in a fixed order. A translation that drops, adds or
    // swaps a conversion would print the wrong thing.
    const Case cases[] = {
        {"DB_Strings", "IDS_DB_READING_PAST_EOF", ""},
        {"DB_Strings", "IDS_DB_ERROR_READING_FROM_FILE", ""},
        {"DB_Strings", "IDS_DB_UNEXPECTED_DATA", ""},
        {"DB_Strings", "IDS_DB_IS_NOT_KVO_FILE", "%S"},
        {"DB_Strings", "IDS_DB_IS_READ_ONLY", "%S"},
        {"DB_Strings", "IDS_DB_NOT_SUPPORTED_VERSION", "%S"},
        {"DB_Strings", "IDS_DB_CANT_RENAME", "%S%S"},
        {"DB_Strings", "IDS_DB_CANT_ACCESS_FILE", "%S"},
        {"DB_Strings", "IDS_DB_ERROR_SAVE_AS", ""},
        {"DB_Strings", "IDS_DB_CANT_CREATE_PROJECT_DIR", ""},
        {"DB_Strings", "IDS_DB_MORE_ERRORS", ""},
        {"DB_Strings", "IDS_DB_CANT_SAVE_IMAGE", "%S"},
        {"DB_Strings", "IDS_DB_CANT_LOAD_IMAGE", "%S"},
        {"CM_Strings", "IDS_CM_BASE_COLOR_NAME", "%d"},
        {"CM_Strings", "IDS_CM_DEFAULT", ""},
        {"CM_Strings", "IDS_CM_RECOVERED", ""},
        {"CM_Strings", "IDS_CM_DELETED_COLOR", ""},
        {"CM_Strings", "IDS_CM_DELETE_TEXTURE", ""},
        {"CM_Strings", "IDS_CM_COLOR_RECOVERT", ""},
        {"CUI_Strings", "IDS_CUI_ADD_COLOR", ""},
        {"CUI_Strings", "IDS_CUI_DELETE_COLOR", ""},
        {"CUI_Strings", "IDS_CUI_MOVE_COLOR", ""},
        {"CUI_Strings", "IDS_CUI_EDIT_COLOR", ""},
        {"CUI_Strings", "IDS_CUI_RENAME_PALETTE", ""},
        {"CUI_Strings", "IDS_CUI_IMPORT_PALETTE", ""},
        {"BM_Strings", "IDS_BM_SUPPORTED_IMAGE_FORMATS", ""},
        {"BM_Strings", "IDS_BM_ALL_FILES", ""},
        {"PR_Strings", "IDS_PR_DEFAULT_NAME", ""},
        {"PR_Strings", "IDS_PR_DEFAULT_COPYRIGHT", ""},
        {"AS_Strings", "IDS_AS_DRAWING_BASE_NAME", ""},
        {"AS_Strings", "IDS_AS_CAMERA_BASE_NAME", ""},
        {"Localizable", "IDS_QT_INIT_ERROR", "%S"},
    };
    // Without a configuration the texts come back with their macros unexpanded.
    UT_Config::Register(nullptr);
    for (const Case& c : cases) {
        const std::string text = UT_LoadString(UT_String(c.id), c.table).utf8();
        // A missing text comes back as its id, so equality means that the table has no entry.
        EXPECT_NE(text, c.id) << c.table << " lacks " << c.id;
        std::string conversions;
        // Moving on by 2 skips the character after the percent sign, so the second half of "%%"
        // does not start a conversion. Only S and d directly behind the sign are collected: "%S to
        // %S" gives "%S%S".
        for (std::size_t pos = text.find('%'); pos != std::string::npos; pos = text.find('%', pos + 2)) {
            if (pos + 1 < text.size() && (text[pos + 1] == 'S' || text[pos + 1] == 'd'))
                conversions += text.substr(pos, 2);
        }
        EXPECT_EQ(conversions, c.conversions) << c.id << ": " << text;
    }
    // These ids are English words themselves, so here the text has to equal the id, where the
    // table above demands a difference.
    for (const char* button : {"Yes", "No", "OK", "Cancel", "Abort", "Retry"})
        EXPECT_EQ(UT_LoadString(UT_String(button)).utf8(), button);
    for (const char* name : {"Foreground", "Background"})
        EXPECT_EQ(UT_LoadString(UT_String(name), "AS_Strings").utf8(), name);
}

} // namespace

/*
 * Checks how project, drawing and catalog files are written and read, down to their bytes and
 * error messages. A file starts with a signature, a version text, a four-byte type and, except in
 * the oldest versions, a flag byte; the object's fields follow, with a class id before them in the
 * tagged and dynamic kinds. A probe object records the context its store gave it, so a test can
 * tell which scene, palettes and version reached it. The fixture supplies a temporary folder and a
 * current scene of 7, and puts the previous scene provider back afterwards.
 */
#include "DB_FileIO.h"
#include "CPersistentStore.h"
#include "DB_CurrentScene.h"
#include "DB_Exception.h"
#include "DB_TestSupport.h"
#include "TestTempDir.h"
#include "UT_FormatMessage.h"

#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Records the colour context it was stored and loaded with.
class ContextProbe : public TestValue
{
public:
    void Load(CPersistentStore& store) override
    {
        TestValue::Load(store);
        m_loadScene = store.GetDopeSheetId();
        m_loadPalettes = store.GetPalettes();
        m_loadVersion = store.GetFileVersion();
        m_loadSystem = store.IsSystem();
        m_selfContained = store.IsStream1File();
    }
    void Store(CPersistentStore& store) const override
    {
        TestValue::Store(store);
        m_storeScene = store.GetDopeSheetId();
        m_storePalettes = store.GetPalettes();
    }

    // Mutable because Store is const. The scenes start at -2, as -1 is the value for no scene and
    // would hide a Store or Load that never ran.
    mutable int32_t m_storeScene = -2;
    mutable CM_PaletteList* m_storePalettes = nullptr;
    int32_t m_loadScene = -2;
    CM_PaletteList* m_loadPalettes = nullptr;
    int32_t m_loadVersion = 0;
    bool m_loadSystem = false;
    bool m_selfContained = true;
};

AS_DopeSheetId s_currentScene;
AS_DopeSheetId CurrentScene()
{
    return s_currentScene;
}

class FileIOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The provider is set outside the fixture, so the one found here is kept for TearDown to
        // restore, even after a test has installed null.
        m_previous = DB_SetCurrentSceneProvider(&CurrentScene);
        s_currentScene = AS_DopeSheetId(7);
    }
    void TearDown() override { DB_SetCurrentSceneProvider(m_previous); }

    std::filesystem::path Path(const char* name) const { return m_dir.path() / name; }

    Bytes Read(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    void Write(const std::filesystem::path& path, const Bytes& bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs the action and returns the text of its DB_Exception. Without an exception it records a
    // failure and returns an empty string; exceptions of other types pass through.
    UT_String MessageOf(const std::function<void()>& action) const
    {
        try {
            action();
        } catch (const DB_Exception& e) {
            return e.GetMessage();
        }
        ADD_FAILURE() << "no DB_Exception";
        return UT_String();
    }

    // Builds the expected start of a file: signature and version as NUL-terminated texts, the type
    // in four bytes and a flag byte of 1. Pass false for versions 30 and 31, which have no flag
    // byte, or to cut the header short.
    static Bytes Header(const char* version, int32_t type, bool flag = true)
    {
        Bytes header = Cat({Text(DB_FileIO::kSignature), Text(version), U32(static_cast<uint32_t>(type))});
        if (flag)
            header.push_back(1);
        return header;
    }

    static UT_String NotOurKind(const char* name)
    {
        return UT_FormatMessage(DB_LoadText("IDS_DB_IS_NOT_KVO_FILE").c_str(), UT_String(name));
    }

    pellar::test::TestTempDir m_dir;
    DB_CurrentSceneProvider m_previous = nullptr;
    // Never dereferenced, only compared to see that the pointer arrives.
    CM_PaletteList* const m_palettes = reinterpret_cast<CM_PaletteList*>(0x40);
};

} // namespace

TEST_F(FileIOTest, ProjectFileIsHeaderThenFieldsWithoutClassId)
{
    ContextProbe project;
    project.m_number = 3;
    DB_FileIO().StoreFile(Path("p.kvp"), &project, DB_FileIO::kAnimationSet, nullptr);
    // The hex part is the version "58" with its NUL, type 0 in four bytes and the flag 1. The
    // fields follow at once: number 3 and text length 0, with no class id between.
    EXPECT_EQ(
        Read(Path("p.kvp")), Cat({Text("ZarvexTechnologiesInc "), Hex("35 38 00 00 00 00 00 01"), U32(3), U32(0)}));
    EXPECT_EQ(project.m_storeScene, 7) << "stored with the current scene";

    ContextProbe read;
    DB_FileIO().LoadFile(Path("p.kvp"), &read, DB_FileIO::kAnimationSet, m_palettes);
    EXPECT_EQ(read.m_number, 3);
    // LoadFile is given no scene, so the probe sees -1 and not the current scene 7 used for
    // storing.
    EXPECT_EQ(read.m_loadScene, -1);
    EXPECT_EQ(read.m_loadPalettes, m_palettes);
    EXPECT_EQ(read.m_loadVersion, 58);
    EXPECT_TRUE(read.m_loadSystem);
    EXPECT_FALSE(read.m_selfContained);
}

TEST_F(FileIOTest, TaggedFileCarriesTheClassIdAndTheGivenContext)
{
    ContextProbe drawing;
    TestValue plain(9, UT_String("x"));
    DB_FileIO().StoreTaggedFile(Path("d.kvd"), &plain, DB_FileIO::kVectorDrawing, AS_DopeSheetId(4), m_palettes, 55);
    // The last argument, 55, sets the version text. After the class id come number 9, text length
    // 1 and 78 00, the letter x in UTF-16 with the low byte first.
    EXPECT_EQ(Read(Path("d.kvd")), Cat({Header("55", 1), U16(kValueId), U32(9), U32(1), Hex("78 00")}));

    TestValue read;
    DB_FileIO().LoadTaggedFile(Path("d.kvd"), &read, DB_FileIO::kVectorDrawing, m_palettes);
    EXPECT_EQ(read.m_text, UT_String("x"));

    TestTree other;
    // The file holds the id of TestValue, so loading it into a TestTree is refused.
    EXPECT_THROW(DB_FileIO().LoadTaggedFile(Path("d.kvd"), &other, DB_FileIO::kVectorDrawing, nullptr), DB_Exception);
}

TEST_F(FileIOTest, DynamicFileCreatesTheObjectOfTheStoredClass)
{
    TestValue value(2, UT_String("root"));
    DB_FileIO().StoreDynamicFile(Path("c.cat"), &value, DB_FileIO::kCatalogRoot);
    std::unique_ptr<CPersistentObjBase> read(DB_FileIO().LoadDynamicFile(Path("c.cat"), DB_FileIO::kCatalogRoot));
    auto* typed = dynamic_cast<TestValue*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_text, UT_String("root"));
}

TEST_F(FileIOTest, OldVersionsHaveNoFlagByteAndOldStrings)
{
    struct Case
    {
        const char* version;
        Bytes text;
        UT_String expected;
    };
    // Each version counts a string differently. Version 31 counts UTF-8 bytes, so C3 A9 has length
    // 2 but is one letter; version 30 counts Mac Roman bytes with the closing NUL, so 8E 61 00 has
    // length 3; version 51 counts UTF-16 units, so 41 00 has length 1.
    const Case cases[] = {
        {"31", Hex("02 00 00 00 C3 A9"), UT_String(u"\u00e9")},
        {"30", Hex("03 00 00 00 8E 61 00"), UT_String(u"\u00e9a")},
        {"51", Hex("01 00 00 00 41 00"), UT_String("A")},
    };
    for (const Case& c : cases) {
        const bool flag = std::string(c.version) != "30" && std::string(c.version) != "31";
        Write(Path("old.kvp"), Cat({Header(c.version, 0, flag), U32(5), c.text}));
        ContextProbe read;
        DB_FileIO().LoadFile(Path("old.kvp"), &read, DB_FileIO::kAnimationSet, nullptr);
        EXPECT_EQ(read.m_number, 5) << c.version;
        EXPECT_EQ(read.m_text, c.expected) << c.version;
        // Holds for versions 30 and 31 too, which have no flag byte to read.
        EXPECT_TRUE(read.m_loadSystem);
    }
}

TEST_F(FileIOTest, HeaderErrorsInTheirOrder)
{
    const UT_String notOurs = NotOurKind("h.kvp");
    const UT_String unsupported
        = UT_FormatMessage(DB_LoadText("IDS_DB_NOT_SUPPORTED_VERSION").c_str(), UT_String("h.kvp"));
    struct Case
    {
        const char* what;
        Bytes bytes;
        UT_String message;
    };
    // The 100 Zs and the six-letter text both lack a NUL, but the first is reported as the wrong
    // kind and the second as a cut-off file: reading the signature gives up at a length limit, and
    // only the shorter file ends before it.
    const Case cases[] = {
        {"version 40", Header("40", 0), unsupported},
        {"version 59", Header("59", 0), unsupported},
        {"version 32", Header("32", 0), unsupported},
        {"not a number", Header("abc", 0), unsupported},
        {"huge number", Header("99999999999", 0), unsupported},
        {"version text without end", Cat({Text(DB_FileIO::kSignature), Bytes(40, '5'), Hex("00 00 00 00 00")}),
            unsupported},
        {"drawing as project", Header("58", 1), notOurs},
        {"signature", Cat({Text("ZarvexTechnologiesInc"), Text("58"), U32(0), Hex("01")}), notOurs},
        {"long signature", Bytes(100, 'Z'), notOurs},
        {"no NUL at all", Text("Zarvex", false), UT_String("The file ended before all of its data could be read.")},
        {"empty", Bytes(), UT_String("The file ended before all of its data could be read.")},
        {"missing flag", Header("58", 0, false), UT_String("The file ended before all of its data could be read.")},
    };
    for (const Case& c : cases) {
        Write(Path("h.kvp"), c.bytes);
        ContextProbe read;
        EXPECT_EQ(MessageOf([&] { DB_FileIO().LoadFile(Path("h.kvp"), &read, DB_FileIO::kAnimationSet, nullptr); }),
            c.message)
            << c.what;
    }
}

TEST_F(FileIOTest, FilesThatCannotBeOpenedOrCreatedSaySoWithTheReason)
{
    const UT_String cannotOpen("The file \"missing.kvp\" cannot be opened. It may be locked or read-only.");
    const UT_String reason = UT_String(" (No such file or directory)");
    ContextProbe object;
    // The delete in the last entry matters only if that load succeeds: the object is then freed
    // and MessageOf reports the missing exception.
    const std::function<void()> loads[] = {
        [&] { DB_FileIO().LoadFile(Path("missing.kvp"), &object, DB_FileIO::kAnimationSet, nullptr); },
        [&] { DB_FileIO().LoadTaggedFile(Path("missing.kvp"), &object, DB_FileIO::kVectorDrawing, nullptr); },
        [&] { delete DB_FileIO().LoadDynamicFile(Path("missing.kvp"), DB_FileIO::kCatalogRoot); },
    };
    for (const auto& load : loads)
        EXPECT_EQ(MessageOf(load), cannotOpen + reason);

    // A folder under the target's name makes creation fail for root as well, which a read-only
    // file would not.
    const auto folder = Path("folder.kvp");
    std::filesystem::create_directory(folder);
    const UT_String cannotCreate(
        "Cannot change the file \"folder.kvp\". Check that you may write to it and to its folder.");
    const std::function<void()> stores[] = {
        [&] { DB_FileIO().StoreFile(folder, &object, DB_FileIO::kAnimationSet, nullptr); },
        [&] { DB_FileIO().StoreTaggedFile(folder, &object, DB_FileIO::kVectorDrawing, AS_DopeSheetId(), nullptr, 0); },
        [&] { DB_FileIO().StoreDynamicFile(folder, &object, DB_FileIO::kCatalogRoot); },
    };
    for (const auto& store : stores)
        EXPECT_EQ(MessageOf(store), cannotCreate + UT_String(" (Is a directory)"));
}

TEST_F(FileIOTest, WithoutProjectTheCurrentSceneIsNone)
{
    DB_SetCurrentSceneProvider(nullptr);
    ContextProbe project;
    DB_FileIO().StoreFile(Path("p.kvp"), &project, DB_FileIO::kAnimationSet, nullptr);
    EXPECT_EQ(project.m_storeScene, -1);
}

/*
 * Checks the template file format from both ends: files are built in memory with the writer, or on
 * disk through template items, and read back with the reader. A file is a header of NUL-terminated
 * texts, a body of levels and, for saved templates, a section of bitmaps after the body. The
 * helpers at the top produce and wrap such bytes; ReadSection takes that last part to pieces on
 * its own. Later tests work with the cache folder, which all tests of the process share, and with
 * the conversion of older templates.
 */
#include "TB_TestCatalog.h"

#include "AS_PegLevelObj.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DragBmpList.h"
#include "DD_DragDataStore.h"
#include "DD_DragFrame.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragObject.h"
#include "DD_DragSequence.h"
#include "PR_Preferences.h"
#include "TB_SceneModelAccess.h"
#include "TB_Version.h"
#include "TB_ZarvexTemplate.h"
#include "TB_ZarvexTemplateReader.h"
#include "TB_ZarvexTemplateWriter.h"
#include "TestTempDir.h"
#include "UT_Cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// One vector level of two frames.
struct Levels
{
    Levels()
        : descriptors(std::make_unique<DD_DragLevelDescriptorList>())
        , levels(std::make_unique<DD_DragLevelList>(UT_String(u"Walk"), 1))
    {
        auto* column = new DD_DragVectorLevelDescriptor(1);
        // Two frames starting at 0, which must agree with the two frames the loop below puts into
        // the sequence.
        column->AddSequence(0, 2);
        descriptors->AddObjectDescriptor(column, true);
        auto* sequence = new DD_DragSequence;
        for (int f = 0; f < 2; ++f) {
            // The last byte is the frame number, so the two frames hold different data: 1 2 3 0
            // and 1 2 3 1.
            const unsigned char block[] = {1, 2, 3, static_cast<unsigned char>(f)};
            sequence->AddFrame(new DD_DragFrame(new DD_DragDataStore(block, 4), true, UT_String(u"A"), UT_Id(),
                                   UT_Id(0), UT_Id(0), UT_String()),
                true);
        }
        auto* level = new DD_DragLevel;
        level->AddSequence(0, sequence, true);
        levels->AddLevel(level, true);
    }
    // Some tests release these pointers into a DD_DragObject; after that the members are null and
    // the struct must not be used to write a file.
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragLevelList> levels;
};

// A template file written with `storeVersion` and `version`.
std::string WriteTemplate(int32_t storeVersion, const std::string& version, DD_DragBmpList* bitmaps = nullptr,
    const std::string& signature = TB_Version::kSignature())
{
    Levels levels;
    DB_MemFile memory;
    {
        // The inner block ends the store's life before the buffer is read below, while the memory
        // file it writes to lives on.
        CPersistentStore out(&memory, true);
        // Set before the writer runs, because the store's version decides the layouts used for
        // what is written. It is independent of the version text, so a test can combine any two.
        out.SetFileVersion(storeVersion);
        TB_ZarvexTemplateWriter(out, signature, UT_String(u"(c) Me"), UT_String(u"Ann"), version,
            levels.descriptors.get(), levels.levels.get(), bitmaps);
    }
    // The length is passed on because the bytes contain NULs, which would cut a plain C string
    // short.
    return std::string(reinterpret_cast<const char*>(memory.GetBuffer()), memory.GetLength());
}

std::unique_ptr<DB_MemFile> MemoryOf(const std::string& bytes)
{
    auto memory = std::make_unique<DB_MemFile>();
    memory->Write(bytes.data(), uint32_t(bytes.size()));
    // Goes back to the start, since writing leaves the position at the end. The stores in these
    // tests work on a raw pointer to this object, so the caller has to keep it longer than the
    // store.
    memory->Reset();
    return memory;
}

} // namespace

TEST(TemplateFiles, VersionTable)
{
    // The version text alone decides validity, by exact match: "v4.5" is accepted with store
    // version 58, while "V4.5" and "v4.6" with the same number are refused.
    const struct
    {
        int32_t storeVersion;
        const char* text;
        bool valid;
    } cases[] = {
        {58, "v4.5", true},
        {57, "v4.0", true},
        {56, "v3.5", true},
        {53, "3.0", true},
        {51, "2.0", true},
        {40, "Preview 1.1", false},
        {58, "v4.6", false},
        {58, "V4.5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes = WriteTemplate(c.storeVersion, c.text);
        const auto memory = MemoryOf(bytes);
        CPersistentStore in(memory.get(), false);
        // Older bodies were written by older programs: their headers are
        // what this reader decides on.
        const bool current = c.storeVersion == 58;
        TB_ZarvexTemplateReader reader(
            in, current ? TB_ZarvexTemplateReader::kHeaderAndBody : TB_ZarvexTemplateReader::kHeader);
        EXPECT_EQ(reader.IsValid(), c.valid);
        // The text is reported as found, even for versions that are refused.
        EXPECT_EQ(reader.GetFileVersion(), c.text);
        EXPECT_EQ(reader.GetCopyright().utf8(), "(c) Me") << "read even for an unknown version";
        EXPECT_EQ(reader.GetArtistName().utf8(), "Ann");
        if (!c.valid) {
            EXPECT_EQ(reader.GetLevelList(false), nullptr);
            continue;
        }
        EXPECT_EQ(reader.GetStoreVersion(), c.storeVersion);
        EXPECT_EQ(in.GetFileVersion(), c.storeVersion) << "the body reads with the file's layouts";
        if (!current) {
            EXPECT_EQ(reader.GetBodySize(), 0u) << "only version 58 files say how long their body is";
            continue;
        }
        ASSERT_NE(reader.GetLevelList(false), nullptr);
        EXPECT_EQ(reader.GetLevelList(false)->CountLevel(), 1u);
        EXPECT_NE(reader.GetLevelDescriptorList(false), nullptr);
        // The file was written without a bitmap list and without a section, so reading header and
        // body uses up all of it.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_GT(reader.GetBodySize(), 0u);
    }
}

// Files of versions 1.0 and 1.2 keep 8-bit texts, which this program does
// not write; their version texts still map.
TEST(TemplateFiles, OldestVersionTextsMap)
{
    EXPECT_EQ(TB_Version::StoreVersionOf("1.0"), 30);
    EXPECT_EQ(TB_Version::StoreVersionOf("1.2"), 31);
    EXPECT_EQ(TB_Version::StoreVersionOf(""), 0);
}

TEST(TemplateFiles, BitmapListAndBodySizeOfCurrentFiles)
{
    DD_DragBmpList bitmaps;
    bitmaps.AddBmpPath(UT_String(u"tree.png"), UT_String(u"/pictures/tree.png"));
    const std::string with = WriteTemplate(58, "v4.5", &bitmaps);
    // Differs from the other file only in the missing bitmap list, so comparing the two shows what
    // the list changes.
    const std::string without = WriteTemplate(58, "v4.5");

    const auto memory = MemoryOf(with);
    CPersistentStore in(memory.get(), false);
    TB_ZarvexTemplateReader header(in, TB_ZarvexTemplateReader::kHeader);
    ASSERT_TRUE(header.IsValid());
    EXPECT_EQ(header.GetLevelList(false), nullptr) << "the header alone";
    // Reading the header alone leaves the position at the first byte of the body, and nothing
    // follows the body here, so the bytes left are exactly its size.
    EXPECT_EQ(in.Remaining(), header.GetBodySize()) << "the body size reaches what follows the body";
    // With true the reader gives the list away and the caller must delete it; with false it only
    // lends it.
    std::unique_ptr<DD_DragBmpList> taken(header.GetBmpList(true));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetBitmapPathList().size(), 1u);
    EXPECT_EQ(header.GetBmpList(true), nullptr) << "given away once";

    // No bitmap list: a 0 byte where the flag is, and no object.
    const auto plainMemory = MemoryOf(without);
    CPersistentStore plainIn(plainMemory.get(), false);
    TB_ZarvexTemplateReader plain(plainIn, TB_ZarvexTemplateReader::kHeader);
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.GetBmpList(false), nullptr);
    // The bitmap list is part of the header, so it does not count towards the body size.
    EXPECT_EQ(plain.GetBodySize(), header.GetBodySize());
}

TEST(TemplateFiles, BrokenHeadersAreInvalidWithoutReadingFurther)
{
    const std::string good = WriteTemplate(58, "v4.5");
    std::string otherSignature = WriteTemplate(58, "v4.5", nullptr, "Template - Zarvex Technologies, rev 2001");
    // Puts the first NUL at index 42, one past the 42 bytes that are searched for the end of the
    // signature. A complete valid file follows, so the refusal is not caused by missing data.
    std::string noNul(42, 'x');
    noNul += std::string(1, '\0') + good;
    // The signature is right and the version text is properly ended; its length of 100 characters
    // is the only thing wrong.
    std::string longVersion = TB_Version::kSignature() + std::string(1, '\0') + std::string(100, '9');
    longVersion += std::string(1, '\0') + good;
    // One byte short, so the size given in the header is one more than what is left in the file.
    std::string bodyTooLong = good.substr(0, good.size() - 1);

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no NUL in the first 42 bytes", noNul},
        {"another signature", otherSignature},
        {"a version text beyond the bound", longVersion},
        {"a body size beyond the file", bodyTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto memory = MemoryOf(c.bytes);
        CPersistentStore in(memory.get(), false);
        TB_ZarvexTemplateReader reader(in, TB_ZarvexTemplateReader::kHeaderAndBody);
        EXPECT_FALSE(reader.IsValid());
        EXPECT_EQ(reader.GetLevelList(false), nullptr);
    }

    // A file cut inside its header is the storage error.
    const auto cut = MemoryOf(good.substr(0, 50));
    CPersistentStore in(cut.get(), false);
    // The header is cut in the middle, and this is reported by an exception from the constructor,
    // unlike the cases above, which give a reader that is not valid.
    EXPECT_THROW(TB_ZarvexTemplateReader(in, TB_ZarvexTemplateReader::kHeader), DB_Exception);
}

// A template made from dragged levels is a template file: opened from disk
// it gives back its header fields and its levels.
TEST(TemplateFiles, TemplateItemsHoldTemplateFiles)
{
    pellar::test::TestTempDir dir;
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    const UT_String previousName = preferences.m_templateName;
    const UT_String previousCopyright = preferences.m_copyright;
    preferences.m_templateName = UT_String(u"Ann");
    preferences.m_copyright = UT_String(u"(c) Me");
    Levels levels;
    // Both lists change hands through release(), so the Levels object no longer deletes them.
    const DD_DragObject drag(levels.levels.release(), levels.descriptors.release(), nullptr);
    const TB_ZarvexTemplate made(nullptr, UT_String(u"Walk.kvt"), drag);
    preferences.m_templateName = previousName;
    preferences.m_copyright = previousCopyright;
    EXPECT_EQ(made.GetArtistName().utf8(), "Ann");
    EXPECT_EQ(made.GetVersion(), "v4.5");

    const std::filesystem::path path = dir.path() / "Walk.kvt";
    {
        // The clone is a new array that the caller owns. The file stream is a temporary, so the
        // file is complete and closed before the template is opened from it.
        std::unique_ptr<char[]> bytes(made.CloneFileBuffer());
        std::ofstream(path, std::ios::binary).write(bytes.get(), made.GetSize());
    }
    const TB_ZarvexTemplate opened(nullptr, UT_String(u"Walk.kvt"), PL_FileSpec(UT_String(path.string().c_str())));
    EXPECT_EQ(opened.GetStoreVersion(), 58);
    // The preferences have their old values again by now, so the name can only have come from the
    // file.
    EXPECT_EQ(opened.GetArtistName().utf8(), "Ann");
    EXPECT_EQ(opened.GetCopyright().utf8(), "(c) Me");
    DD_DragLevelList* read = nullptr;
    DD_DragLevelDescriptorList* descriptors = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
    opened.GetDragLevelList(read, descriptors, bitmaps, 0);
    std::unique_ptr<DD_DragLevelList> ownedLevels(read);
    std::unique_ptr<DD_DragLevelDescriptorList> ownedDescriptors(descriptors);
    std::unique_ptr<DD_DragBmpList> ownedBitmaps(bitmaps);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CountLevel(), 1u);
    EXPECT_EQ(read->GetName().utf8(), "Walk");
    EXPECT_NE(descriptors, nullptr);
}

namespace {

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Creates missing parent folders, so a test can name a file in the cache before the cache
    // folder exists.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The folder belongs to the process and not to one test: files stay there after a test ends, so
// tests overwrite or remove the names they rely on.
std::filesystem::path CacheFolder()
{
    return std::filesystem::path(UT_Cache::Instance()->GetPrivateCacheFolder().utf8());
}

struct SectionEntry
{
    std::string name;
    std::string bytes;
    // Lets whole vectors of entries be compared, in order, by EXPECT_EQ.
    bool operator==(const SectionEntry& o) const { return name == o.name && bytes == o.bytes; }
};

// The bitmap section after the body of a current template file; the file
// must end with it.
std::vector<SectionEntry> ReadSection(const std::filesystem::path& path)
{
    const auto memory = MemoryOf(FileBytes(path));
    CPersistentStore in(memory.get(), false);
    TB_ZarvexTemplateReader header(in, TB_ZarvexTemplateReader::kHeader);
    EXPECT_TRUE(header.IsValid());
    // The body is skipped by reading as many bytes as the header names. Store and memory file
    // share one position, so the next value read through the store is the entry count.
    std::vector<char> body(header.GetBodySize());
    memory->Read(body.data(), uint32_t(body.size()));
    uint32_t count = 0;
    in >> count;
    std::vector<SectionEntry> entries;
    // An entry is a name, a length and then that many raw bytes, for example a.png, 3, AAA. A
    // bitmap that was not found is kept as an entry with an empty name and length 0.
    for (uint32_t i = 0; i < count; ++i) {
        UT_String name;
        uint32_t length = 0;
        in >> name >> length;
        std::string bytes(length, '\0');
        memory->Read(bytes.data(), length);
        entries.push_back({name.utf8(), bytes});
    }
    EXPECT_EQ(in.Remaining(), 0u) << "exactly one section";
    return entries;
}

// A template item holding one level and `bitmaps`.
std::unique_ptr<TB_ZarvexTemplate> TemplateWith(DD_DragBmpList* bitmaps)
{
    Levels levels;
    // The bitmap list goes to the drag object together with the levels, so the caller must not
    // delete it.
    const DD_DragObject drag(levels.levels.release(), levels.descriptors.release(), bitmaps);
    return std::make_unique<TB_ZarvexTemplate>(nullptr, UT_String(u"Walk.kvt"), drag);
}

UT_String Text(const std::filesystem::path& path)
{
    return UT_String(path.string().c_str());
}

} // namespace

// The section takes each bitmap from this process's cache (by path or by
// name) or from the open project; a file anywhere else, or one missing, is
// an empty entry. Saving a template read from such a file again writes the
// same single section.
TEST(TemplateFiles, SavedFilesCarryOneSectionOfTheBitmapsFoundInAllowedPlaces)
{
    pellar::test::TestTempDir dir;
    const std::filesystem::path cache = CacheFolder();
    WriteFile(cache / "a.png", "AAA");
    WriteFile(cache / "b.png", "BB");
    WriteFile(dir.path() / "secret.png", "SECRET");
    auto* bitmaps = new DD_DragBmpList;
    // The key is the path the drawing uses and the source is where the picture came from. The
    // first case is found by its full path in the cache and the second by its file name there; the
    // third and fourth point to a real file outside the allowed places, and the last exists
    // nowhere.
    const struct
    {
        UT_String key;
        UT_String source;
        SectionEntry expected;
    } cases[] = {
        {Text(cache / "a.png"), u"/nowhere/a.png", {"a.png", "AAA"}},
        {u"/other/cache/b.png", u"/nowhere/b.png", {"b.png", "BB"}},
        {u"/other/c.png", Text(dir.path() / "secret.png"), {"", ""}},
        {Text(dir.path() / "secret.png"), u"/nowhere/d.png", {"", ""}},
        {u"/other/missing.png", u"/nowhere/missing.png", {"", ""}},
    };
    // Sorted by key, because the section lists its entries in key order and not in the order they
    // were added.
    std::map<UT_String, SectionEntry> expected;
    for (const auto& c : cases) {
        bitmaps->AddBmpPath(c.key, c.source);
        expected[c.key] = c.expected;
    }
    const auto made = TemplateWith(bitmaps);
    // The paths are kept even for bitmaps that will be saved as empty entries.
    EXPECT_EQ(made->GetBitmapPaths().size(), 5u);

    const std::filesystem::path first = dir.path() / "first.kvt";
    made->SaveTemplateToDisk(PL_FileSpec(Text(first)));
    std::vector<SectionEntry> inOrder;
    for (const auto& e : expected)
        inOrder.push_back(e.second);
    EXPECT_EQ(ReadSection(first), inOrder);

    const TB_ZarvexTemplate opened(nullptr, UT_String(u"Walk.kvt"), PL_FileSpec(Text(first)));
    // The section is not part of the item's own bytes, so reading a saved file back does not make
    // the template larger.
    EXPECT_EQ(opened.GetSize(), made->GetSize()) << "the bytes end with the body";
    EXPECT_EQ(opened.GetBitmapPaths().size(), 5u);
    const std::filesystem::path second = dir.path() / "second.kvt";
    opened.SaveTemplateToDisk(PL_FileSpec(Text(second)));
    // If the section were kept as part of the body, the second file would carry it twice and the
    // bytes would differ.
    EXPECT_EQ(FileBytes(second), FileBytes(first));
}

// Extraction writes the section's bitmaps into the cache by name, keeps
// files already there, and never writes outside it; a section that claims
// more bytes than the file holds is a warning.
TEST(TemplateFiles, ExtractionFillsOnlyTheCacheAndKeepsWhatIsThere)
{
    pellar::test::TestTempDir dir;
    const std::filesystem::path cache = CacheFolder();
    WriteFile(cache / "keep.png", "OLD");
    std::error_code error;
    // Removes what an earlier run may have left, since a file already there would be kept and
    // FRESH never written. The error argument keeps a missing file from throwing.
    std::filesystem::remove(cache / "fresh.png", error);
    std::string bytes = WriteTemplate(58, "v4.5");
    DB_MemFile section;
    {
        CPersistentStore out(&section, true);
        // The two names with a slash lead out of the cache or into a subfolder; both are skipped
        // without a message, and the entries around them are still handled.
        const struct
        {
            const char16_t* name;
            std::string content;
        } entries[] = {
            {u"keep.png", "NEW"},
            {u"fresh.png", "FRESH"},
            {u"../escaped.png", "EVIL"},
            {u"sub/escaped.png", "EVIL"},
            {u"", ""},
        };
        // Count first, then name, length and bytes for each entry, the same layout ReadSection
        // takes apart.
        out << uint32_t(std::size(entries));
        for (const auto& e : entries) {
            out << UT_String(e.name) << uint32_t(e.content.size());
            out.StoreBuffer(reinterpret_cast<const unsigned char*>(e.content.data()), uint32_t(e.content.size()));
        }
    }
    // WriteTemplate ends with the body, so the section lands directly behind it, where extraction
    // looks for it.
    bytes.append(reinterpret_cast<const char*>(section.GetBuffer()), section.GetLength());
    WriteFile(dir.path() / "Walk.kvt", bytes);

    tbtest::RecordingMessages messages;
    UT_MsgHandlerSetter handler(&messages);
    TB_ZarvexTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(Text(dir.path() / "Walk.kvt")));
    EXPECT_EQ(FileBytes(cache / "keep.png"), "OLD");
    EXPECT_EQ(FileBytes(cache / "fresh.png"), "FRESH");
    EXPECT_FALSE(std::filesystem::exists(cache.parent_path() / "escaped.png"));
    EXPECT_FALSE(std::filesystem::exists(cache / "sub"));
    // Skipped names and files already in the cache are normal cases and raise no warning.
    EXPECT_TRUE(messages.texts.empty());

    // A length beyond the file: nothing written, one warning.
    std::filesystem::remove(cache / "fresh.png", error);
    // Thirty bytes fewer cuts into the section and leaves header and body whole, so the failure
    // comes from an entry and not from the header.
    WriteFile(dir.path() / "Cut.kvt", bytes.substr(0, bytes.size() - 30));
    TB_ZarvexTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(Text(dir.path() / "Cut.kvt")));
    // The first extraction recorded nothing, so this single text belongs to the cut file.
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(cache / "escaped.png"));
}

namespace {

// Opens every template as an animation of one peg.
bool OpenAsAnimation(TB_TemplateNode&, CDopeSheetObj& scene, AS_SPCompositionOrder&, CAnimationSetObj*,
    const DD_DropMode&, const AS_COVisIdx&, int, bool, bool)
{
    // One level is enough for the scene to have content that can be written out as a template
    // again; the return value reports that opening worked.
    scene.AddLevel(AS_PegLevelObj::BuildLevel(UT_String(u"Peg"), scene.GetNextLevelId()));
    return true;
}

} // namespace

// A template of an older version is rewritten at the current version when
// its catalogue is saved; its bytes are not kept afterwards.
TEST(TemplateFiles, OlderTemplatesAreConvertedWhenTheirCatalogueIsSaved)
{
    pellar::test::TestTempDir dir;
    tbtest::CurrentProject project;
    // Conversion opens the old template through this installed function and stores the resulting
    // scene, so it has to be in place before the catalogue is saved.
    TB_InstallTemplateDrop(&OpenAsAnimation);
    // Store version 57 with its matching text, one step behind the current 58, which is what makes
    // the item due for conversion.
    WriteFile(dir.path() / "Walk.kvt", WriteTemplate(57, "v4.0"));
    TB_CatalogRootNode root(UT_String(u"Lib"));
    root.SetTemplateFolder(tbtest::Spec(dir.path()));
    auto* item = new TB_ZarvexTemplate(&root, UT_String(u"Walk.kvt"), false);
    // The save path is relative to the template folder set on the root, so together they name the
    // file written above.
    item->SetSavePath(UT_String(u"Walk.kvt"));
    root.AddChild(item);

    CDatabaseManager::StoreTemplateRoot(tbtest::Spec(dir.path() / "Lib.kvc"), &root);
    // The function is global, so it is uninstalled as soon as the save is done and does not affect
    // other tests.
    TB_InstallTemplateDrop(nullptr);
    // Looks at the bytes on disk, so the check holds for the rewritten file itself and not just
    // for what the item says about its version.
    const auto memory = MemoryOf(FileBytes(dir.path() / "Walk.kvt"));
    CPersistentStore in(memory.get(), false);
    TB_ZarvexTemplateReader header(in, TB_ZarvexTemplateReader::kHeader);
    EXPECT_TRUE(header.IsValid());
    EXPECT_EQ(header.GetFileVersion(), "v4.5");
    EXPECT_EQ(item->GetStoreVersion(), 58);
    EXPECT_FALSE(item->HasData()) << "an unmodified item lets go of its bytes";
}

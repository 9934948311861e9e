/*
 * Checks how BM_QYRBitmap records are stored, loaded, saved into a project and reopened. A stored
 * record holds either two paths, one of a temporary cache copy and one of a project file, or the
 * pixels inline. Store writes the cache copy, while Save enters a move in the save log if one is
 * held, and ReleaseSaveLog carries it out. The fixture supplies a project folder, hand-written
 * record streams and a way to empty the cache as after a restart. Cache, save log and project root
 * are shared by the whole process, so the order of these calls matters.
 */
#include "BM_QYRBitmap.h"

#include "BM_PixelMap.h"
#include "BM_System.h"
#include "BM_TestBitmapDrawing.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_SaveLogFileOps.h"
#include "PL_FilePath.h"
#include "TestTempDir.h"
#include "UT_Cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using bmtest::TestProject;

UT_String Text(const fs::path& path)
{
    return UT_String(path.string().c_str());
}

PL_FileSpec Spec(const fs::path& path)
{
    return PL_FileSpec(Text(path));
}

// The caller gets a plain pointer and hands it on to a record or to WriteImage, which then owns
// the map. Only whole pixel bytes are filled and padding is left alone, which suits the 24-bit and
// 32-bit formats used here.
template <class P> BM_PixelMap<P>* RandomMap(unsigned w, unsigned h, unsigned seed)
{
    auto* map = new BM_PixelMap<P>(w, h);
    std::mt19937 random(seed);
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* bytes = map->GetBufferStart();
    const unsigned used = w * BM_BitsPerPixel<P> / 8;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < used; ++x)
            bytes[y * map->GetBytesPerRow() + x] = uint8_t(random());
    return map;
}

// A missing bitmap gives an empty vector, so a lost image shows up as a difference from a filled
// one and not as a crash.
std::vector<unsigned char> Pixels(const BM_Bitmap* bitmap)
{
    if (!bitmap)
        return {};
    BM_Bitmap::BufferRef ref;
    bitmap->GetRef(ref, true);
    const unsigned char* bytes = bitmap->GetBufferStart();
    return bytes ? std::vector<unsigned char>(bytes, bytes + bitmap->GetDataSize()) : std::vector<unsigned char>();
}

// Finds the shared cache's entry by the bitmap's id. The record must already hold a bitmap,
// because the pointer is followed at once.
const UT_Cache::UT_CachedObjInfo* CacheRecord(const BM_QYRBitmap& record)
{
    return UT_Cache::Instance()->FindRecord(record.GetBitmap()->GetCacheablePtr().Id());
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every regular file below `root` by relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
    return files;
}

// The counter and the flag belong to the test, because the record deletes its hook and the test
// still has to read the results afterwards.
class CountingHook : public BM_QYRBitmapHook
{
public:
    CountingHook(int& count, bool* deleted = nullptr)
        : m_count(count)
        , m_deleted(deleted)
    { }
    ~CountingHook() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    void NotifyChange() override { ++m_count; }

private:
    int& m_count;
    bool* m_deleted;
};

// Reports its own deletion through a flag in the test, so ownership can be checked without
// touching a map that may be gone.
class TrackedMap : public BM_PixelMap<BM_PixelRgb24>
{
public:
    explicit TrackedMap(bool& deleted)
        : BM_PixelMap<BM_PixelRgb24>(2, 2)
        , m_deleted(deleted)
    { }
    ~TrackedMap() override { m_deleted = true; }

private:
    bool& m_deleted;
};

// Fails the first rename or copy whose target has the given name.
class FailOnceFileOps : public DB_SaveLogFileOps
{
public:
    FailOnceFileOps(bool rename, const char* name)
        : m_rename(rename)
        , m_name(name)
    { }
    int Rename(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        // The kind of operation is tested before Hit, so a copy to the same name does not use up
        // the single failure meant for a rename. EIO is returned without touching the disk.
        return m_rename && Hit(to) ? EIO : DB_SaveLogFileOps::Rename(from, to);
    }
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return !m_rename && Hit(to) ? EIO : DB_SaveLogFileOps::Copy(from, to);
    }

    // Lets a test make sure that the failure was really reached; without it, a name that never
    // matches would go unnoticed.
    bool m_failed = false;

private:
    bool Hit(const PL_FileSpec& to)
    {
        // A copy reaches its name through a temporary file beside it.
        const UT_String name = to.GetName(true);
        // Once the failure has happened, later operations on the same name go through, including
        // those that clean up after it.
        if (m_failed || (name != m_name && name != m_name + u".new"))
            return false;
        m_failed = true;
        return true;
    }
    bool m_rename;
    UT_String m_name;
};

// The root provider is installed as the address of a plain function, which can carry no state, so
// the folder it answers with is kept here.
PL_FileSpec g_root;
PL_FileSpec CurrentRoot()
{
    return g_root;
}

// Gives each test a temporary project folder and makes it the current project root. The helpers
// build record streams, either through Store or by hand, and load them into records. Others write
// images, run a complete save and imitate a restart.
class BMQYRBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_project);
        // Set before the provider is installed, so that it never answers with the folder of an
        // earlier test.
        g_root = Spec(m_project);
        m_previousProvider = CDatabaseManager::SetProjectRootProvider(&CurrentRoot);
    }
    // Puts back the provider found at the start, also when a test has replaced it in between.
    void TearDown() override { CDatabaseManager::SetProjectRootProvider(m_previousProvider); }

    // The record's body as stored (file version 58).
    static std::unique_ptr<DB_MemFile> Stored(const BM_QYRBitmap& record)
    {
        auto file = std::make_unique<DB_MemFile>();
        CPersistentStore store(file.get(), false);
        record.Store(store);
        return file;
    }
    // Writes the stream by hand, bypassing Store, so that tests can make old versions and broken
    // records that Store would not produce.
    static std::unique_ptr<DB_MemFile> Written(const std::function<void(CPersistentStore&)>& write)
    {
        auto file = std::make_unique<DB_MemFile>();
        CPersistentStore store(file.get(), false);
        write(store);
        return file;
    }
    static void LoadInto(BM_QYRBitmap& record, DB_MemFile& file, int32_t version = 58)
    {
        // Rewinding first lets one stream be loaded several times. The version has to be set
        // before Load, because it decides which fields are expected.
        file.Reset();
        CPersistentStore store(file, false);
        store.SetFileVersion(version);
        record.Load(store);
    }
    static std::unique_ptr<DB_MemFile> PathRecord(const UT_String& temporary, const UT_String& project)
    {
        // The leading false marks a record of paths; the temporary path comes before the project
        // path.
        return Written([&](CPersistentStore& s) { s << false << temporary << project; });
    }
    // The memory and disk caches of a new run: nothing of this one remains.
    static void RestartCache() { UT_Cache::Instance()->OnAppClosing(); }
    static UT_String PrivateFolder()
    {
        UT_Cache::Instance()->GetNextCacheFileName(); // makes the folder
        return UT_Cache::Instance()->GetPrivateCacheFolder();
    }
    fs::path WriteImage(const fs::path& path, BM_Bitmap* bitmap)
    {
        // Takes over the bitmap, so callers can pass a new map directly and it is freed even if
        // saving fails.
        std::unique_ptr<BM_Bitmap> owned(bitmap);
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(BM_System::Save(Spec(path), *owned, "tga", 0));
        return path;
    }
    // A save as the document runs it: true when stored and committed.
    static bool SaveProject(TestProject& project, const fs::path& folder)
    {
        // Both logs are held before storing begins. With the save log held, bitmap saves are only
        // registered, and the files change when it is released.
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(Spec(folder), &project);
        errors.Dec();
        // Released first in the expression, because with the operands swapped a failed store would
        // skip the release.
        return CDatabaseManager::ReleaseSaveLog(journal) && stored;
    }
    static fs::path ProjectFile(const fs::path& folder)
    {
        // Looks only at the folder itself, so images in its Bitmap folder are not taken for the
        // project file. The path is empty if there is none.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                return entry.path();
        return {};
    }

    pellar::test::TestTempDir m_dir;
    // Built from m_dir, so it has to stay declared after it.
    fs::path m_project = m_dir.path() / "project";
    CDatabaseManager::ProjectRootProvider m_previousProvider = nullptr;
};

TEST_F(BMQYRBitmapTest, IsRegisteredAs401AndLoadsDynamically)
{
    uint16_t id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindClassIdByName("BM_QYRBitmap", id));
    EXPECT_EQ(id, 401);

    BM_QYRBitmap record(RandomMap<BM_PixelRgb24>(3, 2, 1));
    DB_MemFile file;
    CPersistentStore(file, false).StoreObject(&record);
    file.Reset();
    // The call is not told which class to create, so the class has to come from what StoreObject
    // wrote.
    std::unique_ptr<CPersistentObjBase> loaded(CPersistentStore(file, false).LoadDynamic());
    auto* copy = dynamic_cast<BM_QYRBitmap*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Pixels(copy->GetBitmap()), Pixels(record.GetBitmap()));
}

TEST_F(BMQYRBitmapTest, StoreWritesThePathsOfAFreshCacheCopyAndListsThem)
{
    BM_QYRBitmap record(RandomMap<BM_PixelRgb24>(5, 3, 2));
    auto file = std::make_unique<DB_MemFile>();
    // Not done through Stored, because the store itself is needed at the end for its list of
    // paths.
    CPersistentStore store(file.get(), false);
    record.Store(store);

    file->Reset();
    CPersistentStore reader(file.get(), false);
    bool isInline = true;
    UT_String temporary, project;
    reader >> isInline >> temporary >> project;
    EXPECT_FALSE(isInline);
    // The flag and the two paths are the whole record; nothing follows them.
    EXPECT_EQ(file->Remaining(), 0u);
    // The bitmap was never saved into a project, so only the temporary path is filled.
    EXPECT_TRUE(project.empty());
    EXPECT_TRUE(fs::is_regular_file(temporary.utf8()));
    EXPECT_EQ(temporary.compare(0, PrivateFolder().size(), PrivateFolder()), 0);
    // The list maps the temporary path to the project path, here a single pair with an empty
    // second part.
    EXPECT_EQ(store.m_bitmapPaths, (std::map<UT_String, UT_String> {{temporary, project}}));
}

// A record naming a cache copy that does not exist would read back empty.
TEST_F(BMQYRBitmapTest, BitmapWhosePixelsCannotBeWrittenIsNeitherStoredNorSaved)
{
    // Rows of 3 x 3 bytes are padded to 12. The vector keeps the memory, which the map only
    // borrows.
    std::vector<unsigned char> bytes(12 * 2, 0x11);
    // The caches never write bytes the bitmap does not own.
    BM_QYRBitmap record(new BM_PixelMap<BM_PixelRgb24>(bytes.data(), 3, 2, false));
    EXPECT_THROW(Stored(record), DB_Exception);
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    // Save reports the failure as false where Store throws, and it must not leave a move of a
    // missing file in the save log.
    EXPECT_FALSE(record.Save(Spec(m_project / "g.tga")));
    EXPECT_TRUE(journal->GetEntries().empty());
}

// Undo snapshots, the clipboard and drag data inside one run.
TEST_F(BMQYRBitmapTest, ExistingTemporaryFileIsLoadedAsCachedAndTemporaryFile)
{
    BM_QYRBitmap original(RandomMap<BM_PixelRgba32>(4, 3, 3));
    const auto file = Stored(original);
    const UT_String temporary = CacheRecord(original)->m_temporaryFilePath;

    int notified = 0;
    BM_QYRBitmap copy;
    copy.SetHook(new CountingHook(notified));
    LoadInto(copy, *file);
    ASSERT_NE(copy.GetBitmap(), nullptr);
    // The copy takes over the existing file in both roles and needs no second one. The original is
    // still alive, so its file is still there.
    EXPECT_EQ(CacheRecord(copy)->m_cachedFilePath, temporary);
    EXPECT_EQ(CacheRecord(copy)->m_temporaryFilePath, temporary);
    EXPECT_EQ(Pixels(copy.GetBitmap()), Pixels(original.GetBitmap()));
    EXPECT_GE(notified, 1);
}

// After a restart the bitmap comes from its project file and gets a cache
// copy under the stored copy's name in the new process's folder.
TEST_F(BMQYRBitmapTest, AfterARestartTheProjectFileGivesACacheCopyOfTheSameName)
{
    const PL_FileSpec projectFile = Spec(m_project / "a.tga");
    std::vector<unsigned char> pixels;
    std::unique_ptr<DB_MemFile> file;
    UT_String oldFolder, temporary;
    {
        BM_QYRBitmap original(RandomMap<BM_PixelRgb24>(7, 5, 4));
        ASSERT_TRUE(original.Save(projectFile)); // no save running: carried out at once
        ASSERT_TRUE(fs::is_regular_file(projectFile.GetUTF8Path()));
        // Stored after Save, so the record names the project file as well as the cache copy.
        file = Stored(original);
        pixels = Pixels(original.GetBitmap());
        temporary = CacheRecord(original)->m_temporaryFilePath;
        oldFolder = PrivateFolder();
    }
    // The original is already destroyed here. Only the stream, the project file and the values
    // copied out of the block are left.
    RestartCache();

    BM_QYRBitmap loaded;
    LoadInto(loaded, *file);
    ASSERT_NE(loaded.GetBitmap(), nullptr);
    const UT_String cached = CacheRecord(loaded)->m_cachedFilePath;
    EXPECT_NE(PrivateFolder(), oldFolder);
    // The old temporary path no longer leads to a file, but its name is still used, now inside the
    // new folder.
    EXPECT_EQ(cached, PrivateFolder() + PL_FileSpec(temporary).GetName(true));
    EXPECT_TRUE(fs::is_regular_file(cached.utf8()));
    EXPECT_EQ(Pixels(loaded.GetBitmap()), pixels);
}

// Paths come from files, the clipboard and drag data; the file loaded would
// become the bitmap's cache file, which the cache later moves or deletes.
TEST_F(BMQYRBitmapTest, FilesOutsideTheCacheAndTheProjectAreNotLoaded)
{
    const fs::path outside = WriteImage(m_dir.path() / "outside" / "x.tga", RandomMap<BM_PixelRgb24>(2, 2, 5));
    const std::string outsideBytes = ReadAll(outside);
    const UT_String privateFolder = PrivateFolder();
    // Both links lie in a permitted folder and only their targets are outside, so comparing the
    // path's beginning is not enough.
    fs::create_symlink(outside, privateFolder.utf8() + "link.tga");
    fs::create_symlink(outside, m_project / "link.tga");
    UT_String climb = privateFolder;
    // Adds one step up for each folder. For /tmp/a/ the root and the empty part behind the last
    // slash are skipped, which leaves /tmp/a/../../ and so the root again.
    for (const auto& part : fs::path(privateFolder.utf8()))
        if (!part.empty() && part != "/")
            climb += u"../";
    // The leading slash is dropped because the climb already ends in one.
    climb += Text(outside).substr(1);

    const struct
    {
        const char* what;
        UT_String temporary;
        UT_String project;
    } cases[] = {
        {"temporary path anywhere", Text(outside), u""},
        {"project path anywhere", u"", Text(outside)},
        {"temporary path climbing out of the cache", climb, u""},
        {"temporary path linked out of the cache", privateFolder + u"link.tga", u""},
        {"project path climbing out of the project", u"", Text(m_project / ".." / "outside" / "x.tga")},
        {"project path linked out of the project", u"", Text(m_project / "link.tga")},
        {"relative project path", u"", u"outside/x.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int notified = 0;
        BM_QYRBitmap record;
        record.SetHook(new CountingHook(notified));
        const auto file = PathRecord(c.temporary, c.project);
        LoadInto(record, *file);
        // A refused path is no error: the load finishes, the record stays empty and the hook is
        // still told once.
        EXPECT_EQ(record.GetBitmap(), nullptr);
        EXPECT_EQ(notified, 1);
    }
    // The file must be neither moved nor changed by the refused loads.
    EXPECT_EQ(ReadAll(outside), outsideBytes);
}

TEST_F(BMQYRBitmapTest, ProjectFileInsideTheProjectIsLoaded)
{
    const fs::path image = WriteImage(m_project / "Bitmap" / "b.tga", RandomMap<BM_PixelRgba32>(3, 3, 6));
    BM_QYRBitmap record;
    const auto file = PathRecord(u"/nowhere/{gone}.tga", Text(image));
    LoadInto(record, *file);
    ASSERT_NE(record.GetBitmap(), nullptr);
    // The temporary path exists nowhere and its folder is ignored, but its file name still names
    // the new cache copy.
    EXPECT_EQ(CacheRecord(record)->m_cachedFilePath, PrivateFolder() + u"{gone}.tga");
    // The project file stays where it is: it was only read.
    EXPECT_TRUE(fs::is_regular_file(image));
}

TEST_F(BMQYRBitmapTest, InlinePixelLayoutFollowsDepthAndFileVersion)
{
    // Below version 32 the channels are stored in another order, hence Bgr24 and Argb32. The row
    // with depth 8 shows that such a record is read as 32 bits, with 3 x 4 bytes a row.
    const struct
    {
        int32_t version;
        int32_t depth;
        uint32_t format;
    } cases[] = {
        {31, 24, BM_PixelBgr24::kFormat},
        {31, 32, BM_PixelArgb32::kFormat},
        {32, 24, BM_PixelRgb24::kFormat},
        {32, 32, BM_PixelRgba32::kFormat},
        {57, 8, BM_PixelRgba32::kFormat},
        {58, 24, BM_PixelRgb24::kFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " depth " << c.depth);
        const int32_t width = 3, height = 2;
        const uint32_t row = 12; // 3 x 3 bytes padded to 12, or 3 x 4
        std::vector<unsigned char> bytes(row * height);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + 1);
        // The last three bytes of a 24-bit row are padding. They are cleared here because whole
        // rows are compared below.
        if (c.depth == 24)
            for (int y = 0; y < height; ++y)
                for (int x = 9; x < 12; ++x)
                    bytes[y * row + x] = 0;
        const auto file = Written([&](CPersistentStore& s) {
            // The flag for inline pixels exists only from version 58 on; older records begin with
            // the size.
            if (c.version >= 58)
                s << true;
            s << uint32_t(bytes.size()) << width << height << c.depth;
            s.StoreBuffer(bytes.data(), uint32_t(bytes.size()));
            s << true;
        });
        int notified = 0;
        BM_QYRBitmap record;
        record.SetHook(new CountingHook(notified));
        LoadInto(record, *file, c.version);
        // Reported with ADD_FAILURE and continue, since an ASSERT would leave the test and skip
        // the remaining cases.
        if (!record.GetBitmap()) {
            ADD_FAILURE() << "no bitmap read";
            continue;
        }
        EXPECT_EQ(record.GetBitmap()->GetPixelFormat(), c.format);
        EXPECT_EQ(record.GetWidth(), 3u);
        EXPECT_EQ(record.GetHeight(), 2u);
        EXPECT_EQ(Pixels(record.GetBitmap()), bytes);
        // Proves that the flag behind the pixels was read too; otherwise whatever follows the
        // record in a real file would be read one byte off.
        EXPECT_EQ(file->Remaining(), 0u);
        EXPECT_EQ(notified, 1);
    }
}

TEST_F(BMQYRBitmapTest, InlineSizeZeroReadsOnlyTheSizeAndKeepsTheRecord)
{
    for (const int32_t version : {57, 58}) {
        SCOPED_TRACE(version);
        const auto file = Written([&](CPersistentStore& s) {
            if (version >= 58)
                s << true;
            // The -1 is not part of the record. Its four bytes must still be there after loading,
            // which shows that reading stopped at the size.
            s << uint32_t(0) << int32_t(-1);
        });
        int notified = 0;
        BM_QYRBitmap record(RandomMap<BM_PixelRgb24>(2, 2, 7));
        record.SetHook(new CountingHook(notified));
        LoadInto(record, *file, version);
        EXPECT_EQ(file->Remaining(), 4u);
        EXPECT_EQ(record.GetWidth(), 2u);
        // The record kept its bitmap, so there is no change to announce.
        EXPECT_EQ(notified, 0);

        BM_QYRBitmap empty;
        LoadInto(empty, *file, version);
        EXPECT_EQ(empty.GetBitmap(), nullptr);
    }
}

TEST_F(BMQYRBitmapTest, EmptyRecordIsStoredAsInlineSizeZero)
{
    BM_QYRBitmap empty;
    const auto file = Stored(empty);
    // One byte for the flag and four for the size.
    EXPECT_EQ(file->GetLength(), 5u);
    BM_QYRBitmap loaded(RandomMap<BM_PixelRgb24>(2, 2, 8));
    LoadInto(loaded, *file);
    // Size zero means that there is nothing to load, not that the image is to be cleared, so the
    // record keeps its own.
    EXPECT_EQ(loaded.GetWidth(), 2u);
    EXPECT_EQ(file->Remaining(), 0u);
}

TEST_F(BMQYRBitmapTest, MalformedInlineRecordsAreRefusedAsStorageErrors)
{
    // Three 24-bit pixels pad to 12 bytes, so two rows need exactly 24; sizes 20 and 28 miss that
    // by one step of four. In the overflowing case a row is 0x1FFFFFFFC bytes, whose low 32 bits
    // equal the size given. In the case above the largest bitmap, 5000 x 5000 x 4 really is
    // 100000000, so comparing size and dimensions would let it pass.
    const struct
    {
        const char* what;
        uint32_t size;
        int32_t width, height, depth;
        uint32_t written; // pixel bytes actually present
        bool flag;
    } cases[] = {
        {"size below the rows", 20, 3, 2, 24, 20, true},
        {"size above the rows", 28, 3, 2, 24, 28, true},
        {"zero width", 4, 0, 1, 32, 4, true},
        {"negative height", 12, 3, -1, 32, 12, true},
        {"product overflowing", 0xFFFFFFFCu, 0x7FFFFFFF, 0x7FFFFFFF, 32, 0, false},
        {"above the largest bitmap", 100000000u, 5000, 5000, 32, 0, false},
        {"pixels cut short", 24, 3, 2, 24, 10, false},
        {"flag missing", 24, 3, 2, 24, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = Written([&](CPersistentStore& s) {
            s << true << c.size << c.width << c.height << c.depth;
            // The number of bytes written is separate from the size declared, so a record can
            // promise 24 bytes and hold 10.
            const std::vector<unsigned char> pixels(c.written, 0x5A);
            s.StoreBuffer(pixels.data(), c.written);
            if (c.flag)
                s << false;
        });
        int notified = 0;
        BM_QYRBitmap record(RandomMap<BM_PixelRgb24>(2, 2, 9));
        record.SetHook(new CountingHook(notified));
        EXPECT_THROW(LoadInto(record, *file), DB_Exception);
        // The old image is still there and nobody was notified, so a record is replaced only after
        // the whole stream was read.
        EXPECT_EQ(record.GetWidth(), 2u);
        EXPECT_EQ(notified, 0);
    }
}

TEST_F(BMQYRBitmapTest, SaveRegistersAMoveUnlessTheProjectFileIsTheCachedFile)
{
    const fs::path image = WriteImage(m_project / "c.tga", RandomMap<BM_PixelRgb24>(3, 3, 10));
    BM_QYRBitmap record;
    ASSERT_TRUE(record.Load(Spec(image), true, false, u""));
    // Loaded this way, the file in the project is the cached file and the project file at once.
    EXPECT_EQ(CacheRecord(record)->m_projectFilePath, Text(image));

    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    EXPECT_TRUE(record.Save(Spec(image)));
    // Source and target are the same file, so saving succeeds without an entry.
    EXPECT_TRUE(journal->GetEntries().empty());

    const PL_FileSpec target = Spec(m_project / "d.tga");
    EXPECT_TRUE(record.Save(target));
    ASSERT_EQ(journal->GetEntries().size(), 1u);
    EXPECT_EQ(journal->GetEntries()[0].m_operation, DB_SaveLog::kMoveCachedFile);
    EXPECT_EQ(journal->GetEntries()[0].m_first, Spec(image));
    EXPECT_EQ(journal->GetEntries()[0].m_second, target);
    // While the save log is held, the move is only planned and the target does not exist.
    EXPECT_FALSE(fs::exists(target.GetUTF8Path()));

    EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    // The release has carried out the move. The comparison reads the source again, so it has to be
    // in place still.
    EXPECT_EQ(ReadAll(target.GetUTF8Path()), ReadAll(image));
    // After the commit the cache follows the bitmap to its new file, which the next save then
    // finds as its starting point.
    EXPECT_EQ(CacheRecord(record)->m_cachedFilePath, target.GetFilePath());
    EXPECT_EQ(CacheRecord(record)->m_projectFilePath, target.GetFilePath());
}

TEST_F(BMQYRBitmapTest, SaveWritesTheTemporaryCopyOfABitmapNeverCached)
{
    BM_QYRBitmap empty;
    EXPECT_FALSE(empty.Save(Spec(m_project / "e.tga")));

    BM_QYRBitmap record(RandomMap<BM_PixelRgba32>(2, 3, 11));
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    // The pixels exist only in memory, so Save first writes them to a temporary file and then
    // registers that file as the source of the move.
    EXPECT_TRUE(record.Save(Spec(m_project / "e.tga")));
    ASSERT_EQ(journal->GetEntries().size(), 1u);
    const PL_FileSpec& from = journal->GetEntries()[0].m_first;
    EXPECT_EQ(from.GetFilePath(), CacheRecord(record)->m_temporaryFilePath);
    EXPECT_TRUE(fs::is_regular_file(from.GetUTF8Path()));
    // Stops the registered move from being carried out when the log is let go at the end of the
    // test.
    journal->SetAborted(true);
}

TEST_F(BMQYRBitmapTest, LoadFromAFileKeepsTheRecordWhenTheFileIsNoImage)
{
    const fs::path junk = m_dir.path() / "junk.tga";
    std::ofstream(junk) << "not an image";
    const fs::path image = WriteImage(m_dir.path() / "in.tga", RandomMap<BM_PixelRgb24>(4, 2, 12));

    int notified = 0;
    BM_QYRBitmap record(RandomMap<BM_PixelRgb24>(2, 2, 13));
    record.SetHook(new CountingHook(notified));
    // A file that cannot be read gives false and no exception; the facade turns such a failure
    // into one.
    EXPECT_FALSE(record.Load(Spec(junk), true, false, u""));
    EXPECT_EQ(record.GetWidth(), 2u);
    EXPECT_EQ(notified, 0);

    // Without a path of its own the image gets a cache copy at once.
    ASSERT_TRUE(record.Load(Spec(image), false, false, u""));
    EXPECT_EQ(record.GetWidth(), 4u);
    EXPECT_EQ(notified, 1);
    const UT_String cached = CacheRecord(record)->m_cachedFilePath;
    // The path starts with the private cache folder, so the cache does not work on the file that
    // was imported.
    EXPECT_EQ(cached.compare(0, PrivateFolder().size(), PrivateFolder()), 0);
    EXPECT_TRUE(fs::is_regular_file(cached.utf8()));
}

TEST_F(BMQYRBitmapTest, UpdatePathRecordsTheFileAsTemporaryOrProjectFile)
{
    const fs::path image = WriteImage(m_project / "f.tga", RandomMap<BM_PixelRgb24>(2, 2, 14));
    // The same seed gives the drawing the pixels that are in the file, as after a real save.
    GR_BitmapDrawingObj drawing(new BM_QYRBitmap(RandomMap<BM_PixelRgb24>(2, 2, 14)));
    const BM_QYRBitmap& record = *drawing.GetBitmap();

    // The last argument chooses the role: false records the project file, true the temporary one.
    // The first call also makes the file the cached one.
    EXPECT_TRUE(CDatabaseManager::UpdateBitmapPath(Spec(image), &drawing, false));
    EXPECT_EQ(CacheRecord(record)->m_cachedFilePath, Text(image));
    EXPECT_EQ(CacheRecord(record)->m_projectFilePath, Text(image));
    EXPECT_TRUE(CDatabaseManager::UpdateBitmapPath(Spec(image), &drawing, true));
    EXPECT_EQ(CacheRecord(record)->m_temporaryFilePath, Text(image));
}

TEST_F(BMQYRBitmapTest, AssignOfTheSameBitmapNotifiesAndDeletesNothing)
{
    // Declared before the record, because the second map writes its flag when the record is
    // destroyed at the end.
    bool firstDeleted = false, secondDeleted = false, hookDeleted = false;
    int notified = 0;
    auto* first = new TrackedMap(firstDeleted);
    BM_QYRBitmap record(first);
    record.SetHook(new CountingHook(notified, &hookDeleted));

    // The record already owns this map. Deleting the old bitmap before comparing the pointers
    // would leave it with a dead one.
    record.Assign(first);
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(notified, 1);

    record.Assign(new TrackedMap(secondDeleted));
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(notified, 2);

    int other = 0;
    record.SetHook(new CountingHook(other));
    // Setting a new hook deletes the former one, so from here on only the new counter may rise.
    EXPECT_TRUE(hookDeleted);
    record.NotifyChange();
    EXPECT_EQ(other, 1);
    EXPECT_FALSE(secondDeleted);
}

TEST_F(BMQYRBitmapTest, FacadeBitmapFailuresAreLoggedAndThrownWithTheFileName)
{
    const fs::path junk = m_dir.path() / "junk.tga";
    std::ofstream(junk) << "not an image";
    // One drawing has a record without a bitmap, the other has no record at all. Both must end in
    // the same message.
    GR_BitmapDrawingObj empty(new BM_QYRBitmap);
    GR_BitmapDrawingObj without;

    const struct
    {
        const char* what;
        // A std::function lets facade calls with different arguments and results stand in one
        // table.
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"store of an empty record", [&] { CDatabaseManager::StoreBitmapObj(Spec(m_project / "s.tga"), &empty); },
            "Cannot save the image \"s.tga\"."},
        {"store of a drawing without record",
            [&] { CDatabaseManager::StoreBitmapObj(Spec(m_project / "s.tga"), &without); },
            "Cannot save the image \"s.tga\"."},
        {"path update of an empty record",
            [&] { CDatabaseManager::UpdateBitmapPath(Spec(m_project / "u.tga"), &empty, true); },
            "Cannot save the image \"u.tga\"."},
        {"load of a file that is no image", [&] { CDatabaseManager::LoadBitmapObj(Spec(junk), &empty); },
            "Cannot load the image \"junk.tga\"."},
        {"load of a missing file", [&] { CDatabaseManager::LoadBitmapObj(Spec(m_project / "none.tga"), &empty); },
            "Cannot load the image \"none.tga\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so that the messages compared below come from this case alone.
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        const UT_String expected(c.message);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const DB_Exception& e) {
            EXPECT_EQ(e.GetMessage(), expected);
        }
        // Exactly one message, with the same text as the exception: a failure passing through
        // several layers must not be logged twice.
        EXPECT_EQ(errors->GetMessages(), std::vector<UT_String> {expected});
    }
}

// The whole way: the project is saved through the journal, this run's cache
// goes, and the reopened project shows the same pixels.
TEST_F(BMQYRBitmapTest, SavedProjectReopensWithTheSamePixelsAfterARestart)
{
    std::vector<std::vector<unsigned char>> pixels;
    {
        TestProject project;
        project.m_drawings.emplace_back(
            u"a.tga", std::make_unique<GR_BitmapDrawingObj>(new BM_QYRBitmap(RandomMap<BM_PixelRgb24>(7, 5, 15))));
        project.m_drawings.emplace_back(
            u"b.tga", std::make_unique<GR_BitmapDrawingObj>(new BM_QYRBitmap(RandomMap<BM_PixelRgba32>(4, 6, 16))));
        // Copied before saving, while the pixels are certainly those that were generated.
        for (const auto& [name, drawing] : project.m_drawings)
            pixels.push_back(Pixels(drawing->GetBitmap()->GetBitmap()));
        ASSERT_TRUE(SaveProject(project, m_project));
    }
    EXPECT_TRUE(fs::is_regular_file(m_project / "Bitmap" / "a.tga"));
    EXPECT_TRUE(fs::is_regular_file(m_project / "Bitmap" / "b.tga"));
    // The project and its records are gone already, so none of their bitmaps refers to files of
    // the emptied cache.
    RestartCache();

    // With no provider and an empty root, loading has to work out the project folder from the file
    // it is given.
    CDatabaseManager::SetProjectRootProvider(nullptr);
    g_root = PL_FileSpec();
    TestProject loaded;
    ASSERT_TRUE(CDatabaseManager::LoadAnimationSet(Spec(ProjectFile(m_project)), &loaded));
    // The loop indexes two drawings, so any other number has to end the test here.
    ASSERT_EQ(loaded.m_drawings.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Pixels(loaded.m_drawings[i].second->GetBitmap()->GetBitmap()), pixels[i]);
}

TEST_F(BMQYRBitmapTest, FailedCommitLeavesThePreviousProjectAsItWas)
{
    const struct
    {
        const char* what;
        bool rename;
        const char* name; // null: the project file
    } cases[] = {
        {"rename of the project file", true, nullptr},
        {"copy of a new image", false, "c.tga"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, so what one leaves behind cannot affect the next.
        const fs::path folder = m_dir.path() / ("p" + std::to_string(index++));
        TestProject project;
        project.m_drawings.emplace_back(
            u"a.tga", std::make_unique<GR_BitmapDrawingObj>(new BM_QYRBitmap(RandomMap<BM_PixelRgb24>(3, 3, 17))));
        if (!SaveProject(project, folder)) {
            ADD_FAILURE() << "the first save failed";
            continue;
        }
        const auto before = Snapshot(folder);
        // The project file and its single image.
        EXPECT_EQ(before.size(), 2u);

        project.m_drawings.emplace_back(
            u"c.tga", std::make_unique<GR_BitmapDrawingObj>(new BM_QYRBitmap(RandomMap<BM_PixelRgb24>(5, 2, 18))));
        // The name of the project file is chosen by the save itself, so it is looked up after the
        // first one.
        const std::string name = c.name ? c.name : ProjectFile(folder).filename().string();
        FailOnceFileOps ops(c.rename, name.c_str());
        DB_SaveLogFileOps* previous = DB_SaveLogFileOps::Install(&ops);
        const bool saved = SaveProject(project, folder);
        // Put back before the checks, because ops lives only until the end of this pass while the
        // installed pointer is shared.
        DB_SaveLogFileOps::Install(previous);
        EXPECT_TRUE(ops.m_failed);
        EXPECT_FALSE(saved);
        // Compares names and bytes together: the new image must not remain, and the old project
        // file must not have changed.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

} // namespace

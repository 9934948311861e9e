/*
 * Runs MMX_SoundData against real files in a temporary folder, following a sound from import or
 * lazy opening through its overview cache to saving, removal and destruction. Cache files are
 * handcrafted bytes, so the tests pin the on-disk form as well as the parsed result. The save
 * tests take a journal first, let DoSave add entries to it, and look at the folder before and
 * after the journal is released, because the final names appear at release. Failures are provoked
 * with absent files, folders and a lowered file size limit.
 */
#include "MMX_SoundData.h"
#include "CDatabaseManager.h"
#include "DB_Exception.h"
#include "DB_SaveLog.h"
#include "MMX_TestSupport.h"
#include "SmPtr.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/resource.h>

using namespace mmx_test;
namespace fs = std::filesystem;

namespace {

// The temporary folder is a member, so GoogleTest gives each test a new one and files of one test
// cannot reach another.
class MMXSoundDataTest : public ::testing::Test
{
protected:
    // The name may hold subfolders, as in "p/s.wav"; they are created first. Content goes by the
    // string's length, so binary bytes pass through unchanged.
    fs::path Write(const std::string& name, const std::string& content)
    {
        const fs::path path = m_dir.path() / name;
        fs::create_directories(path.parent_path());
        WriteBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
        return path;
    }
    // ReadWaveForm gets an open file and leaves closing it to the caller. The returned overview
    // belongs to the caller, and null means the file was refused. The limit counts pairs, not
    // bytes.
    static std::unique_ptr<MMX_SoundData::WaveForm> ReadCache(const fs::path& path, uint64_t max = 1000)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::unique_ptr<MMX_SoundData::WaveForm> result(MMX_SoundData::ReadWaveForm(file, max));
        std::fclose(file);
        return result;
    }
    pellar::test::TestTempDir m_dir;
};

} // namespace

TEST_F(MMXSoundDataTest, ImportOfAFileThatCannotBeReadFails)
{
    MMX_SoundData missing;
    // A failed import must also leave the name empty, so the object does not look as if it held
    // "none.wav".
    EXPECT_FALSE(missing.ImportFile_priv(Spec(m_dir.path() / "none.wav"), UT_String(u"none.wav")));
    EXPECT_TRUE(missing.HasReadFailed());
    EXPECT_TRUE(missing.GetName().empty());

    MMX_SoundData empty;
    EXPECT_FALSE(empty.ImportFile_priv(Spec(Write("empty.wav", "")), UT_String(u"empty.wav")));

    // A folder opens but cannot be read.
    MMX_SoundData folder;
    fs::create_directories(m_dir.path() / "dir.wav");
    EXPECT_FALSE(folder.ImportFile_priv(Spec(m_dir.path() / "dir.wav"), UT_String(u"dir.wav")));

    MMX_SoundData good;
    ASSERT_TRUE(good.ImportFile_priv(Spec(Write("a.wav", "RIFFdata")), UT_String(u"a.wav")));
    uint32_t size = 0;
    const unsigned char* bytes = good.GetSoundDataPtr(size);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "RIFFdata");
    unsigned long length = 0;
    // Both overloads must hand out the same buffer; they differ in the type of the length alone.
    EXPECT_EQ(good.GetSoundDataPtr(length), bytes);
    EXPECT_EQ(length, 8ul);
    EXPECT_TRUE(good.IsSameSound(reinterpret_cast<const unsigned char*>("RIFFdata"), 8));
    // The last byte differs while the length is equal, so comparing lengths or a prefix would not
    // be enough.
    EXPECT_FALSE(good.IsSameSound(reinterpret_cast<const unsigned char*>("RIFFdatA"), 8));
    EXPECT_FALSE(good.IsOpenedFromFile());
}

TEST_F(MMXSoundDataTest, OpenedSoundReadsOnDemandAndStopsAfterAFailure)
{
    MMX_SoundData sound;
    // Opening succeeds although late.wav does not exist yet: it records name and folder, and the
    // file is first read when the bytes are asked for.
    ASSERT_TRUE(sound.OpenFile_priv(UT_String(u"late.wav"), Spec(m_dir.path())));
    // Starting from 7 shows that a failed read sets the length to 0 instead of leaving it
    // untouched.
    uint32_t size = 7;
    EXPECT_EQ(sound.GetSoundDataPtr(size), nullptr);
    EXPECT_EQ(size, 0u);
    unsigned long length = 7;
    EXPECT_EQ(sound.GetSoundDataPtr(length), nullptr);
    EXPECT_EQ(length, 0ul);
    EXPECT_TRUE(sound.HasReadFailed());
    // The file appearing later is not read again until new data comes.
    Write("late.wav", "abc");
    EXPECT_EQ(sound.GetSoundDataPtr(size), nullptr);
    // Adding data clears the failure, so the next request reads the file. The size is then 3, for
    // "abc": the added "x" is not kept in front of or behind the file's bytes.
    sound.AddData(reinterpret_cast<const unsigned char*>("x"), 1);
    EXPECT_FALSE(sound.HasReadFailed());
    ASSERT_NE(sound.GetSoundDataPtr(size), nullptr);
    EXPECT_EQ(size, 3u);
    // Once the bytes are loaded, added data is appended: "abc" and "de" give "abcde".
    sound.AddData(reinterpret_cast<const unsigned char*>("de"), 2);
    EXPECT_TRUE(sound.IsSameSound(reinterpret_cast<const unsigned char*>("abcde"), 5));

    PL_FileSpec file;
    EXPECT_TRUE(sound.GetFileSpec(file));
    EXPECT_EQ(file, Spec(m_dir.path() / "late.wav"));
    EXPECT_EQ(sound.GetExtension(), UT_String(u"wav"));
    EXPECT_EQ(sound.GetWffFileName(), UT_String(u"late.wff"));
}

TEST_F(MMXSoundDataTest, NamesGiveTheirCacheFileAndExtension)
{
    // The name is cut at its last dot, so "a.b.aiff" gives "a.b.wff". Without a dot the cache
    // suffix is appended, and a trailing dot counts as an empty extension.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"voice.wav", u"voice.wff", u"wav"},
        {u"a.b.aiff", u"a.b.wff", u"aiff"},
        {u"plain", u"plain.wff", u""},
        {u"dot.", u"dot.wff", u""},
    };
    for (const auto& [name, cache, extension] : cases) {
        MMX_SoundData sound;
        sound.OpenFile_priv(UT_String(name), PL_FileSpec());
        EXPECT_EQ(sound.GetWffFileName(), UT_String(cache)) << UT_String(name).utf8();
        EXPECT_EQ(sound.GetExtension(), UT_String(extension)) << UT_String(name).utf8();
    }
}

TEST_F(MMXSoundDataTest, CacheFileFormsAreReadAndBadOnesGiveNoOverview)
{
    using W = MMX_SoundData::WaveForm;
    struct Case
    {
        // A null result must match read being false; expected is compared when an overview was
        // returned and was wanted.
        const char* name;
        std::string content;
        bool read;
        W expected;
    };
    // After the four header letters, binary bytes are signed pairs, so 0xff is -1 and 0x80 is
    // -128. Text takes decimal, hexadecimal and octal: 010 is 8. Values keep their low byte, so
    // 300 becomes 44 and -129 becomes 127. A header alone is a valid empty overview, unlike a half
    // pair.
    const Case cases[] = {
        {"binary", std::string("BINW\x01\xff\x7f\x80", 8), true, {{1, -1}, {127, -128}}},
        {"binary empty", "BINW", true, {}},
        {"binary odd length", std::string("BINW\x01\x02\x03", 7), false, {}},
        {"text", "TXTW 1 -1\n 0x7f 010\t300 -129 ", true, {{1, -1}, {127, 8}, {44, 127}}},
        {"text huge values wrap", "TXTW 99999999999999999999999 -1", true, {{static_cast<int8_t>(0xFF), -1}}},
        {"text lone integer", "TXTW 1 2 3", false, {}},
        {"text garbage", "TXTW 1 2 x 4", false, {}},
        {"unknown header", "WAVE1234", false, {}},
        {"short header", "BI", false, {}},
    };
    for (const Case& c : cases) {
        const auto waveForm = ReadCache(Write("c.wff", c.content));
        EXPECT_EQ(waveForm != nullptr, c.read) << c.name;
        if (waveForm && c.read) {
            EXPECT_EQ(*waveForm, c.expected) << c.name;
        }
    }
    // More entries than the sound can have: computed again instead.
    EXPECT_EQ(ReadCache(Write("big.wff", "BINW" + std::string(2002, 'a')), 1000), nullptr);
    // 2000 bytes are 1000 pairs, exactly the limit, and still pass; the 2002 bytes above are 1001
    // pairs and do not.
    EXPECT_NE(ReadCache(Write("fit.wff", "BINW" + std::string(2000, 'a')), 1000), nullptr);
    EXPECT_EQ(ReadCache(Write("bigt.wff", "TXTW" + std::string(1001 * 4, '1')), 1000), nullptr);
}

TEST_F(MMXSoundDataTest, OverviewIsLoadedFromTheCacheBesideAnOpenedSound)
{
    Write("p/s.wav", "RIFF");
    Write("p/s.wff", std::string("BINW\x05\x06", 6));
    MMX_SoundData sound;
    EXPECT_EQ(sound.LoadWFFData(), nullptr); // not opened from a file
    sound.OpenFile_priv(UT_String(u"s.wav"), Spec(m_dir.path() / "p"));
    // The cache is looked for in the folder given to OpenFile_priv, under the sound's name with
    // the wff suffix.
    ASSERT_NE(sound.LoadWFFData(), nullptr);
    EXPECT_EQ(*sound.LoadWFFData(), (MMX_SoundData::WaveForm {{5, 6}}));
}

TEST_F(MMXSoundDataTest, SaveWritesSoundAndCacheThroughTheJournal)
{
    fs::create_directories(m_dir.path() / "p");
    MMX_SoundData sound;
    ASSERT_TRUE(sound.ImportFile_priv(reinterpret_cast<const unsigned char*>("SOUND"), 5, UT_String(u"s.wav")));
    // The sound takes over the overview allocated here; the test does not delete it.
    sound.SetWFFData(new MMX_SoundData::WaveForm {{1, 2}, {-3, 4}});
    // The journal must be held before DoSave, so that the writes wait in it and can be examined
    // before they take effect.
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    EXPECT_TRUE(sound.DoSave(Spec(m_dir.path() / "p")));
    // Until the journal is released the sound is not visible under its final name. The two entries
    // are the sound and its cache.
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/s.wav"));
    EXPECT_EQ(journal->GetEntries().size(), 2u);
    EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    const auto sound16 = ReadBytes(m_dir.path() / "p/s.wav");
    EXPECT_EQ(std::string(sound16.begin(), sound16.end()), "SOUND");
    const auto cache = ReadBytes(m_dir.path() / "p/s.wff");
    // The overview is written in the binary form, where -3 becomes 0xfd.
    EXPECT_EQ(std::string(cache.begin(), cache.end()), std::string("BINW\x01\x02\xfd\x04", 8));
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/s.wav.new"));
    // Saving turns an imported sound into one backed by a file, which the removal below relies on.
    EXPECT_TRUE(sound.IsOpenedFromFile());

    // Existing files are never rewritten.
    sound.SetWFFData(new MMX_SoundData::WaveForm {{9, 9}});
    journal = CDatabaseManager::GetSaveLog();
    EXPECT_TRUE(sound.DoSave(Spec(m_dir.path() / "p")));
    // The changed overview {9, 9} is not written either, since s.wff already exists.
    EXPECT_TRUE(journal->GetEntries().empty());
    CDatabaseManager::ReleaseSaveLog(journal);

    // Removing journals both files.
    journal = CDatabaseManager::GetSaveLog();
    EXPECT_TRUE(sound.RemoveFile(Spec(m_dir.path() / "p")));
    EXPECT_EQ(journal->GetEntries().size(), 2u);
    EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/s.wav"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/s.wff"));
    // The files are gone by now, so a second removal reports failure.
    EXPECT_FALSE(sound.RemoveFile(Spec(m_dir.path() / "p")));

    MMX_SoundData imported;
    // A sound that was never tied to a file has nothing to remove, and that counts as success.
    EXPECT_TRUE(imported.RemoveFile(Spec(m_dir.path() / "p")));
}

// A full disk: the sound cannot be written whole, so the save fails and the
// journal rolls back what the save had already recorded.
TEST_F(MMXSoundDataTest, WriteFailureAbortsTheSaveAndLeavesNoFiles)
{
    fs::create_directories(m_dir.path() / "p");
    // An unrelated rename is queued before the save, to show that a failed save also undoes
    // entries it did not make.
    Write("p/other.new", "x");
    const std::string big(1 << 16, 's');
    MMX_SoundData sound;
    ASSERT_TRUE(sound.ImportFile_priv(
        reinterpret_cast<const unsigned char*>(big.data()), static_cast<uint32_t>(big.size()), UT_String(u"s.wav")));

    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    CDatabaseManager::AddRenameEntry(Spec(m_dir.path() / "p/other.new"), Spec(m_dir.path() / "p/other"));
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that DoSave can turn into an exception.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The 65536 bytes of sound cannot fit in 4096. Lowering just the soft limit leaves the hard
    // one alone, so the old value can be restored.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(sound.DoSave(Spec(m_dir.path() / "p")), DB_Exception);
    // The limit applies to the whole process, so it is restored before anything else writes a
    // file.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(journal->IsAborted());
    // Releasing an aborted journal returns false and leaves neither final nor temporary files of
    // the save.
    EXPECT_FALSE(CDatabaseManager::ReleaseSaveLog(journal));
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/s.wav"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/s.wav.new"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "p/other"));

    // A folder that does not exist: the open fails.
    journal = CDatabaseManager::GetSaveLog();
    EXPECT_THROW(sound.DoSave(Spec(m_dir.path() / "missing")), DB_Exception);
    EXPECT_FALSE(CDatabaseManager::ReleaseSaveLog(journal));
}

TEST_F(MMXSoundDataTest, OnlyOwnTemporaryScratchFilesAreDeleted)
{
    const fs::path folder = m_dir.path() / "keep";
    fs::create_directories(folder / "inside");
    const fs::path user = Write("user.raw", "1234");
    PL_FileSpec temporary;
    ASSERT_EQ(temporary.InitTempFile(), 0);
    const fs::path link = m_dir.path() / "link.raw";
    // The link points at a file that may be deleted, yet the link itself must survive.
    fs::create_symlink(temporary.GetUTF8Path(), link);
    {
        // Each call replaces the previous scratch file, and the inner block destroys the sound, so
        // both occasions for deletion have passed before the checks.
        MMX_SoundData sound;
        sound.SetScratchFile(Spec(folder));
        sound.SetScratchFile(Spec(user));
        sound.SetScratchFile(Spec(link));
        sound.SetScratchFile(temporary);
    }
    EXPECT_TRUE(fs::exists(folder / "inside"));
    EXPECT_TRUE(fs::exists(user));
    // This looks at the link without following it, so it holds even after its target is deleted.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(temporary.GetUTF8Path()));
}

// A decoder on a player's thread keeps reading the bytes it was given while
// more bytes arrive.
TEST_F(MMXSoundDataTest, SharedBytesStayAsTheyWereWhenDataIsAdded)
{
    MMX_SoundData sound;
    ASSERT_TRUE(sound.ImportFile_priv(reinterpret_cast<const unsigned char*>("abc"), 3, UT_String(u"s.wav")));
    // The shared bytes are a snapshot: AddData must not change them in place, while the sound
    // itself goes on to hold "abcde".
    const auto shared = sound.ShareSoundData();
    sound.AddData(reinterpret_cast<const unsigned char*>("de"), 2);
    EXPECT_EQ(std::string(shared->begin(), shared->end()), "abc");
    EXPECT_TRUE(sound.IsSameSound(reinterpret_cast<const unsigned char*>("abcde"), 5));
}

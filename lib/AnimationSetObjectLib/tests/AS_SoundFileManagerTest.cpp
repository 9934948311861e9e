#include "AS_SoundFileManager.h"
#include "AS_SoundTestSupport.h"
#include "CDatabaseManager.h"
#include "DB_SaveLog.h"

#include <gtest/gtest.h>

namespace {

using as_sound_test::SoundProject;
namespace fs = std::filesystem;

class SoundFileManager : public SoundProject
{
protected:
    AS_SoundFileManager::SoundPtr Add(const char* name, std::vector<unsigned char> bytes)
    {
        return Sounds().CreateWithPtr(UT_String(name), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

} // namespace

TEST_F(SoundFileManager, UniqueNamesCountOnUntilNoSoundHasTheName)
{
    // "voice 1.wav" comes before "voice.wav" in the list: one walk over the
    // list would hand out "voice 1.wav" a second time.
    Add("voice 1.wav", {1});
    Add("voice.wav", {2});
    Add("take", {3});
    Add(".hidden", {4});
    struct Case
    {
        const char* name;
        const char* unique;
    };
    const Case cases[] = {
        {"voice.wav", "voice 2.wav"},
        {"take", "take 1"},
        {".hidden", ".hidden 1"},
        {"new.wav", "new.wav"},
    };
    for (const Case& c : cases) {
        UT_String name(c.name);
        Sounds().FindUniqueName(name);
        EXPECT_EQ(name, UT_String(c.unique)) << c.name;
    }
}

TEST_F(SoundFileManager, SoundsAreSharedByNameAndByContent)
{
    const fs::path file = MakeSound("voice.wav", 0.5);
    AS_SoundFileManager::SoundPtr first = Sounds().CreateImportedFile(as_sound_test::FilePath(file));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), UT_String("voice.wav"));
    EXPECT_EQ(Sounds().CreateImportedFile(as_sound_test::FilePath(file)), first) << "the same file twice";
    EXPECT_EQ(Sounds().GetSounds().size(), 1u);

    const std::vector<unsigned char> bytes = as_sound_test::ReadFile(file);
    EXPECT_EQ(Add("other name.wav", bytes), first) << "known content under another name";
    AS_SoundFileManager::SoundPtr other = Add("voice.wav", {1, 2, 3});
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetName(), UT_String("voice 1.wav")) << "a known name with other bytes";
    EXPECT_EQ(Sounds().Find(UT_String("voice 1.wav")), other);
    EXPECT_FALSE(Sounds().Find(UT_String("VOICE.wav"))) << "names are compared with case";
    EXPECT_FALSE(Sounds().CreateImportedFile(as_sound_test::FilePath(file.parent_path() / "missing.wav")));
    EXPECT_EQ(Sounds().CreateOpenFile(UT_String("voice.wav")), first);
    EXPECT_EQ(Sounds().GetSounds().size(), 2u);
}

// Sounds reach the "Sound" folder and leave it through the save journal,
// with their waveform files.
TEST_F(SoundFileManager, SavingWritesSoundsInUseAndRemovesTheOthers)
{
    const std::vector<unsigned char> keptBytes = SoundBytes(0.5);
    AS_SoundFileManager::SoundPtr kept = Add("kept.wav", keptBytes);
    AS_SoundFileManager::SoundPtr dropped = Add("dropped.wav", SoundBytes(0.25, 880));
    dropped->SetWFFData(new MMX_SoundData::WaveForm(10));
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        Sounds().SaveAllSoundFiles(false);
        EXPECT_TRUE(fs::is_directory(SoundFolder()));
        EXPECT_FALSE(fs::exists(SoundFolder() / "kept.wav")) << "written only when the journal commits";
        EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    }
    EXPECT_EQ(as_sound_test::ReadFile(SoundFolder() / "kept.wav"), keptBytes);
    EXPECT_TRUE(fs::exists(SoundFolder() / "dropped.wav"));
    const UT_String cacheName = dropped->GetWffFileName();
    EXPECT_TRUE(fs::exists(SoundFolder() / cacheName.utf8()));

    // The last cell using "dropped.wav" went: the next save removes its
    // files, and the list forgets it afterwards.
    dropped = nullptr;
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        Sounds().SaveAllSoundFiles(false);
        EXPECT_TRUE(fs::exists(SoundFolder() / "dropped.wav"));
        EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    }
    Sounds().AfterStoreCompleted();
    EXPECT_FALSE(fs::exists(SoundFolder() / "dropped.wav"));
    EXPECT_FALSE(fs::exists(SoundFolder() / cacheName.utf8()));
    EXPECT_TRUE(fs::exists(SoundFolder() / "kept.wav"));
    ASSERT_EQ(Sounds().GetSounds().size(), 1u);
    EXPECT_EQ(Sounds().GetSounds()[0], kept);
}

TEST_F(SoundFileManager, AnEmptyProjectMakesTheSoundFolderOnlyWhenAsked)
{
    Sounds().SaveAllSoundFiles(false);
    EXPECT_FALSE(fs::exists(SoundFolder()));
    Sounds().SaveAllSoundFiles(true);
    EXPECT_TRUE(fs::is_directory(SoundFolder()));
}

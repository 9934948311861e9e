/*
 * Checks how the sound manager names, shares, saves and reloads the sounds of a project. Sounds
 * enter its list from memory, from an imported file or from the "Sound" folder, and a name or
 * content already known leads back to the existing sound. Saving goes through a journal:
 * SaveAllSoundFiles queues the work, ReleaseSaveLog carries it out, and AfterStoreCompleted then
 * drops unused sounds from the list. The last test takes a whole project through save, loss of a
 * sound file, load and a second save.
 */
#include "AS_SoundFileManager.h"
#include "AS_SoundTestSupport.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DB_SaveLog.h"
#include "MMX_SoundBuffer.h"

#include <gtest/gtest.h>

namespace {

using as_sound_test::SoundProject;
namespace fs = std::filesystem;

class SoundFileManager : public SoundProject
{
protected:
    // Registers a sound straight from memory. The bytes need not be a valid WAV file, so tests
    // about names can use a byte or two.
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
    // The bytes differ from sound to sound because known content would return the existing sound
    // and leave the new name out of the list.
    Add("voice.wav", {2});
    Add("take", {3});
    Add(".hidden", {4});
    struct Case
    {
        const char* name;
        const char* unique;
    };
    // The number goes before the extension: "voice.wav" and "voice 1.wav" are taken, which leaves
    // "voice 2.wav". A leading dot does not start an extension, so ".hidden" gets its number at
    // the end. A free name stays unchanged.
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
    // Content decides before the name does: the call returns the first sound, which keeps its own
    // name.
    EXPECT_EQ(Add("other name.wav", bytes), first) << "known content under another name";
    AS_SoundFileManager::SoundPtr other = Add("voice.wav", {1, 2, 3});
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetName(), UT_String("voice 1.wav")) << "a known name with other bytes";
    EXPECT_EQ(Sounds().Find(UT_String("voice 1.wav")), other);
    EXPECT_FALSE(Sounds().Find(UT_String("VOICE.wav"))) << "names are compared with case";
    EXPECT_FALSE(Sounds().CreateImportedFile(as_sound_test::FilePath(file.parent_path() / "missing.wav")));
    // The name is already in the list, so the loaded sound itself comes back.
    EXPECT_EQ(Sounds().CreateOpenFile(UT_String("voice.wav")), first);
    // A stored name whose file is missing or empty gives no sound.
    std::filesystem::create_directories(SoundFolder());
    // Opening the stream creates the file, and nothing is written to it, so it stays at zero
    // bytes.
    std::ofstream(SoundFolder() / "empty.wav").flush();
    EXPECT_FALSE(Sounds().CreateOpenFile(UT_String("missing.wav")));
    EXPECT_FALSE(Sounds().CreateOpenFile(UT_String("empty.wav")));
    // The failed imports and opens above added nothing to the list.
    EXPECT_EQ(Sounds().GetSounds().size(), 2u);
}

// Sounds reach the "Sound" folder and leave it through the save journal,
// with their waveform files.
TEST_F(SoundFileManager, SavingWritesSoundsInUseAndRemovesTheOthers)
{
    const std::vector<unsigned char> keptBytes = SoundBytes(0.5);
    // The pointers held here play the part of cells: a sound counts as in use while something
    // besides the manager's list shares it.
    AS_SoundFileManager::SoundPtr kept = Add("kept.wav", keptBytes);
    AS_SoundFileManager::SoundPtr dropped = Add("dropped.wav", SoundBytes(0.25, 880));
    // Gives the sound a waveform, so that it has a second file to be written and later removed.
    dropped->SetWFFData(new MMX_SoundData::WaveForm(10));
    {
        // The journal must be open before sounds are saved. The folder is made at once, but the
        // files appear when ReleaseSaveLog commits.
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        Sounds().SaveAllSoundFiles(false);
        EXPECT_TRUE(fs::is_directory(SoundFolder()));
        EXPECT_FALSE(fs::exists(SoundFolder() / "kept.wav")) << "written only when the journal commits";
        EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    }
    EXPECT_EQ(as_sound_test::ReadFile(SoundFolder() / "kept.wav"), keptBytes);
    EXPECT_TRUE(fs::exists(SoundFolder() / "dropped.wav"));
    // The name is taken now because the pointer is cleared below, while the file's removal is
    // checked after that.
    const UT_String cacheName = dropped->GetWffFileName();
    EXPECT_TRUE(fs::exists(SoundFolder() / cacheName.utf8()));

    // The last cell using "dropped.wav" went: the next save removes its
    // files, and the list forgets it afterwards.
    dropped = nullptr;
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        Sounds().SaveAllSoundFiles(false);
        // Removal waits for the commit just as writing does, so the file is still there at this
        // point.
        EXPECT_TRUE(fs::exists(SoundFolder() / "dropped.wav"));
        EXPECT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    }
    // Called after the journal is released; the list has one sound left afterwards.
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

// A project whose sound file went missing opens with one warning naming the
// sound, and its clip stays in the level silent: no buffer, covering no
// frame, and saved again as it was read.
TEST_F(SoundFileManager, AProjectWhoseSoundWentMissingOpensWithASilentClip)
{
    m_set.InitializeEmptyAnim(UT_String(u"Strip"));
    CDopeSheetObj* scene = m_set.GetDopeSheetOrder()[0];
    AS_SoundLevel* voice = AS_SoundLevel::BuildLevel(UT_String(u"Voice"), scene->GetNextLevelId());
    scene->AddLevel(voice);
    const std::vector<unsigned char> wav = SoundBytes(0.5);
    int32_t count = 0;
    ASSERT_TRUE(voice->DropSound(
        wav.data(), uint32_t(wav.size()), UT_String(u"voice.wav"), 2, AS_SoundLevel::kWriteInsert, count));
    // Gives the clip data that does not depend on the sound file, to show further down that it
    // survives the loss.
    voice->GetSoundCellAt(2)->SetLipSyncInfo(3, 5, false);
    const auto save = [this](CAnimationSetObj& set) {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(as_sound_test::FilePath(Root()), &set);
        // ReleaseSaveLog stands first so that the journal is released even when storing failed;
        // with the operands swapped, a failed store would skip it.
        return CDatabaseManager::ReleaseSaveLog(journal) && stored;
    };
    ASSERT_TRUE(save(m_set));
    fs::path projectFile;
    // The file is looked up by the start of its name, which works only after the save has written
    // it.
    for (const auto& entry : fs::directory_iterator(Root()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("project", 0) == 0)
            projectFile = entry.path();
    ASSERT_FALSE(projectFile.empty());
    ASSERT_TRUE(fs::remove(SoundFolder() / "voice.wav"));
    // Clears what building and saving may have reported, so the comparison below sees the messages
    // of the load alone.
    m_messages.texts.clear();

    CAnimationSetObj opened;
    // The static pointer names the current animation set, and the set being loaded has to be the
    // current one. It is moved again for the second load and put back at the end.
    CAnimationSetObj::s_pAS = &opened;
    opened.SetRootDirectory(as_sound_test::FilePath(Root()));
    ASSERT_TRUE(CDatabaseManager::LoadAnimationSet(as_sound_test::FilePath(projectFile), &opened));
    EXPECT_EQ(m_messages.texts, std::vector<UT_String>({UT_String(u"This sound file cannot be loaded: voice.wav")}));
    AS_SoundLevel* read = nullptr;
    for (const auto& elem : opened.GetDopeSheetOrder()[0]->GetLevelList())
        if (auto* level = dynamic_cast<AS_SoundLevel*>(elem.m_level))
            read = level;
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetCells().size(), 1u);
    const AS_DopeSheetSoundCell& silent = read->GetCells()[0];
    EXPECT_EQ(silent.GetSoundBuffer(), nullptr);
    EXPECT_EQ(silent.GetLipSyncCodes().size(), 2u) << "the clip keeps its lip-sync";
    // Frames before, at and after the clip's start at 2 give no buffer, so the silent clip covers
    // none of them.
    for (const int32_t frame : {0, 2, 5})
        EXPECT_EQ(read->GetBufferAt(frame), nullptr) << frame;
    EXPECT_TRUE(opened.GetSoundFileManager()->GetSounds().empty());

    // Saved again, the clip reads back with its old name and timing.
    DB_MemFile first;
    DB_MemFile again;
    {
        // Writes the clip to memory as a reference for the one read after the second save.
        CPersistentStore out(&first, false);
        out << silent;
    }
    ASSERT_TRUE(save(opened));
    // A third set, so that what is compared comes from the files and not from the clip still held
    // by the second.
    CAnimationSetObj reopened;
    CAnimationSetObj::s_pAS = &reopened;
    reopened.SetRootDirectory(as_sound_test::FilePath(Root()));
    ASSERT_TRUE(CDatabaseManager::LoadAnimationSet(as_sound_test::FilePath(projectFile), &reopened));
    for (const auto& elem : reopened.GetDopeSheetOrder()[0]->GetLevelList())
        if (auto* level = dynamic_cast<AS_SoundLevel*>(elem.m_level)) {
            ASSERT_EQ(level->GetCells().size(), 1u);
            CPersistentStore out(&again, false);
            out << level->GetCells()[0];
        }
    // Both opened sets are locals that end with this test, while m_set belongs to the fixture and
    // lives on, so the static pointer goes back to it.
    CAnimationSetObj::s_pAS = &m_set;
    // Comparing the stored bytes covers whatever the clip writes, including values the test does
    // not read one by one.
    EXPECT_EQ(std::vector<uint8_t>(again.GetBuffer(), again.GetBuffer() + again.GetLength()),
        std::vector<uint8_t>(first.GetBuffer(), first.GetBuffer() + first.GetLength()));
}

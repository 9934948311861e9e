#include "AS_SoundLevel.h"
#include "AS_SoundTestSupport.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "CM_PaletteList.h"
#include "DB_SaveLog.h"
#include "GR_VectorDrawingObj.h"
#include "UT_ConfigKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using as_sound_test::SoundProject;

// What a folder opens as: every drawing's mark (a number it stores), the sound's
// bytes, and whether a drawing file was missing.
struct Opened
{
    bool loaded = false;
    std::multiset<double> marks;
    std::vector<unsigned char> sound;
    std::size_t drawings = 0;
};

// A project of two scenes, each with a vector level of three drawings, and
// a sound level with a WAV file in the first; every drawing carries the
// same mark. A child process saves it again with every mark changed and is
// killed at a seeded moment; the folder must then open as one or the other.
class SaveKill : public SoundProject
{
protected:
    SaveKill()
    {
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        auto* second = new CDopeSheetObj;
        second->Initialize(AS_DopeSheetId(2), UT_String(u"Two"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(second, -1);
        m_set.GetMainPaletteList()->AddNewScene(AS_DopeSheetId(2));
        for (CDopeSheetObj* scene : m_set.GetDopeSheetOrder()) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Walk"), scene->GetNextLevelId());
            scene->AddLevel(level);
            for (int i = 1; i <= 3; ++i)
                level->CreateDrawing(UT_String(std::to_string(i).c_str()));
        }
        auto* voice = AS_SoundLevel::BuildLevel(UT_String(u"Voice"), m_set.GetDopeSheetOrder()[0]->GetNextLevelId());
        m_set.GetDopeSheetOrder()[0]->AddLevel(voice);
        m_wav = SoundBytes(0.2);
        int32_t count = 0;
        EXPECT_TRUE(voice->DropSound(
            m_wav.data(), uint32_t(m_wav.size()), UT_String(u"voice.wav"), 0, AS_SoundLevel::kWriteInsert, count));
        Mark(1.0);
        EXPECT_TRUE(Save());
        m_set.SaveWasSuccessfull();
    }

    void Mark(double mark)
    {
        for (CDopeSheetObj* scene : m_set.GetDopeSheetOrder()) {
            for (const auto& elem : scene->GetLevelList()) {
                auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(elem.m_level);
                if (!level)
                    continue;
                for (auto it = level->BeginDrawing(); it != level->EndDrawing(); ++it) {
                    auto* content = new GR_VectorDrawingObj;
                    content->SetMergeCode(static_cast<uint8_t>(mark));
                    it->second.SetDrawingObj(content);
                }
            }
        }
    }

    bool Save()
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        const bool stored = CDatabaseManager::StoreAnimationSet(as_sound_test::FilePath(Root()), &m_set);
        return CDatabaseManager::ReleaseSaveLog(journal) && stored;
    }

    fs::path ProjectFile() const
    {
        for (const auto& entry : fs::directory_iterator(Root())) {
            if (entry.is_regular_file() && entry.path().filename().string().rfind("project", 0) == 0
                && entry.path().extension() != ".new" && entry.path().extension() != ".deleted")
                return entry.path();
        }
        return Root() / "project";
    }

    // Opens the folder in a fresh project, as a new process would.
    Opened Open()
    {
        Opened result;
        CAnimationSetObj fresh;
        CAnimationSetObj* previous = CAnimationSetObj::s_pAS;
        CAnimationSetObj::s_pAS = &fresh;
        fresh.SetRootDirectory(as_sound_test::FilePath(Root()));
        result.loaded = CDatabaseManager::LoadAnimationSet(as_sound_test::FilePath(ProjectFile()), &fresh);
        if (result.loaded) {
            for (CDopeSheetObj* scene : fresh.GetDopeSheetOrder()) {
                for (const auto& elem : scene->GetLevelList()) {
                    auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(elem.m_level);
                    for (auto it = level ? level->BeginDrawing() : decltype(level->BeginDrawing()) {};
                         level && it != level->EndDrawing(); ++it) {
                        ++result.drawings;
                        auto* content = dynamic_cast<GR_VectorDrawingObj*>(it->second.GetDrawingObj());
                        result.marks.insert(content ? content->GetMergeCode() : 0.0);
                    }
                }
            }
        }
        CAnimationSetObj::s_pAS = previous;
        result.sound = as_sound_test::ReadFile(SoundFolder() / "voice.wav");
        return result;
    }

    // Names of the folder tree that no whole project has.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(Root())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".new" || entry.path().extension() == ".deleted"
                || name.find("journal") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    // Runs `work` in a child killed after `delay` unless it ends first; true
    // when it was killed.
    template <class Work> static bool KilledAfter(std::chrono::microseconds delay, Work&& work)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            work();
            _exit(0);
        }
        const auto end = std::chrono::steady_clock::now() + delay;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return WIFSIGNALED(status);
    }

    // Saves the changed project in a child killed after `delay`.
    bool SaveKilledAfter(std::chrono::microseconds delay)
    {
        return KilledAfter(delay, [this] {
            Mark(2.0);
            Save();
        });
    }

    struct Counts
    {
        int old = 0, saved = 0, mixed = 0, unloadable = 0, leftovers = 0, killed = 0, recoveriesKilled = 0;
    };

    // `trials` kills at seeded moments within the first `window` of a save.
    Counts Trials(int trials, uint32_t seed, std::chrono::microseconds window)
    {
        Counts counts;
        std::mt19937 random(seed);
        std::uniform_int_distribution<int64_t> moment(0, window.count());
        std::uniform_int_distribution<int64_t> recovery(0, 3000);
        const std::multiset<double> before {1, 1, 1, 1, 1, 1}, after {2, 2, 2, 2, 2, 2};
        for (int t = 0; t < trials; ++t) {
            counts.killed += SaveKilledAfter(std::chrono::microseconds(moment(random)));
            // The first open, which recovers the folder, is killed too.
            counts.recoveriesKilled += KilledAfter(std::chrono::microseconds(recovery(random)), [this] { Open(); });
            const Opened opened = Open();
            counts.leftovers += !Leftovers().empty();
            if (!opened.loaded || opened.drawings != 6 || opened.sound != m_wav)
                ++counts.unloadable;
            else if (opened.marks == before)
                ++counts.old;
            else if (opened.marks == after)
                ++counts.saved;
            else
                ++counts.mixed;
            // The next trial starts again from the old project.
            if (opened.marks != before) {
                Mark(1.0);
                EXPECT_TRUE(Save());
            }
        }
        return counts;
    }

    // How long one whole save takes here: the least of three, so that on a
    // loaded machine one slow save does not stretch the window past the
    // saves it is meant to interrupt.
    std::chrono::microseconds SaveTime()
    {
        std::chrono::microseconds least = std::chrono::microseconds::max();
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(SaveKilledAfter(std::chrono::seconds(5)));
            least = std::min(least,
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
            Mark(1.0);
            EXPECT_TRUE(Save());
        }
        return least;
    }

    std::vector<unsigned char> m_wav;
};

} // namespace

TEST_F(SaveKill, ASaveKilledAtAnyMomentOpensAsTheOldOrTheNewProject)
{
    const Opened first = Open();
    ASSERT_TRUE(first.loaded);
    ASSERT_EQ(first.drawings, 6u);
    ASSERT_EQ(first.sound, m_wav);
    const Counts counts = Trials(36, 20240611, SaveTime());
    EXPECT_EQ(counts.mixed, 0);
    EXPECT_EQ(counts.unloadable, 0);
    EXPECT_EQ(counts.leftovers, 0);
    EXPECT_GT(counts.killed, 10);
    RecordProperty("old", counts.old);
    RecordProperty("saved", counts.saved);
}

// The goal loop: 1,000 kills in the first 60 ms of a save. Run by hand with
// --gtest_also_run_disabled_tests; prints its counts.
TEST_F(SaveKill, DISABLED_AThousandKills)
{
    for (const uint32_t seed : {1u, 2u}) {
        const Counts c = Trials(500, seed, std::chrono::milliseconds(60));
        std::printf("seed %u: old %d, saved %d, mixed %d, unloadable %d, leftovers %d, saves killed %d, "
                    "recoveries killed %d\n",
            seed, c.old, c.saved, c.mixed, c.unloadable, c.leftovers, c.killed, c.recoveriesKilled);
        EXPECT_EQ(c.mixed + c.unloadable + c.leftovers, 0);
    }
}

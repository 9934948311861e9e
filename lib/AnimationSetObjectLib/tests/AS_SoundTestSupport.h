/*
 * Gives sound tests a project to work in and sounds to put there. The fixture makes its own
 * project the current one, catches messages in a list and has sox write sine waves into a
 * temporary folder, from which they are read back as bytes. Its members depend on their order of
 * declaration: the project is destroyed before the folder it works in and before the message
 * handler is taken out. The free functions turn levels, paths and files into values that tests can
 * compare or pass on.
 */
#pragma once

#include "AS_DopeSheetSoundCell.h"
#include "AS_SoundFileManager.h"
#include "AS_SoundLevel.h"
#include "CAnimationSetObj.h"
#include "PL_FilePath.h"
#include "UT_MessageHandler.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace as_sound_test {

// (start, stop) of every clip.
using Spans = std::vector<std::pair<uint32_t, uint32_t>>;

// Lists the clips in the level's own order without sorting them, so comparing the result also
// checks that order.
inline Spans SpansOf(const AS_SoundLevel& level)
{
    Spans spans;
    for (const AS_DopeSheetSoundCell& cell : level.GetCells())
        spans.emplace_back(cell.GetStartFrame(), cell.GetStopFrame());
    return spans;
}

inline PL_FileSpec FilePath(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// list and no error.
inline std::vector<unsigned char> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects the texts of every message instead of showing them.
class RecordingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        // Keeps the text alone and answers each message with 0, so no test waits for a user.
        texts.push_back(text);
        return 0;
    }
    std::vector<UT_String> texts;
};

// An open project at 12 frames a second whose working folder is a fresh
// temporary folder, with sounds made by sox in a second one.
class SoundProject : public ::testing::Test
{
protected:
    SoundProject()
    {
        // The earlier project must be saved before the next line replaces it, since the destructor
        // puts it back.
        m_previous = CAnimationSetObj::s_pAS;
        CAnimationSetObj::s_pAS = &m_set;
        m_set.SetRootDirectory(FilePath(Root()));
    }
    // Runs before the members are destroyed, so the global pointer has left m_set by the time that
    // project goes.
    ~SoundProject() override { CAnimationSetObj::s_pAS = m_previous; }

    std::filesystem::path Root() const { return m_project.path().toStdString(); }
    std::filesystem::path SoundFolder() const { return Root() / "Sound"; }
    AS_SoundFileManager& Sounds() { return *m_set.GetSoundFileManager(); }

    // A sine of `seconds` at `hertz` as a 16-bit WAVE file named `name`.
    std::filesystem::path MakeSound(const std::string& name, double seconds, int hertz = 440, int channels = 1)
    {
        const std::filesystem::path path = std::filesystem::path(m_sounds.path().toStdString()) / name;
        // The quotes keep a path with spaces in one piece. The rate is fixed at 22050, so one
        // second of mono is 22050 samples or 44100 bytes of sound data.
        const std::string command = "sox -q -n -r 22050 -c " + std::to_string(channels) + " -b 16 '" + path.string()
            + "' synth " + std::to_string(seconds) + " sine " + std::to_string(hertz);
        // Does not end the test: a failed command is reported with its text, and the path is
        // returned all the same.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
    std::vector<unsigned char> SoundBytes(double seconds, int hertz = 440, int channels = 1)
    {
        // The counter gives each call a new file name, so no sound overwrites an earlier one.
        return ReadFile(MakeSound("bytes-" + std::to_string(++m_made) + ".wav", seconds, hertz, channels));
    }

    RecordingHandler m_messages;
    // Declared after the handler it installs, and therefore destroyed before it.
    UT_MsgHandlerSetter m_handler {&m_messages};
    QTemporaryDir m_project;
    QTemporaryDir m_sounds;
    CAnimationSetObj m_set;
    CAnimationSetObj* m_previous = nullptr;
    int m_made = 0;
};

} // namespace as_sound_test

/*
 * Extends the cell test world with what import tests need: a bitmap column, a folder of their own
 * for real and broken image files, and a handler that keeps messages for later checks. The
 * constructor sets all of this up and the destructor removes the folder and resets the global cell
 * iterator. Image files are written through the bitmap library itself, so a test reads back a
 * genuine PNG.
 */
#pragma once

#include "DC_CellTestWorld.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "BM_PixelMap.h"
#include "BM_System.h"
#include "PL_FilePath.h"
#include "UT_MessageHandler.h"

#include <filesystem>
#include <string>
#include <vector>

// Every message shown, by kind.
class DC_MessageRecorder : public UT_MessageHandler
{
public:
    // Messages of kinds other than kInformation are filed as warnings, errors and questions
    // included.
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        (type == kInformation ? m_infos : m_warnings).push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> m_infos;
    std::vector<std::string> m_warnings;
};

// The cell world with a bitmap column "Photo" after "Ink", a folder of
// files and the messages recorded.
class DC_ImportTestWorld : public DC_CellTestWorld
{
protected:
    static constexpr int32_t kPhoto = 3002;

    DC_ImportTestWorld()
        : m_messages(&m_recorder)
    {
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), kPhoto));
        // The folder bears the test's name, so tests with different names do not touch each
        // other's files.
        m_folder = std::filesystem::path(::testing::TempDir())
            / ("dc_import_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left behind.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Global() = Cells(0, 0, kInk);
    }
    ~DC_ImportTestWorld() override
    {
        // The global iterator outlives the fixture, so it is reset before the scene it was set on
        // goes away.
        Global() = AS_CellIterator();
        std::filesystem::remove_all(m_folder);
    }

    static AS_CellIterator& Global() { return AS_GlobalCellIteratorObservable(); }

    // A small RGB image file.
    PL_FileSpec Image(const std::string& name)
    {
        const PL_FileSpec file(UT_String((m_folder / name).string().c_str()));
        BM_PixelMap<BM_PixelRgb24> pixels(4, 3);
        EXPECT_TRUE(BM_System::Save(file, pixels, "png", 0));
        return file;
    }
    // A file of other bytes.
    PL_FileSpec Other(const std::string& name, const std::string& bytes = "not an image")
    {
        const std::filesystem::path path = m_folder / name;
        FILE* out = std::fopen(path.string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return PL_FileSpec(UT_String(path.string().c_str()));
    }
    std::vector<unsigned char> PngBytes()
    {
        const PL_FileSpec file = Image("bytes.png");
        // Sized from the file on disk, so that a single read fetches all of it.
        std::vector<unsigned char> bytes(std::filesystem::file_size(file.GetUTF8Path()));
        FILE* in = std::fopen(file.GetUTF8Path().c_str(), "rb");
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
        std::fclose(in);
        return bytes;
    }

    std::vector<DopeSheetLevelId> LiveLevels()
    {
        std::vector<DopeSheetLevelId> ids;
        for (const auto& elem : Scene()->GetLevelList()) {
            // Removed levels stay in the scene's list with a flag, so they have to be skipped
            // here.
            if (!elem.m_removed)
                ids.push_back(elem.m_level->GetLevelId());
        }
        return ids;
    }
    // Returns the first live match; a removed level of that name does not count and gives null.
    AS_DopeSheetLevelObj* LevelNamed(const std::string& name)
    {
        for (const auto& elem : Scene()->GetLevelList()) {
            if (!elem.m_removed && elem.m_level->GetLevelName().utf8() == name)
                return elem.m_level;
        }
        return nullptr;
    }

    // Declared before m_messages, which is given its address, so the recorder is built first and
    // destroyed last.
    DC_MessageRecorder m_recorder;
    UT_MsgHandlerSetter m_messages;
    std::filesystem::path m_folder;
};

#include "AS_CommonBitmapDrawingLevel.h"
#include "AS_CommonVectorDrawingLevel.h"
#include "BM_PixelMap.h"
#include "BM_QYRBitmap.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_BitmapDrawingObj.h"
#include "GR_VectorDrawingObj.h"
#include "TestTempDir.h"
#include "UT_MessageHandler.h"
#include "UT_SharedPtr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scene folder with its two sub-folders and one vector level named Walk
// holding drawing 1 with content.
class DrawingFilesTest : public ::testing::Test
{
protected:
    DrawingFilesTest()
    {
        fs::create_directories(Scene() / "Drawing");
        fs::create_directories(Scene() / "Bitmap");
        m_data->SetRoot(PL_FileSpec(UT_String(Scene().string().c_str())));
        AS_DopeSheetDrawingObj* drawing = m_data->CreateDrawing();
        drawing->SetNameSuffix(UT_String(u"1"));
        drawing->SetDrawingObj(new GR_VectorDrawingObj);
    }

    fs::path Scene() const { return m_dir.path() / "Scene-001"; }
    fs::path File(const char* name) const { return Scene() / "Drawing" / name; }

    void Save(bool rewriteAll = false)
    {
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        out.m_rewriteAll = rewriteAll;
        m_data->Store(out);
        m_record.assign(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
        // As a successful project save does.
        m_data->ClearModifiedFlag(true);
    }

    // A save whose commit fails: nothing it recorded happens.
    void FailedSave()
    {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        m_data->Store(out);
        journal->SetAborted(true);
        EXPECT_FALSE(CDatabaseManager::ReleaseSaveLog(journal));
    }

    // The level as the last save left it, read back: content not loaded.
    void Reopen()
    {
        DB_MemFile memory;
        memory.Write(m_record.data(), uint32_t(m_record.size()));
        CPersistentStore in(&memory, false);
        m_data = UT_SharedPtr<AS_CommonVectorDrawingLevel>(new AS_CommonVectorDrawingLevel);
        m_data->Load(in);
        m_data->SetCreator();
        m_data->SetRoot(PL_FileSpec(UT_String(Scene().string().c_str())));
    }

    std::vector<unsigned char> m_record;

    pellar::test::TestTempDir m_dir;
    UT_SharedPtr<AS_CommonVectorDrawingLevel> m_data {new AS_CommonVectorDrawingLevel(UT_String(u"Walk"), 2002)};
};

} // namespace

TEST_F(DrawingFilesTest, ChangedDrawingsAreWrittenUnderTheLevelsCurrentName)
{
    Save();
    const fs::path walk = Scene() / "Drawing" / "Walk-1.kvd";
    ASSERT_TRUE(fs::exists(walk));
    EXPECT_TRUE(m_data->FileExists(UT_String(u"Walk-1")));

    // Unchanged: nothing is written again.
    fs::remove(walk);
    Save();
    EXPECT_FALSE(fs::exists(walk));
    // A project read from version 57 or older rewrites every drawing.
    Save(true);
    EXPECT_TRUE(fs::exists(walk));

    m_data->SetLevelName(UT_String(u"Run"));
    Save();
    EXPECT_TRUE(fs::exists(Scene() / "Drawing" / "Run-1.kvd"));
    EXPECT_FALSE(fs::exists(walk)) << "the save that renames takes the old file away";
}

class SilentHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_texts.push_back(text);
        return 0;
    }
    std::vector<UT_String> m_texts;
};

// A renamed level's files under the old name go with the save that renames,
// but never a file that a drawing of the level is named after again, nor one
// whose content could not be read (it would be lost).
TEST_F(DrawingFilesTest, TheSaveThatRenamesALevelDeletesOnlyFilesNoLongerItsOwn)
{
    SilentHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    Save();
    ASSERT_TRUE(fs::exists(File("Walk-1.kvd")));

    // Walk to Run to Walk before any save: Walk-1 is the drawing's file.
    m_data->SetLevelName(UT_String(u"Run"));
    m_data->SetLevelName(UT_String(u"Walk"));
    Save();
    EXPECT_TRUE(fs::exists(File("Walk-1.kvd")));
    EXPECT_FALSE(fs::exists(File("Run-1.kvd")));

    // A save that fails deletes nothing; the next one does.
    m_data->SetLevelName(UT_String(u"Run"));
    FailedSave();
    EXPECT_TRUE(fs::exists(File("Walk-1.kvd")));
    Save();
    EXPECT_TRUE(fs::exists(File("Run-1.kvd")));
    EXPECT_FALSE(fs::exists(File("Walk-1.kvd")));

    // Read back with content not loaded; the file turns out unreadable.
    Reopen();
    std::ofstream(File("Run-1.kvd"), std::ios::binary | std::ios::trunc) << "damaged";
    m_data->SetLevelName(UT_String(u"Jump"));
    Save();
    EXPECT_TRUE(fs::exists(File("Run-1.kvd"))) << "what could not be read is not thrown away";
    EXPECT_FALSE(handler.m_texts.empty());
}

TEST_F(DrawingFilesTest, AMissingFolderFailsTheSaveInsteadOfLosingTheDrawing)
{
    fs::remove_all(Scene() / "Drawing");
    EXPECT_THROW(Save(), DB_Exception);
    EXPECT_FALSE(m_data->BeginDrawing()->second.HasFile()) << "the record claims no file";
    EXPECT_FALSE(m_data->FileExists(UT_String(u"Walk-1")));
    EXPECT_FALSE(m_data->DeleteDrawingFiles(UT_String(u"Walk-1")));

    fs::create_directories(Scene() / "Drawing");
    Save();
    EXPECT_TRUE(m_data->BeginDrawing()->second.HasFile());
    EXPECT_TRUE(fs::exists(Scene() / "Drawing" / "Walk-1.kvd"));
}

// A bitmap read back from its file keeps its pixels there until the save of
// the new name copies them to the new file: only then may the old file go.
TEST_F(DrawingFilesTest, RenamedBitmapLevelSavesInOneCommitUnderTheNewNameOnly)
{
    const PL_FileSpec scene(UT_String(Scene().string().c_str()));
    // A project save: one journal for all the level's files.
    std::vector<unsigned char> record;
    const auto save = [&record](AS_CommonBitmapDrawingLevel& level) {
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        level.Store(out);
        record.assign(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
        const bool committed = CDatabaseManager::ReleaseSaveLog(journal);
        if (committed)
            level.ClearModifiedFlag(true);
        return committed;
    };
    {
        UT_SharedPtr<AS_CommonBitmapDrawingLevel> sky(new AS_CommonBitmapDrawingLevel(UT_String(u"Sky")));
        sky->SetRoot(scene);
        AS_DopeSheetDrawingObj* drawing = sky->CreateDrawing();
        drawing->SetNameSuffix(UT_String(u"1"));
        drawing->SetDrawingObj(new GR_BitmapDrawingObj(new BM_QYRBitmap(new BM_PixelMap<BM_PixelRgb24>(4, 3))));
        ASSERT_TRUE(save(*sky));
    }
    ASSERT_TRUE(fs::exists(Scene() / "Bitmap" / "Sky-1.tga"));

    // Read back: the pixels stay in "Sky-1.tga" until needed.
    DB_MemFile memory;
    memory.Write(record.data(), uint32_t(record.size()));
    CPersistentStore in(&memory, false);
    UT_SharedPtr<AS_CommonBitmapDrawingLevel> level(new AS_CommonBitmapDrawingLevel);
    level->Load(in);
    level->SetCreator();
    level->SetRoot(scene);
    level->SetLevelName(UT_String(u"Sea"));
    EXPECT_TRUE(save(*level));
    EXPECT_TRUE(fs::exists(Scene() / "Bitmap" / "Sea-1.tga"));
    EXPECT_FALSE(fs::exists(Scene() / "Bitmap" / "Sky-1.tga"));
}

TEST_F(DrawingFilesTest, EachKindHasItsFolderExtensionAndContent)
{
    AS_CommonBitmapDrawingLevel bitmaps(UT_String(u"Sky"));
    bitmaps.SetRoot(PL_FileSpec(UT_String(Scene().string().c_str())));
    PL_FileSpec path;
    ASSERT_TRUE(bitmaps.GetFullFileSpec(UT_String(u"Sky-1"), path));
    EXPECT_EQ(fs::path(path.GetUTF8Path()), Scene() / "Bitmap" / "Sky-1.tga");
    ASSERT_TRUE(m_data->GetFullFileSpec(UT_String(u"Walk-5"), path));
    EXPECT_EQ(fs::path(path.GetUTF8Path()), Scene() / "Drawing" / "Walk-5.kvd");
    EXPECT_FALSE(m_data->GetFullFileSpec(UT_String(u"../x"), path)) << "no name leaves the folder";

    std::unique_ptr<GR_DrawingObj> vector(m_data->Create());
    std::unique_ptr<GR_DrawingObj> bitmap(bitmaps.Create());
    EXPECT_NE(dynamic_cast<GR_VectorDrawingObj*>(vector.get()), nullptr);
    EXPECT_EQ(dynamic_cast<GR_VectorDrawingObj*>(bitmap.get()), nullptr);
}

#include "AS_CommonBitmapDrawingLevel.h"
#include "AS_CommonVectorDrawingLevel.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_VectorDrawingObj.h"
#include "TestTempDir.h"
#include "UT_SharedPtr.h"

#include <gtest/gtest.h>

#include <filesystem>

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

    void Save(bool rewriteAll = false)
    {
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        out.m_rewriteAll = rewriteAll;
        m_data->Store(out);
        // As a successful project save does.
        m_data->ClearModifiedFlag(true);
    }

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
    EXPECT_TRUE(fs::exists(walk)) << "the old file stays until something deletes it";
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

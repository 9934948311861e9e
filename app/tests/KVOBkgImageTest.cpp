/*
 * Checks that an imported background stays out of the saved project while it remains in the open
 * scene, and that a quick export leaves no temporary file behind. The long test imports a
 * background, inserts a second picture, records the selection and tool state, saves twice, then
 * closes the project and opens the file again. The names of the image levels are compared along
 * the way, so a level lost or left over at any stage shows up. Files are handed to Choose() before
 * the command that asks for them.
 */
#include "AS_BitmapLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_InsertFileCommand.h"
#include "DT_DrawingToolManager.h"
#include "GUT_FileDialog.h"
#include "KVOAppTestSupport.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The names of the current scene's live image levels, sorted.
std::vector<std::string> ImageLevelNames(const KVOApplication& app)
{
    // A missing document, set or scene gives an empty result, the same as a scene without
    // pictures. Tests therefore assert separately that a document is open.
    std::vector<std::string> names;
    const KVODocument* document = app.GetWorkingDocument();
    const CAnimationSetObj* set = document ? document->GetAnimationSet() : nullptr;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return names;
    // Removed levels stay in the list with a flag, so they have to be filtered out here.
    for (const auto& elem : scene->GetLevelList())
        if (!elem.m_removed && dynamic_cast<AS_BitmapLevelObj*>(elem.m_level))
            names.push_back(elem.m_level->GetLevelName().utf8());
    std::sort(names.begin(), names.end());
    return names;
}

// Adds real picture files to the fixture that answers file dialogs, since the imports need
// something on disk to read.
class BkgImageTest : public kvotest::ChoosingAppTest
{
protected:
    // The file name matters: the imported level carries it, and the tests look for it in
    // ImageLevelNames(). A failed write is reported, but the path is still returned.
    fs::path Picture(const char* name, Qt::GlobalColor colour)
    {
        const fs::path file = m_folder.path() / name;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        return file;
    }
};

TEST_F(BkgImageTest, SavesLeaveOutOnlyTheImportedBackgroundAndPutItBack)
{
    KVOApplication& app = Start();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    CAnimationSetObj* set = app.GetWorkingDocument()->GetAnimationSet();

    // Cancelled: nothing changes.
    app.OnBkgImageImport();
    EXPECT_FALSE(app.IsBackgroundShown());
    EXPECT_TRUE(ImageLevelNames(app).empty());
    EXPECT_FALSE(app.IsOnionSkinOn());

    Choose(Picture("sky.png", Qt::cyan));
    app.OnBkgImageImport();
    kvotest::Settle();
    EXPECT_TRUE(app.IsBackgroundShown());
    EXPECT_TRUE(app.IsOnionSkinOn()) << "a background is traced through the onion skin";
    ASSERT_EQ(ImageLevelNames(app), (std::vector<std::string> {"sky.png"}));

    // The user's own picture, after the background.
    std::vector<PL_FileSpec> photo {PL_FileSpec(UT_String(Picture("photo.png", Qt::red).c_str()))};
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    // The command is a temporary that lives until the end of the statement, and the object
    // returned by Execute() is deleted here.
    delete DC_InsertFileCommand(set, true, global, set->GetCurrentDopeSheet()->GetId(), photo, nullptr).Execute();
    kvotest::Settle();
    ASSERT_EQ(ImageLevelNames(app), (std::vector<std::string> {"photo.png", "sky.png"}));

    global.SetSelection(AS_COVisIdx::kAllGroup, 1, 0, 2, 0);
    // Selection and position are copied by value before the save, so the later comparison is with
    // the old state and not with the live one.
    const AS_LevelsSelection selection = global.GetAbsoluteSelection();
    const CSelection current = global.GetCurrentPos();
    auto* tools = app.GetEnvironment(KVOApplication::kDrawingEditor)->GetDrawingTools().Get();
    ASSERT_NE(tools, nullptr);
    const auto tool = tools->GetDrawingToolID();
    const bool toolsCurrent = tools->IsCurrentToolManager();

    const fs::path file = Home() / "Documents" / "Sky.plp";
    app.GetWorkingDocument()->SetModifiedFlag(true);
    // The answer is queued before the shortcut, because the save asks for a file while the key
    // press is being handled.
    Choose(file);
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    QTest::keyClick(app.GetMainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    kvotest::Settle();
    ASSERT_TRUE(fs::is_regular_file(file));

    // After the save: both pictures, the selection and the tool as they were.
    EXPECT_EQ(ImageLevelNames(app), (std::vector<std::string> {"photo.png", "sky.png"}));
    EXPECT_TRUE(global.GetAbsoluteSelection() == selection);
    EXPECT_TRUE(global.GetCurrentPos() == current);
    EXPECT_EQ(tools->GetDrawingToolID(), tool);
    EXPECT_EQ(tools->IsCurrentToolManager(), toolsCurrent);

    // A second save still leaves the background out and keeps the photo.
    app.GetWorkingDocument()->SetModifiedFlag(true);
    // The project has its file by now, so this save runs directly and no choice is queued.
    ASSERT_TRUE(app.GetWorkingDocument()->save());
    EXPECT_EQ(ImageLevelNames(app), (std::vector<std::string> {"photo.png", "sky.png"}));

    // The file holds the user's picture only.
    m_handler.m_answers.push_back(2); // don't save
    app.OnFileClose();
    kvotest::Settle();
    // The project must really be gone, otherwise the names read below could come from memory and
    // not from the file.
    ASSERT_EQ(app.GetWorkingDocument(), nullptr);
    // The third user level opens projects of two levels.
    app.SetPhase(3);
    app.fileOpen(PL_FileSpec(UT_String(file.c_str())));
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_EQ(ImageLevelNames(app), (std::vector<std::string> {"photo.png"}));
    // The streamed front() is evaluated only when the expectation fails, which is when there is at
    // least one text.
    EXPECT_TRUE(m_handler.m_texts.empty()) << m_handler.m_texts.front();
}

TEST_F(BkgImageTest, QuickExportLeavesNoTemporaryFile)
{
    KVOApplication& app = Start();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    // The probe finds out which folder temporary files go to. It is deleted before the export, or
    // it would itself make the folder count as not empty.
    PL_FileSpec probe;
    ASSERT_EQ(probe.InitTempFile(), 0);
    const fs::path folder = fs::path(probe.GetFilePath().utf8()).parent_path();
    probe.Delete();

    app.OnQuickFlashExport();
    kvotest::Settle();
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace

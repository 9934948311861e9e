/*
 * Exercises three routes by which pictures enter a scene: one image into a cell of a bitmap
 * column, scanner pages fed through a creator, and a list of files that each become a level. The
 * single-image and scanner tests go through the undo manager, while the file-list tests execute
 * the command directly and hold the inverse it returns. Failures are checked as closely as
 * successes: the recorded scene, the undo history and the warnings must show that a refused
 * picture left nothing behind.
 */
#include "DC_ImportTestWorld.h"

#include "BM_QYRBitmap.h"
#include "DC_ImportImageCommand.h"
#include "DC_InsertFileCommand.h"
#include "DC_TWAINAcquireImageCommandCreator.h"
#include "GR_BitmapDrawingObj.h"
#include "UT_ComplexCommand.h"

#include <memory>

namespace {

class DC_ImportImageTest : public DC_ImportTestWorld
{
protected:
    // The drop mode used for cell imports here; with it, existing drawings move down to make room
    // for the new one.
    static DD_DropMode InsertMode()
    {
        DD_DropMode mode;
        mode.m_copy = true;
        return mode;
    }

    // The pixel depth of the bitmap the level's drawing at the frame shows;
    // 0 for none.
    unsigned DepthAt(int32_t level, unsigned frame)
    {
        AS_DopeSheetDrawingObj* drawing = Level(level).GetDrawing(frame);
        // The chain can break at several points: no drawing at the frame, content that is not a
        // bitmap, or a bitmap without pixels. Each is tested before the depth is read.
        auto* content = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        if (!content || !content->GetBitmap() || !content->GetBitmap()->GetBitmap())
            return 0;
        return content->GetBitmap()->GetBitmap()->GetDepth();
    }
};

TEST_F(DC_ImportImageTest, ImageGoesIntoANewCellOfTheBitmapColumnAndUndoTakesItAway)
{
    AddDrawing(kPhoto, "P", 0, 2);
    const std::vector<std::string> before = Shown(kPhoto);
    DC_ImportImageCommand command(&m_set, true, Cells(0, 0, kPhoto), Image("a.png"), InsertMode(), Scene()->GetId());
    ASSERT_TRUE(Run(command));
    // Image saves 24-bit RGB pixels, and the imported drawing keeps that depth.
    EXPECT_EQ(DepthAt(kPhoto, 0), 24u);
    EXPECT_EQ(DrawingCount(kPhoto), 2u);
    // Inserted: what was there moved down a frame.
    EXPECT_EQ(Shown(kPhoto, 4)[1], "P");
    // The earlier drawing covered frames 0 and 1. Moved down by one it covers 1 and 2, so frame 3
    // is the first empty one.
    EXPECT_EQ(Shown(kPhoto, 4)[3], "");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Shown(kPhoto), before);
    // Undo takes the new drawing out of the level as well, not just out of its cell.
    EXPECT_EQ(DrawingCount(kPhoto), 1u);
}

// Each case has a single reason to be refused: kInk gets a readable image but is not a bitmap
// column, and kPhoto is a bitmap column but gets bytes that are not an image.
TEST_F(DC_ImportImageTest, NothingChangesForAnUnreadableFileOrANonBitmapColumn)
{
    struct Case
    {
        const char* what;
        int32_t level;
        bool readable;
    };
    for (const Case& c : {Case {"vector column", kInk, true}, Case {"unreadable file", kPhoto, false}}) {
        SCOPED_TRACE(c.what);
        UT_UndoRedoManager& undo = Undo();
        // Just an entry to occupy the history; it is not executed. It is added before the
        // snapshot, so the comparison below covers the refused import alone.
        undo.AddUndo(new DC_ImportImageCommand(&m_set, false, Cells(0, 0), PL_FileSpec(), {}, Scene()->GetId()),
            UT_String("earlier"));
        const std::vector<unsigned char> before = Record();
        DC_ImportImageCommand command(&m_set, true, Cells(1, 1, c.level), c.readable ? Image("b.png") : Other("b.png"),
            InsertMode(), Scene()->GetId());
        EXPECT_FALSE(Run(command));
        EXPECT_EQ(Record(), before);
        // The history stays as it was.
        EXPECT_FALSE(undo.IsUndoListEmpty());
        // The manager is shared by both cases, so the entry is dropped to let the second case
        // start from an empty history.
        undo.ClearAll();
    }
}

// Pages go through Start, one AddImage for each page, then End, and the whole run must count as
// one step for undo.
TEST_F(DC_ImportImageTest, ScannerPagesBecomeFramesUnderOneUndoEntry)
{
    // The creator moves this iterator on as pages arrive: from frame 0, two pages bring it to
    // frame 2.
    AS_CellIterator at = Cells(0, 0, kPhoto);
    DC_TWAINAcquireImageCommandCreator creator(&m_set, true, at, InsertMode(), Scene()->GetId());
    EXPECT_FALSE(creator.Wants8bitGrayScale());
    creator.Start();
    auto* grey = new BM_PixelMap<BM_PixelGray8>(5, 4);
    creator.AddImage(grey);
    creator.AddImage(new BM_PixelMap<BM_PixelRgb24>(5, 4));
    creator.End();
    EXPECT_EQ(at.GetCurrentFrame(), 2);
    // The first page was 8-bit grey, yet it is stored at 24 bits like the colour page.
    EXPECT_EQ(DepthAt(kPhoto, 0), 24u);
    EXPECT_EQ(DepthAt(kPhoto, 1), 24u);
    // One undo removes both pages and empties the list, which proves that they shared an entry.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(DrawingCount(kPhoto), 0u);
    // Ten empty strings, one for each frame that Shown returns when no count is given.
    EXPECT_EQ(Shown(kPhoto), std::vector<std::string>(10));
}

TEST_F(DC_ImportImageTest, AnAcquisitionWithNoPageImportedLeavesNoUndoEntry)
{
    // kInk is not a bitmap column, so the page is refused.
    AS_CellIterator at = Cells(0, 0, kInk);
    DC_TWAINAcquireImageCommandCreator creator(&m_set, true, at, InsertMode(), Scene()->GetId());
    creator.Start();
    creator.AddImage(new BM_PixelMap<BM_PixelRgb24>(5, 4));
    creator.End();
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    // End has to close the undo mark even when no page went in; a mark left open would affect
    // later commands.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    // A refused page does not move the iterator on.
    EXPECT_EQ(at.GetCurrentFrame(), 0);
}

TEST_F(DC_ImportImageTest, InsertedFilesBecomeLevelsAndTheUnsupportedOneIsReported)
{
    const std::vector<unsigned char> before = Record();
    const size_t levels = LiveLevels().size();
    // The unsupported file stands in the middle, so the test also shows that the files after it
    // are still handled.
    std::vector<PL_FileSpec> files {Image("first.png"), Other("notes.xyz"), Image("third.png")};
    DC_InsertFileCommand command(&m_set, true, Cells(0, 0), Scene()->GetId(), files, nullptr);
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_TRUE(inverse);
    // Several files are undone together, so the inverse is expected to be a group of commands.
    auto* group = dynamic_cast<UT_ComplexCommand*>(inverse.get());
    ASSERT_TRUE(group);
    EXPECT_EQ(LiveLevels().size(), levels + 2);
    for (const char* name : {"first.png", "third.png"}) {
        auto* level = dynamic_cast<AS_BitmapLevelObj*>(LevelNamed(name));
        ASSERT_TRUE(level) << name;
        EXPECT_TRUE(level->GetDrawing(0u)) << name;
    }
    // One report listing the one file no importer reads.
    ASSERT_EQ(m_recorder.m_warnings.size(), 1u);
    // The report numbers its entries, so a first entry without a second means exactly one file is
    // listed.
    EXPECT_NE(m_recorder.m_warnings[0].find("\n1- "), std::string::npos);
    EXPECT_EQ(m_recorder.m_warnings[0].find("\n2- "), std::string::npos);
    EXPECT_NE(m_recorder.m_warnings[0].find("notes.xyz"), std::string::npos);

    // Executing the inverse returns a further command, which is not needed here and is deleted at
    // once.
    delete inverse->Execute();
    EXPECT_EQ(LiveLevels().size(), levels);
    EXPECT_EQ(Record(), before);
}

// The extension is a supported one, so the failure comes from the content. With no file inserted
// there is nothing to undo, and Execute returns null.
TEST_F(DC_ImportImageTest, AnUnreadableImageLeavesNoLevelAndIsReported)
{
    const std::vector<unsigned char> before = Record();
    std::vector<PL_FileSpec> files {Other("broken.png")};
    DC_InsertFileCommand command(&m_set, true, Cells(0, 0), Scene()->GetId(), files, nullptr);
    EXPECT_EQ(command.Execute(), nullptr);
    EXPECT_EQ(Record(), before);
    ASSERT_EQ(m_recorder.m_warnings.size(), 1u);
    EXPECT_NE(m_recorder.m_warnings[0].find("broken.png"), std::string::npos);
}

// The first 16 units of the file name are the letters a to p, which also drops the extension. The
// level added beforehand already has that name, so the new one must keep the 16 letters and add
// something to differ. Short names such as "first.png" in the test above keep their extension.
TEST_F(DC_ImportImageTest, ALongFileNameIsCutTo16UnitsAndMadeUnique)
{
    Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("abcdefghijklmnop"), 3010));
    std::vector<PL_FileSpec> files {Image("abcdefghijklmnopqrstuvwxyz.png")};
    EXPECT_EQ(DC_LevelNameForFile(files[0]).utf8(), "abcdefghijklmnop");
    DC_InsertFileCommand command(&m_set, true, Cells(0, 0), Scene()->GetId(), files, nullptr);
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_TRUE(inverse);
    // Relies on the new level standing last in the scene's level list.
    const std::vector<DopeSheetLevelId> ids = LiveLevels();
    const std::string name = Scene()->GetLevelPtr(ids.back())->GetLevelName().utf8();
    EXPECT_EQ(name.substr(0, 16), "abcdefghijklmnop");
    EXPECT_NE(name, "abcdefghijklmnop");
}

} // namespace

namespace {

// Reports a cancel once `steps` files are done.
class CancelAfter : public UT_Progress
{
public:
    explicit CancelAfter(unsigned steps)
        : m_steps(steps)
    { }
    void SetRange(unsigned, unsigned upper, unsigned) override { m_upper = upper; }
    void NextStep() override { ++m_done; }
    // With one step allowed this is false before the first file and true once NextStep has been
    // called.
    bool Cancelled() const override { return m_done >= m_steps; }
    void SetPos(unsigned) override { }
    void PeekAndPump() override { }
    void SetMsg(const UT_String&) override { }
    void setCaption(const UT_String&) override { }
    void Show() override { }
    unsigned m_steps;
    unsigned m_done = 0;
    unsigned m_upper = 0;
};

// A cancel is not a failure: the range was set for all three files, one level stays, and the
// inverse returned covers just that level.
TEST_F(DC_ImportImageTest, CancellingKeepsTheFilesInsertedBefore)
{
    const size_t levels = LiveLevels().size();
    std::vector<PL_FileSpec> files {Image("one.png"), Image("two.png"), Image("three.png")};
    CancelAfter progress(1);
    DC_InsertFileCommand command(&m_set, true, Cells(0, 0), Scene()->GetId(), files, &progress);
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_TRUE(inverse);
    EXPECT_EQ(progress.m_upper, 3u);
    EXPECT_EQ(LiveLevels().size(), levels + 1);
    EXPECT_TRUE(LevelNamed("one.png"));
    delete inverse->Execute();
    EXPECT_EQ(LiveLevels().size(), levels);
}

} // namespace

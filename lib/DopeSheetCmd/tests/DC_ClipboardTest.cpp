/*
 * Checks copy, cut and paste, from the bytes on the clipboard to the drawings that end up in the
 * columns. The first group of tests goes through the system clipboard, or hands a stored selection
 * straight to PasteBody, and expects a paste to be one undo step and a refused paste to change
 * nothing. The second group builds vector content with a known number of strokes and compares
 * object addresses, to tell content that is shared from content that is copied. Both rely on the
 * scene, selections and byte records of DC_CellTestWorld.
 */
#include "DC_CellTestWorld.h"
#include "DC_ClipBoardInfo.h"
#include "DC_CopyCommand.h"

#include "AS_BitmapLevelObj.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SoundLevel.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "PL_Clipboard.h"
#include "UT_MessageHandler.h"
#include "UT_Node.h"

#include <memory>
#include <string>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

using Names = std::vector<std::string>;

// Keeps the text of the warnings so that a test can count them; messages of other types are
// dropped, and each one is answered with 0.
class WarningCounter : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        if (type == kWarning)
            m_warnings.push_back(text.utf8());
        return 0;
    }
    std::vector<std::string> m_warnings;
};

// A drawing column, a bitmap column and a sound column, and the clipboard.
class DCClipboard : public DC_CellTestWorld
{
protected:
    static constexpr int32_t kBitmap = 3002;
    static constexpr int32_t kSound = 3003;

    static void SetUpTestSuite()
    {
        // The application object refers to argc and argv for as long as it lives, so they are
        // static and not locals of this function. It has to exist before a test touches the
        // clipboard.
        static int argc = 1;
        static char name[] = "DopeSheetCmd_tests";
        static char* argv[] = {name, nullptr};
        s_app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_app;
        s_app = nullptr;
    }

    DCClipboard()
        : m_setter(&m_messages)
    {
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), kBitmap));
        Scene()->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), kSound));
        // The application, and the clipboard with it, is shared by the tests of the suite, so what
        // an earlier test copied is thrown away here.
        QGuiApplication::clipboard()->clear();
    }

    static void PutRaw(const QByteArray& bytes)
    {
        // The clipboard takes ownership of the data object, so it is not deleted here. The bytes
        // go in unchanged, and a caller that wants the marker puts it in front itself.
        auto content = new QMimeData;
        content->setData(QString::fromUtf8("Zarvex Technologies Dope Object (Animation)"), bytes);
        QGuiApplication::clipboard()->setMimeData(content);
    }

    bool PasteAt(int32_t level, int frame)
    {
        AS_CellIterator at = Cells(frame, frame, level);
        unsigned height = 0;
        unsigned width = 0;
        return DC_ClipBoardInfo::PasteFromClipboard(
            &m_set, at, DD_DropMode::GetClipBoardDefault(), false, height, width);
    }

    static QGuiApplication* s_app;
    // Declared before m_setter, which holds its address: it is built first and destroyed last.
    WarningCounter m_messages;
    UT_MsgHandlerSetter m_setter;
};

QGuiApplication* DCClipboard::s_app = nullptr;

TEST_F(DCClipboard, CopyLeavesHistoryAloneAndPasteIsOneUndoStep)
{
    DC_CopyCommand copy(&m_set, false, Cells(2, 4), DD_DropMode(), kScene);
    // A copy edits nothing, so there is no reverse command and the undo list stays empty.
    EXPECT_EQ(copy.Execute(), nullptr);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    ASSERT_TRUE(DC_ClipBoardInfo::IsClipboardDataAvailable());
    const std::vector<unsigned char> start = Record();
    ASSERT_TRUE(PasteAt(kInk, 7));
    // The copied 2 2 2 of frames 2 to 4 lands on 7 to 9. Ink ends at frame 5, so frame 6 stays
    // empty in between.
    EXPECT_EQ(Shown(kInk, 11), (Names {"1", "1", "2", "2", "2", "3", "", "2", "2", "2", ""}));
    EXPECT_TRUE(m_messages.m_warnings.empty());
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(Shown(kInk, 11), (Names {"1", "1", "2", "2", "2", "3", "", "", "", "", ""}));
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCClipboard, CutIsUndoneAndTheClipboardKeepsTheCopy)
{
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    DC_CutCommand cut(&m_set, true, Cells(0, 1), mode, kScene);
    EXPECT_EQ(cut.GetSize(), 140u);
    ASSERT_TRUE(Run(cut));
    // Frames 0 and 1 are taken out and the rest moves up by two, so 3 goes from frame 5 to 3.
    EXPECT_EQ(Shown(kInk, 5), (Names {"2", "2", "2", "3", ""}));
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(Shown(kInk, 7), (Names {"1", "1", "2", "2", "2", "3", ""}));
    EXPECT_TRUE(DC_ClipBoardInfo::IsClipboardDataAvailable());
}

TEST_F(DCClipboard, PasteAtLevelsTakesBitmapOntoVectorAndRefusesSound)
{
    Level(kBitmap).SetCellDrawingId(Level(kBitmap).CreateDrawing(UT_String("p")), 0, 2);
    DC_CopyCommand copyBitmap(&m_set, false, Cells(0, 1, kBitmap), DD_DropMode(), kScene);
    copyBitmap.Execute();
    // This form takes a list of columns and a frame, here Ink and 8, in place of an iterator.
    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(
        &m_set, Scene(), Order(), AS_COVisIdxCol {Column(kInk)}, 8, DD_DropMode::GetClipBoardDefault(), false));
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(m_messages.m_warnings.empty());
    // Empties the undo list again, so that the check after the refused sound paste tells whether
    // that paste filed anything.
    EXPECT_TRUE(Undo().Undo());

    DC_CopyCommand copySound(&m_set, false, Cells(0, 1, kSound), DD_DropMode(), kScene);
    copySound.Execute();
    const std::vector<unsigned char> start = Record();
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(
        &m_set, Scene(), Order(), AS_COVisIdxCol {Column(kInk)}, 8, DD_DropMode::GetClipBoardDefault(), false));
    EXPECT_EQ(m_messages.m_warnings.size(), 1u);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCClipboard, BadBodiesAreRefusedWithoutChangingAnything)
{
    const std::vector<unsigned char> start = Record();
    // Nothing, an empty body, a body without its marker: silently nothing.
    EXPECT_FALSE(PasteAt(kInk, 3));
    // The paste above met the clipboard that the constructor had cleared; this one finds the
    // format there, but with no bytes.
    PutRaw(QByteArray());
    EXPECT_FALSE(PasteAt(kInk, 3));
    PutRaw(QByteArray("\x02garbage", 8));
    EXPECT_FALSE(PasteAt(kInk, 3));
    EXPECT_TRUE(m_messages.m_warnings.empty());
    // A marked body that is no stored drag object: the warning.
    PutRaw(QByteArray("\x01"
                      "garbage that is not a drag object",
        34));
    EXPECT_FALSE(PasteAt(kInk, 3));
    EXPECT_EQ(m_messages.m_warnings.size(), 1u);
    // A real body cut short anywhere: the warning, nothing changed.
    const std::unique_ptr<DB_MemFile> good(DD_DragUtil::StoreSelection(Cells(0, 5), DD_DragMode(false), DD_DropMode()));
    const QByteArray whole(reinterpret_cast<const char*>(good->GetBuffer()), int(good->GetLength()));
    // Tries about 40 lengths: a body of 400 bytes is cut at 1, 11, 21 and so on up to 391. The
    // step is at least 1, so a short body cannot stall the loop, and the whole body is never
    // tried.
    for (int cut = 1; cut < whole.size(); cut += std::max(1, int(whole.size()) / 40)) {
        PutRaw(QByteArray("\x01", 1) + whole.left(cut));
        EXPECT_FALSE(PasteAt(kInk, 3)) << cut;
    }
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(Record() == start);
}

// A body across a drawing column and a sound column goes in whole, at any
// frame and with any way of writing, and its undo brings the stored levels
// back; a refused one leaves them as they were.
TEST_F(DCClipboard, BodyWithASoundColumnPastesWholeAndUndoesExactly)
{
    const std::unique_ptr<DB_MemFile> body(
        DD_DragUtil::StoreSelection(Cells(0, 4, kInk, kSound), DD_DragMode(false), DD_DropMode()));
    // Three ways of writing, two settings of extend and three frames make 18 rounds on one scene
    // with one stored body. Each round therefore has to end where it began, or the next would
    // start from a changed scene.
    for (const int32_t kind : {DD_DropMode::kInsertCells, DD_DropMode::kOverwriteCells, DD_DropMode::kDrawingsOnly}) {
        for (const bool extend : {false, true}) {
            for (const int frame : {0, 3, 7}) {
                SCOPED_TRACE(::testing::Message() << kind << " " << extend << " " << frame);
                const std::vector<unsigned char> start = Record();
                const std::vector<std::string> shown = Shown(kInk, 12);
                DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
                mode.m_writeKind = kind;
                mode.m_autoExtendExposure = extend;
                AS_CellIterator at = Cells(frame, frame, kSound);
                unsigned height = 0;
                unsigned width = 0;
                const bool pasted = DC_ClipBoardInfo::PasteBody(&m_set, at, mode, false, *body, height, width);
                EXPECT_TRUE(pasted);
                // Undo and redo run only after a paste that worked. The checks below them hold for
                // both outcomes, since a refused paste must leave the same bytes too.
                if (pasted) {
                    const std::vector<std::string> written = Shown(kInk, 12);
                    const std::vector<unsigned char> done = Record();
                    EXPECT_TRUE(Undo().Undo());
                    EXPECT_EQ(Shown(kInk, 12), shown);
                    EXPECT_TRUE(Record() == start);
                    EXPECT_TRUE(Undo().Redo());
                    EXPECT_EQ(Shown(kInk, 12), written);
                    // Redo must give the same bytes as the first paste, which covers the other
                    // columns as well as the names shown in Ink.
                    EXPECT_TRUE(Record() == done);
                    EXPECT_TRUE(Undo().Undo());
                }
                EXPECT_TRUE(Record() == start);
                EXPECT_TRUE(Undo().IsUndoListEmpty());
                EXPECT_TRUE(m_messages.m_warnings.empty());
            }
        }
    }
}

// Pasted content: levels that share nothing each get their own drawing
// content, equal to what was copied, whichever drawing took the object read
// from the body.
class DCPasteContent : public DC_CellTestWorld
{
protected:
    // A new vector level (at the left of the columns), with drawing "1" of
    // `strokes` strokes shown on frames 0-3 unless `strokes` is 0.
    int32_t AddColumn(int32_t id, unsigned strokes)
    {
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(std::to_string(id).c_str()), id));
        if (strokes > 0) {
            const DopeSheetDrawingId drawing = Level(id).CreateDrawing(UT_String("1"));
            auto* content = new GR_VectorDrawingObj;
            auto* layer = new GR_Layer(content, GR_Layer::kBrush);
            content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
            // Each stroke is a line of two points, 10 further right than the one before: the third
            // runs from (20, 0) to (25, 5).
            for (unsigned i = 0; i < strokes; ++i) {
                GR_StrokeData data;
                data.m_path.Append(GR_Point2d(i * 10.0, 0.0), true);
                data.m_path.Append(GR_Point2d(i * 10.0 + 5.0, 5.0), true);
                layer->Insert(data);
            }
            Level(id).GetDrawing(drawing)->SetDrawingObj(content);
            Level(id).SetCellDrawingId(drawing, 0, 4);
        }
        return id;
    }

    int32_t Clone(int32_t id) { return int32_t(Scene()->CloneLevel(id, -1, true)); }

    // The strokes of the content shown at the frame, -1 without content.
    int StrokesAt(int32_t level, unsigned frame = 10)
    {
        AS_DopeSheetDrawingObj* drawing = Level(level).GetDrawing(frame);
        // A missing drawing, missing content and content that is not vector all end as null and
        // give -1, so 0 is left for vector content without strokes.
        auto* content = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        if (!content)
            return -1;
        int strokes = 0;
        for (GR_LayerNode* node = content->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
            strokes += int(node->m_layer->GetNumStrokes());
        return strokes;
    }

    // Returns the object itself, so that tests can compare addresses: equal strokes alone would
    // not tell a copy from a shared object.
    const GR_DrawingObj* ContentAt(int32_t level, unsigned frame)
    {
        AS_DopeSheetDrawingObj* drawing = Level(level).GetDrawing(frame);
        return drawing ? drawing->GetDrawingObj() : nullptr;
    }

    bool Paste(int32_t from, int32_t to, int32_t at, int32_t drawingMode)
    {
        // The same mode goes into the stored body and the paste. Frames 0 to 3 of the columns land
        // on 10 to 13, beginning at column `at`, which is why StrokesAt looks at frame 10 by
        // default.
        DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
        mode.m_drawingMode = drawingMode;
        const std::unique_ptr<DB_MemFile> body(
            DD_DragUtil::StoreSelection(Cells(0, 3, from, to), DD_DragMode(false), mode));
        AS_CellIterator target = Cells(10, 10, at);
        unsigned height = 0;
        unsigned width = 0;
        return DC_ClipBoardInfo::PasteBody(&m_set, target, mode, false, *body, height, width);
    }
};

TEST_F(DCPasteContent, OneContentIntoColumnsThatShareNothingGivesEachItsOwn)
{
    // A level and its clone show one content object, written once. (A new
    // level goes to the left of the columns.)
    const int32_t source = AddColumn(3010, 5);
    const int32_t clone = Clone(source);
    const int32_t a = AddColumn(3020, 0);
    const int32_t b = AddColumn(3021, 0);
    // The paste below depends on this layout. From left to right the clone comes before the source
    // and b before a, so the clone's cells go to b and the source's to a.
    ASSERT_EQ(Column(source).GetIndex(), Column(clone).GetIndex() + 1);
    ASSERT_EQ(Column(a).GetIndex(), Column(b).GetIndex() + 1);
    ASSERT_TRUE(Paste(clone, source, b, DD_DropMode::kNewDrawings));
    for (const int32_t level : {a, b}) {
        EXPECT_EQ(StrokesAt(level), 5) << level;
        // Frames 10 and 13 of a level show one content object, as the four copied cells did, but
        // not the object of the source.
        EXPECT_EQ(ContentAt(level, 13), ContentAt(level, 10)) << level;
        EXPECT_NE(ContentAt(level, 10), ContentAt(source, 0)) << level;
    }
    // Both columns were filled from a single stored object. If they held it together, an edit in
    // one would show in the other.
    EXPECT_NE(ContentAt(a, 10), ContentAt(b, 10));
    EXPECT_TRUE(Undo().Undo());
    for (const int32_t level : {a, b}) {
        EXPECT_EQ(ContentAt(level, 10), nullptr);
        EXPECT_EQ(DrawingCount(level), 0u);
    }
}

} // namespace

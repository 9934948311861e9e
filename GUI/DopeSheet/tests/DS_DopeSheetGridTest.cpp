/*
 * Drives the exposure grid with simulated mouse and key events on a shown widget, and checks it
 * through its getters, its painted cells and the notices it sends to observers. The fixture opens
 * a four-frame grid over the scene's visible elements and attaches a recorder, which it detaches
 * before the grid goes. Tests that change the configuration or the menu actions open a new grid
 * afterwards. A wave file built in memory feeds the sound cells, and the last test compares a grab
 * of the whole grid with a stored picture.
 */
#include "DS_GridTestWorld.h"

#include "AS_DopeSheetSoundCell.h"
#include "AS_PegLevelObj.h"
#include "AS_SoundFileManager.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_DopeSheetGrid.h"
#include "DS_DopeSheetGridItem.h"
#include "MMX_SoundBuffer.h"
#include "MMX_SoundData.h"
#include "RM_GuiResource.h"
#include "RM_RenderResource.h"
#include "UI_Accelerators.h"
#include "VYX_Style.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using dstest::GridRecorder;
using Data = DS_WebQuibGridUpdateData;

// A mono 16-bit WAVE file of a 300 Hz sine.
std::vector<unsigned char> Wave(double seconds)
{
    // Two bytes per sample. For 0.25 seconds the product 5512.5 is cut to 5512 samples, which
    // makes 11024 bytes of sound data.
    const uint32_t rate = 22050, samples = uint32_t(seconds * rate), data = samples * 2;
    std::vector<unsigned char> bytes;
    // Writes the lowest byte first, as WAVE files need: the value 0x1234 with size 2 gives 0x34,
    // then 0x12.
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    // Copies the four letters without the terminating zero, which would shift all that follows.
    auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size counts what comes after this field: 4 bytes for the WAVE tag, 24 for the
    // format chunk and 8 for the data header make 36, then the samples.
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes. They say PCM, one
    // channel, the rate, bytes per second, bytes per sample frame and bits per sample.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data, 4);
    // The peak of 8000 is well inside the 16-bit range. Going through int16_t and then uint16_t
    // keeps the bit pattern of negative samples, whose two low bytes are then written.
    for (uint32_t i = 0; i < samples; ++i)
        put(uint16_t(int16_t(8000 * std::sin(2 * M_PI * 300 * i / rate))), 2);
    return bytes;
}

// Holds the grid with its thumbnail cache and a recorder of its notices. Each test starts with a
// grid that Open has already shown.
class DSGrid : public dstest::GridWorld
{
protected:
    void SetUp() override
    {
        // The base comes first, since Open takes the number of rows from the scene's order.
        dstest::GridWorld::SetUp();
        Open();
    }
    void TearDown() override
    {
        // The recorder is detached while both objects exist, and the grid is destroyed before the
        // base takes the scene down.
        if (m_grid)
            m_grid->RemoveObserver(&m_recorder);
        m_grid.reset();
        dstest::GridWorld::TearDown();
    }

    void Open()
    {
        // Open can run again within a test. The old grid is destroyed when the new one is
        // assigned, so the recorder has to leave it first.
        if (m_grid)
            m_grid->RemoveObserver(&m_recorder);
        m_grid = std::make_unique<DS_DopeSheetGrid>(
            4, Order()->GetVisibleSize(AS_COVisIdx::kColumnGroup), &m_cache, nullptr, "grid");
        // Done at each opening, so that the cache is given the new grid and does not keep the
        // pointer to the one just replaced.
        m_cache.Initialize(m_grid.get());
        // Room for four columns of 120 pixels and three rows of 98.
        m_grid->resize(4 * 120, 3 * 98);
        m_grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_grid.get()));
        // Attached only now, so the notices sent while the grid is built and first shown are not
        // recorded.
        m_grid->AddObserver(&m_recorder);
    }

    // Mouse events of a scrolling view go to its viewport, and the cell geometry is used in the
    // same coordinates.
    QWidget* Viewport() { return m_grid->viewport(); }
    QPoint CellCentre(int frame, int level) { return m_grid->frameCellGeometry(frame, level).center(); }
    void Click(int frame, int level, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(Viewport(), Qt::LeftButton, modifiers, CellCentre(frame, level));
    }
    // The point inside the end-of-run zone at the right edge of a cell.
    QPoint ZoneOf(int frame, int level)
    {
        // right() is the last pixel inside the cell, so the point lies one pixel further in: 118
        // for a cell that spans 0 to 119.
        const QRect cell = m_grid->frameCellGeometry(frame, level);
        return QPoint(cell.right() - 1, cell.center().y());
    }
    void MoveHeld(const QPoint& to)
    {
        // A move event has no button of its own, so the button argument is empty and the held left
        // button is given in the button state.
        QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(Viewport(), &move);
    }
    QLineEdit* Editor()
    {
        // Null when there is no widget at the edited cell or it is not a line edit, so tests use
        // this also to ask whether an editor opened.
        return qobject_cast<QLineEdit*>(m_grid->cellWidget(m_grid->editedFrame(), m_grid->editedLevel()));
    }

    CThumbnailDrawingMgr m_cache;
    std::unique_ptr<DS_DopeSheetGrid> m_grid;
    GridRecorder m_recorder;
};

TEST_F(DSGrid, OneColumnPerFrameAndOneRowPerShownElement)
{
    EXPECT_EQ(m_grid->numFrames(), 4);
    EXPECT_EQ(m_grid->numLevels(), 3);
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(m_grid->columnWidth(frame), 120);
    const QPoint inside = CellCentre(2, Row(kSky));
    EXPECT_EQ(m_grid->frameAt(inside.x(), inside.y()), 2);
    EXPECT_EQ(m_grid->levelAt(inside.x(), inside.y()), Row(kSky));
    // Three rows of 98 end at 294, so y = 299 lies below the last one and gives -1.
    EXPECT_EQ(m_grid->levelAt(0, 3 * 98 + 5), -1);
}

TEST_F(DSGrid, RowHeightsFollowTheDisplaySwitches)
{
    // Text is hidden in this product: every row, the last included, is a
    // thumbnail row.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_grid->rowHeight(row), 98) << row;
    m_grid->SetShowThumbnail(false);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_grid->rowHeight(row), 20) << row;
    // With thumbnails off the rule is 20 pixels, so the 60 asked for here does not stay.
    m_grid->setRowHeight(1, 60);
    EXPECT_EQ(m_grid->rowHeight(1), 20) << "a row springs back to its rule";
}

TEST_F(DSGrid, ANarrowColumnSpringsBackTo40)
{
    struct Case
    {
        int asked;
        int kept;
    };
    // Widths below 40 are lifted to 40, and 40 and 70 are kept. The third case asks for the width
    // the column already has, and must still give its one notice.
    for (const Case c : {Case {30, 40}, Case {0, 40}, Case {40, 40}, Case {70, 70}}) {
        m_recorder.m_notices.clear();
        m_grid->setColumnWidth(1, c.asked);
        EXPECT_EQ(m_grid->columnWidth(1), c.kept);
        const auto widths = m_recorder.Of(Data::kChangeColumnSize);
        ASSERT_EQ(widths.size(), 1u) << c.asked;
        // The notice has to carry the width that was kept, not the one asked for, so an observer
        // that copies it stays in step with the grid.
        EXPECT_EQ(widths[0].m_value, c.kept);
        EXPECT_EQ(widths[0].m_s.GetIndex(), 1);
        EXPECT_EQ(widths[0].m_s.GetGroup(), AS_COVisIdx::kColumnGroup);
    }
}

TEST_F(DSGrid, ClicksAndArrowKeysMoveTheCurrentCell)
{
    Click(2, Row(kSky));
    EXPECT_EQ(m_grid->currentFrame(), 2);
    EXPECT_EQ(m_grid->currentLevel(), Row(kSky));
    EXPECT_FALSE(m_recorder.Of(Data::kSelectionChange).empty());

    // Shift extends the selection from the cell clicked before. The expected rows go through min
    // and max, so the test does not depend on which of the two elements is shown first.
    Click(3, Row(kVoice), Qt::ShiftModifier);
    int firstFrame = 0, firstLevel = 0, lastFrame = 0, lastLevel = 0;
    m_grid->GetCellRange(firstFrame, firstLevel, lastFrame, lastLevel);
    EXPECT_EQ(std::make_tuple(firstFrame, firstLevel, lastFrame, lastLevel),
        std::make_tuple(2, std::min(Row(kSky), Row(kVoice)), 3, std::max(Row(kSky), Row(kVoice))));

    // Clearing the selection leaves the current cell where the last click put it, and the range
    // falls back to that single cell.
    m_grid->clearSelection();
    m_grid->GetCellRange(firstFrame, firstLevel, lastFrame, lastLevel);
    EXPECT_EQ(
        std::make_tuple(firstFrame, firstLevel, lastFrame, lastLevel), std::make_tuple(3, Row(kVoice), 3, Row(kVoice)))
        << "nothing selected: the current cell";

    QTest::keyClick(m_grid.get(), Qt::Key_Left);
    EXPECT_EQ(m_grid->currentFrame(), 2);
    QTest::keyClick(m_grid.get(), Qt::Key_Home);
    EXPECT_EQ(m_grid->currentFrame(), 0);
    QTest::keyClick(m_grid.get(), Qt::Key_Left);
    EXPECT_EQ(m_grid->currentFrame(), 0) << "no column before the first";

    // The moves above have sent notices of their own, so these are dropped before the keys that
    // must send none.
    m_recorder.m_notices.clear();
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_A})
        QTest::keyClick(m_grid.get(), key);
    EXPECT_TRUE(m_recorder.m_notices.empty()) << "keys other than moves and edits do nothing";
    EXPECT_FALSE(m_grid->isEditing());
}

TEST_F(DSGrid, WithCellTextTheLastRowCarriesFrameNumbersAndTheEndFrameItsNote)
{
    // The configuration is replaced before the grid is opened again, so that the new grid is built
    // with cell text shown.
    UT_Config::Register(new dstest::ProductConfig(false, true));
    Open();
    // The grid opens with 4 frames, numbered 0 to 3. The end frame at 3 + 4 = 7 exists only once
    // there are 8.
    m_grid->setNumFrames(8);
    const int last = m_grid->numLevels() - 1;
    EXPECT_EQ(m_grid->rowHeight(last), 98 + 20);
    EXPECT_EQ(m_grid->rowHeight(0), 98);

    // Sky, the longest, ends at frame 3: the end frame is 4 frames on.
    const QRect rect(0, 0, 120, 98);
    // Paints one cell into an image and counts the pixels in the area that are neither the fill
    // colour nor white, so any text drawn there gives more than zero. The painter is ended before
    // the pixels are read.
    const auto inked = [&](int frame, int level, const QRect& area) {
        QImage image(rect.size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        m_grid->item(frame, level)->paint(&painter, m_grid->palette(), rect, false);
        painter.end();
        const QColor fill = m_grid->palette().color(QPalette::Button);
        int count = 0;
        // bottom() and right() of a QRect are the last rows and columns inside it, so both loops
        // include them.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += QColor(image.pixel(x, y)) != fill && QColor(image.pixel(x, y)) != QColor(Qt::white);
        return count;
    };
    const QRect middle(10, 40, 100, 20);
    EXPECT_GT(inked(7, Row(kInk), middle), 0) << "the end frame's note";
    EXPECT_EQ(inked(6, Row(kInk), middle), 0) << "an empty frame";
    EXPECT_GT(inked(0, last, QRect(40, 80, 40, 17)), 0) << "the frame number under the last row";
}

TEST_F(DSGrid, TheCellEditorTakesOnlyUsableNames)
{
    // Frame 2 of this row holds the drawing "b", whose name alone, without the element's, is what
    // the editor must show.
    Click(2, Row(kInk));
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("b"));

    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(m_recorder.Of(Data::kRenameCell).empty()) << "a one-character name";
    // The same pointer as before shows that the field was kept, not closed and opened again.
    ASSERT_EQ(Editor(), editor) << "the field stays open on a name it cannot take";

    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("a/b:c*d"));
    EXPECT_EQ(editor->text(), QStringLiteral("abcd")) << "forbidden characters are not typed";
    editor->selectAll();
    // Thirty letters are typed and twenty stay: the length limit works while typing, as the ban on
    // certain characters does, whereas a name that is too short is caught only on Return.
    QTest::keyClicks(editor, QString(30, u'n'));
    EXPECT_EQ(editor->text().size(), 20);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("door"));
    QTest::keyClick(editor, Qt::Key_Return);
    const auto renames = m_recorder.Of(Data::kRenameCell);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].m_text, UT_String("door"));
    EXPECT_EQ(m_grid->editedFrame(), 3) << "Return goes on editing the next frame";
    EXPECT_EQ(m_grid->currentFrame(), 3);

    // The editor is fetched again, because the field that was open on frame 2 is no longer the one
    // being edited.
    QTest::keyClick(Editor(), Qt::Key_Down);
    EXPECT_FALSE(m_grid->isEditing()) << "Down on the last frame ends the edit";
    EXPECT_EQ(m_grid->currentFrame(), 3);
    EXPECT_EQ(m_recorder.Of(Data::kRenameCell).size(), 1u) << "an untouched name renames nothing";
}

TEST_F(DSGrid, UpInTheEditorOnTheFirstFrameEndsTheEditWithoutMoving)
{
    Click(0, Row(kInk));
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    // There is no frame before 0 to go on with, so the edit ends and the current cell stays. This
    // mirrors Down on the last frame.
    QTest::keyClick(Editor(), Qt::Key_Up);
    EXPECT_FALSE(m_grid->isEditing());
    EXPECT_EQ(m_grid->currentFrame(), 0);

    Click(1, Row(kVoice));
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    EXPECT_FALSE(m_grid->isEditing()) << "a sound cell without mouth has no editor";
}

TEST_F(DSGrid, DraggingARunsEndReportsTheNewLastFrame)
{
    const int ink = Row(kInk);
    // Hovering alone must change the cursor. The first drawing is held over frames 0 and 1, so
    // only the right edge of frame 1 is the end of its run.
    QTest::mouseMove(Viewport(), ZoneOf(1, ink));
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(Viewport(), ZoneOf(0, ink));
    EXPECT_NE(Viewport()->cursor().shape(), Qt::SizeHorCursor) << "frame 0 does not end its run";

    // Pressing in the zone starts both the drag and the automatic scrolling, and the release has
    // to stop both. A timer left running would go on scrolling after the button is up.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, ZoneOf(1, ink));
    EXPECT_TRUE(m_grid->IsDragExposureActive());
    EXPECT_TRUE(m_grid->IsAutoScrolling());
    MoveHeld(CellCentre(3, ink));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, CellCentre(3, ink));
    EXPECT_FALSE(m_grid->IsDragExposureActive());
    EXPECT_FALSE(m_grid->IsAutoScrolling());
    const auto drags = m_recorder.Of(Data::kUpdateDragExposure);
    // The whole press, move and release gives one notice, with the row, the first frame of the run
    // and its new last frame.
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].m_r.GetIndex(), ink);
    EXPECT_EQ(drags[0].m_firstFrame, 0) << "the run's first frame";
    EXPECT_EQ(drags[0].m_value, 3);
}

TEST_F(DSGrid, AutoScrollBringsTheNextRowInNearAnEdge)
{
    // High enough for one row of 98 pixels and part of the next, so there is something to scroll
    // to. Events are processed to let the scroll bar take up its new range.
    m_grid->resize(4 * 120, 98 + 40);
    QApplication::processEvents();
    ASSERT_EQ(m_grid->verticalScrollBar()->value(), 0);
    // StartAutoScroll takes no position, so the real pointer is placed 3 pixels above the
    // viewport's lower edge.
    QCursor::setPos(Viewport()->mapToGlobal(QPoint(200, Viewport()->height() - 3)));
    m_recorder.m_notices.clear();
    // The first step is taken within this call, since the scroll bar is read straight after it
    // without waiting for the timer.
    m_grid->StartAutoScroll();
    EXPECT_GT(m_grid->verticalScrollBar()->value(), 0) << "the row below comes into view";
    EXPECT_TRUE(m_grid->IsAutoScrolling()) << "and again in 100 ms";
    EXPECT_FALSE(m_recorder.Of(Data::kRefreshList).empty()) << "scrolling is reported";
    m_grid->StopAutoScroll();
    EXPECT_FALSE(m_grid->IsAutoScrolling());
}

// An observer of the notices that fails.
class FailingObserver : public DS_WebQuibGridObserverInterface
{
public:
    // Throws on each notice, whatever it says, to bring an exception into the grid's event
    // handling.
    void OnUpdateWebQuibGrid(const DS_WebQuibGridUpdateData&) override { throw std::runtime_error("observer failed"); }
};

// Qt does not support exceptions that pass through its event handlers, so the grid has to catch
// them and hand the text to the message handler.
TEST_F(DSGrid, AFailingObserverIsReportedNotPassedToTheToolkit)
{
    guttest::RecordingHandler messages;
    UT_MsgHandlerSetter installed(&messages);
    FailingObserver failing;
    m_grid->AddObserver(&failing);
    Click(1, Row(kInk));
    QTest::keyClick(m_grid.get(), Qt::Key_Right);
    // The observer is a local object and the grid outlives it, so it must be taken out before the
    // test ends.
    m_grid->RemoveObserver(&failing);
    // Asks for at least one message and not for a number, since a click and a key press may each
    // send several notices.
    ASSERT_FALSE(messages.m_texts.empty());
    EXPECT_EQ(messages.m_texts[0], "observer failed");
}

TEST_F(DSGrid, AnUnmovedExposureDragSendsNothing)
{
    const int ink = Row(kInk);
    struct Case
    {
        int pressed;
        int movedTo;
        const char* what;
    };
    // Both cases leave the run's last frame as it was. The first run is released on frame 1, where
    // it ended already. The drawing on frame 2 is one frame long, so a drag back to frame 0 stops
    // at its start, which is also its end.
    const Case cases[] = {
        {1, 1, "released where it started"},
        {2, 0, "dragged before the run's start, which holds the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.m_notices.clear();
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, ZoneOf(c.pressed, ink));
        // Makes sure a drag really began. Without this a press that missed the zone would also
        // send nothing and the test would pass for the wrong reason.
        ASSERT_TRUE(m_grid->IsDragExposureActive());
        MoveHeld(CellCentre(c.movedTo, ink));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, CellCentre(c.movedTo, ink));
        EXPECT_TRUE(m_recorder.Of(Data::kUpdateDragExposure).empty());
    }
}

TEST_F(DSGrid, MenusComeFromTheResourceFileAndTheirAbsenceIsHarmless)
{
    EXPECT_EQ(m_grid->GetElementMenu(), nullptr) << "no action table given";

    UI_Accelerators empty;
    // The table is set for the class, not for one grid, so a new grid is opened after each change
    // of it.
    DS_DopeSheetGrid::SetMenuActions(&empty);
    Open();
    EXPECT_EQ(m_grid->GetElementMenu(), nullptr) << "menus naming unknown actions are not built";

    UI_Accelerators table;
    QWidget owner;
    RM_GuiResource::RM_LoadActions(UT_String(u"actions.xml"), table, &owner);
    DS_DopeSheetGrid::SetMenuActions(&table);
    Open();
    // The table is a local object while the pointer to it is static, so it is cleared here to keep
    // a later test from using a table that is gone. The menu already built stays with the grid.
    DS_DopeSheetGrid::SetMenuActions(nullptr);
    ASSERT_NE(m_grid->GetElementMenu(), nullptr);
    EXPECT_FALSE(m_grid->GetElementMenu()->actions().isEmpty());
}

TEST_F(DSGrid, CellTexts)
{
    DS_DopeSheetGridItem* cell = m_grid->item(0, Row(kInk));
    EXPECT_EQ(cell->GetDrawingText(), UT_String("Ink-a"));
    // The drawing of frame 0 is held on frame 1. With timing shown as a bar the held frame gets
    // only the mark, and with the switch off it repeats the drawing's name.
    cell = m_grid->item(1, Row(kInk));
    EXPECT_EQ(cell->GetDrawingText(), UT_String("|")) << "held from the frame before";
    m_grid->SetShowTimingAsBar(false);
    EXPECT_EQ(m_grid->item(1, Row(kInk))->GetDrawingText(), UT_String("Ink-a"));
    m_grid->SetShowLevelName(false);
    EXPECT_EQ(m_grid->item(2, Row(kInk))->GetDrawingText(), UT_String("b"));
    EXPECT_EQ(m_grid->item(3, Row(kInk))->GetDrawingText(), UT_String()) << "an empty cell";

    struct Mouth
    {
        int value;
        char16_t letter;
    };
    // Values 1 to 7 stand for A to G, so 4 gives D. Numbers outside that span, negative ones
    // included, fall back to X.
    for (const Mouth m : {Mouth {0, u'X'}, Mouth {1, u'A'}, Mouth {4, u'D'}, Mouth {7, u'G'}, Mouth {8, u'X'},
             Mouth {9, u'X'}, Mouth {-3, u'X'}})
        EXPECT_EQ(DS_DopeSheetGridItem::MouthLetter(m.value), QChar(m.letter)) << m.value;
    // Loads the picture for each of the letters, so a missing or misnamed resource is found here
    // and not as a blank cell.
    for (const char* letter : {"A", "B", "C", "D", "E", "F", "G", "X"})
        EXPECT_FALSE(RM_RenderResource::RM_LoadImage(
            UT_String("icons/LipSyncLib/Mouth") + UT_String(letter) + UT_String("_big.png"))
                         .isNull())
            << "the mouth picture of " << letter;

    struct Name
    {
        const char16_t* text;
        bool usable;
    };
    // The same limits as in the dialogs' name validator: 2 to 20 characters, no forbidden ones and
    // no space at either end. The two strings of digits are 20 and 21 long.
    for (const Name n :
        {Name {u"ab", true}, Name {u"a", false}, Name {u"", false}, Name {u"12345678901234567890", true},
            Name {u"123456789012345678901", false}, Name {u" ab", false}, Name {u"ab ", false}, Name {u"a b", true},
            Name {u"a.b", false}, Name {u"a|b", false}, Name {u"a\\b", false}})
        EXPECT_EQ(DS_DopeSheetGridItem::IsValidCellName(QString::fromUtf16(n.text)), n.usable)
            << QString::fromUtf16(n.text).toStdString();
}

TEST_F(DSGrid, CellsPaintFillWhiteAndTheSkinImage)
{
    VYX_Style skin(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
        QString(), QString(), QStringLiteral("#336699"), QStringLiteral("#993366"), QString(), QString());
    skin.addAttribute(QStringLiteral("backgroundMargin"), QStringLiteral("6"));
    // Transparent except for a black mark from x = 100 to 119 and y = 0 to 4. Drawn at its own
    // size the mark covers the point (110, 2) checked below; squeezed from 200 to the cell's 120
    // pixels it would end near x = 72 and miss it.
    auto* overlay = new QPixmap(200, 200);
    overlay->fill(Qt::transparent);
    {
        QPainter mark(overlay);
        mark.fillRect(QRect(100, 0, 20, 5), Qt::black);
    }
    skin.addImageAttribute(QStringLiteral("cellBkgImg"), overlay);
    m_grid->setStyle(&skin);
    const QRect rect(0, 0, 120, 98);
    const auto paint = [&](int frame, int level) {
        QImage image(rect.size(), QImage::Format_ARGB32);
        // A colour that none of the checks expects, so a spot the cell leaves unpainted cannot
        // pass for one it painted.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        m_grid->item(frame, level)->paint(&painter, m_grid->palette(), rect, false);
        return image;
    };
    const QImage empty = paint(3, Row(kInk));
    // With a margin of 6, the point (2, 2) lies in the margin and (60, 50) well inside it.
    EXPECT_EQ(QColor(empty.pixel(2, 2)), QColor(0x33, 0x66, 0x99)) << "the fill in the margin";
    EXPECT_EQ(QColor(empty.pixel(60, 50)), QColor(Qt::white)) << "white inside the margin";
    EXPECT_EQ(QColor(empty.pixel(110, 2)), QColor(Qt::black)) << "the skin image on top";

    // The grid has three rows, so row 7 has no element behind it. The centre then keeps the fill
    // colour in place of white.
    const QImage noLevel = paint(0, 7);
    EXPECT_EQ(QColor(noLevel.pixel(60, 50)), QColor(0x33, 0x66, 0x99)) << "a row without element: fill only";
    // The skin is a local object and the grid lives on until TearDown, so the grid must let go of
    // it first.
    m_grid->setStyle(nullptr);
}

TEST_F(DSGrid, AnElementMovesOnlyAmongItsParentsChildren)
{
    auto* peg = AS_PegLevelObj::BuildLevel(UT_String("Peg"), 3005);
    Scene()->AddLevel(peg);
    AS_SPCompositionOrder& order = *Order();
    ASSERT_TRUE(order.ChangeParent(order.GetIdxFromLevelId(kSky), order.GetIdxFromLevelId(3005)));
    // The visible order has to be rebuilt after the change of parent, before the column count and
    // the row positions are read from it.
    order.UpdateVisibleLevels();
    const int columns = order.GetVisibleSize(AS_COVisIdx::kColumnGroup);
    // A precondition of the case below: the target has to lie beyond the peg's children, not
    // directly behind the last of them.
    ASSERT_NE(Row(kSky), columns - 1) << "the peg's child is not the last column";
    int from = Row(kSky);
    int to = columns;
    // Changes both arguments in place, from positions among the visible columns to indices in the
    // whole order. A target that is not allowed comes back as -1, while the source is converted
    // all the same.
    DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(from, to);
    EXPECT_EQ(from, order.GetIdxFromLevelId(kSky));
    EXPECT_EQ(to, -1) << "past the last column, out of the peg's children";

    from = Row(kInk);
    to = 0;
    DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(from, to);
    EXPECT_NE(to, -1) << "a top-level element stays among the top-level ones";
}

TEST_F(DSGrid, SoundCellsShowTheirWaveOrMouthAndSelectTheirClip)
{
    auto& voice = dynamic_cast<AS_SoundLevel&>(*Scene()->GetLevelPtr(kVoice));
    const std::vector<unsigned char> bytes = Wave(0.25);
    UT_SharedPtr<MMX_SoundData> sound
        = m_set.GetSoundFileManager()->CreateWithPtr(UT_String("hum.wav"), bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(sound);
    // Puts the clip at frame 1, so frame 2 is a sound cell and frame 0 stays outside the clip,
    // which the selection check further down relies on.
    voice.Import(sound, 1);
    int32_t first = 0, last = 0;
    ASSERT_TRUE(voice.GetSoundRangeAt(2, first, last));
    ASSERT_EQ(voice.GetSoundCellType(2), 1) << "a wave cell";
    ASSERT_NE(voice.GetBufferAt(2), nullptr);
    // The wave form is computed before the cell is asked for its picture, which draws its bars
    // from it.
    ASSERT_TRUE(voice.GetBufferAt(2)->ComputeWaveForm(nullptr));
    const int row = Row(kVoice);

    const QImage wave = m_grid->item(2, row)->GetWaveSoundPixmap(m_grid->palette(), false).toImage();
    ASSERT_EQ(wave.size(), QSize(64, 50));
    // Looks along the middle line, y = 25 of 50, for the black pixel furthest from the centre at x
    // = 32. The centre line alone would give only a small distance, so more than 2 means that bars
    // were drawn.
    int widest = 0;
    for (int x = 0; x < wave.width(); ++x)
        if (QColor(wave.pixel(x, 25)) == QColor(Qt::black))
            widest = std::max(widest, std::abs(x - 32));
    EXPECT_GT(widest, 2) << "the bars reach out from the mono centre line";

    // Only frame 2 is clicked, yet the selection must run from the clip's first frame to its last.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCentre(2, row));
    EXPECT_TRUE(m_grid->isSelected(first, row) && m_grid->isSelected(last, row)) << "the whole clip";
    EXPECT_FALSE(m_grid->isSelected(0, row));
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    EXPECT_FALSE(m_grid->isEditing()) << "a wave cell has no editor";

    // Turns the same cell from a wave into a mouth, so the type goes from 1 to 0 and F2, which did
    // nothing above, now opens an editor.
    voice.GetSoundCellAt(2)->SetLipSyncMode(true);
    voice.SetLipSyncInfo(2, 3);
    voice.SetLipSyncName(2, UT_String("oh"));
    ASSERT_EQ(voice.GetSoundCellType(2), 0) << "a mouth cell";
    DS_DopeSheetGridItem* cell = m_grid->item(2, row);
    // The value 3 set above is shown as its letter C, after the name given to the mouth.
    EXPECT_EQ(cell->GetSoundText(), UT_String("oh ( C )"));
    EXPECT_FALSE(cell->GetLipSyncSoundPixmap().isNull()) << "the mouth picture";
    m_grid->setCurrentCell(2, row);
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr) << "a mouth cell is renamed in place";
    EXPECT_EQ(Editor()->text(), QStringLiteral("oh"));
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(m_grid->isEditing());
}

// Three columns painted as the exposure sheet shows them, compared with the
// stored picture.
TEST_F(DSGrid, ThreeColumnPicture)
{
    VYX_Style skin(QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
        QString(), QString(), QStringLiteral("#c8c8c8"), QStringLiteral("#f0b030"), QString(), QString());
    skin.addAttribute(QStringLiteral("backgroundMargin"), QStringLiteral("4"));
    m_grid->setStyle(&skin);
    // Gives the picture a fixed current cell, so that its highlight is part of what is compared.
    Click(1, Row(kSky));
    QApplication::processEvents();
    // Both pictures are brought to the same format without alpha, so that only the colours count.
    const QImage shot = m_grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    m_grid->setStyle(nullptr);
    QDir().mkpath(QStringLiteral("/work/shots"));
    shot.save(QStringLiteral("/work/shots/dope_grid_3levels.png"));
    const QString path = QStringLiteral(PELLAR_DS_TEST_REFERENCES "/grid_3levels.png");
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    // With no stored picture there is nothing to compare with. The shot is stored as the new
    // reference and the test fails all the same, so that the new picture does not go unnoticed;
    // the next run compares against it.
    if (reference.isNull()) {
        shot.save(path);
        ADD_FAILURE() << "no reference picture; wrote " << path.toStdString();
        return;
    }
    // The loops read both pictures at the same coordinates, so their sizes must agree first.
    ASSERT_EQ(reference.size(), shot.size());
    int off = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = reference.pixel(x, y);
            // A pixel counts once if any of its three channels differs by more than 48, which lets
            // small differences in text smoothing through.
            off += std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48
                || std::abs(qBlue(a) - qBlue(b)) > 48;
        }
    // Up to 2 percent of the pixels may differ: for a shot of 480 by 294, or 141120 pixels, that
    // is 2822.
    EXPECT_LE(off, shot.width() * shot.height() / 50) << off << " pixels differ";
}

} // namespace

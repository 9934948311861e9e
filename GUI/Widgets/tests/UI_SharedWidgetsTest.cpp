/*
 * Drives shared widgets with simulated mouse events and direct calls, then checks what they
 * report: row moves in the drag list box, pixmaps from the file icon provider, and the colour
 * label's exchange with its picker. Two substitutes keep the platform out. ScriptedDragList
 * answers ExecDrag by passing the payload straight to Drop, and RecordingPicker writes colour,
 * show and hide calls to a static log. Because that log, the picker controller and the picker
 * factory outlive a single widget, the colour test clears or resets them itself.
 */
#include "WidgetsTestSupport.h"

#include "CM_SingleVersionColor.h"
#include "CUI_ColorPickerCtrl.h"
#include "CUI_ColorPickerInterf.h"
#include "UI_ColorLabel.h"
#include "UI_DragListBox.h"
#include "UI_FileIconProvider.h"

#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// A list whose drag ends in a drop at a chosen point instead of the
// platform's drag loop.
class ScriptedDragList : public UI_DragListBox
{
public:
    ScriptedDragList()
        : UI_DragListBox(nullptr, "list")
    {
        // Rows run from 0 to 7, so 8 as a destination means the place below the last item.
        for (int i = 0; i < 8; ++i)
            addItem(QStringLiteral("Level %1").arg(i));
        // Tall enough to leave empty space under the eight rows; the tests use a point 5 pixels
        // above the viewport's bottom as a place that holds no item.
        resize(200, 400);
    }

    // While this is empty, a drag ends as ignored and Drop is not called.
    std::optional<QPoint> m_dropAt;
    int m_drags = 0;
    int m_draggedRow = -1;
    bool m_draggingDuringDrag = false;

protected:
    Qt::DropAction ExecDrag(DragObject* drag) override
    {
        ++m_drags;
        // Sampled here because the flag must hold during the drag and be false again once the
        // mouse helper returns.
        m_draggingDuringDrag = IsDragging();
        DragObject::decode(drag->mimeData(), m_draggedRow);
        // Passing this list as the source makes the drop an internal move; Drop refuses a payload
        // that comes from another list or from no object.
        if (m_dropAt && Drop(drag->mimeData(), this, *m_dropAt))
            return Qt::MoveAction;
        return Qt::IgnoreAction;
    }
};

// The result is in viewport coordinates, as the mouse helper and Drop expect. The row must exist,
// since item() returns null otherwise.
QPoint Centre(UI_DragListBox& list, int row)
{
    return list.visualItemRect(list.item(row)).center();
}

// Press on `from`, move with the button held to `to`, release.
void DragWithMouse(UI_DragListBox& list, QPoint from, QPoint to)
{
    QWidget* viewport = list.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Built by hand because a move made by dragging has no button that changed but does have the
    // left one held, and QTest::mouseMove takes no button argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    // sendEvent is synchronous, so a drag started by this move has run through ExecDrag before the
    // release below is sent.
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The caller owns the returned object.
QMimeData* Payload(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(UI_DragListBox::DragObject::MIME_TYPE), bytes);
    return data;
}

// A valid payload is the row as the four raw bytes of an int32_t in the machine's own byte order.
QByteArray RowBytes(int32_t row)
{
    return QByteArray(reinterpret_cast<const char*>(&row), sizeof row);
}

class SharedWidgetsTest : public guttest::GuiTest
{
};

} // namespace

// ItemMoved carries the old row and the row to insert before, counted while the item is still in
// its old place. Dragging 2 onto 5 therefore gives 2 and 5, and dropping it below the last item
// gives 8. Row 2 onto 3, or row 7 below the end, would leave the order unchanged, so no signal is
// expected.
TEST_F(SharedWidgetsTest, DraggingARowReportsWhereItGoes)
{
    struct Case
    {
        const char* what;
        int from;
        int onto; // -1: below the last item
        std::vector<int> moved; // the ItemMoved arguments, none when empty
    };
    const Case cases[] = {
        {"onto the row just after it", 2, 3, {}},
        {"onto itself", 2, 2, {}},
        {"further down", 2, 5, {2, 5}},
        {"further up", 5, 1, {5, 1}},
        {"below the last item", 2, -1, {2, 8}},
        {"the last row below the last item", 7, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDragList list;
        list.show();
        // A new list and spy for each case keep the counts from adding up.
        QSignalSpy moved(&list, &UI_DragListBox::ItemMoved);
        const QPoint below(20, list.viewport()->height() - 5);
        // Pressed near the left end of the row, dropped in the middle of
        // the target: a real move even onto itself.
        list.m_dropAt = c.onto < 0 ? below : Centre(list, c.onto) + QPoint(30, 0);
        const QRect pressed = list.visualItemRect(list.item(c.from));
        DragWithMouse(list, QPoint(pressed.left() + 3, pressed.center().y()), *list.m_dropAt);
        EXPECT_EQ(list.m_drags, 1);
        EXPECT_EQ(list.m_draggedRow, c.from);
        EXPECT_TRUE(list.m_draggingDuringDrag);
        EXPECT_FALSE(list.IsDragging());
        if (c.moved.empty()) {
            EXPECT_EQ(moved.count(), 0);
        } else {
            // An assertion that ends the test, because the lines below index the first recorded
            // signal.
            ASSERT_EQ(moved.count(), 1);
            EXPECT_EQ(moved[0][0].toInt(), c.moved[0]);
            EXPECT_EQ(moved[0][1].toInt(), c.moved[1]);
        }
        // No drop indicator may remain after the drag, whether or not a row moved.
        EXPECT_EQ(list.IndicatorRow(), -1);
    }
}

// The second argument goes in as the row to insert before and comes back as the row where the item
// ended up. Moving row 2 before row 5 returns 4, because taking the item out shifts the later rows
// up by one; a move upwards returns its destination unchanged.
TEST_F(SharedWidgetsTest, MoveItemLandsBeforeTheTargetRow)
{
    ScriptedDragList list;
    int destination = 5;
    list.MoveItem(2, destination);
    EXPECT_EQ(destination, 4);
    EXPECT_EQ(list.item(4)->text(), Q("Level 2"));
    EXPECT_EQ(list.currentRow(), 4);
    destination = 0;
    list.MoveItem(6, destination);
    EXPECT_EQ(destination, 0);
    EXPECT_EQ(list.item(0)->text(), Q("Level 6"));
    // Level 6 is at row 0 after the previous move. Inserting before 8, the end of the list, puts
    // it at row 7.
    destination = 8;
    list.MoveItem(0, destination);
    EXPECT_EQ(destination, 7);
    EXPECT_EQ(list.item(7)->text(), Q("Level 6"));
}

TEST_F(SharedWidgetsTest, ShortMoveStartsNoDrag)
{
    ScriptedDragList list;
    list.show();
    const QPoint from = Centre(list, 1);
    // Half the platform's start distance must still count as a click.
    DragWithMouse(list, from, from + QPoint(QApplication::startDragDistance() / 2, 0));
    EXPECT_EQ(list.m_drags, 0);
    // A press off the items starts none either.
    DragWithMouse(list, QPoint(20, list.viewport()->height() - 5), QPoint(20, 5));
    EXPECT_EQ(list.m_drags, 0);
}

TEST_F(SharedWidgetsTest, ForeignOrMalformedDropsAreRefused)
{
    ScriptedDragList list;
    ScriptedDragList other;
    list.show();
    QSignalSpy moved(&list, &UI_DragListBox::ItemMoved);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const QObject* source;
    };
    // Each payload has one thing wrong: its source, its length or its row. Row 8 is the first one
    // past the end of an eight-row list.
    const Case cases[] = {
        {"from another list", RowBytes(2), &other},
        {"from outside the program", RowBytes(2), nullptr},
        {"three bytes", RowBytes(2).left(3), &list},
        {"eight bytes", RowBytes(2) + RowBytes(0), &list},
        {"a row past the end", RowBytes(8), &list},
        {"a negative row", RowBytes(-1), &list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QMimeData> data(Payload(c.bytes));
        EXPECT_FALSE(list.Drop(data.get(), c.source, Centre(list, 6)));
    }
    // Text that reads as a row number is no substitute for the list's own MIME type.
    QMimeData text;
    text.setText(QStringLiteral("2"));
    EXPECT_FALSE(list.Drop(&text, &list, Centre(list, 6)));
    // Checked before the valid drop below, which may report a move.
    EXPECT_EQ(moved.count(), 0);
    // The same list, target and row as in the foreign cases, now with the right source, show that
    // the refusals did not come from the drop point.
    std::unique_ptr<QMimeData> good(Payload(RowBytes(2)));
    EXPECT_TRUE(list.Drop(good.get(), &list, Centre(list, 6)));
}

TEST_F(SharedWidgetsTest, FileIconsFollowLinksAndFallBackToTheFileIcon)
{
    widgetstest::Resources folder;
    folder.Write(QStringLiteral("page.txt"), "text");
    namespace fs = std::filesystem;
    const fs::path root = folder.Path(QString()).toStdString();
    fs::create_symlink(root / "page.txt", root / "link");
    // Creating a link does not require its target, so this one points at a file that never
    // existed.
    fs::create_symlink(root / "gone.txt", root / "dangling");
    // The two links point at each other, so following them never reaches a file; the provider has
    // to give up and use the file icon.
    fs::create_symlink(root / "loopB", root / "loopA");
    fs::create_symlink(root / "loopA", root / "loopB");

    UI_FileIconProvider provider(nullptr, "icons");
    // Compares images rather than pixmaps, since QImage equality looks at the pixels.
    const auto image = [&provider](const QString& path) {
        const QPixmap* pixmap = provider.pixmap(QFileInfo(path));
        EXPECT_EQ(pixmap->size(), QSize(16, 16));
        return pixmap->toImage();
    };
    const QImage fileIcon = QFileIconProvider().icon(QFileIconProvider::File).pixmap(QSize(16, 16)).toImage();
    EXPECT_EQ(image(folder.Path(QStringLiteral("link"))), image(folder.Path(QStringLiteral("page.txt"))));
    EXPECT_EQ(image(folder.Path(QStringLiteral("dangling"))), fileIcon);
    EXPECT_EQ(image(folder.Path(QStringLiteral("loopA"))), fileIcon);
    EXPECT_EQ(image(QString()), fileIcon);
    EXPECT_EQ(image(QString::fromUtf8("/no/such/\xC3\xA9t\xC3\xA9.txt")), fileIcon);

    const QPixmap* web = provider.webPagePixmap();
    EXPECT_EQ(web->size(), QSize(16, 16));
    // Compares pointers, not pixels: an empty QFileInfo must return the very pixmap that
    // webPagePixmap() gave.
    EXPECT_EQ(provider.pixmap(QFileInfo()), web);
}

namespace {

// The platform picker, reduced to what the colour label makes it do.
class RecordingPicker : public CUI_ColorPickerInterf
{
public:
    // Static because the factory creates the picker and the test holds no pointer to it; entries
    // stay until a test clears them.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> s_log;
        return s_log;
    }
    void ControllerDeleted() override { }
    void SetCurrentColor(const CM_SingleVersionColor& colour, bool) override
    {
        // Reads the value for the colour's own style and logs red, green and blue without alpha,
        // as in "colour 200,40,10".
        const CM_Rgba value = colour.GetColor().GetColor(colour.GetStyle());
        Log().push_back("colour " + std::to_string(value.m_red) + "," + std::to_string(value.m_green) + ","
            + std::to_string(value.m_blue));
    }
    void Enable(bool) override { }
    void EnableGradientAndName(bool) override { }
    void Show() override { Log().push_back("show"); }
    void Hide() override { Log().push_back("hide"); }
    void RedrawGradient() override { }
};

// Adds one opaque marker under the colour's own style, the same style that RecordingPicker reads
// back.
CM_SingleVersionColor Solid(uint8_t r, uint8_t g, uint8_t b)
{
    CM_SingleVersionColor colour(UT_String(), CM_Color::kSolid, -1, false);
    colour.GetColor().AddColorMarker(colour.GetStyle(), CM_GradientData(0.0, CM_Rgba(r, g, b, 255)));
    return colour;
}

} // namespace

TEST_F(SharedWidgetsTest, ColorLabelOpensThePickerAndTakesItsColour)
{
    // Installed before the click, so that the picker the label opens is the recording one.
    CUI_ColorPickerInterf::SetUIFactory(
        [](CUI_ColorPickerCtrl*) -> CUI_ColorPickerInterf* { return new RecordingPicker; });
    auto& log = RecordingPicker::Log();
    {
        // The window owns the label, so the end of this block destroys both while the picker
        // controller lives on.
        QWidget window;
        auto* label = new UI_ColorLabel(&window, "swatch");
        label->setGeometry(10, 10, 40, 24);
        label->SetColor(QColor(200, 40, 10));
        window.show();
        QSignalSpy changed(label, &UI_ColorLabel::ColorChanged);

        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_GE(log.size(), 2u);
        // The colour may be logged anywhere, but showing the picker has to come last.
        EXPECT_NE(std::find(log.begin(), log.end(), "colour 200,40,10"), log.end());
        EXPECT_EQ(log.back(), "show");

        // Plays the part of the user choosing a colour in the picker; the label must take it and
        // signal once.
        CUI_ColorPickerCtrl::GetInstance()->OnColorChange(Solid(0, 128, 255));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].value<QColor>(), QColor(0, 128, 255));
        EXPECT_EQ(label->GetColor(), QColor(0, 128, 255));
        const QImage picture = label->grab().toImage();
        // The point 20,12 is the middle of the 40 by 24 label.
        EXPECT_EQ(picture.pixelColor(20, 12), QColor(0, 128, 255));
        widgetstest::Screenshot(window, "colour_label");
        // Emptied so that the "hide" checked below can only come from the destruction of the
        // window and its label.
        log.clear();
    }
    // Gone, the label hid the picker and left it without a listener.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "hide");
    // Must not reach the destroyed label.
    CUI_ColorPickerCtrl::GetInstance()->OnColorChange(Solid(1, 2, 3));
    CUI_ColorPickerCtrl::Destroy();
    CUI_ColorPickerInterf::SetUIFactory(nullptr);
}

/*
 * Checks a list widget that shows the same items either as icons or as a detail tree, and keeps
 * both in step. Each item stands for one entry in the icon view and one in the tree, and rows,
 * selection and signals are expressed in these shared items whichever view is shown. The tests
 * switch modes, click, rename and delete, then compare both sides. Mouse events go to the viewport
 * of the view on display, after the window has been shown and laid out.
 */
#include "WidgetsTestSupport.h"

#include "GUT_CmdUI.h"
#include "UI_MultipleListView.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts how often its icon-view icon is chosen.
class CountingItem : public UI_MultipleListViewItem
{
public:
    // The constructor puts the item into the view, so callers need not keep the pointer. The
    // second column holds the name with a suffix, which makes a search by column distinguishable.
    CountingItem(UI_MultipleListView* view, const QString& name)
        : UI_MultipleListViewItem(view)
    {
        setText(0, name);
        setText(1, name + QStringLiteral(".kvt"));
        // Small is red and large is blue, so a single pixel tells which of the two an entry shows.
        QPixmap small(16, 16);
        small.fill(Qt::red);
        QPixmap large(64, 64);
        large.fill(Qt::blue);
        setPixmaps(small, large);
        setRenameEnabled(0, true);
    }
};

class MultipleListViewTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_view = new UI_MultipleListView(&m_window, "library");
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_view);
        m_view->addColumn(QStringLiteral("Name"), 120);
        m_view->addColumn(QStringLiteral("File"), 120);
        // The tests rely on these rows: Ball 0, Cat 1, Dog 2, Tree 3.
        for (const char* name : {"Ball", "Cat", "Dog", "Tree"})
            new CountingItem(m_view, Q(name));
        m_window.resize(320, 360);
    }

    // The point is in viewport coordinates, so the clicks that use it are sent to the viewport and
    // not to the view itself.
    QPoint IconCentre(int row) const
    {
        return m_view->iconView()->visualItemRect(m_view->iconView()->item(row)).center();
    }
    // QIcon does not enlarge a pixmap, so the small icon may come back smaller than the 64 by 64
    // asked for. The tests read pixel (8, 8), which lies inside both sizes.
    QImage IconOf(int row) const { return m_view->iconView()->item(row)->icon().pixmap(QSize(64, 64)).toImage(); }

    QWidget m_window;
    UI_MultipleListView* m_view = nullptr;
};

} // namespace

TEST_F(MultipleListViewTest, ModesShowOneViewAndChooseIconsOnlyBetweenIconModes)
{
    EXPECT_EQ(m_view->mode(), UI_MultipleListView::SmallIconList);
    EXPECT_EQ(m_view->currentWidget(), m_view->iconView());
    EXPECT_EQ(m_view->iconView()->iconSize(), QSize(20, 20));
    QSignalSpy modes(m_view, &UI_MultipleListView::modeChanged);

    m_view->setMode(UI_MultipleListView::LargeIcons);
    EXPECT_EQ(m_view->iconView()->viewMode(), QListView::IconMode);
    EXPECT_EQ(m_view->iconView()->iconSize(), QSize(125, 125));
    // A grid cell is 6 pixels wider and higher than the icon: 125 + 6 = 131.
    EXPECT_EQ(m_view->iconView()->gridSize(), QSize(131, 131));
    const QImage large = IconOf(0);
    EXPECT_EQ(large.pixelColor(8, 8), QColor(Qt::blue));

    // Detail mode and back: the icons stay as they were chosen.
    m_view->iconView()->item(0)->setIcon(QIcon());
    m_view->setMode(UI_MultipleListView::DetailList);
    EXPECT_EQ(m_view->currentWidget(), m_view->listView());
    m_view->setMode(UI_MultipleListView::LargeIcons);
    // The empty icon set above serves as a marker. Had the return from the detail list chosen
    // icons again, it would have been replaced.
    EXPECT_TRUE(m_view->iconView()->item(0)->icon().isNull());
    // Going from one icon mode to the other does choose again, and the marker gives way to the
    // small red icon.
    m_view->setMode(UI_MultipleListView::SmallIconList);
    EXPECT_EQ(IconOf(0).pixelColor(8, 8), QColor(Qt::red));

    // Setting the mode already in force reports nothing. The four signals come from large, detail,
    // large and small.
    m_view->setMode(UI_MultipleListView::SmallIconList);
    EXPECT_EQ(modes.count(), 4);
}

TEST_F(MultipleListViewTest, ItemsAreFoundInBothViews)
{
    EXPECT_EQ(m_view->count(), 4);
    EXPECT_EQ(m_view->itemAt(-1), nullptr);
    EXPECT_EQ(m_view->itemAt(4), nullptr);
    UI_MultipleListViewItem* cat = m_view->itemAt(1);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(m_view->index(cat), 1);
    EXPECT_EQ(m_view->findItem(Q("Dog.kvt"), 1, Qt::MatchExactly), m_view->itemAt(2));
    EXPECT_EQ(m_view->findItem(Q("Horse"), 0, Qt::MatchExactly), nullptr);
    ASSERT_TRUE(guttest::ShowActive(m_window));
    EXPECT_EQ(m_view->itemAt(IconCentre(3)), m_view->itemAt(3));

    m_view->setCurrentItem(cat);
    EXPECT_EQ(m_view->selectedItem(), cat);
    m_view->setMode(UI_MultipleListView::DetailList);
    // The selection is made while the icons are shown and has to carry over to the tree.
    EXPECT_EQ(m_view->selectedItem(), cat);

    QSignalSpy clicked(m_view, &UI_MultipleListView::clicked);
    // The tree is on display now, so the click goes to its viewport. The signal still carries the
    // shared item and not the tree's own entry.
    QTreeWidgetItem* tree = m_view->itemAt(2)->detailItem();
    QTest::mouseClick(
        m_view->listView()->viewport(), Qt::LeftButton, {}, m_view->listView()->visualItemRect(tree).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<UI_MultipleListViewItem*>(), m_view->itemAt(2));

    // Deleting an item takes its entry out of both views; the later clear empties both as well.
    delete m_view->itemAt(0);
    EXPECT_EQ(m_view->count(), 3);
    EXPECT_EQ(m_view->listView()->topLevelItemCount(), 3);
    m_view->clear();
    EXPECT_EQ(m_view->count(), 0);
    EXPECT_EQ(m_view->listView()->topLevelItemCount(), 0);
}

TEST_F(MultipleListViewTest, SlowSecondClickRenames)
{
    ASSERT_TRUE(guttest::ShowActive(m_window));
    IconView* icons = m_view->iconView();
    QSignalSpy renamed(m_view, &UI_MultipleListView::itemRenamed);

    // The first click selects and starts nothing.
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, IconCentre(1));
    EXPECT_EQ(m_view->selectedItem(), m_view->itemAt(1));
    EXPECT_FALSE(icons->RenameTimer().isActive());
    // A click on another item neither.
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, IconCentre(2));
    EXPECT_FALSE(icons->RenameTimer().isActive());
    // The second click on the selected item does, 850 ms later.
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, IconCentre(2));
    ASSERT_TRUE(icons->RenameTimer().isActive());
    EXPECT_EQ(icons->RenameTimer().interval(), 850);
    EXPECT_FALSE(icons->IsRenaming());
    // The test does not wait the 850 ms. The timer is stopped so that it cannot fire a second
    // time, and its timeout is invoked by name, since QTimer's signal cannot be emitted from
    // outside.
    icons->RenameTimer().stop();
    QMetaObject::invokeMethod(&icons->RenameTimer(), "timeout");
    EXPECT_TRUE(icons->IsRenaming());

    auto* editor = icons->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Wolf"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates commit and close the editor through a queued call after Return, so the
    // result is there only once events have been processed.
    QApplication::processEvents();
    EXPECT_FALSE(icons->IsRenaming());
    // The signal may come more than once during an edit, so only the last one is checked: argument
    // 0 is the item, argument 2 the new name.
    ASSERT_GE(renamed.count(), 1);
    EXPECT_EQ(renamed.last()[0].value<UI_MultipleListViewItem*>(), m_view->itemAt(2));
    EXPECT_EQ(renamed.last()[2].toString(), Q("Wolf"));
    widgetstest::Screenshot(m_window, "multiple_list_view");
}

TEST_F(MultipleListViewTest, ReturnWhileRenamingDoesNotFireTheDefaultButton)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new UI_MultipleListView(&dialog, "in dialog");
    layout->addWidget(view);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // In a dialog, a Return that the editor lets through would click this button and accept the
    // dialog.
    ok->setDefault(true);
    layout->addWidget(ok);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    view->addColumn(QStringLiteral("Name"), 100);
    auto* item = new CountingItem(view, Q("Ball"));
    dialog.resize(300, 300);
    ASSERT_TRUE(guttest::ShowActive(dialog));

    for (const auto mode : {UI_MultipleListView::SmallIconList, UI_MultipleListView::DetailList}) {
        SCOPED_TRACE(mode);
        view->setMode(mode);
        item->rename(0);
        QAbstractItemView* shown = mode == UI_MultipleListView::DetailList
            ? static_cast<QAbstractItemView*>(view->listView())
            : static_cast<QAbstractItemView*>(view->iconView());
        // Closing the edit may delete the editor, and the QPointer then reads as null instead of
        // dangling.
        QPointer<QLineEdit> editor = shown->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("Hop"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(!editor || !editor->isVisible());
        EXPECT_FALSE(view->iconView()->IsRenaming());
        // Renaming in the icon list leaves the tree's text at "Ball", while the tree's own editor
        // writes "Hop" into it. The list mode therefore has to run first.
        EXPECT_EQ(item->detailItem()->text(0), mode == UI_MultipleListView::DetailList ? Q("Hop") : Q("Ball"));
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(MultipleListViewTest, RightPressReportsTheItemCurrentBeforeThePress)
{
    ASSERT_TRUE(guttest::ShowActive(m_window));
    QSignalSpy right(m_view, &UI_MultipleListView::rightButtonPressed);
    QSignalSpy buttons(m_view, &UI_MultipleListView::mouseButtonPressed);
    IconView* icons = m_view->iconView();
    // With no current item the press on row 1 reports null, although that press lands on an item.
    // Later row 3 is current and row 0 is pressed, and row 3 is reported.
    icons->setCurrentItem(nullptr);
    QTest::mousePress(icons->viewport(), Qt::RightButton, {}, IconCentre(1));
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right[0][0].value<UI_MultipleListViewItem*>(), nullptr);
    m_view->setCurrentItem(m_view->itemAt(3));
    QTest::mousePress(icons->viewport(), Qt::RightButton, {}, IconCentre(0));
    ASSERT_EQ(right.count(), 2);
    EXPECT_EQ(right[1][0].value<UI_MultipleListViewItem*>(), m_view->itemAt(3));
    EXPECT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons[1][0].toInt(), int(Qt::RightButton));
}

TEST_F(MultipleListViewTest, SelectAllOnlyInMultipleSelectionModes)
{
    for (const auto mode : {UI_MultipleListView::Single, UI_MultipleListView::Multi, UI_MultipleListView::Extended,
             UI_MultipleListView::NoSelection}) {
        SCOPED_TRACE(mode);
        m_view->setSelectionMode(mode);
        // Multi leaves four items selected, which must not count for the mode that follows.
        m_view->clearSelection();
        GUT_CmdUI command;
        m_view->iconView()->updateSelectAll(&command);
        // Called even where the command is disabled: the view itself must then select nothing, so
        // the protection does not depend on the menu state.
        m_view->iconView()->selectAll();
        const bool allowed = mode == UI_MultipleListView::Multi || mode == UI_MultipleListView::Extended;
        EXPECT_EQ(command.IsEnabled(), allowed);
        EXPECT_EQ(m_view->iconView()->selectedItems().size(), allowed ? 4 : 0);
    }
}

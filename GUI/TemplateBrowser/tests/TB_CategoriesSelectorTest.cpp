/*
 * Tests the catalogue carousel together with the item list it drives. A test opens catalogues in
 * the template manager, syncs the selector to them, then clicks, calls commands or feeds drag
 * messages to a button's drop receiver. Results are read from button positions, the selection
 * label, the list's rows and single pixels of the covers. Catalogues have to be opened, and their
 * pictures written, before the sync that builds the buttons.
 */
#include "TB_PanelTestWorld.h"

#include "CDatabaseManager.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragMessage.h"
#include "DD_DragObject.h"
#include "TB_CategoriesSelector.h"
#include "TB_CategoriesSelectorDrop.h"
#include "TB_ItemCol.h"
#include "TB_RightListCtrl.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

#include <algorithm>

using tbpanel::PanelWorld;

namespace {

// Joins a selector and a list over one item collection. The PanelWorld base is constructed first,
// so the carousel configuration is registered before the selector exists. The selector is 600
// wide, which puts its centre at x = 300.
class Carousel : public PanelWorld
{
protected:
    Carousel()
        : m_selector(m_items, nullptr)
        , m_list(m_items, nullptr, nullptr)
    {
        m_selector.SetRightPane(&m_list);
        m_selector.resize(600, 60);
    }

    // Opens `count` catalogues "C0", "C1", ... and shows them.
    void Show(int count)
    {
        for (int i = 0; i < count; ++i)
            OpenCatalogue("C" + std::to_string(i), {"Item" + std::to_string(i)});
        m_selector.CrtlSyncToRootNodes();
        m_selector.show();
    }

    // The catalogues' indices from left to right.
    std::vector<int> LeftToRight() const
    {
        const auto& items = m_selector.GetItems();
        std::vector<int> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // Sorting the indices by x turns positions into an order that can be compared: buttons 0,
        // 1, 2 at x = 300, 400, 200 give {2, 0, 1}.
        std::sort(order.begin(), order.end(), [&items](int a, int b) { return items[a]->x() < items[b]->x(); });
        return order;
    }

    // The text has the form "2 / 3": the selected place counted from one, then the number of
    // catalogues; it is "0 / 0" when no button is left.
    std::string Label() const { return m_selector.GetSelectionLabel()->text().toStdString(); }

    // Declared before the selector and the list, which are both built on it: members are
    // constructed in this order and destroyed in reverse, so the collection outlives its users.
    TB_ItemCol m_items;
    TB_CategoriesSelector m_selector;
    TB_RightListCtrl m_list;
};

} // namespace

// Up to three catalogues sit in order around the selected one; with more the
// carousel wraps so that they surround it.
TEST_F(Carousel, LaysOutAroundTheSelectionAndWrapsAboveThree)
{
    // Above three, count / 2 catalogues stand left of the selected one. With 4 and 0 selected the
    // row starts at 0 - 2, which wraps to 2, giving 2, 3, 0, 1; with 5 and 4 selected it starts at
    // 4 - 2 = 2. Up to three keep their index order whichever is selected.
    const struct
    {
        int count;
        int selected;
        std::vector<int> leftToRight;
    } cases[] = {
        {1, 0, {0}},
        {2, 1, {0, 1}},
        {3, 1, {0, 1, 2}},
        {4, 0, {2, 3, 0, 1}},
        {5, 0, {3, 4, 0, 1, 2}},
        {5, 4, {2, 3, 4, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // RemoveTBItem shortens the selector's own list, so the loop walks a copy. The buttons of
        // the previous case go while their catalogues are still open; Clear() follows, and Show()
        // can then reuse the names "C0", "C1" and so on.
        for (TB_CategoriesSelectorItem* item : std::vector<TB_CategoriesSelectorItem*>(m_selector.GetItems()))
            m_selector.RemoveTBItem(m_items.At(item->GetItemId()), item->GetItemId());
        TB_TemplateMgr::Clear();
        Show(c.count);
        QTest::mouseClick(m_selector.GetItems()[std::size_t(c.selected)], Qt::LeftButton);
        EXPECT_EQ(m_selector.selectedItemNdx(), c.selected);
        EXPECT_EQ(LeftToRight(), c.leftToRight);
        const TB_CategoriesSelectorItem* selected = m_selector.GetItems()[std::size_t(c.selected)];
        // The selector is 600 wide, so a centred button starts half a cover's width left of 300.
        EXPECT_EQ(selected->x(), 300 - m_selector.GetDefaultPixmap().width() / 2) << "centred";
        EXPECT_DOUBLE_EQ(selected->GetScale(), 1.0);
        EXPECT_EQ(Label(), std::to_string(c.selected + 1) + " / " + std::to_string(c.count));
        EXPECT_EQ(m_list.count(), 1) << "the list shows the selected catalogue";
        // Show() names the item after its catalogue's index, so the text proves which catalogue
        // the list was filled from.
        EXPECT_EQ(m_list.item(0)->text().toStdString(), "Item" + std::to_string(c.selected));
        if (c.count > 1) {
            // The modulo picks a direct neighbour in every case: with 5 and 4 selected it is 0,
            // just to the right; with 2 and 1 selected it is 0, to the left. One step from the
            // centre means 0.85 of the size and 0.55 opacity.
            const TB_CategoriesSelectorItem* next = m_selector.GetItems()[std::size_t((c.selected + 1) % c.count)];
            EXPECT_NEAR(next->GetScale(), 0.85, 1e-9);
            EXPECT_NEAR(next->GetOpacity(), 0.55, 1e-9);
        }
    }
}

// Next and previous wrap at both ends, whereas the panel commands clamp: the sixth panel asks for
// index 5, and with three catalogues the last one, index 2, is selected.
TEST_F(Carousel, NextPreviousAndPanelNumbersWrapAndClamp)
{
    Show(3);
    const struct
    {
        const char* what;
        void (TB_CategoriesSelector::*command)();
        int from;
        int to;
    } cases[] = {
        {"next from the last", &TB_CategoriesSelector::OnSelectNext, 2, 0},
        {"next", &TB_CategoriesSelector::OnSelectNext, 0, 1},
        {"previous from the first", &TB_CategoriesSelector::OnSelectPrev, 0, 2},
        {"previous", &TB_CategoriesSelector::OnSelectPrev, 2, 1},
        {"first panel", &TB_CategoriesSelector::OnShowTemplatesFirstPanel, 2, 0},
        {"third panel", &TB_CategoriesSelector::OnShowTemplatesThirdPanel, 0, 2},
        {"sixth panel with three", &TB_CategoriesSelector::OnShowTemplatesSixthPanel, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the start by hand keeps a case independent of where the one before it ended.
        m_selector.setSelectedItemNdx(c.from);
        (m_selector.*c.command)();
        EXPECT_EQ(m_selector.selectedItemNdx(), c.to);
        EXPECT_EQ(Label(), std::to_string(c.to + 1) + " / 3");
    }
}

// The selection keeps its index where it can. Removing 1 from {0, 1, 2} leaves catalogue 2 at
// index 1, hence "2 / 2"; removing that one leaves index 1 past the end, so the selection moves
// back to catalogue 0.
TEST_F(Carousel, RemovingTheSelectedButtonSelectsTheOneNowAtItsPlace)
{
    Show(3);
    // Removing a button leaves the catalogue open in the manager, so these entries can still be
    // used after their buttons are gone.
    const auto& roots = TB_TemplateMgr::GetInstance()->GetRootNodes();
    m_selector.setSelectedItemNdx(1);
    EXPECT_TRUE(m_selector.RemoveTBItem(roots[1].get(), roots[1]->GetGuid()));
    EXPECT_EQ(m_selector.GetItems().size(), 2u);
    EXPECT_EQ(m_selector.GetSelectedItemElem().GetNode(), roots[2].get());
    EXPECT_EQ(Label(), "2 / 2");
    EXPECT_TRUE(m_selector.RemoveTBItem(roots[2].get(), roots[2]->GetGuid()));
    EXPECT_EQ(m_selector.GetSelectedItemElem().GetNode(), roots[0].get()) << "the last one left";
    EXPECT_FALSE(m_selector.RemoveTBItem(roots[2].get(), roots[2]->GetGuid())) << "no button shows it";
    EXPECT_TRUE(m_selector.RemoveTBItem(roots[0].get(), roots[0]->GetGuid()));
    EXPECT_EQ(m_selector.GetSelectedItemId(), 0);
    EXPECT_EQ(Label(), "0 / 0");
}

// A catalogue's cover is its "book.png" (or the empty cover) with the
// picture of its first template inset; a picture wider than the inset shows
// the middle band of its width.
TEST_F(Carousel, CoversInsetTheMiddleOfATemplatePicture)
{
    OpenCatalogue("Plain", {"Tree"});
    OpenCatalogue("Art", {}, {"Walk"});
    QImage book(40, 50, QImage::Format_ARGB32);
    book.fill(Qt::blue);
    // The book has to be on disk before the sync, which is when the covers are composed.
    book.save(QString::fromStdString((m_dir.path() / "Art" / "book.png").string()));
    m_selector.CrtlSyncToRootNodes();
    const auto& items = m_selector.GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0]->HasCustomPixmap()) << "no template: the empty cover stays";
    ASSERT_TRUE(items[1]->HasCustomPixmap());
    const QImage cover = items[1]->GetPixmap().toImage();
    EXPECT_EQ(cover.size(), QSize(40, 50));
    // The inset covers 2 to 37 in both directions, so (20, 45) lies below it and (20, 20) inside
    // it.
    EXPECT_EQ(QColor(cover.pixel(20, 45)), QColor(Qt::blue)) << "the book around the inset";
    EXPECT_EQ(QColor(cover.pixel(20, 20)), QColor(Qt::green));

    // Red edges, a green middle band: only the band reaches the inset.
    QImage wide(100, 50, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is read.
    QPainter(&wide).fillRect(25, 0, 50, 50, Qt::green);
    // The inset is square, so a picture 50 high contributes a band 50 wide: x from 25 to 74 of
    // 100, exactly the green part. The probes at 4 and 35 lie near the inset's edges, where red
    // would show if the whole width were squeezed in.
    const QImage merged = m_selector.MergeThumbnail(QPixmap::fromImage(book), QPixmap::fromImage(wide)).toImage();
    for (const int x : {4, 20, 35})
        EXPECT_EQ(QColor(merged.pixel(x, 20)), QColor(Qt::green)) << x;
}

// Dragging a template of a catalogue over its cover shows it as the cover;
// leaving restores the cover, dropping keeps it, and the catalogue saves it.
// Templates of another catalogue, and read-only catalogues, are refused.
TEST_F(Carousel, ATemplateDroppedOnACoverBecomesItAndIsSaved)
{
    TB_CatalogRootNode* art = OpenCatalogue("Art", {}, {"Walk", "Run"});
    TB_CatalogRootNode* other = OpenCatalogue("Other", {}, {"Jump"});
    TB_CatalogRootNode* locked = OpenCatalogue("Locked", {}, {"Sit"});
    // Locked before the sync, so its button is built for a catalogue that is already read-only.
    locked->Lock(true);
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Replaces the green picture that OpenCatalogue wrote for "Run", so that the colour tells
    // which template is on the cover.
    red.save(QString::fromStdString((m_dir.path() / "Art" / "Run.png").string()));
    m_selector.CrtlSyncToRootNodes();
    TB_CategoriesSelectorItem* artButton = m_selector.GetItems()[0];
    // Fetches the pixmap anew at each call, so it reports the cover as it is at that moment.
    const auto inset = [artButton] { return QColor(artButton->GetPixmap().toImage().pixel(20, 20)); };
    ASSERT_EQ(inset(), QColor(Qt::green)) << "the first template";
    const auto idOf = [](TB_CatalogRootNode* root, int index) { return (*(root->Begin() + index))->GetGuid(); };

    const struct
    {
        const char* what;
        TB_CategoriesSelectorItem* button;
        UT_Id dragged;
        bool accepted;
    } refused[] = {
        {"another catalogue's template", artButton, idOf(other, 0), false},
        {"a read-only catalogue", m_selector.GetItems()[2], idOf(locked, 0), false},
    };
    const DD_DragTemplateFileDescriptor descriptor;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        DD_DragMessage message;
        message.m_dragId = c.dragged;
        EXPECT_FALSE(c.button->GetDropReceiver().DragEnter(message, descriptor).m_copy);
        c.button->GetDropReceiver().DragLeave();
    }
    EXPECT_EQ(inset(), QColor(Qt::green));

    DD_DragMessage message;
    message.m_dragId = idOf(art, 1);
    EXPECT_TRUE(artButton->GetDropReceiver().DragEnter(message, descriptor).m_copy);
    EXPECT_EQ(inset(), QColor(Qt::red)) << "previewed";
    artButton->GetDropReceiver().DragLeave();
    EXPECT_EQ(inset(), QColor(Qt::green)) << "restored";
    // After the leave, a DragOver with no new DragEnter is enough to take the template up again.
    EXPECT_TRUE(artButton->GetDropReceiver().DragOver(message, descriptor).m_copy);
    // This drag object is given no template id, so the drop relies on the one that the DragOver
    // before it brought.
    DD_DragObject drag;
    EXPECT_TRUE(artButton->GetDropReceiver().DropObject(DD_DropMode(), drag));
    EXPECT_EQ(inset(), QColor(Qt::red));
    ASSERT_NE(art->GetThumbnailSource(), nullptr);
    EXPECT_EQ(art->GetThumbnailSource()->GetName().utf8(), "Run.kvt");

    TB_TemplateMgr::SaveTemplates(false, false);
    // Loading the saved file into a second root makes the check depend on what was written, not on
    // the state of `art`.
    std::unique_ptr<TB_CatalogRootNode> reread(
        CDatabaseManager::LoadTemplateRoot(tbtest::Spec(m_dir.path() / "Art" / "Art.kvc")));
    ASSERT_NE(reread, nullptr);
    reread->SetTemplateFolder(tbtest::Spec(m_dir.path() / "Art"));
    ASSERT_NE(reread->GetThumbnailSource(), nullptr);
    EXPECT_EQ(reread->GetThumbnailSource()->GetName().utf8(), "Run.kvt");
    // The test owns this root, so it is taken out of the manager's map before the unique_ptr
    // deletes it.
    TB_TemplateMgr::GetInstance()->RemoveNodeFromMap(reread.get());
}

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AppTestSupport.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CDopeSheetView.h"
#include "CScrollDrawView.h"
#include "DD_DragDataStore.h"
#include "DT_DrawingToolManager.h"
#include "GR_VectorDrawingObj.h"
#include "GUT_ActionTarget.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "TB_ArtLibrary.h"
#include "TB_CatalogRootNode.h"
#include "TB_CategoriesSelector.h"
#include "TB_ImageFileNode.h"
#include "TB_ItemCol.h"
#include "TB_RightListCtrl.h"
#include "TB_TemplateMgr.h"
#include "UT_UndoRedoManager.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

using namespace kvotest;

namespace {

// The phase is set before OnFileNew() because the new project is laid out for the phase in force.
// The result is dereferenced unchecked, so a caller relies on a working document being there.
KVODocument& NewProjectAtLevelThree(KVOApplication& app)
{
    app.SetPhase(3);
    app.OnFileNew();
    Settle();
    return *app.GetWorkingDocument();
}

// Row order is kept, so comparing the result checks the order of the items as well as their names.
// An empty list gives an empty vector.
std::vector<std::string> Texts(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.item(row)->text().toStdString());
    return texts;
}

} // namespace

// At level three the library shortcut shows the art library in place of the
// drawing tools: the built-in collection's cover in the carousel with its
// label, its templates in the list. A chosen template comes into the
// drawing in one undo step.
TEST_F(AppTest, ArtLibraryShowsTheBuiltInCollectionAndBringsATemplateIn)
{
    KVOApplication& app = Start();
    Settle();
    KVODocument& document = NewProjectAtLevelThree(app);
    KVOMainWindow* window = app.GetMainWindow();
    window->resize(1015, 700);
    // The canvases are hidden to keep their painted content out of the picture comparison further
    // down. Views without an environment or a canvas widget are passed over.
    for (CScrollDrawView* frame : app.GetScrollDrawViews()) {
        const KVOEditorEnvironment* environment = frame->GetEditorEnvironment();
        if (environment && environment->GetCanvasWidget())
            environment->GetCanvasWidget()->GetWidget()->hide();
    }
    // Qt matches shortcuts against the active window, so the window must be active before any key
    // is sent.
    ASSERT_TRUE(ShowActive(*window));
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();

    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("SidePanelStack"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("ArtLibraryFrame"));
    auto* library = window->findChild<TB_ArtLibrary*>(QStringLiteral("TB_ArtLibrary"));
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    TB_CategoriesSelector* selector = library->GetCategoriesSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->parentWidget()->objectName(), QStringLiteral("artLibCatSelector"));
    // This is an ASSERT because front() on the next line needs at least one item.
    ASSERT_EQ(selector->GetItems().size(), 1u) << "the built-in collection";
    EXPECT_TRUE(selector->GetItems().front()->HasCustomPixmap()) << "its cover";
    ASSERT_NE(library->SelectionLabel(), nullptr);
    EXPECT_TRUE(library->SelectionLabel()->isVisible());
    EXPECT_EQ(library->SelectionLabel()->text(), QStringLiteral("1 / 1"));
    TB_RightListCtrl* list = library->GetItemList();
    EXPECT_EQ(Texts(*list), (std::vector<std::string> {"Ball", "Star", "Cloud", "Tree"}));
    // Each name must resolve to the very object found in the window, so pointers are compared and
    // a second instance would be noticed.
    const std::pair<const char*, QObject*> targets[]
        = {{"TB_ArtLibrary", library}, {"Template Browser Left Tree Ctrl", selector}};
    for (const auto& [name, object] : targets) {
        GUT_ActionTarget resolved(name);
        EXPECT_TRUE(GUT_ActionTargetList::ResolveTarget(resolved)) << name;
        EXPECT_EQ(resolved.GetObject(), object) << name;
    }
    apptest::ExpectLooksLike(*window, "main_window_level3_art_library", 0.03);

    // One state object serves both queries: the update has to leave it disabled now and enabled
    // after the click.
    GUT_CmdUI state;
    library->UpdateImportTemplate(&state);
    EXPECT_FALSE(state.IsEnabled()) << "nothing chosen";
    // Row 1 is "Star" in the order checked above. The click goes to the viewport, since that
    // widget receives a list's mouse events and visualItemRect() uses its coordinates.
    QListWidgetItem* star = list->item(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(star).center());
    library->UpdateImportTemplate(&state);
    EXPECT_TRUE(state.IsEnabled());

    UT_UndoRedoManager* undo = document.GetAnimationSet()->GetUndoRedoManager();
    // The list must start empty: only then does a single Undo() that empties it again prove that
    // the import was one step.
    ASSERT_TRUE(undo->IsUndoListEmpty());
    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(undo->GetUndoLabel().utf8(), "Bring Template into Drawing");
    EXPECT_FALSE(undo->IsUndoListEmpty()) << "the import is one undo step";
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr());
    ASSERT_NE(level, nullptr);
    AS_DopeSheetDrawingObj* cell = level->GetDrawing(0u);
    ASSERT_NE(cell, nullptr) << "the star's drawing in the empty cell";
    const auto* drawing = dynamic_cast<const GR_VectorDrawingObj*>(cell->GetDrawingObj());
    ASSERT_NE(drawing, nullptr);
    EXPECT_GT(drawing->GetLayerCount(), 0u);
    // The same step has to take the drawing out of the cell too, so cell 0 is null again
    // afterwards.
    undo->Undo();
    EXPECT_TRUE(undo->IsUndoListEmpty()) << undo->GetUndoLabel().utf8();
    EXPECT_EQ(level->GetDrawing(0u), nullptr);
}

namespace {

// An editable catalogue of the user holding `images` image items, shown in
// the carousel after the others.
TB_CatalogRootNode* AddUserCatalogue(TB_ArtLibrary& library, const std::filesystem::path& folder, int images)
{
    std::filesystem::create_directories(folder);
    TB_CatalogRootNode* root = TB_TemplateMgr::GetInstance()->NewGlobalRootNode(
        PL_FileSpec(UT_String((folder / "Mine.kvc").c_str())), UT_String(u"Mine"));
    // The names are numbered from zero, so 94 images run from Picture0.png to Picture93.png with
    // no duplicates.
    for (int i = 0; i < images; ++i) {
        // Three bytes are enough as content, since the test counts the items and does not look at
        // their pictures.
        const unsigned char pixels[] = {1, 2, 3};
        const DD_DragDataStore data(pixels, 3);
        root->AddChild(
            new TB_ImageFileNode(root, UT_String(("Picture" + std::to_string(i) + ".png").c_str()), &data, true));
    }
    TB_CategoriesSelector* selector = library.GetCategoriesSelector();
    // The new catalogue goes in after the last item, so the carousel must already hold one. After
    // the single built-in collection it becomes the second, shown as "2 / 2".
    selector->AddRootCatalog(root, selector->GetItems().back());
    return root;
}

} // namespace

// The selected strokes become a template of the chosen collection until it
// holds 96 items; the export that fills it says so and is offered no more.
TEST_F(AppTest, ExportingTheSelectionFillsACollectionUpToItsLimit)
{
    KVOApplication& app = Start();
    Settle();
    KVODocument& document = NewProjectAtLevelThree(app);
    KVOMainWindow* window = app.GetMainWindow();
    ASSERT_TRUE(ShowActive(*window));
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    auto* library = window->findChild<TB_ArtLibrary*>(QStringLiteral("TB_ArtLibrary"));
    ASSERT_NE(library, nullptr);
    TB_RightListCtrl* list = library->GetItemList();
    // Row 1 is clicked next, so two rows are the least that will do.
    ASSERT_GE(list->count(), 2);
    // A star in the drawing to select.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();

    // 94 items leave room for exactly two exports before the limit of 96.
    TB_CatalogRootNode* mine = AddUserCatalogue(*library, m_folder.path() / "Mine", 94);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    Settle();
    // The exports go to the chosen collection, so the counts below mean something only if this one
    // is selected.
    ASSERT_EQ(library->GetCategoriesSelector()->GetSelectedItemElem().GetNode(), mine);
    EXPECT_EQ(library->SelectionLabel()->text(), QStringLiteral("2 / 2"));
    EXPECT_EQ(list->count(), 94);

    auto* tools = static_cast<DT_DrawingToolManager*>(
        app.GetEnvironment(KVOApplication::kDrawingEditor)->GetDrawingToolManager());
    // The star went into cell 0, so that cell is clicked before everything is selected. The step
    // is left out when the window has no sheet.
    if (auto* sheet = window->findChild<CDopeSheetView*>())
        ClickSheetCell(*sheet, 0);
    Settle();
    tools->selectAll();
    ASSERT_FALSE(tools->IsSelectionEmpty());
    UT_UndoRedoManager* undo = document.GetAnimationSet()->GetUndoRedoManager();
    // The cases build on each other and must stay in this order: 94 + 1 = 95 gives no message and
    // export stays enabled, then 95 + 1 = 96 gives the message and disables it.
    const struct
    {
        int items;
        bool told;
        bool offeredAfter;
    } cases[] = {{95, false, true}, {96, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        GUT_CmdUI state;
        library->UpdateExportTemplate(&state);
        // Export must still be enabled before each key press, which ties the message to the export
        // that fills the collection and not to a later attempt.
        ASSERT_TRUE(state.IsEnabled());
        // Messages are cleared so that each case sees only its own.
        m_handler.m_texts.clear();
        QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        // The list widget and the catalogue node are counted separately to show that the view and
        // its data stay in step.
        EXPECT_EQ(list->count(), c.items);
        EXPECT_EQ(int(mine->GetChildCount()), c.items);
        ASSERT_NE(list->currentItem(), nullptr) << "the new template is chosen";
        EXPECT_TRUE(list->currentItem()->isSelected());
        EXPECT_EQ(m_handler.m_texts,
            c.told ? std::vector<std::string> {"This collection now holds as many items as it can. Choose another "
                                               "collection for your next templates."}
                   : std::vector<std::string> {});
        library->UpdateExportTemplate(&state);
        EXPECT_EQ(state.IsEnabled(), c.offeredAfter);
    }
    // One Undo() goes from 96 to 95. A result of 94 would mean both exports had been joined in one
    // step.
    undo->Undo();
    EXPECT_EQ(int(mine->GetChildCount()), 95) << "each export is one undo step";
}

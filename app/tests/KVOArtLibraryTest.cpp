#include "AS_CellIteratorObservable.h"
#include "AppTestSupport.h"
#include "CAnimationSetObj.h"
#include "CScrollDrawView.h"
#include "GUT_ActionTarget.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVODocument.h"
#include "KVOEditorEnvironment.h"
#include "KVOMainWindow.h"
#include "TB_ArtLibrary.h"
#include "TB_CategoriesSelector.h"
#include "TB_RightListCtrl.h"
#include "UT_UndoRedoManager.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace kvotest;

namespace {

KVODocument& NewProjectAtLevelThree(KVOApplication& app)
{
    app.SetPhase(3);
    app.OnFileNew();
    Settle();
    return *app.GetWorkingDocument();
}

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
    for (CScrollDrawView* frame : app.GetScrollDrawViews()) {
        const KVOEditorEnvironment* environment = frame->GetEditorEnvironment();
        if (environment && environment->GetCanvasWidget())
            environment->GetCanvasWidget()->GetWidget()->hide();
    }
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
    ASSERT_EQ(selector->GetItems().size(), 1u) << "the built-in collection";
    EXPECT_TRUE(selector->GetItems().front()->HasCustomPixmap()) << "its cover";
    ASSERT_NE(library->SelectionLabel(), nullptr);
    EXPECT_TRUE(library->SelectionLabel()->isVisible());
    EXPECT_EQ(library->SelectionLabel()->text(), QStringLiteral("1 / 1"));
    TB_RightListCtrl* list = library->GetItemList();
    EXPECT_EQ(Texts(*list), (std::vector<std::string> {"Ball", "Star", "Cloud", "Tree"}));
    const std::pair<const char*, QObject*> targets[]
        = {{"TB_ArtLibrary", library}, {"Template Browser Left Tree Ctrl", selector}};
    for (const auto& [name, object] : targets) {
        GUT_ActionTarget resolved(name);
        EXPECT_TRUE(GUT_ActionTargetList::ResolveTarget(resolved)) << name;
        EXPECT_EQ(resolved.GetObject(), object) << name;
    }
    apptest::ExpectLooksLike(*window, "main_window_level3_art_library", 0.03);

    GUT_CmdUI state;
    library->UpdateImportTemplate(&state);
    EXPECT_FALSE(state.IsEnabled()) << "nothing chosen";
    QListWidgetItem* star = list->item(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(star).center());
    library->UpdateImportTemplate(&state);
    EXPECT_TRUE(state.IsEnabled());

    UT_UndoRedoManager* undo = document.GetAnimationSet()->GetUndoRedoManager();
    ASSERT_TRUE(undo->IsUndoListEmpty());
    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_FALSE(undo->IsUndoListEmpty()) << "the import is one undo step";
    undo->Undo();
    EXPECT_TRUE(undo->IsUndoListEmpty());
}

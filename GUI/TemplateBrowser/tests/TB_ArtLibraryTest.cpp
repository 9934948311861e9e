/*
 * Clicks through the art library's item list and checks when the import command is enabled. The
 * catalogue holds one image and one template, so both answers are seen, and the panel is then
 * hidden to see the commands withdrawn.
 */
#include "TB_PanelTestWorld.h"

#include "GUT_CmdUI.h"
#include "TB_ArtLibrary.h"
#include "TB_ItemCol.h"
#include "UT_UndoRedoManager.h"

#include <QTest>

using tbpanel::PanelWorld;

// Only templates can be merged into a drawing: the command is offered for
// them alone, and only while the panel is shown.
TEST_F(PanelWorld, ImportIsOfferedForTemplatesOnly)
{
    OpenCatalogue("Art", {"Tree"}, {"Walk"});
    TB_ArtLibrary library(nullptr, nullptr);
    library.ConnectToAnimationSet(CAnimationSetObj::s_pAS);
    library.resize(300, 300);
    library.show();
    TB_RightListCtrl* list = library.GetItemList();
    ASSERT_EQ(list->count(), 2);
    const struct
    {
        int row;
        const char* name;
        bool offered;
    } cases[] = {{0, "Tree", false}, {1, "Walk", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Item views take mouse events on their viewport, and the row's rectangle is in viewport
        // coordinates, which is why the panel is sized and shown first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(c.row)).center());
        EXPECT_EQ(list->currentItem()->text().toStdString(), c.name);
        GUT_CmdUI state;
        library.UpdateImportTemplate(&state);
        EXPECT_EQ(state.IsEnabled(), c.offered);
        library.ImportTemplate();
        EXPECT_TRUE(CAnimationSetObj::s_pAS->GetUndoRedoManager()->IsUndoListEmpty()) << "no scene: nothing done";
    }
    library.hide();
    // The loop ended on "Walk", for which import was offered, so hiding the panel is what changes
    // the answer.
    GUT_CmdUI state;
    library.UpdateImportTemplate(&state);
    EXPECT_FALSE(state.IsEnabled()) << "a panel out of sight offers nothing";
    library.UpdateExportTemplate(&state);
    EXPECT_FALSE(state.IsEnabled());
}

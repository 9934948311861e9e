/*
 * Tests the catalogue tree against real catalogues and an animation. The fixture's tree is synced
 * to whatever is open at that point, and its shape is compared as indented text, while the element
 * count of the shared collection shows that rows and elements come and go together. Changes made
 * after a sync have to be passed on with the tree's insert and remove calls.
 */
#include "TB_PanelTestWorld.h"

#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_CmdUI.h"
#include "TB_ItemCol.h"
#include "TB_LeftTreeCtrl.h"

using tbpanel::PanelWorld;

namespace {

// The collection is declared before the tree that is built on it, so it is constructed first and
// destroyed last.
class CatalogueTree : public PanelWorld
{
protected:
    CatalogueTree()
        : m_tree(m_items, nullptr)
    { }

    // Item texts below `item` (the top level for null), depth first, each
    // indented by its depth.
    std::vector<std::string> Outline(QTreeWidgetItem* item = nullptr, int depth = 0) const
    {
        std::vector<std::string> lines;
        const int count = item ? item->childCount() : m_tree.topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : m_tree.topLevelItem(i);
            // Two spaces for each level: a scene's drawing level, at depth 2, is expected as "
            // Cat".
            lines.push_back(std::string(std::size_t(depth) * 2, ' ') + child->text(0).toStdString());
            for (const std::string& line : Outline(child, depth + 1))
                lines.push_back(line);
        }
        return lines;
    }

    TB_ItemCol m_items;
    TB_LeftTreeCtrl m_tree;
};

} // namespace

// Catalogues show their folders (not their items) and the animation its
// scenes with their drawing levels only, in the composition's order (the
// last added on top).
TEST_F(CatalogueTree, MirrorsCatalogueFoldersAndTheAnimationsDrawingLevels)
{
    TB_CatalogRootNode* root = OpenCatalogue("Props", {"Tree"});
    TB_CatalogNode* plants = tbtest::AddFolder(*root, "Plants");
    tbtest::AddFolder(*plants, "Trees");
    tbtest::AddImage(*plants, "Rose.png");
    tbtest::AddFolder(*root, "Rocks");

    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    auto* scene = new CDopeSheetObj;
    scene->Initialize(1, UT_String(u"Park"), set->GetMainPaletteList());
    set->AddDopeSheet(scene, -1);
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Dog"), scene->GetNextLevelId()));
    scene->AddLevel(AS_SoundLevel::BuildLevel(UT_String(u"Bark"), scene->GetNextLevelId()));
    scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Cat"), scene->GetNextLevelId()));

    // The set has to be connected before the sync, which adds the animation's branch when there is
    // one.
    m_tree.ConnectToAnimationSet(set);
    m_tree.CrtlSyncToRootNodes();
    EXPECT_EQ(Outline(),
        (std::vector<std::string> {
            "Props", "  Plants", "    Trees", "  Rocks", "Animation", "  Park", "    Cat", "    Dog"}));

    // A new folder appears beside its catalogue's items; a removed one goes
    // with its elements.
    const std::size_t stored = m_items.GetCount();
    TB_CatalogNode* shells = tbtest::AddFolder(*root, "Shells");
    EXPECT_TRUE(m_tree.InsertTBItem(shells, root->GetGuid()));
    EXPECT_EQ(m_items.GetCount(), stored + 1);
    EXPECT_TRUE(m_tree.RemoveTBItem(plants, plants->GetGuid()));
    EXPECT_EQ(m_items.GetCount(), stored - 1) << "the folder and its sub-folder";
    // The node itself still exists in its catalogue; the second removal fails because no row shows
    // it any more.
    EXPECT_FALSE(m_tree.RemoveTBItem(plants, plants->GetGuid()));
    EXPECT_EQ(Outline(),
        (std::vector<std::string> {"Props", "  Rocks", "  Shells", "Animation", "  Park", "    Cat", "    Dog"}));
}

TEST_F(CatalogueTree, OnlyEditableCataloguesRenameAndTakePastes)
{
    OpenCatalogue("Mine", {});
    TB_CatalogRootNode* locked = OpenCatalogue("BuiltIn", {});
    // The lock must precede the sync, since rows are filled as they are inserted and the editable
    // flag is checked on the row itself.
    locked->Lock(true);
    m_tree.CrtlSyncToRootNodes();
    ASSERT_EQ(m_tree.topLevelItemCount(), 2);
    const auto* mine = static_cast<TB_LeftTreeCtrlItem*>(m_tree.topLevelItem(0));
    const auto* builtIn = static_cast<TB_LeftTreeCtrlItem*>(m_tree.topLevelItem(1));
    EXPECT_TRUE(m_tree.IsItemRenameEnabled(mine));
    EXPECT_FALSE(m_tree.IsItemRenameEnabled(builtIn));
    EXPECT_TRUE(mine->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(builtIn->flags() & Qt::ItemIsEditable);
    // The paste command is judged by the selected row, here the locked catalogue.
    m_tree.setCurrentItem(m_tree.topLevelItem(1));
    EXPECT_EQ(m_items.At(m_tree.GetSelectedItemId()).GetNode(), locked);
    GUT_CmdUI paste;
    m_tree.updatePaste(&paste);
    EXPECT_FALSE(paste.IsEnabled());
}

TEST_F(CatalogueTree, OpeningTheBuiltInLibraryTwiceAddsItOnce)
{
    m_tree.OpenTemplateLibrary();
    // The test opens no catalogue of its own, so the library is the single root, and the second
    // call must leave both the manager's roots and the tree's rows at one.
    const std::size_t open = TB_TemplateMgr::GetInstance()->GetRootNodes().size();
    ASSERT_EQ(open, 1u);
    ASSERT_EQ(m_tree.topLevelItemCount(), 1);
    EXPECT_EQ(m_tree.topLevelItem(0)->text(0).toStdString(), "Zarvex Templates");
    EXPECT_TRUE(TB_TemplateMgr::GetInstance()->GetRootNodes().front()->IsLocked());
    m_tree.OpenTemplateLibrary();
    EXPECT_EQ(TB_TemplateMgr::GetInstance()->GetRootNodes().size(), open);
    EXPECT_EQ(m_tree.topLevelItemCount(), 1);
}

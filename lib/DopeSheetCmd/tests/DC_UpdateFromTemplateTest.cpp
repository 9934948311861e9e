/*
 * Updates a level that came from a library template after the template itself has changed. The
 * fixture drops a template of the ink column as a new level, and ChangeTemplate swaps the stored
 * bytes under the same library item. Each update then takes two steps: CheckChangedDrawings fills
 * a list of differences, and Update applies that list and returns the inverse, or null if nothing
 * was changed.
 */
#include "DC_ImportTestWorld.h"

#include "DC_UpdateFromTemplate.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "DD_DrawingUpdateInfoCol.h"
#include "DD_FileDragAdapter.h"
#include "TB_CatalogNode.h"
#include "TB_ZarvexTemplate.h"
#include "UT_ComplexCommand.h"

#include <memory>

namespace {

// A template of the ink column's first frames, dropped as a new level.
class DC_UpdateFromTemplateTest : public DC_ImportTestWorld
{
protected:
    // The template covers ink frames 0 to 4, that is drawings 1 and 2 but not 3.
    DC_UpdateFromTemplateTest()
        : m_catalogue(nullptr, UT_String("Library"), false)
    {
        m_item = new TB_ZarvexTemplate(&m_catalogue, UT_String("Walk.qyr"), DD_CellItrDragAdapter(Cells(0, 4), {}));
        m_item->SetParentNode(&m_catalogue);
        m_catalogue.AddChild(m_item);
        DD_DropMode mode;
        mode.m_copy = true;
        // The dropped drawings are marked with the item's id and version, by which a later update
        // knows their template.
        mode.SetTemplateSource(m_item->GetGuid(), m_item->GetVersionId());
        const size_t levels = LiveLevels().size();
        // The inverse is deleted without being executed, so the dropped level stays.
        delete DD_FileDragAdapter::DropTemplateNode(
            m_item, *Scene(), *Order(), mode, true, Column(kPhoto), 0, false, &m_set, false, nullptr)
            .release();
        EXPECT_EQ(LiveLevels().size(), levels + 1);
        m_walk = LiveLevels().back();
    }

    // The template now holds the ink column's first `frames` frames.
    void ChangeTemplate(int frames)
    {
        // The selection includes both ends, hence frames - 1. With 6 frames it reaches frame 5 and
        // takes in drawing 3. This second template only supplies bytes; the item keeps its own id.
        const TB_ZarvexTemplate changed(
            nullptr, UT_String("Walk.qyr"), DD_CellItrDragAdapter(Cells(0, frames - 1), {}));
        const std::unique_ptr<char[]> bytes(changed.CloneFileBuffer());
        m_item->SetFileBuffer(std::vector<char>(bytes.get(), bytes.get() + changed.GetSize()));
    }
    DC_UpdateFromTemplate Updater()
    {
        return DC_UpdateFromTemplate(&m_set, Cells(0, 0), AS_COVisIdxCol {Column(m_walk), Column(kInk)});
    }

    TB_CatalogNode m_catalogue;
    TB_ZarvexTemplate* m_item = nullptr;
    int32_t m_walk = -1;
};

// Two drawings from one template give a single id, and drawings from no template give id 0. The
// same vector is passed twice, and the second result shows that old entries do not stay in it.
TEST_F(DC_UpdateFromTemplateTest, DroppedDrawingsRememberTheirTemplateOnce)
{
    std::vector<UT_Id> ids;
    DC_UpdateFromTemplate::GetTemplateIds(&Level(m_walk), ids);
    EXPECT_EQ(ids, std::vector<UT_Id> {m_item->GetGuid()});
    DC_UpdateFromTemplate::GetTemplateIds(&Level(kInk), ids);
    EXPECT_EQ(ids, std::vector<UT_Id> {UT_Id(0)});
}

TEST_F(DC_UpdateFromTemplateTest, AnUpdateThatChangesNothingReturnsNoCommand)
{
    DC_UpdateFromTemplate updater = Updater();
    // Template frames read again carry new ids: drawings match by name.
    DD_DrawingUpdateInfoCol list;
    list.SetMatching(false, true);
    updater.CheckChangedDrawings(list);
    EXPECT_EQ(list.GetTemplateLevelName().utf8(), "Ink");
    EXPECT_EQ(list.Count(), 2u);
    for (auto it = list.Begin(); it != list.End(); ++it)
        EXPECT_FALSE(it->IsNew());
    EXPECT_EQ(updater.Update(list, false), nullptr);
}

// Of the template's drawings 1, 2 and 3 only the last is missing from the dropped level, so one
// entry is new, and it has id -1 until a drawing is made for it.
TEST_F(DC_UpdateFromTemplateTest, ANewTemplateDrawingIsListedAddedAndTakenBackByTheInverse)
{
    // The template has to be rebuilt before the levels are renamed, because it takes its level
    // name, Ink, from the column.
    ChangeTemplate(6);
    // New drawings go only into a level of the template level's name.
    Level(kInk).SetLevelName(UT_String("Old"));
    Level(m_walk).SetLevelName(UT_String("Ink"));
    DC_UpdateFromTemplate updater = Updater();
    // Template frames read again carry new ids: drawings match by name.
    DD_DrawingUpdateInfoCol list;
    list.SetMatching(false, true);
    updater.CheckChangedDrawings(list);
    const auto added = std::count_if(list.Begin(), list.End(),
        [](const DD_DrawingUpdateInfo& info) { return info.IsNew() && info.GetDrawingId() == -1; });
    EXPECT_EQ(added, 1);
    const size_t drawings = DrawingCount(m_walk);
    std::unique_ptr<UT_ComplexCommand> inverse(updater.Update(list, false));
    ASSERT_TRUE(inverse);
    EXPECT_EQ(DrawingCount(m_walk), drawings + 1);
    delete inverse->Execute();
    EXPECT_EQ(DrawingCount(m_walk), drawings);
}

TEST_F(DC_UpdateFromTemplateTest, RefusedEntriesAreLeftAlone)
{
    ChangeTemplate(6);
    DC_UpdateFromTemplate updater = Updater();
    // Template frames read again carry new ids: drawings match by name.
    DD_DrawingUpdateInfoCol list;
    list.SetMatching(false, true);
    updater.CheckChangedDrawings(list);
    // Both ways of matching are switched off after the list was filled, so the entries are there
    // but Update must apply none of them.
    list.SetMatching(false, false);
    const size_t drawings = DrawingCount(m_walk);
    EXPECT_EQ(updater.Update(list, false), nullptr);
    EXPECT_EQ(DrawingCount(m_walk), drawings);
}

} // namespace

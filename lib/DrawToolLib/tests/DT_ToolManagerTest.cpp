/*
 * Checks how two linked tool managers share the state of being current, and which edit slots a
 * bare manager offers. Linking is done from both sides and changes neither state, so both start
 * out current until one of them is told otherwise. The slots are looked up by name at run time, so
 * a renamed slot shows up here and not at compile time.
 */
#include "DT_TestWorld.h"

#include "GUT_CmdUI.h"

#include <gtest/gtest.h>

#include <QMetaObject>

namespace {

using BareManager = BareTwin;

} // namespace

TEST(ToolManagerTwins, MakingOneCurrentMakesTheOtherNot)
{
    BareManager drawing("DrawingToolManager");
    BareManager scene("ScenePlanningToolManager");
    drawing.SetTwinToolManager(&scene);
    scene.SetTwinToolManager(&drawing);
    ASSERT_TRUE(drawing.IsCurrentToolManager());
    ASSERT_TRUE(scene.IsCurrentToolManager());

    drawing.SetCurrentToolManager(true);
    EXPECT_TRUE(drawing.IsCurrentToolManager());
    EXPECT_FALSE(scene.IsCurrentToolManager());

    // Giving up the state hands it to the twin, so one of the two is current after either call.
    drawing.SetCurrentToolManager(false);
    EXPECT_FALSE(drawing.IsCurrentToolManager());
    EXPECT_TRUE(scene.IsCurrentToolManager());
}

TEST(ToolManagerTwins, DestroyingOneLeavesTheOtherCurrentAndAlone)
{
    BareManager scene("ScenePlanningToolManager");
    {
        BareManager drawing("DrawingToolManager");
        drawing.SetTwinToolManager(&scene);
        scene.SetTwinToolManager(&drawing);
        // The scene manager must have lost the state before the inner scope ends; otherwise the
        // check after it would pass without the destructor doing anything.
        drawing.SetCurrentToolManager(true);
        ASSERT_FALSE(scene.IsCurrentToolManager());
    }
    EXPECT_TRUE(scene.IsCurrentToolManager());
    EXPECT_EQ(scene.GetTwinToolManager(), nullptr);
}

TEST(ToolManagerEditSlots, FoundBySignatureAndDisableTheirCommands)
{
    BareManager manager("DrawingToolManager");
    for (const char* update : {"updateCut", "updateCopy", "updatePaste", "OnUpdateEditPasteSpecial", "OnUpdateClear",
             "updateSelectAll", "updateDeselect"}) {
        GUT_CmdUI ui;
        // Set to enabled first, so that a disabled result can come from nothing but the slot.
        ui.SetEnabled(true);
        EXPECT_TRUE(QMetaObject::invokeMethod(&manager, update, Q_ARG(GUT_CmdUI*, &ui))) << update;
        EXPECT_FALSE(ui.IsEnabled()) << update;
    }
    // The lookup matches the full signature with its parameter types and gives -1 when there is
    // none.
    for (const char* signature :
        {"cut()", "copy()", "paste()", "OnEditPasteSpecial(UT_Dialog*)", "OnClear()", "selectAll()", "deselect()"})
        EXPECT_GE(manager.metaObject()->indexOfSlot(signature), 0) << signature;
}

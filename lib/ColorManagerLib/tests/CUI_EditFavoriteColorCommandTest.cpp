/*
 * Runs a favourite colour command on a fake pot and checks that each Execute() swaps the colour
 * and returns the opposite command.
 */
#include "CUI_EditFavoriteColorCommand.h"
#include "CUI_CommandFakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CUIFavoriteColour, UndoAndRedoSwapTheSlotsColourAndActivateIt)
{
    const CM_Rgba red(255, 0, 0, 255);
    const CM_Rgba blue(0, 0, 255, 128);
    CUI_FavoriteColor slot(blue);
    // The pot was red before the user set it to blue.
    std::unique_ptr<UT_Command> undo(new CUI_EditFavoriteColorCommand(&slot, red));
    std::unique_ptr<UT_Command> redo(undo->Execute());
    EXPECT_EQ(slot.m_colour, red);
    std::unique_ptr<UT_Command> undoAgain(redo->Execute());
    EXPECT_EQ(slot.m_colour, blue);
    // The temporary pointer deletes the returned command, which is not needed any more.
    std::unique_ptr<UT_Command>(undoAgain->Execute());
    EXPECT_EQ(slot.m_colour, red);
    EXPECT_EQ(slot.m_activations, 3);
}

} // namespace

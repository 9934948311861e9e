/*
 * Checks the undo side of the interactive drags: a finished drag is one step, and one that is cut
 * short or never pressed leaves no trace. Fixed drags come from the fixture's Drags() list, and
 * random ones are put together here from a seed. The tests compare Records() taken before the
 * press with Records() after the drag and after undo or redo. The levels are shared by the rounds
 * of a loop, so each round has to end with them as it found them and with an empty undo list.
 */
#include "SPC_Drags.h"

#include <random>

namespace {

using SPCInteractiveUndo = SPC_DragWorld;

// Every drag ends as one undo step back to the button-down state, and redo
// gives the dragged state again.
TEST_F(SPCInteractiveUndo, EveryDragIsOneStepBackToButtonDown)
{
    for (const Drag& drag : Drags()) {
        SCOPED_TRACE(drag.m_name);
        const auto before = Records();
        // True lets the drag run to its button up; the next test passes false to drop the command
        // while the drag is still on.
        drag.m_run(true);
        const auto after = Records();
        // Without this check, a drag that did nothing would make the comparisons below
        // meaningless.
        EXPECT_NE(after, before) << "the drag changed nothing";
        ASSERT_FALSE(Undo().IsUndoListEmpty());
        ASSERT_TRUE(Undo().Undo());
        EXPECT_TRUE(Undo().IsUndoListEmpty()) << "more than one step";
        EXPECT_EQ(Records(), before) << FirstDifference(Records(), before);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Records(), after) << FirstDifference(Records(), after);
        // This puts the levels back for the next drag, and ClearAll then drops the step that could
        // still be redone.
        ASSERT_TRUE(Undo().Undo());
        Undo().ClearAll();
    }
}

// A command that goes while its drag runs (the view closed, the grab was
// lost) leaves the levels as they were at button down and records nothing.
TEST_F(SPCInteractiveUndo, ADragCutShortLeavesTheButtonDownState)
{
    for (const Drag& drag : Drags()) {
        SCOPED_TRACE(drag.m_name);
        const auto before = Records();
        drag.m_run(false);
        // No undo is called first: the command itself has to put the levels back as it goes.
        EXPECT_EQ(Records(), before) << FirstDifference(Records(), before);
        EXPECT_TRUE(Undo().IsUndoListEmpty());
    }
}

// A button up without a button down records nothing and changes nothing;
// no interactive command runs under the undo manager.
TEST_F(SPCInteractiveUndo, ReleaseWithoutPressRecordsNothing)
{
    auto* effect = dynamic_cast<AS_EffectLevel*>(Level(kShadow));
    std::vector<std::unique_ptr<DC_InteractiveCommand>> commands;
    commands.push_back(std::make_unique<DC_InteractiveRotatePegCommand>(&m_settings));
    commands.push_back(std::make_unique<DC_InteractiveScalePegCommand>(&m_settings, Level(kPeg)));
    commands.push_back(std::make_unique<DC_InteractiveSelectElementCommand>(&m_settings));
    commands.push_back(std::make_unique<DC_InteractiveSelectPegCommand>(&m_settings, true, &Element()));
    commands.push_back(std::make_unique<DC_InteractiveSelectCameraCommand>(&m_settings));
    commands.push_back(std::make_unique<DC_InteractiveSelectSplinePointCommand>(&m_settings, nullptr));
    commands.push_back(std::make_unique<DC_InteractiveSelectSplinePointByChildCommand>(&m_settings));
    commands.push_back(std::make_unique<DC_InteractiveShadowCommand>(&m_settings, effect));
    const auto before = Records();
    // None of these commands had an Initialize, so none has a button-down state to return to or to
    // record.
    for (auto& command : commands) {
        command->SetSelectedHandle(0);
        EXPECT_FALSE(command->IsInteractive());
        command->Finalize(m_context);
        EXPECT_EQ(command->Execute(), nullptr);
        EXPECT_TRUE(command->ChangedNothing());
    }
    DC_InteractiveDynamicTransformCommand dynamic;
    DC_InteractiveStaticTransformCommand fixed;
    VS_Matrix m = Translation(3, 3);
    // The transform commands take a matrix and flags in Finalize, so they are tested apart from
    // the list above. The casts give both entries one pointer type, which a braced list in a range
    // loop needs.
    for (DC_InteractiveTransformCommand* command : {static_cast<DC_InteractiveTransformCommand*>(&dynamic),
             static_cast<DC_InteractiveTransformCommand*>(&fixed)}) {
        command->ApplyTransform(m_context, m, false, false, true, false);
        command->Finalize(m_context, m, false, false, true);
        EXPECT_EQ(command->Execute(), nullptr);
    }
    EXPECT_EQ(Records(), before);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    // Moves without a press must not send live notices either.
    EXPECT_TRUE(m_recorder.m_kinds.empty());
}

// Random presses, moves and releases of any command, then one undo, leave
// the level records as they were before the press.
TEST_F(SPCInteractiveUndo, RandomDragsUndoToTheButtonDownRecords)
{
    // The seeds are fixed and named in the trace, so a failing round can be run again. The
    // distributions are up to the standard library, so a seed may give other values with another
    // one.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        // Both helpers draw from the one generator, so adding or removing a draw changes what the
        // seed produces from there on.
        auto real = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
        // The upper bound is included: pick(1) is a coin toss and pick(14) gives frames 0 to 14.
        auto pick = [&](int high) { return std::uniform_int_distribution<int>(0, high)(random); };
        const int frame = pick(14);
        const int moves = 1 + pick(4);
        std::vector<VS_Matrix> matrices;
        for (int i = 0; i < moves; ++i)
            matrices.push_back(Turn(float(real(-3, 3)), float(real(-20, 20)), float(real(-20, 20))));
        const C3DPoint point(float(real(-30, 30)), float(real(-30, 30)), float(real(-3, 3)));
        // 0 to 7; 7 has no case of its own and lands in default, the camera drag.
        const int kind = pick(7);
        SCOPED_TRACE("seed " + std::to_string(seed) + " kind " + std::to_string(kind));
        const int32_t ids[] = {kPeg, kElement, kLoose, kCamera};
        // The transform, rotate and scale cases work on the level drawn here; the later cases name
        // their own.
        Select(ids[pick(3)], frame);
        const auto before = Records();
        switch (kind) {
        case 0: {
            DC_InteractiveDynamicTransformCommand c;
            Transform(c, true, matrices, pick(1) == 1, pick(1) == 1, pick(3) == 0);
            break;
        }
        case 1: {
            DC_InteractiveStaticTransformCommand c;
            Transform(c, true, matrices, pick(1) == 1, pick(1) == 1, pick(3) == 0);
            break;
        }
        case 2: {
            SPC_Rotator c(&m_settings);
            c.SetSelectedHandle(1 + pick(1));
            // Shift is drawn here and again for each move, so the member and the argument can
            // disagree.
            c.m_shift = pick(1) == 1;
            c.Initialize(&m_set, AS_GlobalCellIteratorObservable().GetCurrentLevelPtr());
            c.SetArm(VS_Vector(1, 2, 0), VS_Vector(float(real(-9, 9)), float(real(-9, 9)), 0));
            for (int i = 0; i < moves; ++i) {
                VS_Vector p(float(real(-30, 30)), float(real(-30, 30)), 0);
                c.MoveHandle(m_ops, p, pick(1) == 1);
            }
            c.Finalize(m_context);
            break;
        }
        case 3: {
            AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
            SPC_Scaler c(&m_settings, level);
            c.SetSelectedHandle(pick(4));
            c.m_shift = pick(1) == 1;
            c.Initialize(&m_set, level);
            for (int i = 0; i < moves; ++i) {
                // The factors are at least 0.2, so this case stays clear of zero and mirrored
                // scales.
                c.Scale(real(0.2, 3), real(0.2, 3), frame);
                VS_Vector p(float(real(-9, 9)), float(real(-9, 9)), 0);
                c.MovePivot(p, frame);
            }
            c.Finalize(m_context);
            break;
        }
        case 4: {
            // Half of the rounds pass the element and so drag its ghost of the peg.
            DC_InteractiveSelectPegCommand c(&m_settings, pick(1) == 1, pick(1) == 1 ? &Element() : nullptr);
            c.Initialize(&m_set, Level(kPeg));
            for (int i = 0; i < moves; ++i)
                c.ChangePosition(C3DPoint(float(real(-30, 30)), float(real(-30, 30)), 0));
            c.Finalize(m_context);
            break;
        }
        case 5: {
            // The key commands work on the peg's motion path, so the peg is made current whichever
            // level was drawn above.
            Select(kPeg, frame);
            DC_InteractiveSelectSplinePointCommand c(&m_settings, nullptr);
            c.Initialize(&m_set, Level(kPeg));
            // The same point is sent each time, so the moves after the first go to where the key
            // already is.
            for (int i = 0; i < moves; ++i)
                c.ChangePosition(point);
            c.Finalize(m_context);
            break;
        }
        case 6: {
            Select(kPeg, frame);
            DC_InteractiveSelectSplinePointByChildCommand c(&m_settings);
            // Both are children of the peg, whose path gets the key.
            c.Initialize(&m_set, Level(pick(1) == 1 ? kElement : kCamera));
            for (int i = 0; i < moves; ++i)
                c.ChangePosition(point);
            c.Finalize(m_context);
            break;
        }
        default: {
            DC_InteractiveSelectCameraCommand c(&m_settings);
            const bool fov = pick(1) == 1;
            c.SetSelectedHandle(fov ? 0 : -1);
            c.Initialize(&m_set, Level(kCamera));
            if (fov)
                c.ChangeFOV(real(-10, 200));
            else
                c.ChangePosition(point);
            c.Finalize(m_context);
            break;
        }
        }
        // A random drag may change nothing and then records nothing, so undo is asked for only
        // when there is a step. The records are compared in either case.
        if (!Undo().IsUndoListEmpty()) {
            ASSERT_TRUE(Undo().Undo());
            EXPECT_TRUE(Undo().IsUndoListEmpty()) << "more than one step";
        }
        EXPECT_EQ(Records(), before) << FirstDifference(Records(), before);
        Undo().ClearAll();
    }
}

} // namespace

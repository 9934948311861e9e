/*
 * Checks three pieces of scene-planning logic: the helpers that constrain a drag to certain
 * directions, the paste defaults of a tool, and the test for a parent peg that uses its drawing's
 * pivot. The constraint and paste tests need no scene and call an SP_CanvasGrabberTool directly,
 * while the pivot test builds on the shared test world. Drags are made from an angle and a length
 * by At, and results are turned back into an angle by DegreesOf.
 */
#include "SP_TestWorld.h"

#include "SP_CanvasGrabberTool.h"
#include "SP_SplinePointClipboardInfo.h"
#include "SP_Utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// In double arithmetic the cosine of 90 degrees comes out near 6e-17, not 0. Values below 1e-9 are
// set to 0 before scaling, so At(90, 10) is exactly (0, 10, 0).
VS_Vector At(double degrees, double length)
{
    // Exact on the axes, so a tie stays a tie.
    const auto exact = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
    return VS_Vector(float(length * exact(std::cos(degrees * kPi / 180.0))),
        float(length * exact(std::sin(degrees * kPi / 180.0))), 0.0f);
}

// The result lies between -180 and 180, and the same direction may come out as either end, so
// callers compare angles modulo 360.
double DegreesOf(const VS_Vector& v)
{
    return std::atan2(double(v.m_y), double(v.m_x)) * 180.0 / kPi;
}

// The constraint helpers turn a drag and keep its length and start's depth.
TEST(SPConstraints, TurnTheDragKeepingItsLength)
{
    const SP_CanvasGrabberTool tool;
    const VS_Vector start(5.0f, -3.0f, 7.0f);
    const VS_Vector x(1, 0, 0);
    const VS_Vector y(0, 1, 0);
    enum Helper
    {
        k15,
        kAxes,
        kAxis
    };
    struct Case
    {
        const char* name;
        Helper helper;
        double dragAngle;
        double expected;
    };
    // Halfway cases fix the rounding: 22.5 / 15 is 1.5 and goes to 2, giving 30, while -7.5 / 15
    // is -0.5 and goes to 0, so ties move towards the larger angle. The drag of 1 up in 10 across
    // is about 5.7 degrees, below the 7.5 limit.
    const Case cases[] = {
        {"22.5 rounds up to 30", k15, 22.5, 30},
        {"-7.5 rounds up to 0", k15, -7.5, 0},
        {"almost flat to 0", k15, std::atan2(1.0, 10.0) * 180.0 / kPi, 0},
        {"-175 to 180", k15, -175.0, 180},
        {"45 between two axes goes to B", kAxes, 45, 90},
        {"30 nearer A", kAxes, 30, 0},
        {"-120 nearer minus B", kAxes, -120, -90},
        {"-170 on one axis to its opposite", kAxis, -170, 180},
        {"80 on one axis to it", kAxis, 80, 0},
        {"90 on one axis: a tie gives the opposite", kAxis, 90, 180},
    };
    for (const Case& c : cases) {
        const VS_Vector drag = At(c.dragAngle, 10.0);
        // The end's depth of 40 differs from the start's 7, so a helper that passed the end's
        // depth through would fail the last check.
        const VS_Vector end(start.m_x + drag.m_x, start.m_y + drag.m_y, 40.0f);
        VS_Vector out;
        switch (c.helper) {
        case k15:
            out = tool.ConstraintLineAt15degrees(start, end);
            break;
        case kAxes:
            out = tool.ConstraintLineOnAxes(x, y, start, end);
            break;
        case kAxis:
            out = tool.ConstraintLineOnAxis(x, start, end);
            break;
        }
        const VS_Vector moved(out.m_x - start.m_x, out.m_y - start.m_y, 0.0f);
        EXPECT_NEAR(std::hypot(moved.m_x, moved.m_y), 10.0, 1e-4) << c.name;
        const double turned = DegreesOf(moved);
        // The remainder brings the difference into -180 to 180, so a result of -180 against an
        // expected 180 gives -360 and then 0.
        EXPECT_NEAR(std::remainder(turned - c.expected, 360.0), 0.0, 1e-3) << c.name << ": " << turned;
        EXPECT_EQ(out.m_z, start.m_z) << c.name;
    }
}

// Zero-length axes offer no direction: the other axis constrains, and with
// none the drag stays as it is; a zero drag stays at start.
TEST(SPConstraints, ZeroAxesAndZeroDrags)
{
    const SP_CanvasGrabberTool tool;
    const VS_Vector start(1, 1, 2);
    const VS_Vector end(4, 5, 9);
    const VS_Vector zero;
    // The drag is (3, 4), of length 5. Turned onto the only usable axis it runs from (1, 1) to (1,
    // 6), keeping the whole length and not just the 4 it has along that axis.
    const VS_Vector onlyB = tool.ConstraintLineOnAxes(zero, VS_Vector(0, 1, 0), start, end);
    EXPECT_NEAR(onlyB.m_x, 1.0, 1e-5);
    EXPECT_NEAR(onlyB.m_y, 6.0, 1e-5);
    EXPECT_EQ(tool.ConstraintLineOnAxes(zero, zero, start, end), VS_Vector(4, 5, 2));
    EXPECT_EQ(tool.ConstraintLineOnAxis(zero, start, end), VS_Vector(4, 5, 2));
    for (const VS_Vector& out : {tool.ConstraintLineAt15degrees(start, start),
             tool.ConstraintLineOnAxes(VS_Vector(1, 0, 0), VS_Vector(0, 1, 0), start, start),
             tool.ConstraintLineOnAxis(VS_Vector(1, 0, 0), start, start)}) {
        // Scaling a zero-length drag to unit length would divide 0 by 0 and give NaN.
        EXPECT_FALSE(std::isnan(out.m_x) || std::isnan(out.m_y));
        EXPECT_EQ(out, start);
    }
}

TEST(SPToolBase, PastesNothingByDefault)
{
    SP_CanvasGrabberTool tool;
    SP_SplinePointPasteSpec specs;
    // Some flags start out true, so the tool has to clear them; a GetPasteSpecs that left the
    // settings untouched would fail.
    specs.m_motionX = specs.m_bias = specs.m_scaleNS = true;
    tool.GetPasteSpecs(specs);
    const bool* flags = &specs.m_motionX;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(flags[i]) << i;
    EXPECT_FALSE(tool.CanPerformPastePoint());
    SP_ToolContext context;
    EXPECT_EQ(tool.PerformPastePoint(context, SP_SplinePointClipboardInfo(), false, specs), 0);
}

class SPPivotLink : public SPC_TestWorld
{
};

TEST_F(SPPivotLink, OnlyVectorLevelsUnderAPivotLinkedPeg)
{
    AS_SPCompositionOrder* order = Scene()->GetSPCompositionOrder();
    Scene()->AddLevel(new SPC_BoxedInk("Second", 3500));
    // The new ink joins kElement under the peg, giving the peg two vector children to tell first
    // from second.
    order->ChangeParent(order->GetIdxFromLevelId(3500), order->GetIdxFromLevelId(kPeg));
    bool first = true;
    Peg().SetUseDrawingPivot(false);
    // With the pivot link off, the call must also set the flag to false, even for the peg's first
    // vector child.
    EXPECT_FALSE(SP_Utils::HasPivotLinkedParent(order, Level(kElement), first));
    EXPECT_FALSE(first);
    Peg().SetUseDrawingPivot(true);
    struct Case
    {
        const char* name;
        int32_t id;
        bool linked;
        bool first;
    };
    const Case cases[] = {
        {"the first vector child", kElement, true, true},
        {"the second vector child", 3500, true, false},
        {"a vector level at the root", kLoose, false, false},
        {"a camera under the peg", kCamera, false, false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so it only matches if the call
        // writes it in each case, linked or not.
        first = !c.first;
        EXPECT_EQ(SP_Utils::HasPivotLinkedParent(Level(c.id), first), c.linked) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
    }
    EXPECT_FALSE(SP_Utils::HasPivotLinkedParent(order, nullptr, first));
}

} // namespace

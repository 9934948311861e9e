/*
 * Drives the camera tab as a user would, by typing into its edits and clicking its buttons, and
 * compares the camera, the undo history and the shown text afterwards. Camera values and
 * preferences are set before the tab is opened, because its first texts come from them. The undo
 * depth tells whether an input became a command or was dropped.
 */
#include "SUI_TabTestWorld.h"

#include "CCameraTabDlg.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

class CameraTab : public SUI_TabWorld
{
protected:
    CCameraTabDlg* Open() { return Host<CCameraTabDlg>("SUI_CameraTab.ui", kCamera); }
};

TEST_F(CameraTab, ReturnThenTabCommitsOneMoveOfTheTypedAxis)
{
    // Three different numbers, so an axis overwritten by the commit of another would show.
    Camera().SetPosition(5, 6, 7);
    ASSERT_TRUE(Open());
    Type(Edit("offsetEW"), "12", true);
    // Return and the focus loss after it both reach the commit; the second finds 12 already stored
    // and adds no step.
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Move Camera");
    EXPECT_DOUBLE_EQ(Camera().GetX(), 12);
    EXPECT_DOUBLE_EQ(Camera().GetY(), 6);
    EXPECT_DOUBLE_EQ(Camera().GetZ(), 7);
    EXPECT_EQ(Text("offsetEW"), "12");
}

TEST_F(CameraTab, ValuesWithinAThousandthOrUneditedCommitNothing)
{
    struct Case
    {
        const char* name;
        double stored;
        const char* typed; // null: the field is only tabbed through
        const char* shown;
    };
    // The first two differ by 0.0005, inside the margin of 0.001. The third is 0.004 away from its
    // shown 12, so the margin would not hold it back; it stays because the edit was not modified.
    const Case cases[] = {
        {"12 over 12.0005", 12.0005, "12", "12"},
        {"12.0005 over 12", 12.0, "12.0005", "12"},
        {"tabbed through, shown rounded", 12.004, nullptr, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera().SetPosition(c.stored, 0, 0);
        CCameraTabDlg* tab = Open();
        ASSERT_TRUE(tab);
        if (c.typed) {
            Type(Edit("offsetEW"), c.typed, true);
        } else {
            QTest::mouseClick(Edit("offsetEW"), Qt::LeftButton);
            QTest::keyClick(Edit("offsetEW"), Qt::Key_Tab);
        }
        EXPECT_EQ(UndoDepth(), 0);
        EXPECT_DOUBLE_EQ(Camera().GetX(), c.stored);
        EXPECT_EQ(Text("offsetEW"), c.shown);
    }
}

TEST_F(CameraTab, UnreadableTextKeepsTheStoredValue)
{
    Camera().SetPosition(3, 0, 0);
    ASSERT_TRUE(Open());
    // 1e400 is too large for a double, and "5 N" names a direction of the other axis; the field
    // has to return to the stored 3 after each.
    for (const char* typed : {"nan", "inf", "-inf", "abc", "5 N", "1e400", "7 furlongs"}) {
        SCOPED_TRACE(typed);
        Type(Edit("offsetEW"), typed, true);
        EXPECT_EQ(UndoDepth(), 0);
        EXPECT_DOUBLE_EQ(Camera().GetX(), 3);
        EXPECT_EQ(Text("offsetEW"), "3");
    }
    EXPECT_FALSE(m_messages.m_texts.empty());
}

TEST_F(CameraTab, ResolutionShowsWholeNumbers)
{
    struct Case
    {
        double width, height;
        const char* shown;
    };
    // The fractions are cut, not rounded: 640.9 shows 640. 1e300 is past the range of an int and
    // shows the largest 32-bit one, 2147483647.
    for (const Case c : {Case {640, 480, "640 x 480"}, {640.9, 480.99, "640 x 480"}, {1e300, 2, "2147483647 x 2"}}) {
        Camera().SetWidth(c.width);
        Camera().SetHeight(c.height);
        ASSERT_TRUE(Open());
        EXPECT_EQ(Child<QLabel>("resolution")->text().toStdString(), c.shown);
    }
    EXPECT_EQ(Child<QLabel>("name")->text().toStdString(), "Cam");
}

TEST_F(CameraTab, FieldsFollowTheUnitPreferences)
{
    const double F = FieldEW();
    const double D = FieldFB();
    struct Case
    {
        int coordinateUnit;
        bool showUnits;
        double x, y, z;
        const char *ew, *ns, *fb;
    };
    // An inch is two fields here, so 2 * F shows 1 and -1.5 * F shows -0.75. In fields, the same
    // -1.5 * F is 2 south, which makes a north-south field 0.75 * F; without units the direction
    // turns into a sign.
    const Case cases[] = {
        {1, false, 2 * F, -1.5 * F, 0, "1", "-0.75", "0"},
        {1, true, 2 * F, -1.5 * F, 0, "1 in", "-0.75 in", "0 in"},
        {2, true, 12.5, 0, -4, "12.5 wu", "0 wu", "-4 wu"},
        {3, true, 2 * F, -1.5 * F, -D, "2 E", "2 S", "1 B"},
        {3, false, 2 * F, -1.5 * F, -D, "2", "-2", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coordinateUnit * 10 + c.showUnits);
        PR_Preferences::GetInstance().m_coordinateUnit = c.coordinateUnit;
        PR_Preferences::GetInstance().m_showUnits = c.showUnits;
        Camera().SetPosition(c.x, c.y, c.z);
        ASSERT_TRUE(Open());
        EXPECT_EQ(Text("offsetEW"), c.ew);
        EXPECT_EQ(Text("offsetNS"), c.ns);
        EXPECT_EQ(Text("offsetFB"), c.fb);
        EXPECT_EQ(Text("staticFOV"), "30 deg");
    }
    // A direction typed in the field's own axis: 2 fields west.
    PR_Preferences::GetInstance().m_coordinateUnit = 3;
    Camera().SetPosition(0, 0, 0);
    ASSERT_TRUE(Open());
    Type(Edit("offsetEW"), "2 W");
    EXPECT_NEAR(Camera().GetX(), -2 * F, 1e-9);
}

TEST_F(CameraTab, ModeButtonsChangeTheFieldOfViewKindOnce)
{
    CCameraTabDlg* tab = Open();
    ASSERT_TRUE(tab);
    auto* staticAngle = Child<QAbstractButton>("radioButton1");
    auto* animated = Child<QAbstractButton>("radioButton2");
    ASSERT_TRUE(Camera().IsConstantFOV());
    EXPECT_TRUE(staticAngle->isChecked());
    EXPECT_TRUE(Edit("staticFOV")->isEnabled());

    Click(staticAngle);
    EXPECT_EQ(UndoDepth(), 0);
    Click(animated);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Change Camera Mode");
    EXPECT_FALSE(Camera().IsConstantFOV());
    EXPECT_FALSE(Edit("staticFOV")->isEnabled());
    // A second click on the mode already chosen must not add a step.
    Click(animated);
    EXPECT_EQ(UndoDepth(), 1);

    ASSERT_TRUE(Undo().Undo());
    tab->Refresh();
    EXPECT_TRUE(Camera().IsConstantFOV());
    EXPECT_TRUE(staticAngle->isChecked());
    EXPECT_TRUE(Edit("staticFOV")->isEnabled());
}

TEST_F(CameraTab, TypedAngleZoomsInDegrees)
{
    PR_Preferences::GetInstance().m_angleUnit = 1;
    ASSERT_TRUE(Open());
    // The camera's 30 degrees are 0.5236 radians. The typed "deg" overrides the preferred unit,
    // and the stored angle is in degrees, so 45 is kept as typed.
    EXPECT_EQ(Text("staticFOV"), "0.52 rad");
    Type(Edit("staticFOV"), "45 deg", true);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Zoom Camera");
    EXPECT_DOUBLE_EQ(Camera().GetConstantFOV(), 45);
    EXPECT_TRUE(Camera().IsConstantFOV());
}

} // namespace

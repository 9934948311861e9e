/*
 * Drives a peg's property tab through its real widgets and checks what reaches the peg, the undo
 * stack and the refreshed fields. A test opens the dialog on the level kPeg, finds child widgets
 * by object name, types or clicks, and then compares the peg's getters with the undo depth and
 * label. Where a test changes the peg or the undo stack directly, it opens or refreshes the tab
 * before reading the widgets again.
 */
#include "SUI_TabTestWorld.h"

#include "C3DInterpolation.h"
#include "CPegTabDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

class PegTab : public SUI_TabWorld
{
protected:
    CPegTabDlg* Open() { return Host<CPegTabDlg>("SUI_PegTab.ui", kPeg); }
    // Null when the motion path is not a CCatmullCurve, so a test asserts on it before following
    // the pointer.
    CCatmullCurve* Path() { return dynamic_cast<CCatmullCurve*>(Peg().GetPegMotionPath()); }
};

TEST_F(PegTab, LoopedTextNamesTheRangeOfTheLoop)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Child<QLabel>("looped")->text().toStdString(), "Does not loop");
    EXPECT_EQ(Child<QLabel>("name")->text().toStdString(), "Peg");
    EXPECT_EQ(Child<QLabel>("start")->text().toStdString(), "1");
    EXPECT_EQ(Child<QLabel>("duration")->text().toStdString(), "12");
    // The loop is set on the peg itself, not through the tab, so the tab is opened again before
    // the label is compared.
    Peg().SetLoopType(AS_PegLevelBase::kLoopFrames);
    Peg().SetLoopValue(8);
    Peg().SetLoopFlag(true);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Child<QLabel>("looped")->text().toStdString(), "Loops over 8 frames");
}

TEST_F(PegTab, TypedValuesCommitStaticTransformations)
{
    struct Case
    {
        const char* field;
        const char* typed;
        const char* label;
        double (AS_PegLevelBase::*value)();
        double expected;
    };
    // 720 is kept as two full turns, 20000 is held to 9999, and a negative scale is accepted. The
    // two scale fields share one undo label.
    const Case cases[] = {
        {"rotation", "720", "Rotate", &AS_PegLevelBase::GetPegStaticRotation, 720},
        {"skewing", "-15", "Skew", &AS_PegLevelBase::GetPegStaticSkewing, -15},
        {"scaleNS", "20000", "Scale", &AS_PegLevelBase::GetPegStaticScaleNS, 9999},
        {"scaleEW", "-0.5", "Scale", &AS_PegLevelBase::GetPegStaticScaleEW, -0.5},
    };
    ASSERT_TRUE(Open());
    int depth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Type(Edit(c.field), c.typed, true);
        // Each row must add exactly one entry, so the expected depth runs from 1 to 4.
        EXPECT_EQ(UndoDepth(), ++depth);
        EXPECT_EQ(UndoLabel(), c.label);
        EXPECT_DOUBLE_EQ((Peg().*c.value)(), c.expected);
    }
    EXPECT_EQ(Text("rotation"), "720");
}

TEST_F(PegTab, ButtonsAndBoxesIssueTheirFlags)
{
    CPegTabDlg* tab = Open();
    ASSERT_TRUE(tab);
    // The peg's starting choice is read rather than assumed: radioButton2 stands for true and
    // radioButton1 for false, so the test holds for either default.
    const bool applies = Peg().GetPivotAppliesToScaling();
    auto* checked = Child<QRadioButton>(applies ? "radioButton2" : "radioButton1");
    auto* other = Child<QRadioButton>(applies ? "radioButton1" : "radioButton2");
    ASSERT_TRUE(checked->isChecked());
    // The checked button clicked again still issues its command.
    Click(checked);
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Change Pivot Type");
    EXPECT_EQ(Peg().GetPivotAppliesToScaling(), applies);
    Click(other);
    EXPECT_EQ(UndoDepth(), 2);
    EXPECT_EQ(Peg().GetPivotAppliesToScaling(), !applies);

    ASSERT_TRUE(Path());
    EXPECT_FALSE(Child<QCheckBox>("constantZ")->isChecked());
    Click(Child<QCheckBox>("constantZ"));
    EXPECT_EQ(UndoLabel(), "Constant Z");
    EXPECT_TRUE(Path()->IsConstantZ());

    Click(Child<QCheckBox>("groupOnExport"));
    EXPECT_EQ(UndoLabel(), "Group on Export");
    EXPECT_TRUE(Peg().GetGroupOnExport());
    // Read before the click, because the checks below compare against its opposite and, after the
    // undo, against the value itself.
    const bool composite = Peg().GetAddCompositeForGroup();
    EXPECT_EQ(Child<QCheckBox>("addCompositeForGroup")->isChecked(), composite);
    Click(Child<QCheckBox>("addCompositeForGroup"));
    EXPECT_EQ(UndoLabel(), "Add Composite for Group");
    EXPECT_EQ(Peg().GetAddCompositeForGroup(), !composite);
    // Two pivot commands, Constant Z, Group on Export and the composite flag make five.
    EXPECT_EQ(UndoDepth(), 5);

    // The undo bypasses the tab, hence the refresh. Only the last command is taken back, so the
    // two boxes set earlier must stay checked.
    ASSERT_TRUE(Undo().Undo());
    tab->Refresh();
    EXPECT_EQ(Child<QCheckBox>("addCompositeForGroup")->isChecked(), composite);
    EXPECT_TRUE(Child<QCheckBox>("groupOnExport")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("constantZ")->isChecked());
}

TEST_F(PegTab, ConstantZOfAPathOfAnotherKindStaysClear)
{
    // With this path the Catmull cast in Path() gives null. The click still records its command,
    // but the box must read clear after the refresh.
    Peg().SetPegMotionPath(new C3DInterpolation(C3DPoint(), 0, C3DPoint(0, 0, 0), 11, C3DPoint(5, 5, 5), false));
    CPegTabDlg* tab = Open();
    ASSERT_TRUE(tab);
    Click(Child<QCheckBox>("constantZ"));
    EXPECT_EQ(UndoLabel(), "Constant Z");
    tab->Refresh();
    EXPECT_FALSE(Child<QCheckBox>("constantZ")->isChecked());
}

TEST_F(PegTab, KeepProportionsHoldsAfterEachRefresh)
{
    // Unequal scales show which one wins: switching proportions on turns the east-west 3 into the
    // north-south 2.
    Peg().SetPegStaticScaleNS(2);
    Peg().SetPegStaticScaleEW(3);
    CPegTabDlg* tab = Open();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(Edit("scaleEW")->isEnabled());
    Click(Child<QCheckBox>("propScale"));
    EXPECT_EQ(UndoLabel(), "Keep Proportions");
    EXPECT_DOUBLE_EQ(Peg().GetPegStaticScaleEW(), 2);
    // The second pass shows that a refresh neither toggles the box nor enables the field again.
    for (int refresh = 0; refresh < 2; ++refresh) {
        tab->Refresh();
        EXPECT_TRUE(Child<QCheckBox>("propScale")->isChecked());
        EXPECT_FALSE(Edit("scaleEW")->isEnabled());
    }
    // The east-west scale follows the north-south text while proportions hold.
    Type(Edit("scaleNS"), "4");
    EXPECT_EQ(Text("scaleEW"), "4");
    EXPECT_DOUBLE_EQ(Peg().GetPegStaticScaleEW(), 4);

    Click(Child<QCheckBox>("propScale"));
    EXPECT_FALSE(Peg().GetProportionalScaling());
    tab->Refresh();
    EXPECT_TRUE(Edit("scaleEW")->isEnabled());
}

} // namespace

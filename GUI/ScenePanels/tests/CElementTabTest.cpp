/*
 * Checks that the element tab turns an input into one undoable command on the element, and that
 * its fields mirror the element and its peg. The tests prepare the model through its setters, open
 * the tab and then type, click or just read the children back. After an undo the tab is refreshed
 * by hand before its children are compared, so the tests do not rely on it following the history
 * by itself.
 */
#include "SUI_TabTestWorld.h"

#include "AS_DrawingLevelObj.h"
#include "CElementTabDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

class ElementTab : public SUI_TabWorld
{
protected:
    CElementTabDlg* Open() { return Host<CElementTabDlg>("SUI_ElementTab.ui", kElement); }
};

TEST_F(ElementTab, ScalesAreClampedAndCommittedOnce)
{
    struct Case
    {
        const char* field;
        const char* typed;
        double ns, ew;
    };
    // Scales are held within -9999 to 9999: 20000 becomes 9999 and -1e9 becomes -9999. The other
    // scale has to stay at 1, which would give away a field wired to the wrong axis.
    const Case cases[] = {
        {"scaleNS", "20000", 9999, 1},
        {"scaleNS", "-20000", -9999, 1},
        {"scaleEW", "2.5", 1, 2.5},
        {"scaleEW", "-1e9", 1, -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        Element().SetPegStaticScaleNS(1);
        Element().SetPegStaticScaleEW(1);
        // Each case expects a depth of 1, so the step of the case before has to go.
        Undo().ClearAll();
        ASSERT_TRUE(Open());
        Type(Edit(c.field), c.typed, true);
        EXPECT_EQ(UndoDepth(), 1);
        EXPECT_EQ(UndoLabel(), "Scale Element");
        EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleNS(), c.ns);
        EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleEW(), c.ew);
    }
}

TEST_F(ElementTab, EachFieldCommitsItsOwnChange)
{
    using ValueOf = double (*)(AS_BaseLevelElement&);
    struct Case
    {
        const char* field;
        const char* typed;
        const char* label;
        ValueOf value;
        double expected;
    };
    // The typed numbers have to differ from the stored ones by more than the commit margin,
    // otherwise no command would be made. The 720 has to arrive whole, not wrapped to 0.
    const Case cases[] = {
        {"offsetEW", "40", "Move Element", [](AS_BaseLevelElement& e) { return e.GetOffsetEW(); }, 40},
        {"offsetNS", "-30", "Move Element", [](AS_BaseLevelElement& e) { return e.GetOffsetNS(); }, -30},
        {"offsetFB", "7", "Move Element", [](AS_BaseLevelElement& e) { return e.GetOffsetFB(); }, 7},
        {"rotation", "720", "Rotate Element", [](AS_BaseLevelElement& e) { return e.GetPegStaticRotation(); }, 720},
        {"skew", "15", "Skew", [](AS_BaseLevelElement& e) { return e.GetPegStaticSkewing(); }, 15},
        {"rotPivotEW", "3", "Move Rotation Pivot",
            [](AS_BaseLevelElement& e) { return double(e.GetPivotPoint().GetX()); }, 3},
        {"rotPivotNS", "4", "Move Rotation Pivot",
            [](AS_BaseLevelElement& e) { return double(e.GetPivotPoint().GetY()); }, 4},
        {"scalePivotEW", "5", "Move Scaling Pivot",
            [](AS_BaseLevelElement& e) { return double(e.GetScalePivotPoint().GetX()); }, 5},
        {"scalePivotNS", "6", "Move Scaling Pivot",
            [](AS_BaseLevelElement& e) { return double(e.GetScalePivotPoint().GetY()); }, 6},
    };
    Element().SetOffsetEW(1);
    Element().SetOffsetNS(2);
    Element().SetOffsetFB(3);
    ASSERT_TRUE(Open());
    // The history is not cleared between cases, so the depth grows by one for each field; an extra
    // commit from a field merely left behind would raise it further.
    int depth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const double ew = Element().GetOffsetEW();
        const double ns = Element().GetOffsetNS();
        Type(Edit(c.field), c.typed, true);
        EXPECT_EQ(UndoDepth(), ++depth);
        EXPECT_EQ(UndoLabel(), c.label);
        EXPECT_DOUBLE_EQ(c.value(Element()), c.expected);
        // By now the earlier cases have made the offsets 40 and -30; moving front to back must
        // carry them along rather than reset them.
        if (std::string(c.field) == "offsetFB") {
            EXPECT_DOUBLE_EQ(Element().GetOffsetEW(), ew);
            EXPECT_DOUBLE_EQ(Element().GetOffsetNS(), ns);
        }
    }
}

TEST_F(ElementTab, PivotLinkedParentDisablesThePlacementFields)
{
    struct Case
    {
        const char* name;
        bool linked;
        bool proportional;
    };
    const Case cases[] = {
        {"free", false, false},
        {"free, proportional", false, true},
        {"linked", true, false},
        {"linked, proportional", true, true},
    };
    // scaleEW is missing here because it follows the proportions instead: linked with free
    // scaling, the last check still expects it enabled.
    const char* placement[] = {"rotation", "skew", "offsetNS", "offsetEW", "offsetFB", "scaleNS"};
    const char* pivots[] = {"rotPivotNS", "rotPivotEW", "scalePivotNS", "scalePivotEW"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peg().SetUseDrawingPivot(c.linked);
        Element().SetProportionalScaling(c.proportional);
        ASSERT_TRUE(Open());
        for (const char* field : placement)
            EXPECT_EQ(Edit(field)->isEnabled(), !c.linked) << field;
        EXPECT_EQ(Child<QCheckBox>("propScale")->isEnabled(), !c.linked);
        EXPECT_EQ(Child<QCheckBox>("propScale")->isChecked(), c.proportional);
        for (const char* field : pivots)
            EXPECT_TRUE(Edit(field)->isEnabled()) << field;
        EXPECT_TRUE(Child<QComboBox>("elementType")->isEnabled());
        EXPECT_EQ(Edit("scaleEW")->isEnabled(), !c.proportional);
    }
}

TEST_F(ElementTab, KeepProportionsAndTypeAreCommands)
{
    Element().SetPegStaticScaleNS(2);
    Element().SetPegStaticScaleEW(3);
    CElementTabDlg* tab = Open();
    ASSERT_TRUE(tab);
    Click(Child<QCheckBox>("propScale"));
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Keep Proportions");
    EXPECT_TRUE(Element().GetProportionalScaling());
    // Turning proportions on copies the north-south 2 over the east-west 3, in the same step as
    // the check box.
    EXPECT_DOUBLE_EQ(Element().GetPegStaticScaleEW(), 2);
    EXPECT_FALSE(Edit("scaleEW")->isEnabled());
    tab->Refresh();
    EXPECT_FALSE(Edit("scaleEW")->isEnabled());

    auto* type = Child<QComboBox>("elementType");
    type->setFocus();
    // Each Down moves the list by one entry and makes its own command, so with the check box there
    // are three steps to undo.
    QTest::keyClick(type, Qt::Key_Down);
    QTest::keyClick(type, Qt::Key_Down);
    EXPECT_EQ(UndoLabel(), "Change Element Type");
    EXPECT_EQ(Element().GetElementType(), AS_BaseLevelElement::kElementType2);

    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    ASSERT_TRUE(Undo().Undo());
    tab->Refresh();
    EXPECT_FALSE(Child<QCheckBox>("propScale")->isChecked());
    EXPECT_TRUE(Edit("scaleEW")->isEnabled());
    EXPECT_EQ(type->currentIndex(), 0);
}

TEST_F(ElementTab, LabelsCountFramesFromOne)
{
    struct Case
    {
        unsigned first, count;
        const char *start, *duration;
    };
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(&Element());
    ASSERT_TRUE(drawings);
    const DopeSheetDrawingId drawing = drawings->CreateDrawing();
    // Frames are counted from 0 in the model and from 1 in the label, so a first frame of 3 shows
    // 4; the length is shown unchanged.
    for (const Case c : {Case {0, 12, "1", "12"}, {3, 5, "4", "5"}}) {
        // Clears the cells of the case before: its frames 0 to 11 would otherwise keep the start
        // at 1 when the second case fills frames 3 to 7.
        for (unsigned frame = 0; frame < 20; ++frame)
            drawings->SetCellDrawingId(-1, frame);
        drawings->SetCellDrawingId(drawing, c.first, c.count);
        ASSERT_TRUE(Open());
        EXPECT_EQ(Child<QLabel>("elementStartFrame")->text().toStdString(), c.start);
        EXPECT_EQ(Child<QLabel>("elementDuration")->text().toStdString(), c.duration);
        EXPECT_EQ(Child<QLabel>("elementName")->text().toStdString(), Element().GetDecoratedLevelName().utf8());
    }
}

TEST_F(ElementTab, CoordinatesInPlainInchesWithoutUnits)
{
    PR_Preferences::GetInstance().m_coordinateUnit = 1;
    PR_Preferences::GetInstance().m_showUnits = false;
    const double inch = 2 * FieldEW();
    Element().SetOffsetEW(inch);
    Element().SetOffsetNS(-inch);
    Element().SetOffsetFB(2 * inch);
    Element().SetPivotPoint(C3DPoint(float(inch), float(inch / 2), 0));
    Element().SetScalePivotPoint(C3DPoint(float(3 * inch), float(-inch), 0));
    ASSERT_TRUE(Open());
    // Half an inch shows as 0.5, and the signs are kept. Turning units off takes the suffix from
    // the lengths, while the rotation keeps its "deg".
    const std::pair<const char*, const char*> shown[]
        = {{"offsetEW", "1"}, {"offsetNS", "-1"}, {"offsetFB", "2"}, {"rotPivotEW", "1"}, {"rotPivotNS", "0.5"},
            {"scalePivotEW", "3"}, {"scalePivotNS", "-1"}, {"rotation", "0 deg"}, {"scaleNS", "1"}};
    for (const auto& [field, text] : shown)
        EXPECT_EQ(Text(field), text) << field;
}

} // namespace

/*
 * Tests the function editor's small panels one at a time, without a scene behind them: number
 * fields, reshape forms, curve pickers, tools and projections. A test hosts a panel in an active
 * window, sets it up through its public methods, then types or clicks and reads its signals, texts
 * and enabled states. The number fields are tested for the difference between committing with
 * Return and merely leaving the field, which is why the window holds a second field to take the
 * focus. Ids outside a panel's range are passed on purpose and must change nothing.
 */
#include "C1DValuesDlg.h"
#include "CCurvePickerDlg.h"
#include "CCurveTypeDlg.h"
#include "CProjectionDlg.h"
#include "CReshapeDlg.h"
#include "CToolsDlg.h"
#include "CValuesDlg.h"
#include "SUI_FECommon.h"

#include "GUT_TestApp.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class FunctionEditorPanels : public ::testing::Test
{
protected:
    // The application object has to exist before any QWidget is created, and the resource path is
    // set before Host builds a panel.
    FunctionEditorPanels()
    {
        guttest::Application();
        setenv("PELLAR_RESOURCES", SUI_SOURCE_RESOURCES, 1);
    }
    ~FunctionEditorPanels() override { unsetenv("PELLAR_RESOURCES"); }

    // The panel in an active window with a second field to move the focus to.
    template <class Panel> Panel* Host()
    {
        // Replacing the window deletes the former one with its panel and second field, so pointers
        // from an earlier Host call must not be used again. The new panel belongs to the window
        // and is not deleted by the test.
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        auto* panel = new Panel(m_window.get());
        layout->addWidget(panel);
        m_other = new QLineEdit(m_window.get());
        layout->addWidget(m_other);
        EXPECT_TRUE(guttest::ShowActive(*m_window));
        return panel;
    }
    // Selecting all first makes the new text replace the old. Nothing is committed here: the
    // caller presses Return or moves the focus.
    static void Type(QLineEdit* edit, const char* text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_other = nullptr;
};

TEST_F(FunctionEditorPanels, ValuesShowWholeNumbersPlainAndOthersWithFourDecimals)
{
    struct Case
    {
        double value;
        bool undefined;
        const char* shown;
    };
    // Whole values get no decimals even at 1e20, beyond the range of a 64-bit integer. Others are
    // rounded to four places and padded, so 0.12345 becomes 0.1235. A NaN shows dashes as well,
    // yet IsUndefined still answers false, since it follows the flag and not the number.
    const Case cases[] = {
        {2.0, false, "2"},
        {0.12345, false, "0.1235"},
        {-12.5, false, "-12.5000"},
        {1e20, false, "100000000000000000000"},
        {3.0, true, "---"},
        {std::numeric_limits<double>::quiet_NaN(), false, "---"},
    };
    CValuesDlg* panel = Host<CValuesDlg>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        panel->SetField(CValuesDlg::kValue, c.value, c.undefined);
        EXPECT_EQ(panel->GetLineEdit(CValuesDlg::kValue)->text().toStdString(), c.shown);
        EXPECT_EQ(panel->IsUndefined(CValuesDlg::kValue), c.undefined);
    }
    // A field outside the six does nothing.
    panel->SetField(CValuesDlg::enFields_t(6), 1.0, false);
    EXPECT_EQ(panel->GetLineEdit(CValuesDlg::enFields_t(6)), nullptr);
}

TEST_F(FunctionEditorPanels, RoundDoubleCutsTowardZero)
{
    struct Case
    {
        const char* typed;
        int decimals;
        const char* cut;
    };
    // Digits are cut and not rounded, but binary error must not cost one: 0.29 * 100 comes out
    // just under 29 and must still give 0.29. A negative value cut to zero loses its sign, an
    // exponent is written out, and text that is no number is left alone.
    const Case cases[] = {
        {"0.129", 2, "0.12"},
        {"-1.239", 2, "-1.23"},
        {"0.29", 2, "0.29"},
        {"1.1", 1, "1.1"},
        {"7.999", 0, "7"},
        {"-0.004", 2, "0.00"},
        {"1e-3", 4, "0.0010"},
        {"abc", 2, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DoubleRoundUp validator(-1e9, 1e9, c.decimals, nullptr);
        QString text = QString::fromLatin1(c.typed);
        validator.roundDouble(text);
        EXPECT_EQ(text.toStdString(), c.cut);
    }
}

TEST_F(FunctionEditorPanels, ReturnCommitsEvenUnchangedAndLeavingOnlyChanged)
{
    CValuesDlg* panel = Host<CValuesDlg>();
    QSignalSpy changed(panel, &CValuesDlg::ValuesChanged);
    panel->SetField(CValuesDlg::kDist1, 1.5, false);
    QLineEdit* edit = panel->GetLineEdit(CValuesDlg::kDist1);

    // The same value is typed again, so the signal that follows comes from Return alone and not
    // from a change.
    Type(edit, "1.5");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<CValuesDlg::enFields_t>(), CValuesDlg::kDist1);
    EXPECT_DOUBLE_EQ(changed[0][1].toDouble(), 1.5);
    EXPECT_EQ(edit->selectedText(), edit->text());

    // Tabbing through commits nothing, also from an undefined field.
    QTest::mouseClick(m_other, Qt::LeftButton);
    // This field was never given a value in the test. Entering and leaving it must not send a
    // number for it.
    QTest::mouseClick(panel->GetLineEdit(CValuesDlg::kAngle1), Qt::LeftButton);
    QTest::mouseClick(m_other, Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);

    // The frame cuts to its two decimals on the commit.
    Type(panel->GetLineEdit(CValuesDlg::kFrame), "12.345");
    QTest::mouseClick(m_other, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(changed[1][1].toDouble(), 12.34);
    EXPECT_EQ(panel->GetLineEdit(CValuesDlg::kFrame)->text().toStdString(), "12.34");
    EXPECT_DOUBLE_EQ(panel->GetField(CValuesDlg::kFrame), 12.34);
}

TEST_F(FunctionEditorPanels, OneDimensionalPanelTypedZeroFrameCommitsZero)
{
    C1DValuesDlg* panel = Host<C1DValuesDlg>();
    QSignalSpy changed(panel, &C1DValuesDlg::ValuesChanged);
    panel->SetField(C1DValuesDlg::kFrame, 5, false);
    // A typed 0 must be sent as a real value replacing 5, not taken for an empty entry.
    Type(panel->GetLineEdit(C1DValuesDlg::kFrame), "0");
    QTest::keyClick(panel->GetLineEdit(C1DValuesDlg::kFrame), Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed[0][1].toDouble(), 0.0);
    EXPECT_EQ(C1DValuesDlg::_iDecimals, 4);
}

TEST_F(FunctionEditorPanels, DisablingTheCurrentReshapeFormFallsBackToTheFirstEnabled)
{
    CReshapeDlg* panel = Host<CReshapeDlg>();
    // Leaves only forms 2 and 5 enabled.
    for (int form = 0; form < CReshapeDlg::kFormCount; ++form)
        if (form != 2 && form != 5)
            panel->EnableReshape(form, false);
    panel->SetReshapeForm(5);
    // Form 5 is current when it is disabled, so the choice falls to 2, the only form left. Once
    // that goes too, the current form is -1 and the button is disabled, until enabling form 4
    // makes it current without a call to select it.
    panel->EnableReshape(5, false);
    EXPECT_EQ(panel->GetReshapeForm(), 2);
    EXPECT_EQ(panel->Button()->text().toStdString(), "Ease In");
    EXPECT_FALSE(panel->GetAction(5)->isEnabled());
    panel->EnableReshape(2, false);
    EXPECT_EQ(panel->GetReshapeForm(), -1);
    EXPECT_FALSE(panel->Button()->isEnabled());
    panel->EnableReshape(4, true);
    EXPECT_EQ(panel->GetReshapeForm(), 4);

    QSignalSpy clicked(panel, &CReshapeDlg::ReshapeClicked);
    // The click goes near the left edge, clear of the right end where a split tool button has its
    // menu arrow.
    QTest::mouseClick(panel->Button(), Qt::LeftButton, {}, QPoint(4, panel->Button()->height() / 2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 4);
}

TEST_F(FunctionEditorPanels, CurvePickerListsTheFunctionsOfEachSet)
{
    struct Case
    {
        int set;
        bool hideVertical;
        std::vector<int> types;
        std::string first;
        int selected;
    };
    // Hiding the vertical function drops type 1 from the list. Set 9 matches no list and leaves
    // the single entry of type 0 in a disabled picker.
    const Case cases[] = {
        {1, false, {6}, "Field of View", 6},
        {2, false, {7, 8, 5, 3, 4, 2, 1}, "Motion Path", 7},
        {2, true, {7, 8, 5, 3, 4, 2}, "Motion Path", 7},
        {3, false, {7, 5, 3, 4, 2, 1}, "Motion Path", 7},
        {9, false, {0}, "No Function", 0},
    };
    CCurvePickerDlg* picker = Host<CCurvePickerDlg>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        picker->EnableCurvePicker(c.set != 9, c.set, c.hideVertical);
        std::vector<int> types;
        for (int i = 0; i < picker->count(); ++i) {
            // Reading the types makes each entry current in turn and leaves the last one selected.
            // The same call is then made again to show that it returns to the first entry.
            picker->setCurrentIndex(i);
            types.push_back(picker->CurrentCurve());
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(picker->itemText(0).toStdString(), c.first);
        picker->EnableCurvePicker(c.set != 9, c.set, c.hideVertical);
        EXPECT_EQ(picker->CurrentCurve(), c.selected);
        EXPECT_EQ(picker->isEnabled(), c.set != 9);
    }
    // The picker still holds set 9 from the last row, which has no type 3.
    picker->SelectCurve(3);
    EXPECT_EQ(picker->CurrentCurve(), 0); // absent: unchanged

    // Hosting the second panel deletes the picker, which must not be used from here on.
    CCurveTypeDlg* types = Host<CCurveTypeDlg>();
    types->EnableCurveType(true, false, true, true);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0).toStdString(), "Spline");
    types->SelectCurveType(2);
    EXPECT_EQ(types->CurrentCurveType(), 2);
    // Asking for type 0 leaves type 2 selected.
    types->SelectCurveType(0);
    EXPECT_EQ(types->CurrentCurveType(), 2);
}

TEST_F(FunctionEditorPanels, ToolsAndProjectionsIgnoreIdsOutsideTheirRange)
{
    CToolsDlg* tools = Host<CToolsDlg>();
    QSignalSpy clicked(tools, &CToolsDlg::ToolClicked);
    tools->EnableButton(SUI_FECommon::kDeleteKey, false);
    tools->ToggleButton(SUI_FECommon::kLockInTime, true);
    // Id 8 lies outside the tools, so the call has no effect and the lookup below gives null.
    tools->ShowButton(8, false);
    EXPECT_EQ(tools->GetToolId(8), nullptr);
    EXPECT_FALSE(tools->GetToolId(SUI_FECommon::kDeleteKey)->isEnabled());
    EXPECT_TRUE(tools->GetToolId(SUI_FECommon::kLockInTime)->isChecked());
    QTest::mouseClick(tools->GetToolId(SUI_FECommon::kAddKey), Qt::LeftButton);
    // A disabled button takes no click, so the only signal counted is the one for the add key.
    QTest::mouseClick(tools->GetToolId(SUI_FECommon::kDeleteKey), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<SUI_FECommon::enFEDTools_t>(), SUI_FECommon::kAddKey);

    CProjectionDlg* projection = Host<CProjectionDlg>();
    projection->SelectProjection(1);
    // Id 3 is out of range, so the earlier choice of 1 must stay checked.
    projection->SelectProjection(3);
    projection->EnableProjection(2, false);
    EXPECT_TRUE(projection->Button(1)->isChecked());
    EXPECT_FALSE(projection->Button(2)->isEnabled());
    EXPECT_EQ(projection->Button(-1), nullptr);
}

} // namespace

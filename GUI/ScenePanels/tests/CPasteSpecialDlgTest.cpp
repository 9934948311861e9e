/*
 * Tests which boxes the paste dialog offers for a point and what OK and Cancel leave behind. The
 * choices live in static members of the dialog, so they pass from one dialog to the next; OK also
 * copies them to the spec given to SetPars, while Cancel leaves that spec alone. Box states and
 * spec flags are packed into short strings, so one comparison covers them together.
 */
#include "SUI_TabTestWorld.h"

#include "CPasteSpecialDlg.h"
#include "SP_SplinePointClipboardInfo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

class PasteSpecial : public SUI_TabWorld
{
protected:
    // GoogleTest builds a new fixture for each test, so the static choices left by the one before
    // are reset here.
    PasteSpecial() { ResetChoices(); }

    // As the program starts.
    static void ResetChoices()
    {
        CPasteSpecialDlg::m_shouldPasteMotionX = CPasteSpecialDlg::m_shouldPasteMotionY
            = CPasteSpecialDlg::m_shouldPasteMotionZ = true;
        CPasteSpecialDlg::m_shouldPasteTension = CPasteSpecialDlg::m_shouldPasteContinuity
            = CPasteSpecialDlg::m_shouldPasteBias = false;
        CPasteSpecialDlg::m_shouldPastePivotPoint = false;
        CPasteSpecialDlg::m_shouldPasteRotation = CPasteSpecialDlg::m_shouldPasteScaleX
            = CPasteSpecialDlg::m_shouldPasteScaleY = true;
    }

    // A dialog for a point of the peg, shown.
    std::unique_ptr<CPasteSpecialDlg> Open(bool keyFrame)
    {
        auto dialog = std::make_unique<CPasteSpecialDlg>(nullptr);
        // The dialog gets the address of m_spec; the fixture outlives the dialogs, which are local
        // to the tests.
        dialog->SetPars(&m_spec, &Peg(), keyFrame);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static QCheckBox* Box(CPasteSpecialDlg& dialog, const char* name)
    {
        return dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
    }
    static QPushButton* Button(CPasteSpecialDlg& dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox*>()->button(which);
    }
    static std::string States(CPasteSpecialDlg& dialog)
    {
        std::string states;
        for (const char* name : {"m_chMotionEW", "m_chMotionNS", "m_chMotionFB", "m_chMotionTension",
                 "m_chMotionContinuity", "m_chMotionBias", "m_chRotationAngle", "m_chRotationPivot", "m_chScaleEW",
                 "m_chScaleNS", "m_chScalePivot"}) {
            QCheckBox* box = Box(dialog, name);
            // D stands for a box that is disabled but still checked; the expected strings hold a
            // small d, so a disabled box must be cleared too. A ? is a box the form lacks.
            states += !box ? '?' : !box->isEnabled() ? (box->isChecked() ? 'D' : 'd') : (box->isChecked() ? 'X' : '.');
        }
        return states;
    }
    static std::string Spec(const SP_SplinePointPasteSpec& spec)
    {
        std::string flags;
        // The order is not that of the boxes: the pivot comes before the rotation, and its one
        // flag stands for both pivot boxes.
        for (bool flag : {spec.m_motionX, spec.m_motionY, spec.m_motionZ, spec.m_tension, spec.m_continuity,
                 spec.m_bias, spec.m_pivot, spec.m_rotation, spec.m_scaleEW, spec.m_scaleNS})
            flags += flag ? 'X' : '.';
        return flags;
    }

    SP_SplinePointPasteSpec m_spec;
};

// Boxes in the order motion EW, NS, FB, tension, continuity, bias, rotation
// angle, rotation pivot, scale EW, scale NS, scaling pivot: X checked, .
// clear, d disabled.
TEST_F(PasteSpecial, BoxesFollowTheTargetPoint)
{
    struct Case
    {
        const char* name;
        bool keyFrame;
        bool pivotScales;
        bool pivotChoice;
        const char* states;
    };
    // The peg's pivot setting decides which pivot box is open, and the remembered choice fills
    // that one: with scaling on, the rotation pivot is disabled and the scaling pivot can be
    // checked. Without a key frame, the last five are disabled and clear although rotation and
    // scale start as chosen.
    const Case cases[] = {
        {"not a key frame", false, false, false, "XXX...ddddd"},
        {"key frame, rotation pivot", true, false, true, "XXX...XXXXd"},
        {"key frame, scaling pivot", true, true, true, "XXX...XdXXX"},
        {"key frame, no pivot choice", true, true, false, "XXX...XdXX."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetChoices();
        Peg().SetPivotAppliesToScaling(c.pivotScales);
        CPasteSpecialDlg::m_shouldPastePivotPoint = c.pivotChoice;
        auto dialog = Open(c.keyFrame);
        EXPECT_EQ(States(*dialog), c.states);
    }
}

TEST_F(PasteSpecial, OkNeedsOneBoxAndCopiesTheChoices)
{
    Peg().SetPivotAppliesToScaling(true);
    auto dialog = Open(true);
    QPushButton* ok = Button(*dialog, QDialogButtonBox::Ok);
    // These six are the boxes checked at the start. OK is tested before each click, so it must
    // stay enabled until the last of them is cleared.
    for (const char* name :
        {"m_chMotionEW", "m_chMotionNS", "m_chMotionFB", "m_chRotationAngle", "m_chScaleEW", "m_chScaleNS"}) {
        EXPECT_TRUE(ok->isEnabled()) << name;
        // The click goes to the left end at mid-height, where the check indicator sits.
        QTest::mouseClick(Box(*dialog, name), Qt::LeftButton, {}, QPoint(6, Box(*dialog, name)->height() / 2));
    }
    EXPECT_FALSE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    QCheckBox* bias = Box(*dialog, "m_chMotionBias");
    QTest::mouseClick(bias, Qt::LeftButton, {}, QPoint(6, bias->height() / 2));
    QCheckBox* pivot = Box(*dialog, "m_chScalePivot");
    QTest::mouseClick(pivot, Qt::LeftButton, {}, QPoint(6, pivot->height() / 2));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Result(), 1);
    // Bias is the sixth flag and the pivot the seventh.
    EXPECT_EQ(Spec(m_spec), ".....XX...");
}

TEST_F(PasteSpecial, CancelRemembersTheChoicesAndLeavesTheSpec)
{
    auto dialog = Open(false);
    for (const char* name : {"m_chMotionNS", "m_chMotionTension"})
        QTest::mouseClick(Box(*dialog, name), Qt::LeftButton, {}, QPoint(6, Box(*dialog, name)->height() / 2));
    QTest::mouseClick(Button(*dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog->Result(), 0);
    EXPECT_EQ(Spec(m_spec), "..........");
    auto again = Open(false);
    // The first dialog cleared NS and set tension, and the new one starts with both changes
    // although the first was cancelled.
    EXPECT_EQ(States(*again), "X.XX..ddddd");
    // Escape cancels and remembers as well.
    QTest::mouseClick(
        Box(*again, "m_chMotionFB"), Qt::LeftButton, {}, QPoint(6, Box(*again, "m_chMotionFB")->height() / 2));
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPasteMotionZ);
}

} // namespace

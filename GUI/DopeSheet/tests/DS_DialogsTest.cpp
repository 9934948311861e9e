// The exposure sheet's small dialogs, run modally and answered by real clicks.
#include "CExposureDialog.h"
#include "DS_CreateCycleDlg.h"
#include "DS_DialogSupport.h"
#include "DS_ExtendExposureDlg.h"
#include "GUT_TestSupport.h"
#include "UI_OKCancelButtons.h"

#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DSDialogs : public guttest::GuiTest
{
protected:
    static QSpinBox* Spin(UI_DialogController& dialog, const char* name)
    {
        return dialog.Dialog()->findChild<QSpinBox*>(QString::fromLatin1(name));
    }
    static void ClickOK(QWidget* modal)
    {
        auto* buttons = modal->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->OKButton(), Qt::LeftButton);
    }
    static void ClickCancel(QWidget* modal)
    {
        auto* buttons = modal->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->CancelButton(), Qt::LeftButton);
    }

    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
};

TEST_F(DSDialogs, SpinBoxRangesAndNames)
{
    DS_ExtendExposureDlg extend(0, nullptr);
    CExposureDialog exposure(nullptr);
    DS_CreateCycleDlg cycle(nullptr);
    const struct
    {
        UI_DialogController* dialog;
        const char* spin;
        const char* name;
        int minimum, maximum;
    } cases[] = {
        {&extend, "m_frameEdit", "Extend Exposure Dialog", 1, 16000},
        {&exposure, "m_framesEdit", "Set Exposure Dialog", 1, 999},
        {&cycle, "m_cycleEdit", "Create Cycle Dialog", 2, 100},
    };
    for (const auto& c : cases) {
        QSpinBox* spin = Spin(*c.dialog, c.spin);
        ASSERT_NE(spin, nullptr) << c.spin;
        EXPECT_EQ(spin->minimum(), c.minimum) << c.spin;
        EXPECT_EQ(spin->maximum(), c.maximum) << c.spin;
        EXPECT_EQ(c.dialog->objectName(), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(cycle.GetCycle(), 2);
    exposure.SetFrames(12);
    EXPECT_EQ(exposure.GetFrames(), 12);
    exposure.SetFrames(5000);
    EXPECT_EQ(exposure.GetFrames(), 999);
    EXPECT_TRUE(m_handler.m_messages.empty()) << "every form loads";
}

TEST_F(DSDialogs, ExtendMaximumIsClampedTo1And16000)
{
    DS_ExtendExposureDlg dialog(0, nullptr);
    const struct
    {
        unsigned asked;
        int maximum;
    } cases[] = {{0, 1}, {1, 1}, {250, 250}, {16000, 16000}, {16001, 16000}, {20000, 16000}};
    for (const auto& c : cases) {
        dialog.setMaxValue(c.asked);
        EXPECT_EQ(Spin(dialog, "m_frameEdit")->maximum(), c.maximum) << c.asked;
    }
}

TEST_F(DSDialogs, ExtendRefusesAFrameBeforeTheFirstAllowedAndStaysOpen)
{
    std::unique_ptr<DS_ExtendExposureDlgInterface> dialog = std::make_unique<DS_ExtendExposureDlg>(3, nullptr);
    dialog->SetFrame(2);
    bool stillOpen = false;
    WhenModal([&](QWidget* modal) {
        ClickOK(modal);
        stillOpen = modal->isVisible();
        static_cast<DS_ExtendExposureDlg*>(dialog.get())->Dialog()->findChild<QSpinBox*>()->setValue(4);
        ClickOK(modal);
    });
    EXPECT_EQ(dialog->Exec(), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog->GetFrame(), 4) << "frame 4 (one-based) is the first after zero-based frame 3";
    ASSERT_EQ(m_handler.m_messages.size(), 1u);
    EXPECT_EQ(m_handler.m_messages[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(m_handler.m_messages[0].title, UT_String("Error"));
    EXPECT_EQ(m_handler.m_messages[0].text, UT_String("The exposure can only be extended to frame 4 or later."));

    dialog->setFirstFrame(9);
    WhenModal([](QWidget* modal) { ClickCancel(modal); });
    EXPECT_EQ(dialog->Exec(), 0) << "cancel needs no valid frame";
    EXPECT_EQ(m_handler.m_messages.size(), 1u);
}

TEST(DSNameValidator, TakesTwoToTwentyCharactersWithoutForbiddenOnesOrOuterSpaces)
{
    QObject owner;
    QValidator* validator = DS_MakeNameValidator(&owner);
    const struct
    {
        const char* text;
        bool acceptable;
    } cases[] = {
        {"a", false},
        {"ab", true},
        {"abcdefghijklmnopqrst", true},
        {"abcdefghijklmnopqrstu", false},
        {"a.b", false},
        {"a*b", false},
        {"a|", false},
        {" ab", false},
        {"ab ", false},
        {"a b", true},
        {"AbC", true},
        {"\xC3\xA9t\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        int position = 0;
        EXPECT_EQ(validator->validate(text, position) == QValidator::Acceptable, c.acceptable) << c.text;
    }
}

} // namespace

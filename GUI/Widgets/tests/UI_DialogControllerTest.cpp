/*
 * Builds dialogs from form and view descriptions at run time and checks how they are assembled,
 * run and ended. The fixture writes the form and the string tables as resource files; a controller
 * loads one of them, the widget factory turns its class names into widgets, and the OK/Cancel pair
 * is then connected. Exec blocks until the dialog ends, so a test queues its clicks and keys
 * beforehand with WhenModal. The order is therefore load, install the pair, queue the action,
 * Exec. The last tests check the button pair and a style measurement without a controller.
 */
#include "WidgetsTestSupport.h"

#include "GUT_LineEdit.h"
#include "GUT_SpinBox.h"
#include "KUComboBox.h"
#include "UI_ColorLabel.h"
#include "UI_DialogController.h"
#include "UI_DragListBox.h"
#include "UI_HotKeyButton.h"
#include "UI_OKCancelButtons.h"
#include "UI_WidgetFactory.h"
#include "UI_ZarvexStyle.h"
#include "VYX_BuilderFactory.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>

using widgetstest::Resources;

namespace {

// The form mixes several kinds of class names: standard Qt ones, the program's own, the one
// registered by the fixture, one that is not built here, and three with the old Q3 prefix. The
// customwidgets section gives a base class for the non-Qt names but none for the Q3 names, so
// those need a replacement known to the loader.
const char* const kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>TestDlg</class>
 <widget class="QDialog" name="TestDlg">
  <property name="windowTitle"><string>Level name</string></property>
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="QLabel" name="m_label">
     <property name="text"><string>Name of the new level:</string></property>
     <property name="toolTip"><string>IDS_LABEL_TIP</string></property></widget></item>
   <item><widget class="QLineEdit" name="m_name">
     <property name="toolTip"><string>IDS_NAME_TIP</string></property>
     <property name="whatsThis"><string>IDS_NAME_WHATS</string></property></widget></item>
   <item><widget class="KUComboBox" name="m_kind"/></item>
   <item><widget class="GUT_SpinBox" name="m_count"/></item>
   <item><widget class="UI_HotKeyButton" name="m_key"/></item>
   <item><widget class="UI_ColorLabel" name="m_colour"/></item>
   <item><widget class="UI_DragListBox" name="m_levels"/></item>
   <item><widget class="TestRegistered" name="m_registered"/></item>
   <item><widget class="CPenSizeListBox" name="m_sizes"/></item>
   <item><widget class="Q3TextEdit" name="m_notes"/></item>
   <item><widget class="Q3ButtonGroup" name="m_choice">
     <layout class="QHBoxLayout" name="choiceLayout">
      <item><widget class="QRadioButton" name="m_first"><property name="text"><string>First</string></property></widget></item>
      <item><widget class="QRadioButton" name="m_second"><property name="text"><string>Second</string></property></widget></item>
     </layout></widget></item>
   <item><widget class="Q3WidgetStack" name="m_stack">
     <widget class="QWidget" name="m_page1"/>
     <widget class="QWidget" name="m_page2"/></widget></item>
   <item><widget class="UI_OKCancelButtons" name="m_OKCancelButtons"/></item>
  </layout>
 </widget>
 <customwidgets>
  <customwidget><class>KUComboBox</class><extends>QComboBox</extends><header>KUComboBox.h</header></customwidget>
  <customwidget><class>GUT_SpinBox</class><extends>QSpinBox</extends><header>GUT_SpinBox.h</header></customwidget>
  <customwidget><class>UI_HotKeyButton</class><extends>QPushButton</extends><header>UI_HotKeyButton.h</header></customwidget>
  <customwidget><class>UI_ColorLabel</class><extends>QToolButton</extends><header>UI_ColorLabel.h</header></customwidget>
  <customwidget><class>UI_DragListBox</class><extends>QListWidget</extends><header>UI_DragListBox.h</header></customwidget>
  <customwidget><class>TestRegistered</class><extends>QWidget</extends><header>TestRegistered.h</header></customwidget>
  <customwidget><class>CPenSizeListBox</class><extends>QListWidget</extends><header>CPenSizeListBox.h</header></customwidget>
  <customwidget><class>UI_OKCancelButtons</class><extends>QWidget</extends><header>UI_OKCancelButtons.h</header></customwidget>
 </customwidgets>
</ui>
)";

const char* const kUIStrings = R"({ "IDS_BTNOK_TEXT": "OK", "IDS_BTNCANCEL_TEXT": "Cancel" })";

// IDS_LABEL_TIP, which the form also uses, is left out of this table, so one test can check what
// happens to an id without a text.
const char* const kHelpStrings = R"({
  "IDS_NAME_TIP": "Type the name of the level",
  "IDS_NAME_WHATS": "The level gets this name"
})";

// A dialog of a later library: counts its Accept and Reject calls and may
// decline the first few Accepts, as a dialog with invalid values does.
class CountingDialog : public UI_DialogController
{
public:
    CountingDialog()
        : UI_DialogController(nullptr, "counting")
    { }
    int m_accepts = 0;
    int m_rejects = 0;
    // Number of Accepts still to be declined; each declined one lowers it by one.
    int m_declines = 0;

protected:
    // The count goes up before the decision, so declined calls are counted too. Not calling the
    // base is what declines: the controller then does not end the dialog.
    void Accept() override
    {
        ++m_accepts;
        if (m_declines > 0) {
            --m_declines;
            return;
        }
        UI_DialogController::Accept();
    }
    void Reject() override
    {
        ++m_rejects;
        UI_DialogController::Reject();
    }
};

// A type of its own lets a cast tell the widget made by the registered function from a plain
// QLabel or from the QWidget that the form declares as base. It has no Q_OBJECT, so the check has
// to use dynamic_cast and not qobject_cast.
class TestRegisteredLabel : public QLabel
{
public:
    using QLabel::QLabel;
};

QWidget* MakeRegistered(QWidget* parent, const QString&)
{
    return new TestRegisteredLabel(QStringLiteral("registered"), parent);
}

class DialogControllerTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_resources.Write(QStringLiteral("forms/TestDlg.ui"), kForm);
        m_resources.Write(QStringLiteral("Strings/UI_HelpStrings.json"), kHelpStrings);
        m_resources.Write(QStringLiteral("Strings/UI_Strings.json"), kUIStrings);
        UI_WidgetFactory::RegisterWidget(QStringLiteral("TestRegistered"), &MakeRegistered);
    }
    void TearDown() override
    {
        // The registration is made through a static function and outlives the fixture, so the
        // entry is overwritten with null to keep later tests away from MakeRegistered.
        UI_WidgetFactory::RegisterWidget(QStringLiteral("TestRegistered"), nullptr);
        GuiTest::TearDown();
    }

    Resources m_resources;
};

// Finds a button of the pair by object name, "btnOK" or "btnCancel". The result is null when the
// dialog has no such button, so callers use it only after the pair is known to exist.
QPushButton* PairButton(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

TEST_F(DialogControllerTest, ExecEndsInExactlyOneAcceptOrReject)
{
    struct Case
    {
        const char* what;
        int declines;
        std::function<void(QDialog*)> act;
        int result, accepts, rejects;
    };
    // Makes an action for the table. The inner lambda outlives this call, which is why it copies
    // the pointer; the string literal behind it lasts for the whole program.
    const auto click = [](const char* button) {
        return [button](QDialog* dialog) { QTest::mouseClick(PairButton(dialog, button), Qt::LeftButton); };
    };
    const auto key = [](Qt::Key k) { return [k](QDialog* dialog) { QTest::keyClick(dialog, k); }; };
    // Exec gives 1 after an Accept and 0 after a Reject, whichever way the dialog was ended. In
    // the last row the dialog's own accept is called while the controller declines: the Accept is
    // counted, but the loop still ends, and Exec gives -1 as neither result was reached.
    const Case cases[] = {
        {"OK of the pair", 0, click("btnOK"), 1, 1, 0},
        {"Cancel of the pair", 0, click("btnCancel"), 0, 0, 1},
        {"Return presses the default OK", 0, key(Qt::Key_Return), 1, 1, 0},
        {"Escape", 0, key(Qt::Key_Escape), 0, 0, 1},
        {"close box", 0, [](QDialog* dialog) { dialog->close(); }, 0, 0, 1},
        {"dialog's own accept", 0, [](QDialog* dialog) { dialog->accept(); }, 1, 1, 0},
        {"dialog's own accept, declined", 1, [](QDialog* dialog) { dialog->accept(); }, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller for each row starts both counts at zero and has a dialog that was never
        // run.
        CountingDialog controller;
        controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
        ASSERT_NE(controller.InstallOKCancelButtons(UT_String("m_OKCancelButtons")), nullptr);
        controller.m_declines = c.declines;
        // Has to come before Exec, which does not return until the dialog has ended. The captured
        // row stays alive for that whole time.
        WhenModal([&](QWidget* modal) { c.act(static_cast<QDialog*>(modal)); });
        EXPECT_EQ(controller.Exec(), c.result);
        EXPECT_EQ(controller.m_accepts, c.accepts);
        EXPECT_EQ(controller.m_rejects, c.rejects);
        EXPECT_FALSE(controller.IsVisible());
    }
}

TEST_F(DialogControllerTest, DecliningAcceptKeepsTheDialogRunning)
{
    CountingDialog controller;
    controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
    controller.InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    controller.m_declines = 1;
    // Starts as false, so the test also fails if the queued action never runs.
    bool stillOpen = false;
    WhenModal([&](QWidget* modal) {
        QTest::mouseClick(PairButton(static_cast<QDialog*>(modal), "btnOK"), Qt::LeftButton);
        // Visibility alone would not prove that the loop still runs; the dialog must also be the
        // active modal widget. The second click finds m_declines at 0 and ends the dialog, which
        // makes two Accepts and no Reject.
        stillOpen = modal->isVisible() && QApplication::activeModalWidget() == modal;
        QTest::mouseClick(PairButton(static_cast<QDialog*>(modal), "btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(controller.Exec(), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(controller.m_accepts, 2);
    EXPECT_EQ(controller.m_rejects, 0);
}

TEST_F(DialogControllerTest, FactoryBuildsTheProgramsClasses)
{
    UI_DialogController controller(nullptr, "factory");
    controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
    QDialog* dialog = controller.Dialog();
    ASSERT_NE(dialog, nullptr);
    // Looks a widget up by name as a plain QWidget and leaves the type to the cast at the call. A
    // missing widget gives null, the cast of null is null, and the check fails as it does for a
    // wrong type.
    const auto child = [dialog](const char* name) { return dialog->findChild<QWidget*>(QString::fromLatin1(name)); };

    // The form asks for a QLineEdit here, yet the program's own subclass is built, so standard
    // class names pass through the factory as well.
    EXPECT_NE(dynamic_cast<GUT_LineEdit*>(child("m_name")), nullptr);
    EXPECT_NE(dynamic_cast<KUComboBox*>(child("m_kind")), nullptr);
    EXPECT_NE(dynamic_cast<GUT_SpinBox*>(child("m_count")), nullptr);
    EXPECT_NE(dynamic_cast<UI_HotKeyButton*>(child("m_key")), nullptr);
    EXPECT_NE(qobject_cast<UI_ColorLabel*>(child("m_colour")), nullptr);
    EXPECT_NE(qobject_cast<UI_DragListBox*>(child("m_levels")), nullptr);
    EXPECT_NE(dynamic_cast<TestRegisteredLabel*>(child("m_registered")), nullptr);
    EXPECT_NE(dynamic_cast<UI_OKCancelButtons*>(child("m_OKCancelButtons")), nullptr);
    // Not built here: the declared base stands in.
    EXPECT_NE(qobject_cast<QListWidget*>(child("m_sizes")), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(child("m_notes")), nullptr);

    // The Q3 stack becomes a QStackedWidget, and exactly the two pages of the form are in it, with
    // no extra page from the construction.
    auto* stack = qobject_cast<QStackedWidget*>(child("m_stack"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->count(), 2);
    auto* box = qobject_cast<QGroupBox*>(child("m_choice"));
    ASSERT_NE(box, nullptr);
    // The old button group was a visible box and a logical group in one. Here the box is a
    // QGroupBox and the grouping a QButtonGroup below it. Ids follow the order in the form from 0,
    // so the second radio button has id 1.
    auto* group = box->findChild<QButtonGroup*>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->buttons().size(), 2);
    EXPECT_EQ(group->id(dialog->findChild<QAbstractButton*>(QStringLiteral("m_second"))), 1);

    EXPECT_EQ(PairButton(dialog, "btnOK")->text(), Q("OK"));
    EXPECT_EQ(PairButton(dialog, "btnCancel")->text(), Q("Cancel"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Level name"));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(DialogControllerTest, FormComboBoxShowsItsTextButTakesNoTyping)
{
    UI_DialogController controller(nullptr, "combo");
    controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
    auto* combo = controller.Dialog()->findChild<KUComboBox*>(QStringLiteral("m_kind"));
    ASSERT_NE(combo, nullptr);
    combo->addItems({QStringLiteral("Drawing"), QStringLiteral("Sound")});
    ASSERT_TRUE(guttest::ShowActive(*controller.Dialog()));
    // A combo box has a line edit only while it is editable, so this also shows that the form's
    // box is editable although it refuses typing.
    ASSERT_NE(combo->lineEdit(), nullptr);
    combo->lineEdit()->setFocus();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("xyz"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Drawing"));
    // The arrow key still changes the choice, from the first entry to the second: the field is
    // read-only but not disabled.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Sound"));

    auto* replacement = new QLineEdit;
    combo->setLineEdit(replacement);
    // A new QLineEdit accepts typing by default, so the combo box must have made it read-only when
    // it took it over. It owns the replacement from then on.
    EXPECT_TRUE(replacement->isReadOnly());
}

TEST_F(DialogControllerTest, ToolTipsAreTranslatedOnlyWhenAsked)
{
    // The flag is the last argument of LoadDialog. With true the ids are looked up in the help
    // strings, with false they are left in the widgets as the form has them.
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load);
        UI_DialogController controller(nullptr, "tips");
        controller.LoadDialog("forms/TestDlg.ui", nullptr, load);
        QWidget* name = controller.Dialog()->findChild<QWidget*>(QStringLiteral("m_name"));
        QWidget* label = controller.Dialog()->findChild<QWidget*>(QStringLiteral("m_label"));
        EXPECT_EQ(name->toolTip(), load ? Q("Type the name of the level") : Q("IDS_NAME_TIP"));
        EXPECT_EQ(name->whatsThis(), load ? Q("The level gets this name") : Q("IDS_NAME_WHATS"));
        // An id the table does not hold stays as it is.
        EXPECT_EQ(label->toolTip(), Q("IDS_LABEL_TIP"));
    }
}

TEST_F(DialogControllerTest, UnloadableFormGivesAReportAndAnEmptyDialogWithThePair)
{
    // These files fail in different ways: the first 600 bytes of the form end long before its
    // closing tag, and the second file is well-formed XML with the wrong root element. The list
    // below adds a path with no file behind it.
    m_resources.Write(QStringLiteral("forms/Cut.ui"), QByteArray(kForm).left(600));
    m_resources.Write(QStringLiteral("forms/NotAForm.ui"), "<html><body/></html>");
    m_resources.Write(QStringLiteral("forms/Empty.ui"), "");
    for (const char* form : {"forms/Missing.ui", "forms/Cut.ui", "forms/NotAForm.ui", "forms/Empty.ui", ""}) {
        SCOPED_TRACE(form);
        RecordingHandler handler;
        // Declared after the handler, so it is destroyed before the handler it points to. Both are
        // new in each round, which keeps the count of one message per failed load exact.
        UT_MsgHandlerSetter setter(&handler);
        CountingDialog controller;
        controller.LoadDialog(form, nullptr, true);
        ASSERT_EQ(handler.m_messages.size(), 1u);
        EXPECT_EQ(handler.m_messages[0].type, UT_MessageHandler::kError);
        ASSERT_NE(controller.Dialog(), nullptr);
        // No form was loaded, yet the pair is found: the substitute dialog brings its own. This
        // lets the user leave it, and Exec and Accept work as for a loaded form.
        ASSERT_NE(controller.InstallOKCancelButtons(UT_String("m_OKCancelButtons")), nullptr);
        WhenModal([](QWidget* modal) {
            QTest::mouseClick(PairButton(static_cast<QDialog*>(modal), "btnOK"), Qt::LeftButton);
        });
        EXPECT_EQ(controller.Exec(), 1);
        EXPECT_EQ(controller.m_accepts, 1);
    }
}

TEST_F(DialogControllerTest, XmlViewBuildsTheDialogOrGivesAReportAndAnEmptyDialog)
{
    // The builders have to be registered before the first view is loaded.
    VYX_BuilderFactory::registerBuilders();
    m_resources.Write(QStringLiteral("Styles/MovieDlg.xml"),
        R"(<view><layout><row><col><text name="m_title" value="Movie" tooltip="IDS_NAME_TIP"/></col></row></layout></view>)");
    m_resources.Write(QStringLiteral("Styles/Cut.xml"), "<view><layout><row>");
    {
        RecordingHandler handler;
        UT_MsgHandlerSetter setter(&handler);
        UI_DialogController controller(nullptr, "xml");
        controller.LoadDialogFromXML("Styles/MovieDlg.xml", nullptr, true);
        EXPECT_TRUE(handler.m_messages.empty());
        ASSERT_NE(controller.Dialog(), nullptr);
        EXPECT_NE(controller.Dialog()->findChild<QWidget*>(QStringLiteral("m_title")), nullptr);
        // A view that loads gets no pair added. This one has none, so the result is null, in
        // contrast to the substitute dialogs below.
        EXPECT_EQ(controller.InstallOKCancelButtons(UT_String("m_OKCancelButtons")), nullptr);
    }
    // One view does not exist and the other breaks off with its elements still open. Either gives
    // a single report and a usable dialog.
    for (const char* view : {"Styles/NoSuchView.xml", "Styles/Cut.xml"}) {
        SCOPED_TRACE(view);
        RecordingHandler handler;
        UT_MsgHandlerSetter setter(&handler);
        UI_DialogController controller(nullptr, "xml");
        controller.LoadDialogFromXML(view, nullptr, false);
        EXPECT_EQ(handler.m_messages.size(), 1u);
        ASSERT_NE(controller.Dialog(), nullptr);
        EXPECT_NE(controller.InstallOKCancelButtons(UT_String("m_OKCancelButtons")), nullptr);
    }
}

TEST_F(DialogControllerTest, SecondLoadReplacesTheDialog)
{
    UI_DialogController controller(nullptr, "twice");
    controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
    // A QPointer turns null when its object is destroyed, so it can follow the old dialog past the
    // second load.
    QPointer<QDialog> first = controller.Dialog();
    controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
    EXPECT_NE(controller.Dialog(), first.data());
    EXPECT_EQ(controller.InstallOKCancelButtons(UT_String("")), nullptr);
    // In a loaded form an unknown name gives null, although the form does hold a pair under
    // another name.
    EXPECT_EQ(controller.InstallOKCancelButtons(UT_String("noSuchPair")), nullptr);
    // Deferred deletions are not carried out by a test body that never returns to an event loop,
    // so they are sent by hand before the check that the old dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(DialogControllerTest, InsureFocusLossEndsTheEditOfAField)
{
    UI_DialogController controller(nullptr, "focus");
    controller.LoadDialog("forms/TestDlg.ui", nullptr, false);
    ASSERT_TRUE(guttest::ShowActive(*controller.Dialog()));
    auto* name = controller.Dialog()->findChild<QLineEdit*>(QStringLiteral("m_name"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Ball"));
    // Set up after the typing, so the single signal counted below can come only from the loss of
    // focus.
    QSignalSpy finished(name, &QLineEdit::editingFinished);
    // Without this precondition the check for lost focus would also pass for a field that never
    // had it.
    ASSERT_TRUE(name->hasFocus());
    controller.InsureFocusLoss();
    EXPECT_FALSE(name->hasFocus());
    EXPECT_EQ(finished.count(), 1);
    widgetstest::Screenshot(*controller.Dialog(), "form_dialog");
}

TEST(OKCancelButtons, TwoEqualButtonsCancelLeftOKRightDefault)
{
    // This test has no fixture, and a QApplication must exist before the first widget is made.
    guttest::Application();
    UI_OKCancelButtons pair(nullptr, "pair");
    QPushButton* ok = pair.OKButton();
    QPushButton* cancel = pair.CancelButton();
    EXPECT_EQ(ok->objectName(), Q("btnOK"));
    EXPECT_EQ(cancel->objectName(), Q("btnCancel"));
    // Both buttons get the larger width and the larger height of the two hints. With hints of 60
    // by 24 and 80 by 22 each would be 80 by 24, the pair 160 by 24, Cancel at x 0 and OK at x 80.
    const QSize button = ok->sizeHint().expandedTo(cancel->sizeHint());
    EXPECT_EQ(pair.size(), QSize(2 * button.width(), button.height()));
    EXPECT_EQ(pair.sizeHint(), pair.size());
    EXPECT_EQ(cancel->geometry(), QRect(QPoint(0, 0), button));
    EXPECT_EQ(ok->geometry(), QRect(QPoint(button.width(), 0), button));
    EXPECT_TRUE(ok->isDefault());
    // An auto-default button takes over the default role while it has the focus. With that off, OK
    // stays the default even when Cancel is focused.
    EXPECT_FALSE(cancel->autoDefault());

    QSignalSpy okSpy(&pair, &UI_OKCancelButtons::clickedOK);
    QSignalSpy cancelSpy(&pair, &UI_OKCancelButtons::clickedCancel);
    ASSERT_TRUE(guttest::ShowActive(pair));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Tab);
    EXPECT_TRUE(ok->hasFocus());
    // A disabled button swallows the click, so OK stays at 0 signals, while Cancel still reports
    // its own. Enabling it again brings the signal back.
    pair.EnableBtnOK(false);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(okSpy.count(), 0);
    EXPECT_EQ(cancelSpy.count(), 1);
    pair.EnableBtnOK(true);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(okSpy.count(), 1);
}

TEST(ZarvexStyle, CheckBoxSizeHintIsMeasuredOnce)
{
    guttest::Application();
    const QSize first = UI_ZarvexStyle::CheckBoxSizeHint();
    EXPECT_FALSE(first.isEmpty());
    // Equal addresses show that the calls return a reference to one stored size and do not measure
    // again into a new object.
    EXPECT_EQ(&UI_ZarvexStyle::CheckBoxSizeHint(), &UI_ZarvexStyle::CheckBoxSizeHint());
    EXPECT_EQ(UI_ZarvexStyle::CheckBoxSizeHint(), first);
}

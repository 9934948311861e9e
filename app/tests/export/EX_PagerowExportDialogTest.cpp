/*
 * Tests the export path from the dialog to the exporter. The first part builds the real
 * EX_PagerowExportDialog and presses its buttons, the second runs EX_Export::DoUserExport with a
 * ScriptedDialog and a counting exporter, and the last checks which frames a chosen range yields.
 * Modal dialogs block their caller, so answers are queued with zero timers before the call that
 * opens one. Preferences, the view builder, the export services and CAnimationSetObj::s_pAS are
 * global, so the tests clear or reset them around their use.
 */
#include "EX_PagerowExportDialog.h"
#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "EX_Export.h"
#include "EX_PagerowExporter.h"
#include "EX_TestSupport.h"
#include "PR_Preferences.h"
#include "UT_LoadString.h"
#include "VYX_Localizer.h"
#include "VYX_View.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace {

using ex::test::Messages;

// Texts from the string tables, as the application shows them.
class TableLocalizer : public VYX_Localizer
{
public:
    QString GetString(const QString& id) const override { return UT_LoadString(UT_String(id)).ToQString(); }
};

class ExportDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ex::test::EnsureApplication();
        VYX_Localizer::Register(new TableLocalizer);
        // The builder has to be in place before a dialog is constructed, as each test does that in
        // its body.
        EX_PagerowExportDialog::SetViewBuilder([](QWidget* owner, QWidget* container, const QString& path) {
            return VYX_View(owner, container).parse(path);
        });
        // Removes choices left by an earlier test, so that each test begins as a first run. A test
        // that needs a stored value writes it afterwards.
        PR_Preferences::GetInstance().DeleteUserPref(UT_String(u"Export"));
        PR_Preferences::GetInstance().DeleteUserPref(UT_String(u"General"), UT_String(u"exportID"));
    }
    void TearDown() override { EX_PagerowExportDialog::SetViewBuilder(nullptr); }

    static QAbstractButton* Button(QWidget& dialog, const char* name)
    {
        return dialog.findChild<QAbstractButton*>(QLatin1String(name));
    }
    // Answers the save dialog, when it comes, with that name.
    static void AnswerSaveDialog(const QString& path)
    {
        // The timer fires inside the file dialog's own event loop, so this must be called before
        // the click that opens it. `path` is copied, because the function has returned by then.
        QTimer::singleShot(0, [path] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(files, nullptr);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }

    EX_PagerowExporter m_exporter;
    // Takes the address of m_exporter, which is declared before it. The list holds a plain
    // pointer; the exporter itself belongs to the fixture.
    std::vector<EX_ExporterBase*> m_exporters {&m_exporter};
};

TEST_F(ExportDialog, FirstRunProposesPrinterHorizontalAndRemembersTheNextChoice)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    {
        // This dialog lives in its own block and is gone before `again` is built, so the choices
        // found there cannot come from this object.
        EX_PagerowExportDialog dialog(m_exporters, nullptr, nullptr);
        PL_FileSpec file;
        dialog.GetFileSpec(file);
        EXPECT_TRUE(file.GetFilePath().ToQString().endsWith(QStringLiteral("/My comic")));
        dialog.UpdateButtonState();
        ASSERT_NE(Button(dialog, "printerBtn"), nullptr);
        EXPECT_TRUE(Button(dialog, "printerBtn")->isChecked());
        EXPECT_TRUE(Button(dialog, "horizontal")->isChecked());
        EXPECT_FALSE(Button(dialog, "pdfBtn")->isChecked());

        // Queued before Execute and run inside it. The steps must end with a click on okBtn that
        // is accepted, since Execute waits for the dialog to finish.
        QTimer::singleShot(0, [&] {
            // For looking at the layout when it changes.
            if (const char* shots = std::getenv("PELLAR_SHOTS"))
                dialog.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("export-dialog.png")));
            QTest::mouseClick(Button(dialog, "pdfBtn"), Qt::LeftButton);
            QTest::mouseClick(Button(dialog, "vertical"), Qt::LeftButton);
            EXPECT_TRUE(Button(dialog, "pdfBtn")->isChecked());
            EXPECT_FALSE(Button(dialog, "printerBtn")->isChecked());
            EXPECT_FALSE(Button(dialog, "horizontal")->isChecked());
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("title")), QStringLiteral("Cats"));
            // A second timer is queued from within the first, one for each nested dialog: it
            // answers the file dialog that the click on okBtn opens.
            AnswerSaveDialog(folder + QStringLiteral("/mystrip"));
            QTest::mouseClick(Button(dialog, "okBtn"), Qt::LeftButton);
        });
        ASSERT_TRUE(dialog.Execute());
        dialog.GetFileSpec(file);
        // The name was typed without an extension, so "mystrip" has to come back as "mystrip.pdf"
        // once the pdf format is chosen.
        EXPECT_EQ(file.GetFilePath().ToQString(), folder + QStringLiteral("/mystrip.pdf")) << "the format's extension";
        EXPECT_EQ(dialog.GetExporter(), &m_exporter);
        EXPECT_EQ(dialog.GetFormat(), 0x100Au);
        EXPECT_EQ(dialog.GetTitle().utf8(), "Cats");
    }
    EX_PagerowExportDialog again(m_exporters, nullptr, nullptr);
    again.UpdateButtonState();
    EXPECT_TRUE(Button(again, "pdfBtn")->isChecked());
    EXPECT_TRUE(Button(again, "vertical")->isChecked());
    PL_FileSpec file;
    again.GetFileSpec(file);
    EXPECT_EQ(file.GetFilePath().ToQString(), folder + QStringLiteral("/mystrip.pdf"));
}

TEST_F(ExportDialog, AStoredChoiceWithoutBitsChoosesNothingAndThePrinterAsksNoFile)
{
    // A stored 0 is not the same as no stored value: the first run above proposes the printer,
    // while here no format is chosen and the first click on okBtn leaves GetExporter null.
    PR_Preferences::GetInstance().StoreUserPref(UT_String(u"General"), UT_String(u"exportID"), 0);
    EX_PagerowExportDialog dialog(m_exporters, nullptr, nullptr);
    // The dialog is shown without Execute, so control returns at once and the clicks can be made
    // directly. It also stays usable after the refused first click.
    dialog.show();
    QTest::mouseClick(Button(dialog, "okBtn"), Qt::LeftButton);
    EXPECT_EQ(dialog.GetExporter(), nullptr) << "no format: nothing happens";
    QTest::mouseClick(Button(dialog, "printerBtn"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "separate"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "okBtn"), Qt::LeftButton);
    EXPECT_EQ(dialog.GetFormat(), 0x44u);
    PL_FileSpec file;
    dialog.GetFileSpec(file);
    // No AnswerSaveDialog was queued, so the printer has to be accepted without a file dialog
    // coming up. The file path stays empty as a result.
    EXPECT_TRUE(file.GetFilePath().empty());
    // The last argument is "x" so that an empty path read back can be told from that argument
    // being returned.
    EXPECT_TRUE(PR_Preferences::GetInstance()
                    .LoadUserPref(UT_String(u"Export"), UT_String(u"UserPath"), UT_String(u"x"))
                    .empty());
}

// A dialog that confirms a fixed choice and counts its showings.
class ScriptedDialog : public EX_ExportDialogInterface
{
public:
    ScriptedDialog(
        const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project, PL_FileSpec file, int showings)
        : EX_ExportDialogInterface(exporters, project)
        , m_showings(showings)
    {
        m_file = file;
        // The list must have at least one entry, but the entry may be null: the range test passes
        // {nullptr}.
        m_exporter = exporters.front();
        SetRange(1, 0);
    }
    // Confirms the first m_showings calls and refuses the later ones. With 2 the results are true,
    // true, false, and with 0 the first call already returns false, like a cancelled dialog.
    bool Execute() override { return m_executed++ < m_showings; }
    int m_executed = 0;
    int m_showings;
};

class Overwriting : public EX_ExporterBase
{
public:
    void GetFormatsInfo(std::vector<FormatInfo>&) const override { }
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(
        uint32_t, const PL_FileSpec&, const AS_SceneExportIterator&, VL_DrawingView*, Settings, UT_Dialog*) override
    {
        // Counts the call and refuses, so an export gets as far as being prepared and then stops.
        // This is why DoUserExport returns false below even after a yes.
        ++m_prepared;
        return false;
    }
    using EX_ExporterBase::DoExport;
    // Declaring this overload would hide the others of the same name in the base class; the using
    // declaration above keeps them visible.
    bool DoExport(UT_Progress*, UT_String*, const int&) override { return false; }
    int m_prepared = 0;
};

TEST(UserExport, NoToReplacingBringsTheDialogBackAndNothingIsDeletedBeforeExporting)
{
    ex::test::EnsureApplication();
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    // The global points to a local object, so it has to be cleared before the test returns.
    CAnimationSetObj::s_pAS = &set;
    const QString existing = QDir::temp().filePath(QStringLiteral("existing.swf"));
    // Opening for writing creates the file, and the temporary QFile closes it again at once. The
    // file must exist for the question about replacing to be asked.
    QFile(existing).open(QIODevice::WriteOnly);

    Overwriting* exporter = nullptr;
    int showings = 2;
    EX_Export::Services services;
    // The dialog offers an exporter that would overwrite, in place of the
    // strip pages, which ask in their own way.
    static Overwriting overwriting;
    exporter = &overwriting;
    // `showings` is captured by reference, so changing it between the calls sets how often the
    // next dialog confirms.
    services.createDialog = [&](const std::vector<EX_ExporterBase*>&, CAnimationSetObj* project, QWidget*) {
        return new ScriptedDialog({&overwriting}, project, PL_FileSpec(UT_String(existing)), showings);
    };
    EX_Export::SetServices(services);

    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    messages.m_answers = {2, 2}; // "No" each time
    PL_FileSpec file;
    bool play = true;
    UT_String report;
    // Traced with showings at 2: the dialog confirms, the question gets No, the dialog confirms
    // again, the question gets No, and the third Execute returns false and ends the export. That
    // makes two questions and no preparation.
    EXPECT_FALSE(EX_Export::DoUserExport(&set, nullptr, file, play, report, nullptr));
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(messages.m_shown.size(), 2u) << "asked once per showing";
    EXPECT_EQ(exporter->m_prepared, 0) << "never prepared without a yes";
    EXPECT_TRUE(QFile::exists(existing)) << "the old file stays";

    messages.m_shown.clear();
    messages.m_answers = {1};
    // A single showing is enough, since a yes does not bring the dialog back.
    showings = 1;
    EXPECT_FALSE(EX_Export::DoUserExport(&set, nullptr, file, play, report, nullptr));
    EXPECT_EQ(exporter->m_prepared, 1) << "yes goes on to prepare";
    EXPECT_TRUE(QFile::exists(existing)) << "and still deletes nothing before the export";
    // `play` went in as true, so this shows that an export which did not happen also switches off
    // playing the result.
    EXPECT_FALSE(play);

    messages.m_shown.clear();
    showings = 1;
    // Without a project there are no frames, so the user gets the message about an empty range.
    EXPECT_FALSE(EX_Export::DoUserExport(nullptr, nullptr, file, play, report, nullptr));
    ASSERT_EQ(messages.m_shown.size(), 1u);
    EXPECT_EQ(messages.m_shown[0].second, "There is nothing to export: the scene has no frame in the chosen range.");
    // m_prepared is not reset between the calls, so 1 still means the one preparation after the
    // yes.
    EXPECT_EQ(exporter->m_prepared, 1) << "an empty range prepares nothing";

    // The installed function refers to locals of this test, so it is dropped before they go out of
    // scope.
    EX_Export::SetServices({});
    CAnimationSetObj::s_pAS = nullptr;
}

} // namespace

namespace {

TEST(ExportRange, ModesChooseOrderAndFramesAndSubModeOneExportsNothing)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CAnimationSetObj::s_pAS = &set;
    struct Case
    {
        int mode;
        int subMode;
        bool anyFrame;
        bool scenePlanning;
    };
    // Mode 0 ignores the sub-mode, as both of its rows are alike. In modes 1 and 2 a sub-mode of 1
    // leaves the iterator without frames. Of these rows, 2/0 alone turns scene planning off; 2/1
    // has no frames and still reports it as on.
    const Case cases[] = {
        {0, 0, true, true},
        {0, 1, true, true},
        {1, 0, true, true},
        {1, 1, false, true},
        {1, 2, true, true},
        {2, 0, true, false},
        {2, 1, false, true},
    };
    for (const Case& c : cases) {
        // A new dialog and a new iterator are made for each row, so no range carries over from the
        // row before. The exporter is null and the number of showings 0, because this test neither
        // exports nor calls Execute.
        ScriptedDialog dialog({nullptr}, &set, PL_FileSpec(), 0);
        EXPECT_EQ(dialog.GetStartFrame(), 1) << "no playback range: the first frame";
        dialog.SetRange(c.mode, c.subMode);
        AS_SceneExportIterator frames;
        dialog.GetIterator(frames);
        // The expected value is whether there are any frames at all, so the rows do not depend on
        // how many frames the empty project has.
        EXPECT_EQ(frames.GetTotalNbOfFrames() > 0, c.anyFrame) << c.mode << "/" << c.subMode;
        EXPECT_EQ(frames.InScenePlanning(), c.scenePlanning) << c.mode << "/" << c.subMode;
    }
    CAnimationSetObj::s_pAS = nullptr;
}

} // namespace

/*
 * Checks how files are chosen for opening and saving, mostly without showing a dialog.
 * ScriptedDialogs replaces the runner that GUT_FileDialog calls, hands out prepared answers and
 * keeps each request, so a test can compare start folders, captions and the state during the
 * dialog afterwards. Warnings and questions go to a recording message handler with its own list of
 * replies. The last test uses the toolkit's real dialog and types into it. Folders are remembered
 * per key, so a call can affect the start folder of later calls with the same key.
 */
#include "GUT_FileDialog.h"

#include "GUT_TestSupport.h"
#include "TestTempDir.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

std::vector<PL_FileSpec> Files(std::initializer_list<const char*> paths)
{
    std::vector<PL_FileSpec> files;
    for (const char* path : paths)
        files.emplace_back(UT_String(path));
    return files;
}

std::vector<std::string> Paths(const std::vector<PL_FileSpec>& files)
{
    std::vector<std::string> paths;
    for (const PL_FileSpec& file : files)
        paths.push_back(file.GetFilePath().utf8());
    return paths;
}

PL_FileSpec Folder(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.c_str()));
}

// Answers every dialog from a script of paths ("" cancels) and records
// what each was asked and what the program's state was meanwhile.
struct ScriptedDialogs
{
    // The runner captures `this`, so the object must stay in place until its destructor puts the
    // previous runner back. Answers are used up from the front, one for each dialog.
    explicit ScriptedDialogs(std::vector<QStringList> answers)
        : m_answers(std::move(answers))
    {
        m_previous = GUT_FileDialog::SetRunner([this](const GUT_FileDialog::Request& request) {
            m_requests.push_back(request);
            m_inDialog.push_back(GUT_FileDialog::g_inFileDialog);
            // A missing parent is recorded as false too, so false means either a disabled parent
            // or none.
            m_parentEnabled.push_back(request.parent && request.parent->isEnabled());
            // Once the script has run out, further dialogs are cancelled, so code that keeps
            // asking gets a way out.
            if (m_answers.empty())
                return QStringList();
            QStringList answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    ~ScriptedDialogs() { GUT_FileDialog::SetRunner(m_previous); }

    std::vector<QStringList> m_answers;
    std::vector<GUT_FileDialog::Request> m_requests;
    std::vector<bool> m_inDialog, m_parentEnabled;
    GUT_FileDialog::Runner m_previous;
};

} // namespace

TEST(GUTFileDialog, SeveralFilesComeBackInNumberedSequencesOrderedByPrefix)
{
    // The trailing number is compared by value, so 2 comes before 10, and the text before it is
    // compared first. Names of digits alone have no prefix, and 12 comes before 3. Neither the
    // folder nor the extension outranks the name: /q/a1.png precedes /p/a2.tga. The dot in the
    // folder p.x does not start an extension. The twenty-digit numbers exceed 64 bits and must
    // still sort by size, and a name without a number comes before its numbered ones. Upper case
    // sorts before lower case.
    const struct
    {
        std::vector<PL_FileSpec> chosen;
        std::vector<std::string> ordered;
    } cases[] = {
        {Files({"/p/walk10.png", "/p/walk2.png", "/p/walk1.png"}), {"/p/walk1.png", "/p/walk2.png", "/p/walk10.png"}},
        {Files({"/p/b1.png", "/p/a3.png", "/p/a1.png"}), {"/p/a1.png", "/p/a3.png", "/p/b1.png"}},
        {Files({"/p/12.png", "/p/3.png"}), {"/p/12.png", "/p/3.png"}},
        {Files({"/p/a2.tga", "/q/a1.png"}), {"/q/a1.png", "/p/a2.tga"}},
        {Files({"/p/take2", "/p.x/take1.png", "/p.x/readme"}), {"/p.x/readme", "/p.x/take1.png", "/p/take2"}},
        {Files({"/p/f100000000000000000000.png", "/p/f99999999999999999999.png", "/p/f.png", "/p/f007.png"}),
            {"/p/f.png", "/p/f007.png", "/p/f99999999999999999999.png", "/p/f100000000000000000000.png"}},
        {Files({"/p/B1.png", "/p/a1.png"}), {"/p/B1.png", "/p/a1.png"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Paths(GUT_FileDialog::OrderNumberedSequences(c.chosen)), c.ordered);
}

TEST(GUTFileDialog, OpenRemembersTheFolderPerKeyAndGroupsSeveralFiles)
{
    TestApp();
    pellar::test::TestTempDir images, sounds, fallback;
    const PL_FileSpec defaultFolder = Folder(fallback.path());
    const QString imageFolder = QString::fromStdString(images.path().string());
    QWidget window;
    // The first dialog returns two files in the wrong order and the other three are cancelled.
    ScriptedDialogs dialogs({{imageFolder + Q("/walk10.png"), imageFolder + Q("/walk2.png")}, {}, {}, {}});

    const auto files = GUT_FileDialog::GetOpenFileName(
        true, defaultFolder, u"Images (*.png)", &window, "ImageImport", u"Import Images");
    EXPECT_EQ(Paths(files), (std::vector<std::string> {images.path() / "walk2.png", images.path() / "walk10.png"}));
    EXPECT_TRUE(GUT_FileDialog::GetOpenFileName(false, defaultFolder, u"", &window, "ImageImport", u"").empty());
    EXPECT_TRUE(GUT_FileDialog::GetOpenFileName(false, defaultFolder, u"", nullptr, "SoundImport", u"").empty());

    // The checks below index the requests, so the test stops here if the count is wrong.
    ASSERT_EQ(dialogs.m_requests.size(), 3u);
    EXPECT_EQ(dialogs.m_requests[0].kind, GUT_FileDialog::Request::kOpenMany);
    EXPECT_EQ(dialogs.m_requests[0].start, defaultFolder.GetFilePath().ToQString());
    EXPECT_EQ(dialogs.m_requests[0].caption, Q("Import Images"));
    EXPECT_EQ(dialogs.m_requests[0].filter, Q("Images (*.png)"));
    EXPECT_EQ(dialogs.m_requests[1].kind, GUT_FileDialog::Request::kOpenOne);
    // The first call stored its folder under ImageImport, so the second starts there. SoundImport
    // has no folder yet and gets the default.
    EXPECT_EQ(dialogs.m_requests[1].start, imageFolder);
    EXPECT_EQ(dialogs.m_requests[2].start, defaultFolder.GetFilePath().ToQString());
    EXPECT_EQ(dialogs.m_inDialog, (std::vector<bool> {true, true, true}));
    // The first two are false because the window is disabled while its dialog is open, the third
    // because there is no parent.
    EXPECT_EQ(dialogs.m_parentEnabled, (std::vector<bool> {false, false, false}));
    EXPECT_FALSE(GUT_FileDialog::g_inFileDialog);
    EXPECT_TRUE(window.isEnabled());

    // A remembered folder that went away starts in the default one again.
    std::filesystem::remove_all(images.path());
    GUT_FileDialog::GetOpenFileName(false, defaultFolder, u"", nullptr, "ImageImport", u"");
    EXPECT_EQ(dialogs.m_requests.back().start, defaultFolder.GetFilePath().ToQString());
}

TEST(GUTFileDialog, SaveAsAsksAgainUntilTheNameIsUsableAndReplacingIsAgreed)
{
    TestApp();
    RecordingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    pellar::test::TestTempDir folder;
    const QString base = QString::fromStdString(folder.path().string());
    // The temporary stream closes at the end of the statement, so the file exists before the first
    // dialog.
    std::ofstream(folder.path() / "taken.plp") << "x";
    const PL_FileSpec start = Folder(folder.path());

    {
        // The first name holds a colon and the second is empty, so each brings a warning and
        // another dialog. The third is accepted, with its extension exchanged for plp.
        ScriptedDialogs dialogs({{base + Q("/a:b")}, {base + Q("/")}, {base + Q("/scene.txt")}});
        const PL_FileSpec file
            = GUT_FileDialog::GetSaveAsFileName(start, u"Untitled", u"", u"plp", nullptr, "OpenSaveDoc", u"Save As");
        EXPECT_EQ(file.GetFilePath().utf8(), (folder.path() / "scene.plp").string());
        ASSERT_EQ(dialogs.m_requests.size(), 3u);
        for (const auto& request : dialogs.m_requests) {
            EXPECT_EQ(request.kind, GUT_FileDialog::Request::kSave);
            // Each new attempt proposes the original name again, not the one just refused.
            EXPECT_EQ(request.start, base + Q("/Untitled"));
        }
        ASSERT_EQ(handler.m_messages.size(), 2u);
        EXPECT_EQ(handler.m_messages[0].type, UT_MessageHandler::kWarning);
        EXPECT_EQ(handler.m_messages[0].title, UT_String(u"Save As"));
        EXPECT_NE(handler.m_messages[0].text.find(u"\u201ca:b\u201d"), UT_String::npos);
    }

    handler.m_messages.clear();
    // The replies to the replace question in order: 0 declines and leads to another dialog, 1
    // agrees.
    handler.m_answers = {0, 1};
    {
        // Neither typed path exists. Both become taken.plp once the extension is set, so the check
        // for an existing file has to come after that step.
        ScriptedDialogs dialogs({{base + Q("/taken")}, {base + Q("/taken.txt")}});
        const PL_FileSpec file
            = GUT_FileDialog::GetSaveAsFileName(start, u"Untitled", u"", u"plp", nullptr, "OpenSaveDoc", u"Save As");
        EXPECT_EQ(file.GetFilePath().utf8(), (folder.path() / "taken.plp").string());
        ASSERT_EQ(handler.m_messages.size(), 2u);
        EXPECT_EQ(handler.m_messages[0].type, UT_MessageHandler::kInformation);
        EXPECT_EQ(handler.m_messages[0].button1, UT_String(u"Yes"));
        EXPECT_EQ(handler.m_messages[0].button2, UT_String(u"No"));
        EXPECT_NE(handler.m_messages[0].text.find(u"\u201ctaken.plp\u201d already exists"), UT_String::npos);
    }
    // The default passed here is an empty file spec, so the folder can only come from what the
    // save stored.
    EXPECT_EQ(GUT_GetUserFilePath("OpenSaveDoc", PL_FileSpec()), start);

    handler.m_messages.clear();
    handler.m_answers = {0};
    {
        // Declining and then cancelling gives an invalid file spec. Cancelling itself raises no
        // message, so only the one question is counted.
        ScriptedDialogs dialogs({{base + Q("/taken.plp")}, {}});
        EXPECT_FALSE(GUT_FileDialog::GetSaveAsFileName(start, u"", u"", u"plp", nullptr, "OpenSaveDoc", u"").IsValid());
        EXPECT_EQ(dialogs.m_requests.size(), 2u);
        EXPECT_EQ(handler.m_messages.size(), 1u);
    }
}

TEST(GUTFileDialog, TheToolkitDialogOpensInTheRememberedFolderAndTakesInput)
{
    TestApp();
    pellar::test::TestTempDir folder;
    std::ofstream(folder.path() / "frame1.png") << "x";
    GUT_SetUserFilePath("LastImport", Folder(folder.path()));
    QWidget window;
    window.show();
    QString shownFolder;
    bool dialogEnabled = false, inDialog = false;
    // This has to be set up before the dialog opens, because GetOpenFileName does not return until
    // the dialog closes. The findings are copied to locals, as the dialog cannot be inspected
    // afterwards.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        dialogEnabled = dialog->isEnabled();
        inDialog = GUT_FileDialog::g_inFileDialog;
        // This is the object name of the line edit in Qt's own file dialog; a native dialog would
        // have no such child.
        auto* name = dialog->findChild<QLineEdit*>(Q("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, Q("frame1.png"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // No default folder is given, so the folder shown must be the one stored under LastImport.
    const auto files = GUT_FileDialog::GetOpenFileName(false, PL_FileSpec(), u"", &window, "LastImport", u"Import");
    EXPECT_EQ(shownFolder.toStdString(), folder.path().string());
    // Only the parent window is disabled during the dialog; the dialog itself has to take input.
    EXPECT_TRUE(dialogEnabled);
    EXPECT_TRUE(inDialog);
    EXPECT_EQ(Paths(files), std::vector<std::string> {folder.path() / "frame1.png"});
    EXPECT_TRUE(window.isEnabled());
}

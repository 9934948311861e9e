/*
 * Drives a running application through saving, closing, reloading and opening packed project
 * files, and checks the document, the window title, the recent files and the bytes on disk. The
 * fixture points the user's folders below m_folder and replaces the file dialogs with a queue: a
 * test pushes a path before the action that asks for one, and an empty queue reads as a cancelled
 * dialog. Message texts and scripted answers pass through m_handler, so a test clears or fills it
 * before the step it judges. The helpers at the top read, write and unpack files and make writes
 * fail for a while. The last test needs no application and checks the project list's wildcard
 * filter alone.
 */
#include "KVODocument.h"
#include "CAnimationSetObj.h"
#include "CPersistentStore.h"
#include "DB_FileIO.h"
#include "DB_MemFile.h"
#include "DS_BkgAutoExtention.h"
#include "GUT_FileDialog.h"
#include "KUI_PrjFile.h"
#include "KUI_ProjectFileBuilder.h"
#include "KVOAppTestSupport.h"
#include "KVOMainWindow.h"
#include "KVO_RecentFileList.h"
#include "PR_UserColorSettings.h"
#include "TB_TemplateMgr.h"
#include "UT_MultipleInstancesUtil.h"
#include "UT_UndoRedoManager.h"
#include "UT_ZipUnzipUtils.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Callers first assert that the file exists where that matters.
std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held and makes missing parent folders, so a test can write a deep path in
// one call.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The names inside a packed project file, unpacked beside the test's files.
std::vector<std::string> Entries(const fs::path& archive, const fs::path& scratch)
{
    // The scratch folder is emptied first: several tests pass the same one twice, and names left
    // from the earlier archive would count as entries of the new one. Pass no folder whose
    // contents are still needed.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::vector<std::string> names;
    if (!UT_ZipUnzipUtils::UnZip(UT_String(archive.string().c_str()), UT_String(scratch.string().c_str())))
        return names;
    // Folders are listed as well as files, by their path relative to the scratch folder and with
    // forward slashes. An archive that could not be unpacked gave an empty list above, so
    // Contains() then answers false for any name.
    for (const auto& entry : fs::recursive_directory_iterator(scratch))
        names.push_back(fs::relative(entry.path(), scratch).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// While it lives, no file of the process can grow past `bytes`: writes
// beyond fail as on a full disk.
class DiskFullAfter
{
public:
    explicit DiskFullAfter(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // A write past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, which is what a full disk looks
        // like to the code under test. It is ignored before the limit drops, so no write can meet
        // the limit with the default action in place.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An ordinary process may not raise its hard limit again,
        // so lowering that too would leave the destructor unable to restore the old state.
        const rlimit limit {bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAfter()
    {
        // Reverse order of the constructor: the limit goes up before the signal gets its old
        // handler back.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

// Bytes that do not compress.
std::string Noise(std::size_t size)
{
    // The fixed seed gives the same bytes on each run. Random bytes keep about their full size in
    // an archive, so the size asked for here decides whether the packed file runs into a
    // DiskFullAfter limit.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// An undo entry that stands for any edit: its reverse is itself.
class Edit : public UT_Command
{
public:
    // Returns a new object and not itself, because the executed command may live on the caller's
    // stack, as in WindowShowsUnsavedChangesUntilSaved.
    UT_Command* Execute() override { return new Edit; }
};

// The file dialogs answer from the test: the next path, or cancel.
class DocumentTest : public kvotest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be looked at
        // here before going on.
        if (IsSkipped())
            return;
        // These must be set before a test calls Start(), so that settings, data and caches looked
        // up through them land in the test's folder and not in the home of the person running the
        // tests. The last argument 1 replaces values that are already set.
        setenv("HOME", (m_folder.path() / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder.path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_folder.path() / "cache").c_str(), 1);
        setenv("TMPDIR", (m_folder.path() / "tmp").c_str(), 1);
        fs::create_directories(m_folder.path() / "home" / "Documents");
        // Setting TMPDIR does not create the folder it names.
        fs::create_directories(m_folder.path() / "tmp");
        // Each request is recorded, also one that ends as cancelled, so a test can prove that no
        // dialog was opened. A request takes one path from the front of the queue; with none left
        // it returns the empty list that stands for cancel.
        m_previousRunner = GUT_FileDialog::SetRunner([this](const GUT_FileDialog::Request& request) {
            m_requests.push_back(request.kind);
            if (m_choices.empty())
                return QStringList();
            const QString path = m_choices.front();
            m_choices.pop_front();
            return QStringList {path};
        });
    }
    void TearDown() override
    {
        // The installed runner captures this fixture by pointer, so it has to be taken out before
        // the fixture is destroyed.
        GUT_FileDialog::SetRunner(m_previousRunner);
        AppTest::TearDown();
    }

    KVOApplication& StartWithProject()
    {
        KVOApplication& app = Start();
        kvotest::Settle();
        // An ASSERT_ macro returns without a value and so cannot be used in a function that
        // returns a reference. Tests that rely on the document check it again where they need to.
        EXPECT_NE(app.GetWorkingDocument(), nullptr);
        return app;
    }

    // Call it before the action that opens the dialog, since the runner answers at once from the
    // queue. A path nobody takes stays there and would answer a later dialog.
    void Choose(const fs::path& path) { m_choices.push_back(QString::fromStdString(path.string())); }

    // A changed new project saved as `file` through the Save As shortcut.
    void SaveNewProjectAs(KVOApplication& app, const fs::path& file)
    {
        app.GetWorkingDocument()->SetModifiedFlag(true);
        Choose(file);
        // A failed assertion leaves only this helper, not the calling test. Callers therefore
        // check for themselves that the file was written.
        ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
        QTest::keyClick(app.GetMainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        kvotest::Settle();
    }

    // Answers for the coming dialogs, first in, first out.
    std::deque<QString> m_choices;
    // Kinds of the dialogs asked for so far, in order, including the cancelled ones.
    std::vector<GUT_FileDialog::Request::Kind> m_requests;
    // The runner found at set-up, put back by TearDown().
    GUT_FileDialog::Runner m_previousRunner;
};

// Takes one project round the whole cycle: saved under a name, saved onto itself, saved without
// changes, closed, opened again by shortcut, and last opened through a folder. Each stage starts
// from the state the one before it left, so the order matters.
TEST_F(DocumentTest, NewProjectSavedClosedAndOpenedAgain)
{
    KVOApplication& app = StartWithProject();
    const fs::path file = m_folder.path() / "home" / "Documents" / "Walk.plp";
    SaveNewProjectAs(app, file);

    ASSERT_TRUE(fs::is_regular_file(file));
    KVODocument* document = app.GetWorkingDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetTitle(), UT_String(u"Walk"));
    EXPECT_TRUE(kvotest::ShownTitle(*app.GetMainWindow()).endsWith(QStringLiteral(" - Walk")));
    EXPECT_TRUE(Contains(Entries(file, m_folder.path() / "scratch"), "project.plp"));

    // Save As onto its own file keeps the project's files.
    const fs::path working = document->GetProjectFile().workingFolder().utf8();
    // Placed straight into the working folder, where the project's files live while it is open.
    // The target of the Save As is this same project, so the file must come along.
    // SaveAsOverAProjectKeepsNoneOfItsFiles covers the opposite case, a different project at the
    // target.
    Write(working / "drawing.kvo", "a drawing");
    document->SetModifiedFlag(true);
    Choose(file);
    EXPECT_TRUE(document->saveAs());
    EXPECT_TRUE(Contains(Entries(file, m_folder.path() / "scratch"), "drawing.kvo"));
    m_handler.m_texts.clear(); // the dialog's question about replacing the file

    // Save on the unchanged, named project writes nothing and asks nothing.
    const auto written = fs::last_write_time(file);
    m_requests.clear();
    // With nothing to save, save() answers false too. False alone therefore does not tell a
    // failure from an unchanged project; the empty request list and the unchanged file time show
    // which one it was.
    EXPECT_FALSE(document->save());
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(fs::last_write_time(file), written);

    // Close leaves the empty window, where New and Open still work.
    app.OnFileClose();
    kvotest::Settle();
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
    EXPECT_NE(app.GetPhase(), 0);
    EXPECT_FALSE(app.GetMenuBar()->actions().isEmpty());

    Choose(file);
    QTest::keyClick(app.GetMainWindow(), Qt::Key_O, Qt::ControlModifier);
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"Walk"));
    EXPECT_FALSE(app.GetWorkingDocument()->IsModified());
    // Index 0 is the top of the list, the latest project.
    EXPECT_EQ(app.GetRecentFileList()->GetFileSpecIndex(PL_FileSpec(UT_String(file.c_str()))), 0);
    app.GetMainWindow()->grab().save(QString::fromStdString((m_folder.path() / "reopened.png").string()));
    // Set the variable to an existing folder to get a copy of the picture outside the test's own
    // folder.
    if (const char* keep = getenv("PELLAR_KEEP_SCREENSHOTS"))
        app.GetMainWindow()->grab().save(QString::fromUtf8(keep) + QStringLiteral("/reopened.png"));
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_handler.m_texts.empty()) << m_handler.m_texts.front();

    // A ".pld" folder opens the project of its name inside it.
    const fs::path folder = m_folder.path() / "Folder.pld";
    fs::create_directories(folder);
    // The copy holds the saved Walk project under another name. The title expected below is
    // "Folder", so titles come from the file name and not from the contents.
    fs::copy_file(file, folder / "Folder.plp");
    app.fileOpen(PL_FileSpec(UT_String(folder.c_str())));
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"Folder"));
}

// Makes a save fail in three ways on one open project. After each the answer must be false, a
// message must have been shown, the project must still count as modified under its old name, and
// the old file must be the same byte for byte.
TEST_F(DocumentTest, FailedSavesSayNoKeepTheChangesAndTheOldFile)
{
    KVOApplication& app = StartWithProject();
    const fs::path file = m_folder.path() / "Walk.plp";
    SaveNewProjectAs(app, file);
    ASSERT_TRUE(fs::is_regular_file(file));
    const std::string before = Bytes(file);
    Write(m_folder.path() / "plain.txt", "not a folder");

    struct Case
    {
        const char* what;
        fs::path target; // empty: Save to the project's own file
        bool breakWorkingFolder;
    };
    // Nothing can be created under /proc, even with full rights, so the first target is refused
    // for any user. The second lies below plain.txt, which is a regular file and cannot act as a
    // folder. The third has no target and uses save() with a broken working folder.
    const Case cases[] = {
        {"unwritable target", "/proc/Walk.plp", false},
        {"failing pack", m_folder.path() / "plain.txt" / "Walk.plp", false},
        {"store fails", {}, true},
    };
    for (const Case& c : cases) {
        KVODocument* document = app.GetWorkingDocument();
        ASSERT_NE(document, nullptr) << c.what;
        // Needed in each round: an unmodified project makes save() answer false without trying,
        // and the case would pass for the wrong reason.
        document->SetModifiedFlag(true);
        m_handler.m_texts.clear();
        bool saved = true;
        if (c.breakWorkingFolder) {
            // The working folder is replaced by a file: nothing can be
            // written into it, as on a full disk.
            const fs::path working = document->GetProjectFile().workingFolder().utf8();
            fs::rename(working, m_folder.path() / "moved-away");
            // For a path that ends in a separator, parent_path() drops just that separator, so the
            // file takes the very name the folder had.
            Write(working.parent_path(), "in the way");
            saved = document->save();
            // The file has to go before the folder returns, because a folder cannot be renamed
            // onto a regular file.
            fs::remove(working.parent_path());
            fs::rename(m_folder.path() / "moved-away", working);
        } else {
            Choose(c.target);
            saved = document->saveAs();
        }
        EXPECT_FALSE(saved) << c.what;
        EXPECT_TRUE(document->IsModified()) << c.what;
        EXPECT_FALSE(m_handler.m_texts.empty()) << c.what;
        EXPECT_EQ(Bytes(file), before) << c.what;
        // The title shows that a Save As that failed did not move the project to the new name.
        EXPECT_EQ(document->GetTitle(), UT_String(u"Walk")) << c.what;
    }
    // Once the obstacle is gone the same project saves.
    EXPECT_TRUE(app.GetWorkingDocument()->save());
    EXPECT_FALSE(app.GetWorkingDocument()->IsModified());
}

// Checks that a save that failed half way leaves nothing behind that a later open could pick up,
// neither in the packed file nor in the working folder.
TEST_F(DocumentTest, ChangesOfAFailedSaveAreGoneWhenTheProjectIsOpenedAgain)
{
    KVOApplication& app = StartWithProject();
    const fs::path walk = m_folder.path() / "Walk.plp";
    const fs::path run = m_folder.path() / "Run.plp";
    SaveNewProjectAs(app, walk);
    // Run is the open project after this, so each case begins by opening Walk.
    SaveNewProjectAs(app, run);
    ASSERT_TRUE(fs::is_regular_file(walk) && fs::is_regular_file(run));

    struct Case
    {
        const char* what;
        fs::path saveAs; // empty: Save to the project's own file
        fs::path reopened;
    };
    // In the first case Walk is saved onto itself and then opened again. In the second, Walk is
    // saved over Run and Run is opened, which must then show Run's old contents and none of
    // Walk's.
    const Case cases[] = {
        {"save", {}, walk},
        {"save as over another project", run, run},
    };
    for (const Case& c : cases) {
        app.fileOpen(PL_FileSpec(UT_String(walk.c_str())));
        kvotest::Settle();
        KVODocument* document = app.GetWorkingDocument();
        ASSERT_NE(document, nullptr) << c.what;
        // The change: a file of the project too large for the disk once
        // packed.
        Write(fs::path(document->GetProjectFile().workingFolder().utf8()) / "Drawing" / "large.kvd", Noise(256 << 10));
        // Files put into the working folder behind the document's back do not mark it as changed,
        // so the flag is set by hand; without it save() would have nothing to do.
        document->SetModifiedFlag(true);
        m_handler.m_texts.clear();
        bool saved = true;
        {
            // The 256 KiB of noise cannot fit into 96 KiB once packed, so writing the archive
            // breaks off part way. The inner block lifts the limit again before the checks and the
            // reopening, which write files of their own.
            const DiskFullAfter full(96 << 10);
            if (c.saveAs.empty()) {
                saved = document->save();
            } else {
                Choose(c.saveAs);
                saved = document->saveAs();
            }
        }
        ASSERT_FALSE(saved) << c.what;
        ASSERT_FALSE(m_handler.m_texts.empty()) << c.what;

        // The user gives up the changes; the file opens as it is.
        ASSERT_TRUE(app.CloseWorkingDoc(false)) << c.what;
        // For the file just closed, or for the one that was the target of the failed Save As, the
        // contents must come from the archive again and not from a working folder left over from
        // the attempt.
        app.fileOpen(PL_FileSpec(UT_String(c.reopened.c_str())));
        kvotest::Settle();
        ASSERT_NE(app.GetWorkingDocument(), nullptr) << c.what;
        EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(c.reopened.stem().c_str())) << c.what;
        const fs::path working = app.GetWorkingDocument()->GetProjectFile().workingFolder().utf8();
        EXPECT_FALSE(fs::exists(working / "Drawing" / "large.kvd")) << c.what;
        // The archive is unpacked a second time beside the application's working folder, and the
        // two copies of project.plp are compared.
        const fs::path packed = m_folder.path() / "packed";
        ASSERT_TRUE(Contains(Entries(c.reopened, packed), "project.plp")) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
        EXPECT_TRUE(Bytes(working / "project.plp") == Bytes(packed / "project.plp")) << c.what;
    }
}

TEST_F(DocumentTest, SavedProjectWithHistoryIsUnmodifiedAndCarriesItsThumbnail)
{
    KVOApplication& app = StartWithProject();
    EXPECT_TRUE(TB_TemplateMgr::GetInstance()->AreGlobalsLoaded());
    KVODocument* document = app.GetWorkingDocument();
    ASSERT_NE(document->GetSceneSettings(), nullptr);
    EXPECT_EQ(app.GetSceneSettings(), document->GetSceneSettings()) << "the scene views work on the project's settings";
    UT_UndoRedoManager* undo = document->GetAnimationSet()->GetUndoRedoManager();
    // The document has to notice a change through the undo history alone; the modified flag is not
    // set by hand here.
    undo->AddUndo(std::make_unique<Edit>(), UT_String(u"Step"));
    ASSERT_TRUE(document->IsModified());
    const fs::path file = m_folder.path() / "Walk.plp";
    Choose(file);
    ASSERT_TRUE(document->saveAs());
    // The history still holds the step, yet the project counts as unmodified: what matters is the
    // distance from the saved state, not whether there is anything to undo.
    EXPECT_FALSE(document->IsModified()) << "Save As";

    undo->AddUndo(std::make_unique<Edit>(), UT_String(u"Step"));
    ASSERT_TRUE(document->IsModified());
    ASSERT_TRUE(document->save());
    EXPECT_FALSE(document->IsModified()) << "Save";
    // Steps back from the saved state, so the project in memory differs from the file again.
    undo->Undo();
    EXPECT_TRUE(document->IsModified()) << "back before the save";

    const fs::path scratch = m_folder.path() / "scratch";
    const std::vector<std::string> entries = Entries(file, scratch);
    EXPECT_TRUE(Contains(entries, "AddedFiles/addedFilesInfo.afi"));
    ASSERT_TRUE(Contains(entries, "AddedFiles/thumbnailFile.png"));
    const QImage thumbnail(QString::fromStdString((scratch / "AddedFiles" / "thumbnailFile.png").string()));
    EXPECT_EQ(thumbnail.size(), QSize(100, 100));
    EXPECT_EQ(thumbnail.pixel(50, 50), qRgb(255, 255, 255)) << "an empty first cell on white";
    // The preview reads the table of added files from the packed file, so this checks the entry in
    // the list as well as the picture itself.
    EXPECT_NE(KUI_PreviewPrjFile(UT_String(file.c_str())).GetAddedFiles().count(KUI_PreviewPrjFile::_kthumbnailId), 0u);

    // The project as a template of the art library, once however often it
    // was saved.
    ASSERT_TRUE(Contains(entries, "AddedFiles/templateFile.kvt"));
    // The project was saved twice by now, so a second template would show here. The length test
    // comes first because size() - 4 would wrap round for names shorter than four characters.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                  [](const std::string& e) { return e.size() > 4 && e.compare(e.size() - 4, 4, ".kvt") == 0; }),
        1);
    std::ifstream templateFile(scratch / "AddedFiles" / "templateFile.kvt", std::ios::binary);
    std::string signature, version;
    // The template file begins with two strings that each end in a zero byte. With '\0' as
    // delimiter, getline stops at that byte and drops it, so the second call starts at the
    // version.
    std::getline(templateFile, signature, '\0');
    std::getline(templateFile, version, '\0');
    EXPECT_EQ(signature, "Template - Zarvex Technologies, rev 2000");
    EXPECT_EQ(version, "v4.5");
    EXPECT_NE(KUI_PreviewPrjFile(UT_String(file.c_str())).GetAddedFiles().count(KUI_PreviewPrjFile::_ktemplateId), 0u);

    // Answer 2 closes without saving. The undo above left the project modified, so the close does
    // ask.
    m_handler.m_answers = {2};
    app.OnFileClose();
    kvotest::Settle();
    ASSERT_EQ(app.GetWorkingDocument(), nullptr);
    EXPECT_FALSE(TB_TemplateMgr::GetInstance()->AreGlobalsLoaded());
}

// Builds a project file in an older format and checks that neither Save nor Save As writes it
// without a yes. Two lists of answers are in play: m_messageAnswers for the question about the
// format, where 0 is no and 1 is yes, and m_answers for the question on closing, where 1 is save.
TEST_F(DocumentTest, OldFormatProjectAsksBeforeItIsWritten)
{
    KVOApplication& app = StartWithProject();
    SaveNewProjectAs(app, m_folder.path() / "Walk.plp");
    // The same project written in the format of version 57.
    const fs::path working = app.GetWorkingDocument()->GetProjectFile().workingFolder().utf8();
    const fs::path source = m_folder.path() / "old";
    fs::create_directories(source);
    {
        DB_MemFile bytes;
        CPersistentStore store(bytes, false);
        // Set before the header and the animation set are stored, so that the whole file is
        // written under the one version.
        store.SetFileVersion(57);
        DB_FileIO().WriteHeader(store, DB_FileIO::kAnimationSet);
        app.GetWorkingDocument()->GetAnimationSet()->Store(store);
        // The length is passed along because the binary data may hold zero bytes, which would
        // otherwise end the string early.
        Write(source / "project.plp", std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetLength()));
    }
    const fs::path file = m_folder.path() / "Old.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(UT_String(source.c_str()), UT_String(file.c_str())));
    app.fileOpen(PL_FileSpec(UT_String(file.c_str())));
    kvotest::Settle();
    KVODocument* document = app.GetWorkingDocument();
    ASSERT_NE(document, nullptr);
    // Proves that the old file was really opened; after a failed open a new project would be here
    // instead.
    ASSERT_EQ(document->GetAnimationSet()->GetFileVersion(), 57);
    EXPECT_TRUE(document->IsModified()) << "an older format counts as a change";
    const std::string before = Bytes(file);

    // "No" on Save and on Save As: nothing written, still modified, and a
    // close that asked for the save stops.
    const fs::path other = m_folder.path() / "Other.plp";
    m_handler.m_messageAnswers = {0};
    EXPECT_FALSE(document->save());
    m_handler.m_messageAnswers = {0};
    Choose(other);
    EXPECT_FALSE(document->saveAs());
    m_handler.m_messageAnswers = {0};
    // Closing asks twice: first whether to save, answered with save, then about the format,
    // answered with no. The refused save must stop the close.
    m_handler.m_answers = {1};
    app.OnFileClose();
    kvotest::Settle();
    // Compares the pointer, so the document was neither closed nor replaced by another.
    ASSERT_EQ(app.GetWorkingDocument(), document);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Bytes(file), before);
    EXPECT_FALSE(fs::exists(other));

    // "Yes" writes the current format.
    m_handler.m_messageAnswers = {1};
    EXPECT_TRUE(document->save());
    EXPECT_FALSE(document->IsModified());
    EXPECT_NE(Bytes(file), before);
}

// Packs three project files into one archive and finds out which one is opened. Two of them hold
// plain text, so success means b.plp was taken, and a message with a differently titled project
// means another one was.
TEST_F(DocumentTest, OpenTakesTheNewestProjectFileFirstByNameOnEqualTimes)
{
    KVOApplication& app = StartWithProject();
    SaveNewProjectAs(app, m_folder.path() / "Walk.plp");
    const fs::path working = app.GetWorkingDocument()->GetProjectFile().workingFolder().utf8();
    const std::string project = Bytes(working / "project.plp");
    const fs::path source = m_folder.path() / "several";
    // An hour back, so that the file dated five seconds later still lies in the past.
    const auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case
    {
        const char* what;
        std::chrono::seconds bLater; // b.plp's time after the others'
        bool opens;
    };
    // Only "b.plp" is a project: the file opened shows which was chosen.
    const Case cases[] = {
        {"equal times: the first by name, ignoring case", std::chrono::seconds(0), false},
        {"a later file wins over the name order", std::chrono::seconds(5), true},
    };
    for (const Case& c : cases) {
        fs::remove_all(source);
        Write(source / "A.plp", "not a project");
        Write(source / "b.plp", project);
        Write(source / "C.plp", "not a project");
        fs::last_write_time(source / "A.plp", time);
        fs::last_write_time(source / "C.plp", time);
        // With equal times A.plp comes first and the open fails. With five seconds added b.plp is
        // the newest and opens. Zip entries keep times in steps of two seconds, so a gap of five
        // survives packing where a gap of one might not. The times are set after the writes, which
        // would change them.
        fs::last_write_time(source / "b.plp", time + c.bLater);
        // A file of its own for each case: the cache would take an archive
        // of the same size written in the same second for the one before.
        const std::string name = "Several" + std::to_string(&c - cases);
        const fs::path file = m_folder.path() / (name + ".plp");
        ASSERT_TRUE(UT_ZipUnzipUtils::Zip(UT_String(source.c_str()), UT_String(file.c_str()))) << c.what;
        m_handler.m_texts.clear();
        app.fileOpen(PL_FileSpec(UT_String(file.c_str())));
        kvotest::Settle();
        ASSERT_NE(app.GetWorkingDocument(), nullptr) << c.what;
        // A failed open leaves a project with another title, so the title equals the archive's
        // name exactly when b.plp was chosen.
        EXPECT_EQ(app.GetWorkingDocument()->GetTitle() == UT_String(name.c_str()), c.opens) << c.what;
        EXPECT_EQ(m_handler.m_texts.empty(), c.opens) << c.what;
    }
}

// The target of a Save As is replaced as a whole and not merged: files of the project that was
// there before must not turn up in the new one.
TEST_F(DocumentTest, SaveAsOverAProjectKeepsNoneOfItsFiles)
{
    KVOApplication& app = StartWithProject();
    const fs::path file = m_folder.path() / "Walk.plp";
    SaveNewProjectAs(app, file);
    const fs::path working = app.GetWorkingDocument()->GetProjectFile().workingFolder().utf8();
    Write(working / "stray.txt", "of the old project");
    app.GetWorkingDocument()->SetModifiedFlag(true);
    ASSERT_TRUE(app.GetWorkingDocument()->save());
    // Makes sure the stray file really was in the old archive; otherwise its absence at the end
    // would prove nothing.
    ASSERT_TRUE(Contains(Entries(file, m_folder.path() / "scratch"), "stray.txt"));

    m_handler.m_answers = {2};
    app.OnFileNew();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    SaveNewProjectAs(app, file);
    const std::vector<std::string> entries = Entries(file, m_folder.path() / "scratch");
    EXPECT_TRUE(Contains(entries, "project.plp"));
    EXPECT_FALSE(Contains(entries, "stray.txt"));
}

// Goes through the answers to the question on closing: 0 cancels, 1 saves and 2 closes without
// saving.
TEST_F(DocumentTest, CloseQuestionAnswers)
{
    KVOApplication& app = StartWithProject();
    app.GetWorkingDocument()->SetModifiedFlag(true);
    const fs::path file = m_folder.path() / "Kept.plp";

    // Cancel; Save with the dialog cancelled: the project stays open.
    m_handler.m_answers = {0, 1};
    // The first close takes the 0. The second takes the 1 and opens the dialog, which finds no
    // queued path and so counts as cancelled; a save that did not happen must keep the project
    // open.
    app.OnFileClose();
    app.OnFileClose();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_TRUE(app.GetWorkingDocument()->IsModified());
    // One question for each close; the cancelled dialog does not bring up the question again.
    EXPECT_EQ(m_handler.m_questions.size(), 2u);

    // Save with a place: saved, then closed.
    m_handler.m_answers = {1};
    Choose(file);
    app.OnFileClose();
    kvotest::Settle();
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
    EXPECT_TRUE(fs::is_regular_file(file));

    // Don't save closes without writing.
    app.OnFileNew();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    // Marks the new project as changed, so that the close has something to ask about.
    app.GetWorkingDocument()->SetModifiedFlag(true);
    m_handler.m_answers = {2};
    app.OnFileClose();
    kvotest::Settle();
    EXPECT_EQ(app.GetWorkingDocument(), nullptr);
}

TEST_F(DocumentTest, ReloadKeepsTheModifiedState)
{
    KVOApplication& app = StartWithProject();
    SaveNewProjectAs(app, m_folder.path() / "Walk.plp");
    // Both states are tried on the same named project. With true, the reload must not turn unsaved
    // changes into saved ones, and with false it must not mark the project as changed.
    for (const bool modified : {true, false}) {
        app.GetWorkingDocument()->SetModifiedFlag(modified);
        app.ReloadCurrentDocument();
        kvotest::Settle();
        ASSERT_NE(app.GetWorkingDocument(), nullptr) << modified;
        EXPECT_EQ(app.GetWorkingDocument()->IsModified(), modified);
        EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"Walk"));
    }
    // Neither reload may show a message, not even with unsaved changes.
    EXPECT_TRUE(m_handler.m_texts.empty());
}

TEST_F(DocumentTest, TemporarySaveLeavesNoStalePackedProjectsInTheTemporaryFolder)
{
    KVOApplication& app = StartWithProject();
    SaveNewProjectAs(app, m_folder.path() / "Walk.plp");
    const fs::path temporary = UT_ProductTempFolder().utf8();
    // The three files mark the limits of the clean-up: a packed project at the top of the folder
    // goes, while a file of another type and a packed project in a subfolder stay.
    Write(temporary / "Stale.plp", "left over");
    Write(temporary / "notes.txt", "not a project");
    Write(temporary / "inner" / "Deep.plp", "below the top");
    app.GetWorkingDocument()->SetModifiedFlag(true);
    app.ReloadCurrentDocument();
    kvotest::Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_EQ(app.GetWorkingDocument()->GetTitle(), UT_String(u"Walk"));
    EXPECT_FALSE(fs::exists(temporary / "Stale.plp"));
    EXPECT_TRUE(fs::exists(temporary / "notes.txt"));
    EXPECT_TRUE(fs::exists(temporary / "inner" / "Deep.plp"));
    // The user's own file lies outside the temporary folder and must outlive the reload.
    EXPECT_TRUE(fs::exists(m_folder.path() / "Walk.plp"));
}

TEST_F(DocumentTest, SavedProjectsJoinRecentFilesUnderTheirNames)
{
    KVOApplication& app = StartWithProject();
    // Save of a new project asks where, as Save As does.
    const fs::path walk = m_folder.path() / "home" / "Documents" / "Walk.plp";
    app.GetWorkingDocument()->SetModifiedFlag(true);
    Choose(walk);
    ASSERT_TRUE(kvotest::ShowActive(*app.GetMainWindow()));
    QTest::keyClick(app.GetMainWindow(), Qt::Key_S, Qt::ControlModifier);
    kvotest::Settle();
    ASSERT_TRUE(fs::is_regular_file(walk));
    const fs::path run = m_folder.path() / "Run.plp";
    // Saved second, so it is expected above Walk in the list.
    SaveNewProjectAs(app, run);
    ASSERT_TRUE(fs::is_regular_file(run));
    // A Save As that fails lists nothing.
    SaveNewProjectAs(app, "/proc/Fail.plp");

    KVO_RecentFileList* recent = app.GetRecentFileList();
    // The count of two also shows that the failed Save As to /proc was not added.
    ASSERT_EQ(recent->GetCount(), 2);
    EXPECT_EQ(recent->GetFileSpec(0), PL_FileSpec(UT_String(run.c_str())));
    EXPECT_EQ(recent->GetFileSpec(1), PL_FileSpec(UT_String(walk.c_str())));
    QMenu* menu = recent->GetMenu();
    ASSERT_NE(menu, nullptr);
    // The entries are read while the menu is open, so that any filled in on showing are there too.
    // They are expected without folder and extension.
    menu->popup(QPoint(20, 20));
    kvotest::Settle();
    QStringList items;
    for (const QAction* item : menu->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    menu->close();
    EXPECT_EQ(items,
        (QStringList {
            QStringLiteral("Run"), QStringLiteral("Walk"), QStringLiteral("-"), QStringLiteral("Clear Menu")}));
}

TEST_F(DocumentTest, WindowShowsUnsavedChangesUntilSaved)
{
    KVOApplication& app = StartWithProject();
    SaveNewProjectAs(app, m_folder.path() / "Walk.plp");
    KVOMainWindow& window = *app.GetMainWindow();
    // Reads the title afresh on each call, so one name serves for the checks before and after each
    // step.
    const auto shown = [&window] { return kvotest::ShownTitle(window); };
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(shown(), QStringLiteral("Pellar - Walk"));

    // A change made by a command, then any key the user presses.
    UT_UndoRedoManager& undo = *app.GetWorkingDocument()->GetAnimationSet()->GetUndoRedoManager();
    // Lives on the stack and is only lent to ExecuteCommand(). What Execute() returns is a
    // separate object.
    Edit edit;
    ASSERT_TRUE(undo.ExecuteCommand(&edit, UT_String(u"Edit")));
    QTest::keyClick(&window, Qt::Key_Shift);
    kvotest::Settle();
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(shown(), QStringLiteral("Pellar - Walk*"));

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    kvotest::Settle();
    EXPECT_FALSE(app.GetWorkingDocument()->IsModified());
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(shown(), QStringLiteral("Pellar - Walk"));

    // Undoing past the saved state is a change again; redoing returns to it.
    app.GetWorkingDocument()->undo();
    // No key press and no Settle() come between here: undo() and redo() of the document must bring
    // the window up to date themselves.
    EXPECT_TRUE(window.isWindowModified());
    app.GetWorkingDocument()->redo();
    EXPECT_FALSE(window.isWindowModified());

    // Closing leaves only the application's name, unmarked.
    ASSERT_TRUE(app.CloseWorkingDoc(false));
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(shown(), QStringLiteral("Pellar"));
}

// Opens four files that fail for different reasons: text that is no archive, an archive with no
// entries, an archive without a project in it, and a path where nothing exists. The first three
// share one message and the last has its own. Each must end with an unmodified new project, not
// with an empty window.
TEST_F(DocumentTest, FailedOpensFallBackToANewProject)
{
    KVOApplication& app = StartWithProject();
    Write(m_folder.path() / "Broken.plp", "this is no archive");
    // The end record of a zip archive without entries.
    Write(m_folder.path() / "Empty.plp", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // The end record above is four signature bytes and eighteen zeros, 22 bytes in all. This
    // folder makes the next case: an archive that unpacks well but holds no project file.
    Write(m_folder.path() / "foreign" / "readme.txt", "no project here");
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(
        UT_String((m_folder.path() / "foreign").c_str()), UT_String((m_folder.path() / "Foreign.plp").c_str())));
    const fs::path missing = m_folder.path() / "Missing.plp";
    struct Case
    {
        fs::path file;
        std::string says;
    };
    const std::string damaged = "cannot be opened: it is damaged, or it is not a project.";
    const Case cases[] = {
        {m_folder.path() / "Broken.plp", damaged},
        {m_folder.path() / "Empty.plp", damaged},
        {m_folder.path() / "Foreign.plp", damaged},
        {missing, "cannot be found."},
    };
    for (const auto& [file, says] : cases) {
        const PL_FileSpec spec(UT_String(file.c_str()));
        // Listed first on purpose, so that the index of -1 below shows that the failed open took
        // the entry out.
        app.GetRecentFileList()->Add(spec);
        m_handler.m_texts.clear();
        app.fileOpen(spec);
        kvotest::Settle();
        // Exactly one message for each failure. The assertion also guards the call of front() that
        // follows.
        ASSERT_EQ(m_handler.m_texts.size(), 1u) << file;
        EXPECT_EQ(m_handler.m_texts.front(),
            "The " + std::string(file == missing ? "project" : "file") + " “" + file.string() + "” " + says)
            << file;
        EXPECT_EQ(app.GetRecentFileList()->GetFileSpecIndex(spec), -1) << file;
        ASSERT_NE(app.GetWorkingDocument(), nullptr) << file;
        // An unmodified project lets the next round open its file without a question about unsaved
        // changes.
        EXPECT_FALSE(app.GetWorkingDocument()->IsModified());
    }
}

TEST_F(DocumentTest, OpeningAtTheFirstLevelListsNoOldBackgrounds)
{
    KVOApplication& app = StartWithProject();
    // The exposure sheet shows cell thumbnails, and that is no change.
    const PR_UserColorSettings* display = app.GetWorkingDocument()->GetAnimationSet()->GetTimelineSettings();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->m_showThumbnail);
    EXPECT_FALSE(display->IsModified());
    EXPECT_FALSE(app.GetWorkingDocument()->IsModified());

    const fs::path file = m_folder.path() / "Walk.plp";
    SaveNewProjectAs(app, file);
    DS_BkgAutoExtention* backgrounds = DS_BkgAutoExtention::GetInstance();
    // Opening at phase 2 must leave the list of backgrounds alone, and opening at phase 1 must
    // empty it.
    for (const KVOApplication::Phase phase : {2, 1}) {
        // A planted level, set again in each round, so that an empty list can only come from the
        // opening.
        backgrounds->SetLevels({77});
        app.SetPhase(phase);
        app.fileOpen(PL_FileSpec(UT_String(file.c_str())));
        kvotest::Settle();
        ASSERT_NE(app.GetWorkingDocument(), nullptr) << phase;
        EXPECT_EQ(backgrounds->GetLevels().empty(), phase == 1) << phase;
    }
    EXPECT_TRUE(backgrounds->IsRegistered());
    // A new project at the first level starts with no background listed
    // and the list following it.
    backgrounds->SetLevels({77});
    // Taken off first, so that being registered afterwards shows that the new project did it.
    backgrounds->UnRegister();
    app.OnFileNew();
    kvotest::Settle();
    EXPECT_TRUE(backgrounds->GetLevels().empty());
    EXPECT_TRUE(backgrounds->IsRegistered());
    // The instance is shared by the whole process, so the planted state is cleared for whatever
    // runs next.
    backgrounds->Clear();
}

// Packs a hand-written list with four entries of which one may be taken. The others point above
// the folder with "..", give an absolute path, or have an empty identifier.
TEST_F(DocumentTest, AddedFilesListTakesOnlyFilesOfItsFolder)
{
    Start();
    kvotest::Settle();
    const fs::path source = m_folder.path() / "source";
    Write(source / "project.plp", "x");
    Write(source / "AddedFiles" / "thumbnailFile.png", "png");
    // The file exists, so its entry is refused for where it lies and not because it is missing.
    Write(source / "secret.txt", "outside");
    Write(source / "AddedFiles" / "addedFilesInfo.afi",
        "<!DOCTYPE addedFilesInfo><addedFiles>"
        "<addedFile identificator=\"thumbnailFile\" relativePath=\"thumbnailFile.png\"/>"
        "<addedFile identificator=\"templateFile\" relativePath=\"../secret.txt\"/>"
        "<addedFile identificator=\"colors\" relativePath=\"/etc/hostname\"/>"
        "<addedFile identificator=\"\" relativePath=\"thumbnailFile.png\"/>"
        "</addedFiles>");
    const fs::path file = m_folder.path() / "Listed.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(UT_String(source.c_str()), UT_String(file.c_str())));

    const KUI_PreviewPrjFile project(UT_String(file.c_str()), false);
    ASSERT_EQ(project.GetAddedFiles().size(), 1u);
    EXPECT_NE(project.thumbnailFilePath().ToQString().indexOf(QStringLiteral("AddedFiles/thumbnailFile.png")), -1);
    EXPECT_TRUE(project.templateFilePath().empty());
    // The list is read even though the project itself does not count as valid.
    EXPECT_FALSE(project.IsValid());

    // A malformed list gives an empty table.
    Write(fs::path(project.addedFilesFolder().utf8()) / "addedFilesInfo.afi", "<addedFiles><addedFile");
    // Copied because project is const and LoadAddedFilesInfo() changes the object.
    KUI_PreviewPrjFile reread = project;
    reread.LoadAddedFilesInfo();
    EXPECT_TRUE(reread.GetAddedFiles().empty());
}

TEST(KUI_ProjectFileBuilder, FilterMatchesWholePathsCaseSensitively)
{
    struct Case
    {
        const char16_t* pattern;
        const char16_t* path;
        bool match;
    };
    const Case cases[] = {
        {u"*.plp", u"/a/b/Walk.plp", true},
        {u"*.plp", u"/a/b/Walk.PLP", false},
        {u"/a/*", u"/a/b/c.plp", true},
        {u"/a/?.plp", u"/a/b.plp", true},
        {u"/a/?.plp", u"/a/bc.plp", false},
        {u"*", u"", true},
        {u"**a*b*c", u"xxaxxbxxcx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KUI_ProjectFileBuilder::WildcardMatch(UT_String(c.pattern), UT_String(c.path)), c.match)
            << UT_String(c.pattern).utf8() << " " << UT_String(c.path).utf8();
    std::vector<KUI_PreviewPrjFile> files {
        KUI_PreviewPrjFile(UT_String(u"/a/Walk.plp")), KUI_PreviewPrjFile(UT_String(u"/a/Run.PLP"))};
    // The list is filtered in place, and Run.PLP drops out because of its capitals.
    KUI_ProjectFileBuilder::ApplyFilter(files, {UT_String(u"*.plp")});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.front().filePath(), UT_String(u"/a/Walk.plp"));
    // No patterns at all means that nothing matches: the list is emptied and not left as it was.
    KUI_ProjectFileBuilder::ApplyFilter(files, {});
    EXPECT_TRUE(files.empty());
}

} // namespace

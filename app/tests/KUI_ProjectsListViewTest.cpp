/*
 * Checks the project list views against real archives packed into a temporary folder. A list shows
 * either what a folder holds or files added one by one, and in both cases the patterns of
 * SetFilter() decide which of them become rows. Previews come from the archive itself or from an
 * unpacked copy that is still current. Drops, drags, keys and menus are simulated with events, and
 * the signals are counted by spies. The configuration and the cache of unpacked copies are
 * process-wide, so the fixture sets and clears them around each test.
 */
#include "KUI_ProjectsListView.h"
#include "KUI_MyFavouritesListView.h"

#include "GUT_TestApp.h"
#include "QZConfig.h"
#include "RM_CoreResource.h"
#include "TestTempDir.h"
#include "UT_UnzipMgr.h"
#include "UT_ZipUnzipUtils.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, since ofstream does not. The stream is a temporary and
// closes at the end of the statement, so the file is complete when it gets packed; binary mode
// keeps the bytes as given.
void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

UT_String Path(const fs::path& path)
{
    return UT_String(QString::fromStdString(path.string()));
}

// Converted to one fixed format because QImage treats images of different formats as unequal even
// when they look the same.
QImage ErrorImage()
{
    return QImage(
        RM_CoreResource::RM_GetResourcePath(UT_String(u"icons/TemplateBrowserLib/large_error.png")).ToQString())
        .convertToFormat(QImage::Format_ARGB32);
}

// The thumbnails are filled with a single colour, so the middle pixel, (50, 50) at 100 x 100, is
// enough to tell which picture was read.
QRgb Centre(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(image.width() / 2, image.height() / 2);
}

class ProjectListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guttest::Application();
        UT_Config::Register(new QZConfig);
    }
    void TearDown() override
    {
        // Without this, a copy unpacked by one test could still be in the cache during the next.
        UT_UnzipMgr::GetInstance()->ClearCache();
        UT_Config::Register(nullptr);
    }

    // A packed project with a 100 x 100 thumbnail of `colour` and, when
    // asked, a template: what a saved project holds for the lists.
    fs::path Project(const std::string& name, QColor colour, bool withTemplate = true)
    {
        // Lies beside the "projects" folder, not in it, so a list of that folder finds the
        // archives and not their sources.
        const fs::path source = m_folder.path() / ("src-" + name);
        fs::create_directories(source / "AddedFiles");
        Write(source / "project.plp", "animation set");
        QImage thumbnail(100, 100, QImage::Format_ARGB32);
        thumbnail.fill(colour);
        thumbnail.save(QString::fromStdString((source / "AddedFiles" / "thumbnailFile.png").string()));
        std::string list = "<!DOCTYPE addedFilesInfo><addedFiles>"
                           "<addedFile identificator=\"thumbnailFile\" relativePath=\"thumbnailFile.png\"/>";
        // The template is both written and named in the list of added files, or neither. A project
        // without one has no valid preview, which the tests use as a refusal case.
        if (withTemplate) {
            Write(source / "AddedFiles" / "templateFile.kvt", "template");
            list += "<addedFile identificator=\"templateFile\" relativePath=\"templateFile.kvt\"/>";
        }
        Write(source / "AddedFiles" / "addedFilesInfo.afi", list + "</addedFiles>");
        const fs::path file = m_folder.path() / "projects" / name;
        fs::create_directories(file.parent_path());
        // EXPECT and not ASSERT: the latter returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(UT_ZipUnzipUtils::Zip(Path(source), Path(file)));
        return file;
    }

    // The caller owns the result. Drag and drop events just point to it, so it has to outlive
    // them.
    static QMimeData* Urls(const QList<QUrl>& urls)
    {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    // Sources, archives and stray files of a test all lie below this folder.
    pellar::test::TestTempDir m_folder;
};

TEST_F(ProjectListsTest, FolderListsItsProjectsFromTheArchivesUnpackingNothing)
{
    // Packed before "Amber", so the order expected below can't be the order of creation.
    const fs::path blue = Project("blue.plp", Qt::blue);
    Project("Amber.plp", QColor(255, 160, 0));
    // Starts with the signature of a zip entry but has no archive behind it. Such a file still
    // gets a row, with the error picture and an invalid preview.
    Write(m_folder.path() / "projects" / "damaged.plp", "PK\x03\x04 not an archive");
    Write(m_folder.path() / "projects" / "notes.txt", "no project");

    KUI_ProjectsListView list(nullptr, true, "projects");
    list.SetFilter({UT_String(u"*.plp")});
    EXPECT_EQ(list.count(), 0); // no folder yet: nothing to list
    list.SetDataFromPath(Path(m_folder.path() / "projects"));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Amber"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("blue"));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("damaged"));
    EXPECT_EQ(list.iconSize(), QSize(50, 50));
    // Three previews have been made by now, yet no unpacked copy is registered.
    EXPECT_TRUE(UT_UnzipMgr::GetInstance()->GetEntries().empty());

    EXPECT_EQ(Centre(list.projectItem(1)->thumbnail()), QColor(Qt::blue).rgba());
    EXPECT_EQ(list.projectItem(2)->thumbnail(), ErrorImage());
    EXPECT_TRUE(KUI_ProjectsListViewItem::ReadPreview(Path(blue)).IsValid());
    EXPECT_FALSE(list.GetShownFiles()[2].IsValid());
    EXPECT_TRUE(list.GetShownFiles()[0].IsValid());

    // The current row stays where it was while it exists, else the first.
    list.setCurrentRow(2);
    // "notes" sorts last, so row 2 exists before and after and stays current.
    list.SetFilter({UT_String(u"*.plp"), UT_String(u"*.txt")});
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.currentRow(), 2);
    // In folder mode the pattern is matched against the file name: "b*" finds blue.plp although
    // its full path begins otherwise. One row is left, so row 2 gives way to row 0.
    list.SetFilter({UT_String(u"b*")});
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.currentRow(), 0);

    // Folder mode for good: explicit files are ignored.
    QSignalSpy added(&list, &KUI_ProjectsListView::ItemAdd);
    list.AddProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(blue)));
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(list.GetExplicitFiles().empty());

    // A folder that does not exist empties the list instead of keeping the old rows.
    list.SetDataFromPath(Path(m_folder.path() / "missing"));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ProjectListsTest, ACurrentUnpackedCopyIsReadInPlaceOfTheArchive)
{
    const fs::path file = Project("p.plp", Qt::red);
    // Making this object unpacks the project, which gives the copy to be changed. It stays alive
    // to the end of the test.
    const KUI_PreviewPrjFile unpacked(Path(file), false);
    QImage green(100, 100, QImage::Format_ARGB32);
    green.fill(Qt::green);
    // Copy and archive now differ, green against red, so the colour tells which of them was read.
    ASSERT_TRUE(green.save(unpacked.thumbnailFilePath().ToQString()));

    QImage thumbnail;
    KUI_ProjectsListViewItem::ReadPreview(Path(file), &thumbnail);
    EXPECT_EQ(Centre(thumbnail), QColor(Qt::green).rgba()) << "the current copy";

    // A changed file makes the copy stale: the archive answers again.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    KUI_ProjectsListViewItem::ReadPreview(Path(file), &thumbnail);
    EXPECT_EQ(Centre(thumbnail), QColor(Qt::red).rgba()) << "the archive";
}

TEST_F(ProjectListsTest, ExplicitFilesAreValidPreviewsEachOnceAndFiltered)
{
    const fs::path one = Project("one.plp", Qt::red);
    const fs::path two = Project("two.plp", Qt::blue);
    const fs::path bare = Project("bare.plp", Qt::gray, false);
    KUI_MyFavouritesListView list(nullptr, true, "favourites");
    QSignalSpy added(&list, &KUI_ProjectsListView::ItemAdd);
    QSignalSpy removed(&list, &KUI_ProjectsListView::ItemRemoved);

    list.AddProjectFile(KUI_PreviewPrjFile(Path(one), false));
    // The same file a second time, through the other way of making a preview: it must not be added
    // again. The file without a template is turned down too, so four calls give two additions.
    list.AddProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(one)));
    list.AddProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(bare)));
    list.AddProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(two)));
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(list.GetExplicitFiles().size(), 2u);
    // The files are held all the same; they just have no row until a pattern lets them through.
    EXPECT_EQ(list.count(), 0) << "no patterns keep nothing";
    EXPECT_TRUE(list.WillBeFiltred(list.GetExplicitFiles()[0]));

    // The pattern contains a slash, so explicit files are matched by their path and not by the
    // bare name.
    list.SetFilter({UT_String(u"*/two.plp")});
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("two"));
    list.SetFilter({UT_String(u"*.plp")});
    EXPECT_EQ(list.count(), 2);

    // The preview is read anew, so the entry to remove is found by its file and not by object
    // identity.
    list.RemoveProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(one)));
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("two"));
}

TEST_F(ProjectListsTest, FavouritesTakeDropsOfValidLocalProjectsOnly)
{
    const fs::path valid = Project("valid.plp", Qt::red);
    const fs::path bare = Project("bare.plp", Qt::gray, false);
    Write(m_folder.path() / "damaged.plp", "garbage");
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString(valid.string()));
    // One drop and whether it must be taken. The ftp case carries the path of the valid project,
    // so nothing but its scheme and host can be the reason to refuse it. In the mixed case one
    // usable file is enough for the drop to be accepted.
    struct Case
    {
        const char* what;
        QList<QUrl> urls;
        bool withPatterns;
        bool accepted;
    } cases[] = {
        {"a valid project", {local}, true, true},
        {"no patterns", {local}, false, false},
        {"a remote URL", {QUrl(QStringLiteral("https://example.org/valid.plp"))}, true, false},
        {"an other scheme", {QUrl(QStringLiteral("ftp://host") + local.path())}, true, false},
        {"no template", {QUrl::fromLocalFile(QString::fromStdString(bare.string()))}, true, false},
        {"a damaged file", {QUrl::fromLocalFile(QString::fromStdString((m_folder.path() / "damaged.plp").string()))},
            true, false},
        {"one good among bad", {QUrl(QStringLiteral("https://example.org/x.plp")), local}, true, true},
        {"no URLs", {}, true, false},
    };
    for (const Case& c : cases) {
        // A new list for each case, as a file already taken would not be added a second time.
        KUI_MyFavouritesListView list(nullptr, true, "favourites");
        if (c.withPatterns)
            list.SetFilter({UT_String(u"*.plp")});
        QSignalSpy added(&list, &KUI_ProjectsListView::ItemAdd);
        std::unique_ptr<QMimeData> data(Urls(c.urls));
        // A path given as plain text, even with a fitting extension, must not stand in for a URL.
        if (c.urls.isEmpty())
            data->setText(QStringLiteral("/some/file.plp"));
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Drag events of a scrolling view arrive at its viewport. Enter, move and drop are checked
        // one by one, because each event carries its own accepted flag.
        QApplication::sendEvent(list.viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
        QDragMoveEvent move(at, Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        EXPECT_EQ(move.isAccepted(), c.accepted) << c.what;
        QDropEvent drop(QPointF(at), Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.what;
        // The mixed case brings two URLs but also expects one addition: the remote one is skipped.
        EXPECT_EQ(added.count(), c.accepted ? 1 : 0) << c.what;
        if (c.accepted) {
            // A link leaves the project with its source; the favourites merely refer to the file.
            EXPECT_EQ(drop.dropAction(), Qt::LinkAction) << c.what;
            EXPECT_EQ(list.count(), 1) << c.what;
        }
    }
    // The plain project list takes nothing.
    KUI_ProjectsListView plain(nullptr, true, "projects");
    plain.SetFilter({UT_String(u"*.plp")});
    std::unique_ptr<QMimeData> data(Urls({local}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::LinkAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plain.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// The platform's drag loop cannot run offscreen: the drag ends as the test
// says, and what it carried is kept.
template <class List> class EndedDrag : public List
{
public:
    using List::List;
    // What the view is told about the end of the drag. IgnoreAction means that no target took it.
    Qt::DropAction m_result = Qt::IgnoreAction;
    QList<QUrl> m_urls;
    Qt::DropActions m_offered;
    QPoint m_hotSpot;
    int m_drags = 0;

protected:
    // Takes the place of the blocking drag loop. The contents are read out first, since the drag
    // object does not outlive the test.
    Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions offered) override
    {
        ++m_drags;
        m_urls = drag->mimeData()->urls();
        m_offered = offered;
        m_hotSpot = drag->hotSpot();
        // Deferred, so the caller may still use the drag after this returns; it goes when the
        // event loop next handles deferred deletions.
        drag->deleteLater();
        return m_result;
    }
};

// Presses on a row's item and drags it far enough to start a drag.
template <class List> void DragRow(List& list, int row)
{
    QCoreApplication::processEvents(); // lays the items out
    // Relative to the viewport, which is also where the events go.
    const QPoint from = list.visualItemRect(list.item(row)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The first move, still on the pressed item, makes ready to drag.
    QTest::mouseMove(list.viewport(), from + QPoint(1, 0));
    // 20 pixels beyond the distance at which Qt regards a pressed move as a drag.
    QTest::mouseMove(list.viewport(), from + QPoint(QApplication::startDragDistance() + 20, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
}

TEST_F(ProjectListsTest, DraggedOutFavouritesStayOnlyWhereTaken)
{
    const fs::path one = Project("one.plp", Qt::red);
    const fs::path two = Project("two.plp", Qt::blue);
    struct Case
    {
        // `left` is the number of favourites expected to remain of two: a drag that a target took
        // keeps both, one that nobody took removes the dragged entry.
        Qt::DropAction result;
        int left;
    } cases[] = {{Qt::LinkAction, 2}, {Qt::IgnoreAction, 1}};
    for (const Case& c : cases) {
        EndedDrag<KUI_MyFavouritesListView> list(nullptr, true, "favourites");
        list.resize(300, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.SetFilter({UT_String(u"*.plp")});
        list.AddProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(one)));
        list.AddProjectFile(KUI_ProjectsListViewItem::ReadPreview(Path(two)));
        QSignalSpy removed(&list, &KUI_ProjectsListView::ItemRemoved);
        list.m_result = c.result;
        DragRow(list, 0);
        ASSERT_EQ(list.m_drags, 1);
        EXPECT_EQ(list.m_urls, QList<QUrl>({QUrl::fromLocalFile(QString::fromStdString(one.string()))}));
        EXPECT_EQ(list.m_offered, Qt::LinkAction);
        // The middle of a 100 x 100 thumbnail.
        EXPECT_EQ(list.m_hotSpot, QPoint(50, 50));
        EXPECT_EQ(list.count(), c.left);
        // One removal signal per vanished row: 2 - 2 = 0 after a link, 2 - 1 = 1 after an ignored
        // drag.
        EXPECT_EQ(removed.count(), 2 - c.left);
    }
    // The plain list keeps what it shows whatever the drag ended with.
    EndedDrag<KUI_ProjectsListView> plain(nullptr, true, "projects");
    plain.resize(300, 200);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    plain.SetFilter({UT_String(u"*.plp")});
    plain.SetDataFromPath(Path(m_folder.path() / "projects"));
    DragRow(plain, 1);
    EXPECT_EQ(plain.m_drags, 1);
    EXPECT_EQ(plain.count(), 2);
    // A list made without drags starts none.
    EndedDrag<KUI_ProjectsListView> still(nullptr, false, "still");
    still.resize(300, 200);
    still.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&still));
    still.SetFilter({UT_String(u"*.plp")});
    still.SetDataFromPath(Path(m_folder.path() / "projects"));
    DragRow(still, 0);
    EXPECT_EQ(still.m_drags, 0);
}

TEST_F(ProjectListsTest, KeysClicksAndMenusNameTheCurrentProject)
{
    Project("one.plp", Qt::red);
    Project("two.plp", Qt::blue);
    KUI_ProjectsListView list(nullptr, true, "projects");
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SetFilter({UT_String(u"*.plp")});
    list.SetDataFromPath(Path(m_folder.path() / "projects"));
    list.setCurrentRow(1);
    QSignalSpy returns(&list, &KUI_ProjectsListView::returnPressed);
    QSignalSpy deletes(&list, &KUI_ProjectsListView::deletePressed);
    QSignalSpy doubles(&list, &KUI_ProjectsListView::mouseDoubleClicked);
    QSignalSpy menus(&list, &KUI_ProjectsListView::contextMenuRequested);

    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Delete);
    // Backspace counts as a deletion too, hence two signals from two different keys.
    QTest::keyClick(&list, Qt::Key_Backspace);
    ASSERT_EQ(returns.count(), 1);
    EXPECT_EQ(returns[0][0].value<KUI_ProjectsListViewItem*>(), list.projectItem(1));
    ASSERT_EQ(deletes.count(), 2);
    EXPECT_EQ(deletes[1][0].value<KUI_ProjectsListViewItem*>(), list.projectItem(1));

    QCoreApplication::processEvents(); // lays the items out
    const QPoint first = list.visualItemRect(list.item(0)).center();
    // A double click is a click and a second press.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, first);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles[0][0].value<KUI_ProjectsListViewItem*>(), list.projectItem(0));

    // Carries the position twice, local to the viewport and global; the signal's second argument
    // has to be the global one.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, first, list.viewport()->mapToGlobal(first));
    QApplication::sendEvent(list.viewport(), &menu);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus[0][1].toPoint(), list.viewport()->mapToGlobal(first));

    list.selectAll();
    EXPECT_EQ(list.selectedItems().size(), 2);
    // Cleared before the mode changes, so that a selection found afterwards could only come from
    // the second selectAll(), which Qt ignores in single selection mode.
    list.clearSelection();
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.selectAll();
    EXPECT_TRUE(list.selectedItems().isEmpty());

    // Saves a picture for viewing when the variable is set; nothing is compared with it.
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"))
        list.grab().save(QString::fromUtf8(folder) + QStringLiteral("/projects_list.png"));
}

} // namespace

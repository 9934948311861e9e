/*
 * Checks the tutorial catalogues from the XML file to the opened page. The fixture gives each test
 * its own resources and tutorials folders and catches the web and file addresses that would go to
 * the desktop, so a test can compare the exact list of what was opened. The first tests read
 * catalogues written on the spot, the next ones fill and trigger the menu built from them, and the
 * last ones hold the shipped catalogue and help pages to the same rules. Files have to be written
 * before a catalogue is read, since entries without an existing target are dropped.
 */
#include "SU_Tutorials.h"
#include "GUT_TestApp.h"
#include "GUT_TutorialsMenuHandler.h"
#include "SU_TestSupport.h"
#include "TestTempDir.h"

#include <QDesktopServices>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes the addresses the desktop would open, by scheme.
class UrlOpener : public QObject
{
    Q_OBJECT

public:
    // In the order of opening, whatever the scheme, so tests can compare sequence and number at
    // once.
    QList<QUrl> m_urls;

public Q_SLOTS:
    // Looked up by name by QDesktopServices, hence a slot with a single QUrl.
    void Open(const QUrl& url) { m_urls << url; }
};

class TutorialsTest : public guttest::GuiTest
{
protected:
    // The configuration supplies the file names that targets are resolved with, and the private
    // folder keeps written catalogues away from the shipped ones.
    void SetUp() override
    {
        GuiTest::SetUp();
        UT_Config::Register(new sutest::ResourceConfig);
        m_resources = sutest::UsePrivateResources(m_folder.path());
        m_tutorials = QString::fromStdString((m_folder.path() / "Tutorials").string());
        // Only these three schemes are caught; an address of another scheme would not reach
        // m_opener.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opener, "Open");
    }
    void TearDown() override
    {
        // The handlers are process-wide and point at a member of the fixture, so they go before it
        // does.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // A test may have switched the default locale to French. The C locale is not French, so
        // the next catalogue is read as "en" again.
        QLocale::setDefault(QLocale::c());
        UT_Config::Register(nullptr);
        GuiTest::TearDown();
    }
    QString Catalogue(const QString& name, const QByteArray& body)
    {
        // The menu handler finds the catalogues written here without being given their paths, so
        // the folder name matters.
        const QString path = m_resources + QStringLiteral("/add-ons/") + name;
        sutest::WriteFile(path, body);
        return path;
    }

    pellar::test::TestTempDir m_folder;
    QString m_resources;
    QString m_tutorials;
    UrlOpener m_opener;
};

// Keeps catalogue order, so comparing the result checks filtering and sequence together.
std::vector<std::string> Captions(const SU_Tutorials& catalogue)
{
    std::vector<std::string> captions;
    for (int i = 0; i < catalogue.count(); ++i)
        captions.push_back(catalogue.tutorial(i)->caption().utf8());
    return captions;
}

// Reads one catalogue twice, in English and in French, and checks which entries survive, how their
// targets, icons and tooltips come out and how ids are given.
TEST_F(TutorialsTest, CatalogueKeepsTheEntriesOfTheLanguageWithTheirTargetsIconsAndTooltips)
{
    sutest::WriteFile(m_resources + QStringLiteral("/help/page.html"), "page");
    sutest::WriteFile(m_resources + QStringLiteral("/English.lproj/help/full/wwhelp.htm"), "help");
    sutest::WriteFile(m_tutorials + QStringLiteral("/lesson.txt"), "lesson");
    // Twice as wide as an icon may be: 32 x 16 has to shrink to 16 x 8 with its proportions kept,
    // while the 16 x 16 picture below stays as it is.
    sutest::WriteImage(m_resources + QStringLiteral("/icons/wide.png"), 32, 16);
    sutest::WriteImage(m_tutorials + QStringLiteral("/square.png"), 16, 16);
    // The last five tutorials have to go: one has no caption, one names a file that does not
    // exist, "ftp" and upper-case "HTTPS" are neither web addresses nor files, and the nested one
    // is no direct child of the root. The general name stands first, so that the name for the
    // language can replace it.
    const QString path = Catalogue(QStringLiteral("basics.xml"), R"(<catalogue>
  <name>Basics</name>
  <name lang="fr">Les bases</name>
  <name lang="en">Basics EN</name>
  <tutorial><caption>Web</caption><target>https://example.org/a</target></tutorial>
  <tutorial lang="en"><caption>English only</caption><target>http://example.org/en</target>
    <tooltip>  Say <b>hi</b>  </tooltip></tutorial>
  <tutorial lang="fr"><caption>Fran&#231;ais</caption><target>https://example.org/fr</target></tutorial>
  <tutorial><caption>Res</caption><target>$RES/help/page.html</target><icon>$RES/icons/wide.png</icon></tutorial>
  <tutorial><caption>Tuto</caption><target>$TUTO/lesson.txt</target><icon>$TUTO/square.png</icon></tutorial>
  <tutorial><caption>Help</caption><target>see $HELP here</target></tutorial>
  <tutorial><target>https://example.org/no-caption</target></tutorial>
  <tutorial><caption>Gone</caption><target>/no/such/file</target></tutorial>
  <tutorial><caption>Other scheme</caption><target>ftp://example.org/x</target></tutorial>
  <tutorial><caption>Upper case</caption><target>HTTPS://example.org/x</target></tutorial>
  <group><tutorial><caption>Nested</caption><target>https://example.org/n</target></tutorial></group>
</catalogue>)");

    const SU_Tutorials english(UT_String(path.toStdString().c_str()));
    EXPECT_EQ(english.language(), UT_String(u"en"));
    EXPECT_EQ(english.name(), UT_String(u"Basics EN"));
    ASSERT_EQ(Captions(english), (std::vector<std::string> {"Web", "English only", "Res", "Tuto", "Help"}));

    // Entries without a tooltip of their own are expected to show their target, and a given
    // tooltip loses the spaces around it. In the last row the whole text around "$HELP" gives way
    // to the path of the start page.
    const struct
    {
        int index;
        QString target;
        // A default QSize is not valid and means that the row does not check the icon.
        QSize icon;
        // Empty means that the row does not check the tooltip.
        QString tooltip;
        bool url;
    } cases[] = {
        {0, QStringLiteral("https://example.org/a"), QSize(), QStringLiteral("https://example.org/a"), true},
        {1, QStringLiteral("http://example.org/en"), QSize(), QStringLiteral("Say <b>hi</b>"), true},
        {2, m_resources + QStringLiteral("/help/page.html"), QSize(16, 8),
            m_resources + QStringLiteral("/help/page.html"), false},
        {3, m_tutorials + QStringLiteral("/lesson.txt"), QSize(16, 16), m_tutorials + QStringLiteral("/lesson.txt"),
            false},
        {4, m_resources + QStringLiteral("/English.lproj/help/full/wwhelp.htm"), QSize(), QString(), false},
    };
    for (const auto& c : cases) {
        const SU_Tutorial* tutorial = english.tutorial(c.index);
        SCOPED_TRACE(tutorial->caption().utf8());
        EXPECT_EQ(tutorial->target().ToQString(), c.target);
        EXPECT_EQ(tutorial->isTargetURL(), c.url);
        if (c.icon.isValid())
            EXPECT_EQ(tutorial->icon().size(), c.icon);
        if (!c.tooltip.isEmpty())
            EXPECT_EQ(tutorial->tooltip().ToQString(), c.tooltip);
    }
    // One step outside either end gives null; the last valid index is count() - 1.
    EXPECT_EQ(english.tutorial(-1), nullptr);
    EXPECT_EQ(english.tutorial(english.count()), nullptr);

    // A catalogue takes its language when it is constructed, so the same file has to be read
    // again; the English object keeps its own entries.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const SU_Tutorials french(UT_String(path.toStdString().c_str()));
    EXPECT_EQ(french.language(), UT_String(u"fr"));
    EXPECT_EQ(french.name(), UT_String(u"Les bases"));
    EXPECT_EQ(Captions(french), (std::vector<std::string> {"Web", "Fran\u00e7ais", "Res", "Tuto", "Help"}));

    // Every entry read in the run has an id of its own; copies keep it.
    std::set<int> ids;
    // Five entries each give ten different ids, although four of them come from the same elements
    // in both readings.
    for (const SU_Tutorials* catalogue : {&english, &french})
        for (int i = 0; i < catalogue->count(); ++i)
            ids.insert(catalogue->tutorial(i)->tutorialID());
    EXPECT_EQ(ids.size(), static_cast<size_t>(english.count() + french.count()));
    // The counter only rises, so what was read later has the higher ids. They need not be
    // consecutive, because a dropped entry has already taken one.
    EXPECT_LT(english.tutorial(english.count() - 1)->tutorialID(), french.tutorial(0)->tutorialID());
    const SU_Tutorial copy(*french.tutorial(1));
    EXPECT_EQ(copy.tutorialID(), french.tutorial(1)->tutorialID());
    // A new entry goes past the copy's id, which shows that the id was copied and not drawn anew.
    EXPECT_GT(SU_Tutorial().tutorialID(), copy.tutorialID());
}

TEST_F(TutorialsTest, DamagedCataloguesAreEmpty)
{
    // Spaces inside the root element are well-formed XML, so the size alone can be the reason for
    // refusing this file.
    const QByteArray huge(static_cast<int>(SU_Tutorials::kMaxFileSize) + 1, ' ');
    // The binary content is given with its length because it begins with a zero byte, at which a
    // plain C string would end. The last path is never written.
    const QString paths[] = {
        Catalogue(QStringLiteral("cut.xml"), "<catalogue><name>Cut</name><tutorial><caption>A</caption>"),
        Catalogue(QStringLiteral("binary.xml"), QByteArray("\0\1\2<<>>", 8)),
        Catalogue(QStringLiteral("huge.xml"),
            "<c><name>Big</name><tutorial><caption>A</caption><target>https://example.org</target></tutorial>" + huge
                + "</c>"),
        m_resources + QStringLiteral("/add-ons/missing.xml"),
    };
    for (const QString& path : paths) {
        const SU_Tutorials catalogue(UT_String(path.toStdString().c_str()));
        EXPECT_EQ(catalogue.count(), 0) << path.toStdString();
        // The cut and the huge file both hold a complete name, so this shows that nothing is taken
        // from a file that is refused.
        EXPECT_TRUE(catalogue.name().empty()) << path.toStdString();
    }
}

// Writes a menu as text: "-" for a separator, "[...]" for a submenu with its items joined by
// commas, and "text=id" for an item. An action without data would read as id 0.
QStringList Items(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << QStringLiteral("[") + Items(*action->menu()).join(QLatin1Char(',')) + QStringLiteral("]");
        else
            items << action->text() + QLatin1Char('=') + QString::number(action->data().toInt());
    }
    return items;
}

// Opening is what makes a connected handler fill the menu; the items stay after hiding, so callers
// inspect them afterwards.
void OpenAndClose(QMenu& menu)
{
    menu.popup(QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.hide();
}

// Follows one menu through three states: nothing to show, only the online item, and catalogues
// with the online item after a separator.
TEST_F(TutorialsTest, MenuGroupsCataloguesOfOneNameAndOpensWhatIsPicked)
{
    QMenu menu;
    GUT_TutorialsMenuHandler handler(nullptr);
    handler.ConnectToDropDownMenu(GUT_DropDownButtonHandler::kTutorialsMenu, &menu);

    // While the product names no page of extras, no item leads there (an
    // empty menu cannot open: it is filled as it would be).
    handler.PopulateDropDownMenu(GUT_DropDownButtonHandler::kTutorialsMenu, &menu);
    EXPECT_EQ(Items(menu), QStringList());

    // No catalogue: only the online item.
    sutest::WriteFile(m_resources + QStringLiteral("/Strings/overwr_Localizable.json"),
        R"({"IDS_GET_GOODIES_ONLINE_URL": "https://example.org/extras"})");
    OpenAndClose(menu);
    // The wording depends on the catalogues: without one it is "Get Goodies", with some it becomes
    // "Get More Goodies" below.
    EXPECT_EQ(Items(menu), QStringList {QStringLiteral("Get Goodies Online…=12345")});

    sutest::WriteFile(m_resources + QStringLiteral("/notes/notes.txt"), "notes");
    // Four files for four cases: a.xml and c.xml share the name "Lessons", b.xml has no name, and
    // d.xml is cut off and must add neither an item nor a submenu.
    Catalogue(QStringLiteral("a.xml"),
        "<c><name>Lessons</name><tutorial><caption>One</caption><target>https://example.org/1</target></tutorial></c>");
    Catalogue(QStringLiteral("b.xml"),
        "<c><tutorial><caption>Notes</caption><target>$RES/notes/notes.txt</target>"
        "</tutorial></c>");
    Catalogue(QStringLiteral("c.xml"),
        "<c><name>Lessons</name><tutorial><caption>Three</caption><target>https://example.org/3</target></tutorial>"
        "<tutorial><caption>Four</caption><target>http://example.org/4</target></tutorial></c>");
    Catalogue(QStringLiteral("d.xml"), "<c><name>Broken</name><tutorial>");

    // Opened twice, so that a refill which kept the old items or tutorials would show up as
    // doubles.
    OpenAndClose(menu);
    OpenAndClose(menu);
    // One from a.xml, one from b.xml and two from c.xml. The lookups by index below need this
    // number, hence the assertion.
    ASSERT_EQ(handler.GetTutorials().size(), 4u);
    // Ids depend on how many entries the run has made before, so they are taken from the handler
    // and not written out.
    auto id = [&handler](size_t index) { return QString::number(handler.GetTutorials()[index].tutorialID()); };
    // The handler's list follows the files: One, Notes, Three, Four, which is why the submenu uses
    // the indices 0, 2 and 3. Entries of one name share a submenu with a separator between their
    // files, and those without a name stand directly in the menu.
    EXPECT_EQ(Items(menu),
        (QStringList {QStringLiteral("[One=%1,-,Three=%2,Four=%3]").arg(id(0), id(2), id(3)),
            QStringLiteral("Notes=") + id(1), QStringLiteral("-"), QStringLiteral("Get More Goodies Online…=12345")}));
    EXPECT_EQ(menu.actions().front()->menu()->title(), QStringLiteral("Lessons"));
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0') {
        menu.popup(QPoint(20, 20));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        menu.grab().save(QString::fromUtf8(folder) + QStringLiteral("/tutorials_menu.png"));
        menu.hide();
    }

    // An item of the submenu reaches the handler once.
    QMenu* lessons = menu.actions().front()->menu();
    // Index 2 is "Three", because the separator counts as an action: One is 0 and the separator 1.
    lessons->actions().at(2)->trigger();
    menu.actions().at(1)->trigger();
    menu.actions().back()->trigger();
    // Exactly three addresses in the order of the picks; a submenu item that also arrived through
    // the parent menu would appear twice.
    EXPECT_EQ(m_opener.m_urls,
        (QList<QUrl> {QUrl(QStringLiteral("https://example.org/3")),
            QUrl::fromLocalFile(m_resources + QStringLiteral("/notes/notes.txt")),
            QUrl(QStringLiteral("https://example.org/extras"))}));
}

// Calls the opening step directly with a list made by hand, which can hold the same id twice.
TEST_F(TutorialsTest, EveryTutorialOfThePickedIdOpensInListOrder)
{
    sutest::WriteFile(m_resources + QStringLiteral("/notes/notes.txt"), "notes");
    const SU_Tutorials catalogue(UT_String(Catalogue(QStringLiteral("a.xml"),
        "<c><tutorial><caption>Web</caption><target>https://example.org/web</target></tutorial>"
        "<tutorial><caption>Notes</caption><target>$RES/notes/notes.txt</target></tutorial></c>")));
    ASSERT_EQ(catalogue.count(), 2);
    // References into the catalogue, which has to outlive them; the list below holds copies.
    const SU_Tutorial& web = *catalogue.tutorial(0);
    const SU_Tutorial& notes = *catalogue.tutorial(1);
    // A copy shares its source's id: both entries answer the one item.
    const std::vector<SU_Tutorial> list {notes, web, notes};
    GUT_TutorialsMenuHandler::OpenTutorials(list, notes.tutorialID());
    const QUrl file = QUrl::fromLocalFile(m_resources + QStringLiteral("/notes/notes.txt"));
    // The web entry between the two copies is passed over, and the search does not stop at the
    // first match.
    EXPECT_EQ(m_opener.m_urls, (QList<QUrl> {file, file}));
    m_opener.m_urls.clear();
    GUT_TutorialsMenuHandler::OpenTutorials(list, web.tutorialID());
    EXPECT_EQ(m_opener.m_urls, QList<QUrl> {QUrl(QStringLiteral("https://example.org/web"))});
    m_opener.m_urls.clear();
    // A freshly made entry takes an id that nothing in the list can have.
    GUT_TutorialsMenuHandler::OpenTutorials(list, SU_Tutorial().tutorialID());
    EXPECT_TRUE(m_opener.m_urls.isEmpty()) << "an id no entry has opens nothing";
}

// Works on a copy of the shipped help and catalogue, because it deletes a page at the end to see
// its entry disappear.
TEST_F(TutorialsTest, ShippedTutorialsAreShippedPagesAndAMissingOneIsLeftOut)
{
    const std::filesystem::path source = PELLAR_SU_SOURCE_RESOURCES;
    const std::filesystem::path resources = m_resources.toStdString();
    for (const char* folder : {"help", "add-ons"})
        std::filesystem::copy(source / folder, resources / folder, std::filesystem::copy_options::recursive);
    const UT_String path((resources / "add-ons" / "tutorials.xml").string().c_str());

    QFile file(path.ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    // Counts the elements at any depth and of any language. The catalogue can only match this
    // number if each one is a direct child of the root, passes the language filter and is valid.
    const int listed = document.documentElement().elementsByTagName(QStringLiteral("tutorial")).size();

    const SU_Tutorials shipped(path);
    ASSERT_EQ(shipped.count(), listed) << "every shipped entry is shown";
    const QString help = m_resources + QStringLiteral("/help/");
    for (int i = 0; i < shipped.count(); ++i) {
        const SU_Tutorial& tutorial = *shipped.tutorial(i);
        SCOPED_TRACE(tutorial.caption().utf8());
        // Shipped tutorials have to work without a network: a local file below the help folder,
        // not a web address.
        EXPECT_FALSE(tutorial.isTargetURL());
        EXPECT_TRUE(tutorial.target().ToQString().startsWith(help));
        EXPECT_TRUE(QFileInfo(tutorial.target().ToQString()).isFile());
    }
    const std::vector<std::string> captions = Captions(shipped);
    for (const char* wanted : {"Your first strip", "Colouring with the paint bucket", "Using onion skin"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), wanted), captions.end()) << wanted;

    // Picking a tutorial in the menu opens its page.
    QMenu menu;
    GUT_TutorialsMenuHandler handler(nullptr);
    handler.ConnectToDropDownMenu(GUT_DropDownButtonHandler::kTutorialsMenu, &menu);
    OpenAndClose(menu);
    // The shipped catalogue has a name, so its entries sit in a submenu and not directly in the
    // menu.
    QMenu* tutorials = menu.actions().front()->menu();
    ASSERT_NE(tutorials, nullptr);
    EXPECT_EQ(tutorials->title(), QStringLiteral("Tutorials"));
    // As many actions as entries also means no separator, since a single file makes up the group.
    ASSERT_EQ(tutorials->actions().size(), listed);
    EXPECT_EQ(tutorials->actions().front()->text(), QStringLiteral("Your first strip"));
    tutorials->actions().front()->trigger();
    EXPECT_EQ(m_opener.m_urls, QList<QUrl> {QUrl::fromLocalFile(help + QStringLiteral("tutorials/first-strip.html"))});

    // The catalogue still lists this page, so reading it again has to drop exactly that entry and
    // keep the others.
    ASSERT_TRUE(QFile::remove(help + QStringLiteral("tutorials/onion-skin.html")));
    const std::vector<std::string> left = Captions(SU_Tutorials(path));
    EXPECT_EQ(left.size(), captions.size() - 1);
    EXPECT_EQ(std::find(left.begin(), left.end(), "Using onion skin"), left.end());
}

// Every link of the shipped help pages leads to a shipped page (and to an
// anchor that page has): the pages are read without a network.
TEST(HelpPages, LinkOnlyToShippedPagesAndTheirAnchors)
{
    // Reads the source folder directly; nothing is written, so no private copy is needed.
    const QDir help(QStringLiteral(PELLAR_SU_SOURCE_RESOURCES "/help"));
    QStringList pages;
    QDirIterator it(help.path(), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    // Guards the loop: with a wrong folder there would be no page to check and the test would pass
    // for nothing.
    ASSERT_GE(pages.size(), 5);
    // A file that cannot be opened reads as empty text, which then fails the title check.
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Captures the value of double-quoted href and src attributes. The raw string needs the "re"
    // delimiter because the pattern itself contains a parenthesis followed by a quote.
    const QRegularExpression link(QStringLiteral(R"re((?:href|src)="([^"]*)")re"));
    for (const QString& page : pages) {
        const QString text = read(page);
        SCOPED_TRACE(help.relativeFilePath(page).toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("<title>")));
        for (auto match = link.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            SCOPED_TRACE(target.toStdString());
            // A colon would mean a scheme such as "https:" or "mailto:"; links between the pages
            // are relative and have none.
            EXPECT_FALSE(target.contains(QLatin1Char(':'))) << "no address outside the help folder";
            // Splits at the first "#": "a.html#top" gives "a.html" and "top", while "#top" gives
            // an empty file name, which stands for the page itself.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            // A link is relative to the folder of its page, not to the help root. Cleaning folds
            // "..", so the test below sees where the path really ends up.
            const QString resolved
                = file.isEmpty() ? page : QDir::cleanPath(QFileInfo(page).absolutePath() + QLatin1Char('/') + file);
            EXPECT_TRUE(resolved.startsWith(help.absolutePath() + QLatin1Char('/')));
            // Asserted because the anchor check reads this file next.
            ASSERT_TRUE(QFileInfo(resolved).isFile());
            if (!anchor.isEmpty())
                EXPECT_TRUE(read(resolved).contains(QStringLiteral("id=\"%1\"").arg(anchor)));
        }
    }
}

// Checks the return value together with what reached the desktop: an accepted address opens
// exactly once, a refused one not at all.
TEST_F(TutorialsTest, OnlyWebAddressesOpenAsAddresses)
{
    const struct
    {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://example.org/a", true},
        {"http://example.org/b", true},
        {"file:///etc/passwd", false},
        {"ftp://example.org/c", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The opener is shared by the rows, so the count has to start from zero for each.
        m_opener.m_urls.clear();
        EXPECT_EQ(GUT_TutorialsMenuHandler::OpenWebAddress(UT_String(c.address)), c.opens) << c.address;
        EXPECT_EQ(m_opener.m_urls.size(), c.opens ? 1 : 0) << c.address;
    }
}

} // namespace

#include "SU_TutorialsTest.moc"

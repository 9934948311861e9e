/*
 * Exports small flat-coloured frames as web pages into a temporary folder, then reads the result
 * back from disk: page text, style sheet, panel images and the links between them. The fixture's
 * Frames writes the input pictures and its Export hands them to a new exporter, so two exports in
 * one test share nothing but files. Where the exact text or a link matters, the page goes through
 * xmllint, so the checks see what a parser decodes and not the raw markup; those tests are skipped
 * without the tool. Addresses to be shown and messages are recorded in m_opened and m_messages.
 */
#include "AS_SceneExportIterator.h"
#include "EX_Export.h"
#include "EX_PagerowExporter.h"
#include "EX_TestSupport.h"
#include "PL_FilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using ex::test::Messages;

// A file that cannot be opened gives an empty array, just like an empty file, so a missing page
// shows up in the callers as text that is not found.
QByteArray HtmlTestRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an HTML parser reads at `xpath` in the page; null when xmllint is
// missing or fails.
QString HtmlTestXPath(const QString& page, const QString& xpath)
{
    QProcess xmllint;
    // The arguments go to the process as a list with no shell between, so quotes and spaces in the
    // XPath or in the page's name need no escaping.
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--xpath"), xpath, page});
    // waitForFinished is also false when the program could not be started, which covers the
    // missing tool; a run longer than 20 seconds counts as a failure too.
    if (!xmllint.waitForFinished(20000) || xmllint.exitStatus() != QProcess::NormalExit || xmllint.exitCode() != 0)
        return QString();
    QString out = QString::fromUtf8(xmllint.readAllStandardOutput());
    // One line break is cut, the one that ends the printed result; a value that itself ends in a
    // break keeps its own.
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

// What an HTML parser complains about in the page.
QString HtmlTestComplaints(const QString& page)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), page});
    // A tool that does not start leaves the error output empty, which reads like a page without
    // complaints. Callers must therefore ask HtmlTestHasXmllint first.
    xmllint.waitForFinished(20000);
    return QString::fromUtf8(xmllint.readAllStandardError());
}

bool HtmlTestHasXmllint()
{
    // QProcess::execute gives -2 when the program cannot be started and -1 when it crashes, so an
    // exit code from 0 up means that it is installed.
    return QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--version")}) >= 0;
}

class HtmlExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ex::test::EnsureApplication();
        EX_Export::Services services;
        // Stands in for the browser: the address is kept for the test to look at.
        services.showUrl = [this](const UT_String& url) { m_opened.push_back(url.ToQString()); };
        EX_Export::SetServices(services);
    }
    // The lambda set in SetUp captures this fixture. Replacing the services before the fixture is
    // destroyed keeps a later export from calling into a dead object.
    void TearDown() override { EX_Export::SetServices({}); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Frame images of flat colours, as a capture leaves them.
    std::vector<UT_String> Frames(const std::vector<QColor>& colours)
    {
        // Index 3 gives capture/ouput00003.png. A second call in the same test counts from 0 again
        // and overwrites the earlier pictures, so paths from the first call then show the new
        // colours.
        QDir().mkpath(Path(QStringLiteral("capture")));
        std::vector<UT_String> files;
        for (size_t i = 0; i < colours.size(); ++i) {
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(colours[i]);
            const QString path = Path(QStringLiteral("capture/ouput%1.png").arg(i, 5, 10, QLatin1Char('0')));
            image.save(path, "PNG");
            files.emplace_back(path);
        }
        return files;
    }
    bool Export(uint32_t format, const QString& name, const std::vector<UT_String>& frames, const QString& title = {},
        const QString& author = {})
    {
        EX_PagerowExporter exporter;
        // With m_templates empty the exporter keeps its own choice of templates; a test sets the
        // member before calling Export to put others in their place.
        if (!m_templates.isEmpty())
            exporter.SetHtmlTemplates(UT_String(m_templates));
        // The scene iterator is empty because the frames come from files. Title and author are set
        // between PrepareExport and ExportFromFiles, and the answer returned is that of
        // ExportFromFiles.
        exporter.PrepareExport(format, PL_FileSpec(UT_String(Path(name))), AS_SceneExportIterator(), nullptr,
            EX_ExporterBase::kDefaultSettings, nullptr);
        exporter.SetTitleAndAuthor(UT_String(title), UT_String(author));
        return exporter.ExportFromFiles(frames);
    }

    QTemporaryDir m_dir;
    QString m_templates;
    Messages m_messages;
    // Declared after m_messages, so it is destroyed before the handler it was given.
    UT_MsgHandlerSetter m_setter {&m_messages};
    std::vector<QString> m_opened;
};

TEST_F(HtmlExport, StoryHtmlGetsTheFolderStoryWithEveryFrameAndOpensInTheBrowser)
{
    // Eleven frames take the panel numbers past nine, and no two colours are the same, so a
    // swapped, repeated or lost frame shows in the comparison below.
    const std::vector<UT_String> frames = Frames({Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow,
        Qt::black, Qt::gray, Qt::darkRed, Qt::darkGreen, Qt::darkBlue});
    m_messages.m_shown.clear();
    ASSERT_TRUE(Export(0x3021, QStringLiteral("story.html"), frames));
    EXPECT_TRUE(m_messages.m_shown.empty());

    const QByteArray index = HtmlTestRead(Path(QStringLiteral("story.html")));
    EXPECT_TRUE(index.contains("href=\"story/strip.css\"")) << index.toStdString();
    EXPECT_TRUE(index.contains("src=\"story/panel01.png\""));
    // Placeholders in the templates look like $$$TITLE$$$, so a remaining $$$ means that one was
    // not filled in.
    EXPECT_FALSE(index.contains("$$$"));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("story/strip.css"))).isFile());
    // More frames than the page shows: every one is there, the tenth as
    // panel010.png.
    for (int k = 1; k <= 11; ++k) {
        // The 0 in the name is fixed and not padding: k = 1 gives panel01.png, k = 11 gives
        // panel011.png.
        const QImage panel(Path(QStringLiteral("story/panel0%1.png").arg(k)));
        ASSERT_FALSE(panel.isNull()) << k;
        // Panel k is compared with frame k - 1. PNG loses nothing, so a single pixel of a flat
        // picture can be compared exactly.
        EXPECT_EQ(panel.pixel(0, 0), QImage(frames[size_t(k - 1)].ToQString()).pixel(0, 0)) << k;
    }
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(QUrl(m_opened[0]).toLocalFile(), QFileInfo(Path(QStringLiteral("story.html"))).absoluteFilePath());
}

TEST_F(HtmlExport, EachLayoutHasItsPageAndExportingAgainReplacesEverything)
{
    const struct
    {
        uint32_t format;
        const char* bodyClass;
    } layouts[] = {{0x3021, "horizontal"}, {0x3022, "vertical"}, {0x3024, "separate"}};
    for (const auto& layout : layouts) {
        // Both exports go to the same name, so the second has to write over the page and the panel
        // of the first. Blue in the panel and no "First" in the page prove that nothing old was
        // kept.
        ASSERT_TRUE(Export(layout.format, QStringLiteral("strip.html"), Frames({Qt::red}), QStringLiteral("First")));
        ASSERT_TRUE(Export(layout.format, QStringLiteral("strip.html"), Frames({Qt::blue}), QStringLiteral("Second")));
        const QByteArray index = HtmlTestRead(Path(QStringLiteral("strip.html")));
        // The closing quote is left out of the text searched for, so the class attribute may go on
        // with further names.
        EXPECT_TRUE(index.contains(QByteArray("<body class=\"") + layout.bodyClass)) << layout.bodyClass;
        EXPECT_TRUE(index.contains("Second")) << layout.bodyClass;
        EXPECT_FALSE(index.contains("First")) << layout.bodyClass;
        EXPECT_EQ(QImage(Path(QStringLiteral("strip/panel01.png"))).pixel(0, 0), QColor(Qt::blue).rgb());
    }
    // The pages in the images folder are filled in too and lead back.
    const QByteArray second = HtmlTestRead(Path(QStringLiteral("strip/page2.html")));
    EXPECT_TRUE(second.contains("href=\"../strip.html\"")) << second.toStdString();
    EXPECT_TRUE(second.contains("<title>Second</title>"));
}

TEST_F(HtmlExport, TitlesAndAuthorsShowAsTheTextTyped)
{
    if (!HtmlTestHasXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    // Markup, both kinds of quote with an ampersand, accents, a character beyond 16 bits,
    // placeholder names and no text. The placeholder case shows that inserted text must not be
    // searched again: a title of $$$AUTHOR$$$ has to appear as those very characters.
    const QString titles[] = {
        QStringLiteral("<script>alert('x')</script>"),
        QStringLiteral("Tom \"Big\" O'Neil & <b>Co</b>"),
        QStringLiteral("\u00c9lodie et l\u2019\u00e9t\u00e9"),
        QStringLiteral("Cats \U0001F431 \u732b"),
        QStringLiteral("$$$AUTHOR$$$ $$$IMAGESFOLDER$$$"),
        QString(),
    };
    for (const QString& title : titles) {
        // The prefix makes author and title differ, so one put in the other's place would be
        // noticed. An empty title goes with an empty author.
        const QString author = title.isEmpty() ? QString() : QStringLiteral("by ") + title;
        ASSERT_TRUE(Export(0x3022, QStringLiteral("page.html"), Frames({Qt::red}), title, author));
        const QString page = Path(QStringLiteral("page.html"));
        // The parser repairs bad markup and goes on, so the values below could still look right;
        // its complaints are the evidence that the page itself is well formed.
        EXPECT_EQ(HtmlTestComplaints(page).toStdString(), "");
        // string() gives the text of the first match with entities resolved, so a title written as
        // &lt;b&gt; in the page compares equal to the <b> that was typed.
        EXPECT_EQ(HtmlTestXPath(page, QStringLiteral("string(//h1)")).toStdString(), title.toStdString())
            << title.toStdString();
        EXPECT_EQ(HtmlTestXPath(page, QStringLiteral("string(//title)")).toStdString(), title.toStdString())
            << title.toStdString();
        EXPECT_EQ(
            HtmlTestXPath(page, QStringLiteral("string(//p[@class='author'])")).toStdString(), author.toStdString())
            << title.toStdString();
        // One script or b element would mean that typed text had become markup. This also holds
        // the templates to using neither element.
        EXPECT_EQ(HtmlTestXPath(page, QStringLiteral("count(//script|//b)")).toStdString(), "0") << title.toStdString();
    }
}

TEST_F(HtmlExport, FileNamesWithSpacesQuotesAndAccentsGiveWorkingLinks)
{
    if (!HtmlTestHasXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    // Each name has characters that mean something else in a link: # starts a fragment, ? a query
    // and % an escape, while quotes can end the attribute. "#1?" has to be written as %231%3F to
    // reach its folder.
    const QString names[] = {
        QStringLiteral("my story"),
        QStringLiteral("say \"cheese\" & 'smile'"),
        QStringLiteral("\u00c9lodie 100%"),
        QStringLiteral("#1?"),
    };
    for (const QString& name : names) {
        ASSERT_TRUE(Export(0x3024, name + QStringLiteral(".html"), Frames({Qt::red}))) << name.toStdString();
        const QString page = Path(name + QStringLiteral(".html"));
        ASSERT_TRUE(QFileInfo(QDir(m_dir.path()).filePath(name)).isDir()) << name.toStdString();
        // The browser is handed a strict URL of the page.
        ASSERT_FALSE(m_opened.empty());
        // Strict mode rejects a badly encoded address where the default mode would repair it, so a
        // raw space or a lone % makes the URL invalid here.
        const QUrl opened(m_opened.back(), QUrl::StrictMode);
        EXPECT_TRUE(opened.isValid()) << m_opened.back().toStdString();
        EXPECT_EQ(opened.toLocalFile(), QFileInfo(page).absoluteFilePath());
        // The slash at the end matters: without it resolved() would take the folder's own name for
        // a file and replace it with the link.
        const QUrl here = QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/'));
        // string() takes the first match, so this follows the first image, the style sheet and the
        // first navigation link of the page.
        for (const QString& link : {QStringLiteral("string(//img/@src)"), QStringLiteral("string(//link/@href)"),
                 QStringLiteral("string(//div[@class='nav']/a/@href)")}) {
            const QString target = here.resolved(QUrl(HtmlTestXPath(page, link), QUrl::StrictMode)).toLocalFile();
            EXPECT_TRUE(QFileInfo(target).isFile()) << name.toStdString() << ": " << target.toStdString();
        }
        // And back from the second page.
        const QString second = QDir(QDir(m_dir.path()).filePath(name)).filePath(QStringLiteral("page2.html"));
        const QUrl secondUrl = QUrl::fromLocalFile(second);
        // The base is a file, so its last part is dropped before the link is applied: from "my
        // story/page2.html", ../my%20story.html leads to "my story.html" beside the folder.
        const QString back
            = secondUrl.resolved(QUrl(HtmlTestXPath(second, QStringLiteral("string(//div[@class='nav']/a[1]/@href)"))))
                  .toLocalFile();
        EXPECT_EQ(back, QFileInfo(page).absoluteFilePath()) << name.toStdString();
    }
}

TEST_F(HtmlExport, MissingOrUncopyableTemplatesStopWithAMessageAndKeepWhatWasCopied)
{
    // No templates at all.
    m_templates = Path(QStringLiteral("none"));
    m_messages.m_shown.clear();
    EXPECT_FALSE(Export(0x3021, QStringLiteral("a.html"), Frames({Qt::red})));
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_NE(m_messages.m_shown[0].second.find("templates are missing"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a.html"))));

    // A template whose second file cannot be put in place: a folder of that
    // name stands in the way.
    m_templates = Path(QStringLiteral("templates"));
    // Format 0x3021 reads the templates in Horizontal: index.html becomes the page b.html, and the
    // files in images go into the folder b.
    QDir().mkpath(m_templates + QStringLiteral("/Horizontal/images"));
    for (const char* file : {"/Horizontal/index.html", "/Horizontal/images/a.css", "/Horizontal/images/b.css"}) {
        QFile out(m_templates + QLatin1String(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<p>$$$TITLE$$$</p>");
    }
    // The folder in the way has another folder inside, so it cannot be removed the way an empty
    // one could, and b.css has no place to go.
    QDir().mkpath(Path(QStringLiteral("b/b.css/inside")));
    m_messages.m_shown.clear();
    EXPECT_FALSE(Export(0x3021, QStringLiteral("b.html"), Frames({Qt::red}), QStringLiteral("T")));
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_NE(m_messages.m_shown[0].second.find("b.css"), std::string::npos) << m_messages.m_shown[0].second;
    // The text "<p>T</p>" also shows that the title was filled in before the failure stopped the
    // export.
    EXPECT_EQ(HtmlTestRead(Path(QStringLiteral("b.html"))), QByteArray("<p>T</p>")) << "copied before: kept";
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("b/a.css"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b/panel01.png")))) << "nothing after the failure";
    // Neither of the two failed exports may show a page.
    EXPECT_TRUE(m_opened.empty());
}

} // namespace

/*
 * Checks the exporter that lays frames out as panels on pages: the formats it offers, the file
 * names it picks, the pages it composes, and the JPEG and PDF files it writes. Apart from the
 * scene test at the end, exports are fed with ready pictures through PrepareExport and then
 * ExportFromFiles, and judged by Pages() in memory, by the files on disk or by pdfinfo. In the
 * format numbers used here the low three bits are the layout: 0x1009 and 0x2011 both have 1,
 * 0x100C and 0x2014 both have 4. Tests that expect questions or errors install their own Messages
 * handler.
 */
#include "EX_PagerowExporter.h"
#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "EX_TestSupport.h"
#include "PL_FilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

using ex::test::Messages;

class PagerowExport : public ::testing::Test
{
protected:
    void SetUp() override { ex::test::EnsureApplication(); }

    // A frame image of one flat colour.
    UT_String Frame(const QString& name, QColor colour)
    {
        // 40 x 30 has the same proportions as the 360 x 270 panel, so a frame scaled nine times
        // fills it with no border.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        // The format is given and not taken from the name, so a name ending in .jpg still holds
        // PNG data. That is enough where the file only has to exist.
        image.save(path, "PNG");
        return UT_String(path);
    }
    PL_FileSpec Out(const QString& name) { return PL_FileSpec(UT_String(m_dir.filePath(name))); }
    void Prepare(EX_PagerowExporter& exporter, uint32_t format, const PL_FileSpec& file)
    {
        // A failed ASSERT_TRUE needs a void function and leaves only this helper; the test that
        // called it goes on.
        ASSERT_TRUE(exporter.PrepareExport(
            format, file, AS_SceneExportIterator(), nullptr, EX_ExporterBase::kDefaultSettings, nullptr));
    }

    QTemporaryDir m_dir;
};

TEST_F(PagerowExport, OffersTwelveFormatsOfDestinationAndLayout)
{
    EX_PagerowExporter exporter;
    std::vector<EX_ExporterBase::FormatInfo> formats;
    exporter.GetFormatsInfo(formats);
    // The places checked fit groups of three layouts per destination: index 5 is the third of the
    // second group, index 11 the third of the fourth.
    ASSERT_EQ(formats.size(), 12u);
    EXPECT_EQ(formats[0].id, 0x1009u);
    EXPECT_EQ(formats[0].extension.utf8(), "pdf");
    EXPECT_EQ(formats[5].id, 0x2014u);
    EXPECT_EQ(formats[11].id, 0x44u);
    EXPECT_TRUE(formats[11].extension.empty());
    EXPECT_FALSE(exporter.ExportWillOverwriteExistingFiles());

    int width = 0;
    int height = 0;
    exporter.GetExportResolution(0x1009, width, height);
    EXPECT_EQ(std::pair(width, height), std::pair(360, 270));
    EXPECT_EQ(exporter.GetFrameCount(0x100C), 4);
    // width and height still hold 360 and 270 from the call above, so reading 0 and 0 proves that
    // an unknown layout resets them and does not just leave them alone.
    exporter.GetExportResolution(0x1003, width, height);
    EXPECT_EQ(std::pair(width, height), std::pair(0, 0)) << "no layout 3";
}

TEST_F(PagerowExport, UniqueFileNamesAndTheFirstOfSeveralJpegsIsAskedAbout)
{
    // Number 0 gives the name back unchanged; 3 puts "-3" between the name and its extension.
    EXPECT_EQ(EX_PagerowExporter::GetUniqueFileName(PL_FileSpec(UT_String(u"/a/b/story.jpg")), 0).GetFilePath().utf8(),
        "/a/b/story.jpg");
    EXPECT_EQ(EX_PagerowExporter::GetUniqueFileName(PL_FileSpec(UT_String(u"/a/b/story.jpg")), 3).GetFilePath().utf8(),
        "/a/b/story-3.jpg");

    // story-1.jpg exists and story.jpg does not, so the two JPEG questions below must end
    // differently although they are asked about the same name.
    Frame(QStringLiteral("story-1.jpg"), Qt::red);
    Frame(QStringLiteral("plain.pdf"), Qt::red);
    EX_PagerowExporter exporter;
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    const UT_String story(m_dir.filePath(QStringLiteral("story.jpg")));
    EXPECT_TRUE(exporter.CanUseFileNameFor(0x2011, story)) << "horizontal JPEG writes story.jpg, which is free";
    EXPECT_TRUE(messages.m_shown.empty());
    // Answer 2 is "No" and 1 is "Yes". Refusing makes CanUseFileNameFor false, accepting makes it
    // true even though plain.pdf exists.
    messages.m_answers = {2};
    EXPECT_FALSE(exporter.CanUseFileNameFor(0x2014, story)) << "4 Pages writes story-1.jpg first";
    ASSERT_EQ(messages.m_shown.size(), 1u);
    EXPECT_NE(messages.m_shown[0].second.find("story-1.jpg"), std::string::npos);
    messages.m_answers = {1};
    EXPECT_TRUE(exporter.CanUseFileNameFor(0x1009, UT_String(m_dir.filePath(QStringLiteral("plain.pdf")))));
}

TEST_F(PagerowExport, TwoFramesFillTwoPanelsAndTheRestAreWhite)
{
    EX_PagerowExporter exporter;
    Prepare(exporter, 0x2011, Out(QStringLiteral("strip.jpg")));
    ASSERT_TRUE(
        exporter.ExportFromFiles({Frame(QStringLiteral("a.png"), Qt::red), Frame(QStringLiteral("b.png"), Qt::blue)}));
    ASSERT_EQ(exporter.Pages().size(), 1u);
    const QImage& page = exporter.Pages()[0];
    // Top of the panels plus half their height, 502 + 135 = 637. Across, the panels start at 60,
    // 450, 840 and 1230, that is 360 of width and a gap of 30, and adding 180 reaches the middle
    // of each. The last ends at 1590, which leaves 60 of the page's 1650, the same as on the left.
    const int panelY = 502 + 135;
    // The colours are read from Pages() and not from the JPEG, whose lossy compression could shift
    // them and break an exact comparison.
    EXPECT_EQ(page.pixel(60 + 180, panelY), QColor(Qt::red).rgb());
    EXPECT_EQ(page.pixel(450 + 180, panelY), QColor(Qt::blue).rgb());
    EXPECT_EQ(page.pixel(840 + 180, panelY), QColor(Qt::white).rgb());
    EXPECT_EQ(page.pixel(1230 + 180, panelY), QColor(Qt::white).rgb());
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("strip.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("strip-1.jpg")))) << "one page keeps the name";
}

TEST_F(PagerowExport, FourPagesAsJpegEndInMinusOneToFour)
{
    EX_PagerowExporter exporter;
    Prepare(exporter, 0x2014, Out(QStringLiteral("story.jpg")));
    std::vector<UT_String> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(Frame(QStringLiteral("f%1.png").arg(i), Qt::green));
    ASSERT_TRUE(exporter.ExportFromFiles(frames));
    EXPECT_EQ(exporter.Pages().size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        const QImage page(m_dir.filePath(QStringLiteral("story-%1.jpg").arg(k)));
        // 1650 x 1275 is 11 x 8.5 inches at 150 dots per inch. A file that is missing or does not
        // load gives an empty image, so the size check covers that too.
        EXPECT_EQ(page.size(), QSize(1650, 1275)) << k;
    }
    // With several pages the plain name is not used at all; story-1.jpg is the first file.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("story.jpg"))));
}

TEST_F(PagerowExport, PdfIsLetterInTheLayoutsOrientation)
{
    if (QProcess::execute(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) < 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    struct Case
    {
        uint32_t format;
        const char* size;
        const char* pages;
    };
    // At 72 points to the inch, 792 x 612 is 11 x 8.5 inches lying and 612 x 792 the same sheet
    // upright. The third case gives a single frame to the four-page layout and still expects four
    // pages.
    for (const Case& c :
        {Case {0x1009, "792 x 612", "1"}, Case {0x100A, "612 x 792", "1"}, Case {0x100C, "792 x 612", "4"}}) {
        EX_PagerowExporter exporter;
        // arg() writes the number in decimal, so 0x1009 gives strip4105.pdf and each case has its
        // own file.
        const PL_FileSpec file = Out(QStringLiteral("strip%1.pdf").arg(c.format));
        Prepare(exporter, c.format, file);
        ASSERT_TRUE(exporter.ExportFromFiles({Frame(QStringLiteral("a.png"), Qt::red)})) << c.format;
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file.GetFilePath().ToQString()});
        ASSERT_TRUE(info.waitForFinished(20000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // The run of spaces is part of the match: pdfinfo lines its values up in a column.
        EXPECT_TRUE(out.contains(QStringLiteral("Page size:       %1 pts").arg(QLatin1String(c.size))))
            << out.toStdString();
        // The line break ends the number, so "1" cannot match a count such as 12.
        EXPECT_TRUE(out.contains(QStringLiteral("Pages:           %1\n").arg(QLatin1String(c.pages))))
            << out.toStdString();
    }
}

TEST_F(PagerowExport, BadLayoutsAndWriteErrorsAreReportedAndKeepTheOldFile)
{
    struct Case
    {
        const char* what;
        const char* layoutFile;
        const char* target;
        const char* message;
    };
    // Format 0x1009 asks for layout 1. The first file has only layout 2, the second has layout 1
    // with an empty page, and the third case uses the default layouts but a folder that does not
    // exist.
    const Case cases[] = {
        {"no such layout", "<r><layout ID=\"2\"><page><frame width=\"9\" height=\"9\"/></page></layout></r>", "out.pdf",
            "missing"},
        {"a layout without panels", "<r><layout ID=\"1\"><page/></layout></r>", "out.pdf", "no panel"},
        {"an unwritable folder", nullptr, "missing/out.pdf", "could not be written"},
    };
    for (const Case& c : cases) {
        UT_String layoutPath;
        if (c.layoutFile) {
            const QString path = m_dir.filePath(QStringLiteral("layouts.xml"));
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(c.layoutFile);
            file.close();
            layoutPath = UT_String(path);
        }
        auto exporter
            = c.layoutFile ? std::make_unique<EX_PagerowExporter>(layoutPath) : std::make_unique<EX_PagerowExporter>();
        QFile old(m_dir.filePath(QStringLiteral("out.pdf")));
        // Written anew in each round, so every case starts from a file of the three bytes "old";
        // the size of 3 at the end shows that the failed export left it alone.
        old.open(QIODevice::WriteOnly | QIODevice::Truncate);
        old.write("old");
        old.close();
        Messages messages;
        UT_MsgHandlerSetter setter(&messages);
        // Prepare expects success even with a bad layout file, so the problem has to come up in
        // ExportFromFiles, and with one message, not several.
        Prepare(*exporter, 0x1009, Out(QString::fromLatin1(c.target)));
        EXPECT_FALSE(exporter->ExportFromFiles({Frame(QStringLiteral("a.png"), Qt::red)})) << c.what;
        ASSERT_EQ(messages.m_shown.size(), 1u) << c.what;
        EXPECT_NE(messages.m_shown[0].second.find(c.message), std::string::npos) << c.what;
        EXPECT_EQ(QFileInfo(m_dir.filePath(QStringLiteral("out.pdf"))).size(), 3) << c.what;
    }
}

TEST(CaptureSettings, UnreadableBytesGiveDefaultsAndStoredOnesRoundTrip)
{
    EX_PagerowExporter::CaptureSettings stored;
    // Both fields are set before encoding, and depth gets 0 where the default is 32, so a Decode
    // that merely returned defaults would fail.
    stored.depth = 0;
    stored.framesPerSecond = 24;
    const EX_PagerowExporter::CaptureSettings back = EX_PagerowExporter::CaptureSettings::Decode(stored.Encode());
    EXPECT_EQ(back.depth, 0);
    EXPECT_EQ(back.framesPerSecond, 24);
    // No bytes, plain text and a run of 0xff must all decode without failing, to a depth of 32 and
    // a rate of at least 1.
    for (const std::string& bytes : {std::string(), std::string("garbage"), std::string(20, '\xff')}) {
        const auto settings = EX_PagerowExporter::CaptureSettings::Decode(bytes);
        EXPECT_EQ(settings.depth, 32);
        EXPECT_GE(settings.framesPerSecond, 1);
    }
    EX_PagerowExporter::CaptureSettings rated;
    // Starts from a key frame rate of 1; setting a rate of 15 has to raise it to 30, twice the new
    // rate.
    rated.keyFrameRate = 1;
    EX_PagerowExporter::TrySetFrameRate(rated, 15);
    EXPECT_EQ(rated.keyFrameRate, 30);
    EXPECT_EQ(rated.temporalQuality, 0);
}

} // namespace

namespace {

// A whole export from a scene: frames rendered, composed and written, and no
// capture folder left behind.
TEST_F(PagerowExport, ExportsTheScenesFramesAndLeavesNoCaptureFolder)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    // The global points to an object on this test's stack, so it is cleared at the end, before the
    // set is destroyed.
    CAnimationSetObj::s_pAS = &set;
    set.SetCurrentDopeSheet(set.GetCurrentDopeSheet(), CAnimationSetObj::kScene);
    AS_SceneExportIterator frames;
    frames.InitIterator(&set, true, -1, -1);
    // A scene without frames would make the rest of the test prove nothing.
    ASSERT_GT(frames.GetTotalNbOfFrames(), 0);

    const QDir temp = QDir::temp();
    // The list is compared before and after, not expected to be empty, because folders from other
    // runs may already lie in the shared temporary folder.
    const QStringList before = temp.entryList({QStringLiteral("PellarExport-*")}, QDir::Dirs);
    EX_PagerowExporter exporter;
    const PL_FileSpec file = Out(QStringLiteral("scene.jpg"));
    ASSERT_TRUE(exporter.PrepareExport(0x2011, file, frames, nullptr, EX_ExporterBase::kDefaultSettings, nullptr));
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    EXPECT_FALSE(exporter.DoExport(nullptr, nullptr, 0)) << "only the form with author and title exports";
    EXPECT_TRUE(exporter.DoExport(nullptr, nullptr, 0, UT_String(u"Ann"), UT_String(u"Cats")));
    EXPECT_TRUE(messages.m_shown.empty());
    const QImage page(file.GetFilePath().ToQString());
    EXPECT_EQ(page.size(), QSize(1650, 1275));
    EXPECT_EQ(temp.entryList({QStringLiteral("PellarExport-*")}, QDir::Dirs), before);
    CAnimationSetObj::s_pAS = nullptr;
}

} // namespace

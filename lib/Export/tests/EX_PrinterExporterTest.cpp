/*
 * Checks printing of a single frame without using paper: SetOutputFile sends the page to a PDF,
 * which the poppler tools then measure, list and turn back into pixels. One test goes the whole
 * way from a scene through PrepareExport and DoExport, others give PrintFile a picture directly,
 * and the last asks EX_Export to print the current frame. Steps that would reach a real printer
 * run only where no default printer is set up. Tests that read the PDF are skipped without
 * poppler.
 */
#include "EX_PrinterExporter.h"
#include "AS_SceneExportIterator.h"
#include "CAnimationSetObj.h"
#include "EX_Export.h"
#include "EX_TestSupport.h"
#include "PL_FilePath.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ex::test::Messages;

// The standard output of a tool; false when it did not run to success.
bool PrinterTestRun(const QString& tool, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    // The output may be left out where success is all that matters, as with pdftoppm, whose result
    // is a file.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

bool PrinterTestHasPoppler()
{
    // pdfinfo stands for the other two tools used here, pdfimages and pdftoppm, which belong to
    // the same poppler utilities.
    return QProcess::execute(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) >= 0;
}

class PrinterExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ex::test::EnsureApplication();
        m_set.InitializeEmptyAnim(UT_String(u"Strip"));
        CAnimationSetObj::s_pAS = &m_set;
    }
    // Runs before m_set is destroyed, so the global pointer never outlives the set it points to.
    void TearDown() override { CAnimationSetObj::s_pAS = nullptr; }

    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    CAnimationSetObj m_set;
    QTemporaryDir m_dir;
};

TEST_F(PrinterExport, OffersOnePrinterFormatAndTakesNoAuthorOrTitle)
{
    EX_PrinterExporter exporter;
    std::vector<EX_ExporterBase::FormatInfo> formats;
    exporter.GetFormatsInfo(formats);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].id, 123456u);
    EXPECT_EQ(formats[0].name.utf8(), "Printer");
    EXPECT_TRUE(formats[0].extension.empty());
    EXPECT_EQ(exporter.GetSpportedPostExportOperations(), 0);
    // The form that takes an author and a title is refused; the form with three arguments is the
    // one that prints.
    EXPECT_FALSE(exporter.DoExport(nullptr, nullptr, 0, UT_String(u"Ann"), UT_String(u"Cats")));
}

TEST_F(PrinterExport, ASceneIsRenderedAtThreeTimesItsSizeOnOneLandscapeLetterPage)
{
    if (!PrinterTestHasPoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    m_set.SettingsChanged(12, 640, 480);
    AS_SceneExportIterator frames;
    // First and last frame are both 1, so the iterator holds exactly one frame for the one page.
    frames.InitIterator(&m_set, true, 1, 1);
    ASSERT_EQ(frames.GetTotalNbOfFrames(), 1);

    EX_PrinterExporter exporter;
    ASSERT_TRUE(
        exporter.PrepareExport(0x67726578, PL_FileSpec(), frames, nullptr, EX_ExporterBase::kDefaultSettings, nullptr));
    // Three times the scene's size set above: 640 x 3 = 1920 and 480 x 3 = 1440.
    EXPECT_EQ(exporter.CaptureSize(), QSize(1920, 1440));
    // The file specification passed to PrepareExport is empty; this call alone decides where the
    // page goes.
    exporter.SetOutputFile(Path("frame.pdf"));
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    ASSERT_TRUE(exporter.DoExport(nullptr, nullptr, 0));
    EXPECT_TRUE(messages.m_shown.empty());

    QString info;
    ASSERT_TRUE(PrinterTestRun(QStringLiteral("pdfinfo"), {Path("frame.pdf")}, &info));
    // 792 x 612 points at 72 to the inch is 11 x 8.5 inches, a letter sheet lying on its side.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       792 x 612 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1\n"))) << info.toStdString();
    // The page carries the frame as it was rendered, not a screen-sized copy.
    QString images;
    ASSERT_TRUE(PrinterTestRun(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path("frame.pdf")}, &images));
    // Matches the width and height columns of the list. The white space around them keeps longer
    // numbers that contain these digits from matching.
    EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\s1920\\s+1440\\s")))) << images.toStdString();
}

TEST_F(PrinterExport, TheImageFillsThePage)
{
    if (!PrinterTestHasPoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    QImage frame(300, 200, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so the painting is finished before
    // the image is saved. Left half red, right half blue.
    QPainter(&frame).fillRect(150, 0, 150, 200, Qt::blue);
    ASSERT_TRUE(frame.save(Path("ouput.png")));

    EX_PrinterExporter exporter;
    exporter.SetOutputFile(Path("page.pdf"));
    // The name is passed without its extension: the picture saved as ouput.png is asked for as
    // "ouput".
    ASSERT_TRUE(exporter.PrintFile(PL_FileSpec(UT_String(Path("ouput")))));
    // With -singlefile the tool adds no page number, so the picture is called sample.png.
    ASSERT_TRUE(PrinterTestRun(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            Path("page.pdf"), Path("sample")}));
    const QImage sample(Path("sample.png"));
    ASSERT_EQ(sample.size(), QSize(220, 170)) << "11 x 8.5 inches at 20 dpi";
    // One pixel in from each corner of the 220 x 170 sample. The frame is 3:2 and the page is not,
    // so a frame merely fitted inside would leave white strips and miss some of these spots.
    const struct
    {
        QPoint at;
        QColor colour;
    } spots[] = {{{1, 1}, Qt::red}, {{1, 168}, Qt::red}, {{218, 1}, Qt::blue}, {{218, 168}, Qt::blue}};
    for (const auto& spot : spots) {
        const QColor seen = sample.pixelColor(spot.at);
        // Scaling and compression may shift a colour slightly, so the differences in red and blue
        // are added and may reach 39. Red taken for blue would give 510.
        EXPECT_LT(std::abs(seen.red() - spot.colour.red()) + std::abs(seen.blue() - spot.colour.blue()), 40)
            << spot.at.x() << "," << spot.at.y();
    }
}

TEST_F(PrinterExport, FailuresPrintNothingAndSayWhy)
{
    QImage frame(30, 20, QImage::Format_RGB32);
    frame.fill(Qt::green);
    ASSERT_TRUE(frame.save(Path("good.png")));
    // Has the right extension but no picture data, so it is found and then fails to load.
    QFile garbage(Path("bad.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    const bool noPrinter = QPrinterInfo::defaultPrinter().isNull();

    struct Case
    {
        const char* what;
        const char* image;
        const char* output;
        const char* message;
    };
    // The names have no extension, as PrintFile expects. A null output means that SetOutputFile is
    // not called, which leaves the default printer as the target.
    const Case cases[] = {
        {"no image", "missing", "x.pdf", "could not be made"},
        {"an image that does not load", "bad", "x.pdf", "could not be made"},
        {"an output that cannot be written", "good", "no/such/folder/x.pdf", "could not be printed"},
        {"no default printer", "good", nullptr, "No printer"},
    };
    for (const Case& c : cases) {
        if (!c.output && !noPrinter)
            continue; // this machine has a printer: it would print
        EX_PrinterExporter exporter;
        if (c.output)
            exporter.SetOutputFile(Path(c.output));
        Messages messages;
        UT_MsgHandlerSetter setter(&messages);
        EXPECT_FALSE(exporter.PrintFile(PL_FileSpec(UT_String(Path(c.image))))) << c.what;
        // One message per failure: an image that cannot be loaded must not also be reported as a
        // page that could not be printed.
        ASSERT_EQ(messages.m_shown.size(), 1u) << c.what;
        EXPECT_NE(messages.m_shown[0].second.find(c.message), std::string::npos) << c.what;
        EXPECT_FALSE(QFile::exists(Path("x.pdf"))) << c.what;
    }
}

TEST_F(PrinterExport, PrintingTheCurrentFrameAsksFirst)
{
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    UT_String report;
    // Answer 2 is "No": the question stays the only message and nothing is printed.
    messages.m_answers = {2};
    EXPECT_FALSE(EX_Export::DoPrinterExport(&m_set, nullptr, report, nullptr));
    ASSERT_EQ(messages.m_shown.size(), 1u) << "\"No\" ends it";
    EXPECT_EQ(messages.m_shown[0].second, "Do you want to print the current panel?");

    if (!QPrinterInfo::defaultPrinter().isNull())
        return; // "Yes" would print on this machine's printer
    messages.m_shown.clear();
    // With "Yes" the export goes on past the question, finds no printer, and still returns false
    // with a second message that says so.
    messages.m_answers = {1};
    EXPECT_FALSE(EX_Export::DoPrinterExport(&m_set, nullptr, report, nullptr));
    ASSERT_EQ(messages.m_shown.size(), 2u);
    EXPECT_EQ(messages.m_shown[1].second, "No printer is set up on this computer. Nothing was printed.");
}

} // namespace

/*
 * Tests the Flash exporter from its settings to the finished movie. The settings tests write
 * preferences, call PrepareExport in one of its modes and compare both the resulting settings and
 * what is stored afterwards. The last test exports a small project to a temporary folder and reads
 * the file back by its bytes, through ffprobe and against the report. Preferences are shared by
 * the whole process, so each test that depends on them stores its own values first.
 */
#include "EX_FlashExporter.h"
#include "AS_SceneExportIterator.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "MMX_TestScenes.h"
#include "PR_Preferences.h"
#include "VL_DrawingView.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {
// Writes all four settings at once, so that no value left by an earlier test can influence the
// next PrepareExport.
void ExflStore(int quality, int clip, int palette, int compression)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.StoreUserPref(UT_String(u"Export"), UT_String(u"FlashJpegQuality"), quality);
    prefs.StoreUserPref(UT_String(u"Export"), UT_String(u"FlashClip"), clip);
    prefs.StoreUserPref(UT_String(u"Export"), UT_String(u"FlashPalette"), palette);
    prefs.StoreUserPref(UT_String(u"Export"), UT_String(u"FlashCompression"), compression);
}

// A settings dialog that answers as the user would.
class ExflDialog : public EX_FlashSettingsDialogIntrf
{
public:
    // Exec and Result both follow m_accept, so the exporter gets the same answer whichever of them
    // it asks.
    int Exec() override { return m_accept ? 1 : 0; }
    int Result() const override { return m_accept ? 1 : 0; }
    void Show() override { }
    void Hide() override { }
    bool IsVisible() override { return false; }
    // The value shown is kept apart from the answer in m_quality, so a test can check what the
    // exporter offered as well as what it took back.
    void SetJpegQuality(int quality) override { m_shownQuality = quality; }
    void SetExportClip(bool) override { }
    void SetExportPalette(bool) override { }
    void SetKompress(bool) override { }
    int GetJpegQuality() override { return m_quality; }
    bool GetExportClip() override { return true; }
    bool GetExportPalette() override { return false; }
    bool GetKompress() override { return true; }
    bool m_accept = true;
    int m_quality = 40;
    int m_shownQuality = -1;
};

// Returns what the command prints to standard output. The result is empty when the pipe cannot be
// opened, and the exit status is not looked at, so a failed command shows up as missing text.
std::string ExflRun(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}
} // namespace

TEST(EX_FlashExporter, StoredSettingsAreClampedAndTheModesStoreWhatTheyUse)
{
    struct Case
    {
        const char* name;
        int storedQuality;
        EX_ExporterBase::Settings mode;
        int quality;
        bool clip;
        int storedAfter;
    };
    // Clamping applies to the value read and does not write back: 150 is used as 100 but stays
    // stored as 150. Default mode does write, so the stored 30 becomes 80.
    const Case cases[] = {
        {"quality 150 read as 100", 150, EX_ExporterBase::kStoredSettings, 100, true, 150},
        {"quality -5 read as 0", -5, EX_ExporterBase::kStoredSettings, 0, true, -5},
        {"defaults replace what was stored", 30, EX_ExporterBase::kDefaultSettings, 80, false, 80},
    };
    mmx::test::Project project;
    AS_SceneExportIterator frames;
    frames.InitIterator(&project.Set());
    for (const Case& c : cases) {
        ExflStore(c.storedQuality, 1, 1, 1);
        EX_FlashExporter exporter;
        ASSERT_TRUE(exporter.PrepareExport(0, PL_FileSpec(), frames, nullptr, c.mode, nullptr)) << c.name;
        EXPECT_EQ(exporter.GetSettings().jpegQuality, c.quality) << c.name;
        EXPECT_EQ(exporter.GetSettings().exportClip, c.clip) << c.name;
        // One expectation serves both flags: both are stored as 1, and the defaults turn both off.
        EXPECT_EQ(exporter.GetSettings().compress, c.clip) << c.name;
        EXPECT_EQ(PR_Preferences::GetInstance().LoadUserPref(UT_String(u"Export"), UT_String(u"FlashJpegQuality"), 0),
            c.storedAfter)
            << c.name;
    }
}

TEST(EX_FlashExporter, TheSettingsDialogEditsAndACancelAbortsQuietly)
{
    mmx::test::Project project;
    AS_SceneExportIterator frames;
    frames.InitIterator(&project.Set());
    // The quality lies above the range to show that the dialog is offered the clamped 100. The
    // flags start at 0, so the true values checked later must come from the dialog.
    ExflStore(120, 0, 0, 0);
    ExflDialog dialog;
    dialog.m_accept = false;
    EX_FlashExporter exporter;
    // A cancelled dialog makes PrepareExport fail; the same exporter must still accept a second
    // attempt.
    EXPECT_FALSE(exporter.PrepareExport(0, PL_FileSpec(), frames, nullptr, EX_ExporterBase::kEditedSettings, &dialog));
    EXPECT_EQ(dialog.m_shownQuality, 100);
    dialog.m_accept = true;
    dialog.m_quality = 55;
    ASSERT_TRUE(exporter.PrepareExport(0, PL_FileSpec(), frames, nullptr, EX_ExporterBase::kEditedSettings, &dialog));
    EXPECT_EQ(exporter.GetSettings().jpegQuality, 55);
    EXPECT_TRUE(exporter.GetSettings().exportClip);
    EXPECT_TRUE(exporter.GetSettings().compress);
    // The fallback passed here is 0, so reading 1 proves that the accepted choice was stored.
    EXPECT_EQ(PR_Preferences::GetInstance().LoadUserPref(UT_String(u"Export"), UT_String(u"FlashCompression"), 0), 1);
}

TEST(EX_FlashExporter, ReportLinesCutLongNamesAndAlignTheSizes)
{
    struct Case
    {
        std::string name;
        int level;
        uint32_t bytes;
        std::string line;
    };
    const std::string n32(32, 'a');
    // Each level past the first indents by four spaces, and a name of more than 32 characters is
    // cut to 32 plus three dots. The size is padded with two spaces for each digit short of nine:
    // 12 gets 14 spaces, 0 gets 16, and numbers of nine or ten digits get none.
    const Case cases[] = {
        {"Scene", 1, 12, "Scene\t" + std::string(14, ' ') + "12\n"},
        {n32, 1, 0, n32 + "\t" + std::string(16, ' ') + "0\n"},
        {n32 + "b", 1, 7, n32 + "...\t" + std::string(16, ' ') + "7\n"},
        {"Ink", 3, 123456789, "        Ink\t123456789\n"},
        {"Frame 1", 2, 1234567890, "    Frame 1\t1234567890\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EX_FlashExporter::ReportLine(UT_String(c.name.c_str()), c.level, c.bytes).utf8(), c.line) << c.name;
}

TEST(EX_FlashExporter, AnExportedMovieCarriesItsFramesStreamedSoundAndReport)
{
    mmx::test::Project project;
    CDopeSheetObj& scene = project.Scene();
    AS_VectorGraphicLevelObj& ink = project.AddLevel(scene);
    mmx::test::AddLine(ink, -1000, 0, 1000, 0, 6);
    AS_SoundLevel& music = project.AddSoundLevel(scene, project.MakeSound(1.0), {0});
    music.SetStreamed(true);
    // Compression is off, so the file's bytes can be read directly below; a compressed movie would
    // start with CWS instead of FWS.
    ExflStore(80, 0, 0, 0);

    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("movie.swf")).toStdString();
    AS_SceneExportIterator frames;
    frames.InitIterator(&project.Set());
    VL_DrawingView view;
    EX_FlashExporter exporter;
    ASSERT_TRUE(exporter.PrepareExport(
        0, PL_FileSpec(UT_String(path.c_str())), frames, &view, EX_ExporterBase::kStoredSettings, nullptr));
    UT_String report;
    const int noOps = 0;
    ASSERT_TRUE(exporter.DoExport(nullptr, &report, noOps));

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fixed header fields take the first 21 bytes, so this check also keeps the indexing below
    // within the string.
    ASSERT_GT(bytes.size(), 21u);
    EXPECT_EQ(bytes.substr(0, 3), "FWS");
    EXPECT_EQ(uint8_t(bytes[3]), 4);
    // Frame rate (8.8) and frame count follow the 640 x 480 rectangle.
    const size_t rect = 8 + (5 + 4 * 16 + 7) / 8;
    // Numbers are stored low byte first, so byte 17 is the fraction of the rate and byte 18 its
    // whole part, 12 frames a second. Bytes 19 and 20 hold the frame count.
    EXPECT_EQ(uint8_t(bytes[rect + 1]), 12);
    const int frameCount = uint8_t(bytes[rect + 2]) | uint8_t(bytes[rect + 3]) << 8;
    EXPECT_GE(frameCount, 6);

    // This needs ffprobe on the search path; without it the output is empty and the three checks
    // below fail.
    const std::string probe = ExflRun("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
                                      "default=noprint_wrappers=1 '"
        + path + "'");
    EXPECT_NE(probe.find("codec_name=adpcm_swf"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=22050"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;

    const std::string text = report.utf8();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also ties the reported size to the real length of the file.
    EXPECT_EQ(text.rfind(path + ": " + std::to_string(bytes.size()) + " bytes, 640 x 480 pixels", 0), 0u) << text;
    EXPECT_NE(text.find("Size of each part, in bytes:"), std::string::npos) << text;
    // The four spaces and the tab are the form ReportLine gives a level 2 entry.
    EXPECT_NE(text.find("\n    Frame 1\t"), std::string::npos) << text;
}

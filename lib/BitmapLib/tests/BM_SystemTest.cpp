/*
 * Checks loading, saving and size limits of BM_System by comparing its results with Qt's own image
 * classes and with ImageMagick. The tests make pixels from fixed seeds or build file bytes by
 * hand, pass them through a temporary directory or a BM_StoredBitmap, and compare pixel by pixel.
 * Hand-built PNG and TGA headers reach the refusal paths, where a null result alone can be
 * ambiguous, so some tests also watch the log or the allocations. The TGA tests need the convert
 * command and Qt's TGA plugin.
 */
#include "BM_System.h"
#include "BM_FailingAllocation.h"
#include "BM_PixelMap.h"
#include "BM_StoredBitmap.h"
#include "BM_TgaCodec.h"
#include "BM_Util.h"
#include "PL_FilePath.h"
#include "QT_Exception.h"
#include "TestTempDir.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

PL_FileSpec Spec(const fs::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

// The stream is flushed and closed when it goes out of scope, so the file is complete by the time
// the caller loads it.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ImageMagick is the outside oracle for TGA files; the packages file lists it.
std::string Magick()
{
    // A name without a path leaves the search to the shell's PATH.
    return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

// The arguments reach the shell as one unquoted string, so paths in them must hold no spaces or
// shell characters. Error output is dropped, and a failed or missing command shows just as false.
bool RunMagick(const std::string& arguments)
{
    const std::string command = Magick() + " " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// The standard fixes the output of mt19937 and the braces are evaluated left to right, so a seed
// gives the same pixels on each run. Opaque maps draw three numbers per pixel instead of four, so
// the same seed gives other colours from the second pixel on.
BM_PixelMap<BM_PixelRgba32> RandomRgba(unsigned w, unsigned h, unsigned seed, bool opaque = false)
{
    BM_PixelMap<BM_PixelRgba32> map(w, h);
    std::mt19937 random(seed);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map.SetPixelAt(x, y,
                BM_PixelRgba32 {
                    uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(opaque ? 255 : random())});
    return map;
}

// Copies row by row because the image and the map may pad their rows differently. RGBA8888 keeps
// the bytes in the order r, g, b, a, which is what lets a plain memcpy do.
QImage ToRgbaImage(const BM_PixelMap<BM_PixelRgba32>& map)
{
    QImage image(int(map.GetWidth()), int(map.GetHeight()), QImage::Format_RGBA8888);
    for (unsigned y = 0; y < map.GetHeight(); ++y)
        std::memcpy(image.scanLine(int(y)), map.GetPixelAt(0, y), map.GetWidth() * 4);
    return image;
}

// The image is first brought to RGBA8888, so callers can pass one in another format. An ASSERT
// here leaves this helper only; the calling test goes on. Pass compareAlpha as false when the file
// under test carried no alpha.
void ExpectSamePixels(const QImage& image, const BM_PixelMap<BM_PixelRgba32>& map, bool compareAlpha = true)
{
    ASSERT_EQ(image.width(), int(map.GetWidth()));
    ASSERT_EQ(image.height(), int(map.GetHeight()));
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (unsigned y = 0; y < map.GetHeight(); ++y) {
        for (unsigned x = 0; x < map.GetWidth(); ++x) {
            const uchar* q = rgba.constScanLine(int(y)) + 4 * x;
            const BM_PixelRgba32& p = *map.GetPixelAt(x, y);
            // Compared as ints so that a failure prints numbers rather than characters.
            ASSERT_EQ((std::array<int, 3> {q[0], q[1], q[2]}), (std::array<int, 3> {p.r, p.g, p.b})) << x << "," << y;
            if (compareAlpha) {
                ASSERT_EQ(q[3], p.a) << x << "," << y;
            }
        }
    }
}

TEST(BMSystem, ImportFilterListsEveryPatternThenEachFormat)
{
    // The pattern pnt must be missing from both the combined list and the entry for C, although
    // the table names it.
    const BM_System::ImporterTable table = {{"A", {"bmp"}}, {"B", {"jpeg", "jpg"}}, {"C", {"pic", "pnt"}}};
    EXPECT_EQ(BM_System::BuildImportFilter(table).utf8(),
        "All Supported Images (*.bmp *.jpeg *.jpg *.pic);;A (*.bmp);;B (*.jpeg *.jpg);;C (*.pic);;"
        "All Files (*)");
    // This call uses the built-in formats rather than the table above, so the patterns are
    // searched for instead of comparing the whole string.
    UT_String extension;
    UT_String filter;
    ASSERT_TRUE(BM_System::GetExtensionAndFilterForImport(extension, filter));
    EXPECT_EQ(extension.utf8(), "bmp");
    EXPECT_NE(filter.utf8().find("*.png"), std::string::npos);
    EXPECT_NE(filter.utf8().find("*.tga"), std::string::npos);
}

TEST(BMSystem, FormatSupportIgnoresTheCaseOfLetters)
{
    ASSERT_TRUE(BM_System::Initialize());
    for (const char* extension : {"png", "PNG", "jpg", "JpG", "tga", "TGA", "bmp"})
        EXPECT_TRUE(BM_System::IsFormatSupported(UT_String(extension))) << extension;
    EXPECT_FALSE(BM_System::IsFormatSupported(UT_String("xyz")));
    EXPECT_TRUE(BM_System::IsFormatSupported(PL_FileSpec(UT_String("/a/b/picture.JPEG"))));
    // Constructed with false, the predicate turns the answer round: it holds for paths whose
    // format is not supported.
    BM_SystemSupportedFormatPredicate notImages {false};
    EXPECT_TRUE(notImages(UT_String("/a/notes.txt")));
    EXPECT_FALSE(notImages(UT_String("/a/photo.png")));
    std::string mime;
    EXPECT_TRUE(BM_System::GetMimeTypeFromExtension("PNG", mime));
    EXPECT_EQ(mime, "image/png");
    EXPECT_FALSE(BM_System::GetMimeTypeFromExtension("", mime));
}

TEST(BMSystem, DecodedDepthFollowsAlphaOrTheRequest)
{
    pellar::test::TestTempDir dir;
    // Random alpha makes this image translucent. The second one is converted to RGB888 before
    // saving, so its PNG has no alpha channel at all, which is more than having each alpha at 255.
    const BM_PixelMap<BM_PixelRgba32> translucent = RandomRgba(5, 3, 1);
    ASSERT_TRUE(ToRgbaImage(translucent).save(QString::fromStdString((dir.path() / "alpha.png").string())));
    ASSERT_TRUE(ToRgbaImage(RandomRgba(5, 3, 2, true))
                    .convertToFormat(QImage::Format_RGB888)
                    .save(QString::fromStdString((dir.path() / "plain.png").string())));
    struct Case
    {
        const char* file;
        unsigned depth;
        uint32_t format;
    };
    // Depth 0 lets the file decide: four-byte pixels with alpha, three-byte pixels without. Depths
    // 24 and 32 override that in both directions, and 16 ends up as four-byte pixels.
    const Case cases[] = {{"alpha.png", 0, BM_PixelRgba32::kFormat}, {"plain.png", 0, BM_PixelRgb24::kFormat},
        {"alpha.png", 24, BM_PixelRgb24::kFormat}, {"plain.png", 32, BM_PixelRgba32::kFormat},
        {"plain.png", 16, BM_PixelRgba32::kFormat}};
    for (const Case& c : cases) {
        std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(Spec(dir.path() / c.file), c.depth, false));
        // Reports and moves on, so that the remaining cases still run and a null bitmap is not
        // dereferenced.
        if (!bitmap) {
            ADD_FAILURE() << c.file << " at depth " << c.depth << " did not load";
            continue;
        }
        EXPECT_EQ(bitmap->GetPixelFormat(), c.format) << c.file << " " << c.depth;
        EXPECT_EQ(bitmap->GetWidth(), 5u);
    }
    // The cast below needs four-byte pixels, which the first case of the loop checks for this same
    // file and depth.
    std::unique_ptr<BM_Bitmap> alpha(BM_System::Load(Spec(dir.path() / "alpha.png"), 0, false));
    ExpectSamePixels(ToRgbaImage(translucent), static_cast<const BM_PixelMap<BM_PixelRgba32>&>(*alpha));
}

// Bytes of a PNG that announces a size in its header and has no pixels.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height)
{
    auto crc32 = [](const uint8_t* p, std::size_t n) {
        uint32_t c = 0xFFFFFFFF;
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            // The term 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320 & (0u - (c & 1)));
        }
        return ~c;
    };
    // The eight signature bytes, then the length 13 and the type of the IHDR chunk. The 13 bytes
    // are width and height, four each, and the five bytes added after them.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(v >> s));
    // Eight bits per channel, colour type 6 for RGBA, then the default compression and filter
    // methods and no interlacing. This makes four bytes per pixel.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    // A PNG checksum covers a chunk's type and data but not its length. So it starts at byte 12,
    // after 8 signature bytes and 4 length bytes, and runs over 4 + 13 = 17 bytes. With a wrong
    // sum the reader would reject the header itself, and the size would not be what is tested.
    const uint32_t crc = crc32(bytes.data() + 12, 17);
    for (int s = 24; s >= 0; s -= 8)
        bytes.push_back(uint8_t(crc >> s));
    // An empty IDAT and IEND, so that the header reads as complete.
    for (const char* type : {"IDAT", "IEND"}) {
        // The length is zero, so the checksum below runs over the four type letters alone.
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        bytes.insert(bytes.end(), type, type + 4);
        const uint32_t c = crc32(reinterpret_cast<const uint8_t*>(type), 4);
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(c >> s));
    }
    return bytes;
}

// Qt takes a plain function pointer as message handler, which cannot carry state, so the texts are
// gathered here. The list has to be cleared before each load that is to be judged by it.
std::vector<std::string> s_warnings;

// Stores messages of each severity, since the type is ignored.
void CollectWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_warnings.push_back(text.toStdString());
}

TEST(BMSystem, ImagesAtTheSizeLimitAreRefusedBeforeDecoding)
{
    // At 32 bits, 5000 * 4000 pixels take 80,000,000 bytes and are refused, while 4999 * 4000 take
    // 79,984,000 and fit.
    EXPECT_FALSE(BM_System::FitsSizeLimit(5000, 4000, 32));
    EXPECT_TRUE(BM_System::FitsSizeLimit(4999, 4000, 32));
    // The product needs far more than 32 bits, so the sum must be done in a wider type.
    EXPECT_FALSE(BM_System::FitsSizeLimit(65535ull * 65535, 65535, 32));
    // This width would become 0 if it were narrowed to 32 bits, and the image would then seem to
    // fit.
    EXPECT_FALSE(BM_System::FitsSizeLimit(0x100000000ull, 1, 8));

    pellar::test::TestTempDir dir;
    // The second side is the largest that PNG allows. Squared and multiplied by 32 bits per pixel
    // it goes beyond 64 bits, so a check that simply multiplied would wrap.
    for (uint32_t side : {100000u, 0x7FFFFFFFu}) {
        WriteBytes(dir.path() / "huge.png", PngHeaderOnly(side, side));
        EXPECT_EQ(BM_System::Load(Spec(dir.path() / "huge.png"), 0, false), nullptr);
    }
    // Only the header's size tells these apart: one is refused as too large
    // before decoding, the other fails in decoding for want of pixels.
    for (uint32_t width : {5000u, 4999u}) {
        BM_StoredBitmap stored("png");
        const std::vector<uint8_t> bytes = PngHeaderOnly(width, 4000);
        // Allocate sets the size of the buffer that CopyBuffer then fills, so the order matters.
        stored.Allocate(unsigned(bytes.size()));
        stored.CopyBuffer(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
        s_warnings.clear();
        // The handler is global to the process, so it is in place for the one call and the
        // previous one is put back at once. The check between the two is an EXPECT because an
        // ASSERT would return with the handler still installed.
        const QtMessageHandler previous = qInstallMessageHandler(CollectWarning);
        EXPECT_EQ(BM_System::Load(stored, 0), nullptr);
        qInstallMessageHandler(previous);
        bool tooLarge = false;
        for (const std::string& warning : s_warnings)
            tooLarge = tooLarge || warning.find("too large") != std::string::npos;
        // Both loads return null, so the words "too large" in the log are what separates them.
        // Changing that message means changing this test.
        EXPECT_EQ(tooLarge, width == 5000) << width;
    }
}

TEST(BMSystem, UnreadableFilesThrowAndStoredImagesNever)
{
    pellar::test::TestTempDir dir;
    try {
        // The result is dropped because the call has to throw; coming back at all is the failure.
        BM_System::Load(Spec(dir.path() / "missing.png"), 0, false);
        FAIL() << "no exception";
    } catch (const QT_Exception& e) {
        EXPECT_EQ(e.GetCode(), QT_Exception::kNullPointer);
    }
    BM_StoredBitmap empty("png");
    EXPECT_EQ(BM_System::Load(empty, 0), nullptr);
    BM_StoredBitmap junk("tga");
    // The contents are left unset. Five bytes are less than the 18 of a TGA header, so the load
    // fails whatever they hold.
    junk.Allocate(5);
    EXPECT_EQ(BM_System::Load(junk, 0), nullptr);
}

TEST(BMSystem, SaveWithoutAnExporterCreatesNoFile)
{
    pellar::test::TestTempDir dir;
    const BM_PixelMap<BM_PixelRgba32> map = RandomRgba(2, 2, 3);
    // The file must not even appear empty, so the exporter has to be looked up before the file is
    // opened.
    EXPECT_FALSE(BM_System::Save(Spec(dir.path() / "a.xyz"), map, "xyz", 0));
    EXPECT_FALSE(fs::exists(dir.path() / "a.xyz"));
    // Storing knows jpg in either case of letters but not the spelling jpeg, although a .JPEG path
    // counts as supported in the format test above.
    BM_StoredBitmap jpeg("jpeg");
    EXPECT_FALSE(BM_System::Store(map, 80, jpeg));
    BM_StoredBitmap jpg("JPG");
    EXPECT_TRUE(BM_System::Store(map, 80, jpg));
    EXPECT_GT(jpg.GetBufferSize(), 0u);
}

TEST(BMSystem, JpegTakesTheCallersQuality)
{
    // Noise compresses badly, so the size follows the quality clearly; a flat image could give
    // equal sizes.
    const BM_PixelMap<BM_PixelRgba32> map = RandomRgba(64, 64, 9);
    std::vector<unsigned> sizes;
    for (unsigned quality : {10u, 60u, 100u}) {
        BM_StoredBitmap jpg("jpg");
        ASSERT_TRUE(BM_System::Store(map, quality, jpg));
        sizes.push_back(jpg.GetBufferSize());
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
}

TEST(BMSystem, IndexedAndGreyMapsAreWrittenWithoutLoss)
{
    pellar::test::TestTempDir dir;
    BM_PixelMap<BM_Pixel8> colours(16, 16);
    BM_PixelMap<BM_PixelGray8> grey(16, 16);
    // Each of the 256 values occurs once in both maps. The grey map runs backwards, so the two
    // differ at each position.
    for (unsigned i = 0; i < 256; ++i) {
        colours.SetPixelAt(i % 16, i / 16, BM_Pixel8 {uint8_t(i)});
        grey.SetPixelAt(i % 16, i / 16, BM_PixelGray8 {uint8_t(255 - i)});
    }
    // Nine pixels per row put the last one into a second byte. 0xA5 and 0x80 give row 0 the bits 1
    // 0 1 0 0 1 0 1 and then 1.
    BM_PixelMap<BM_Pixel1> mask(9, 2);
    mask.GetBufferStart()[0] = 0xA5;
    mask.GetBufferStart()[1] = 0x80;
    for (const char* extension : {"png", "bmp", "tga"}) {
        for (BM_Bitmap* source : std::vector<BM_Bitmap*> {&colours, &grey, &mask}) {
            // The name depends on the extension alone, so each source overwrites the file of the
            // one before it.
            const fs::path path = dir.path() / (std::string("indexed.") + extension);
            SCOPED_TRACE(testing::Message() << extension << " source "
                                            << (source == &colours       ? "colours"
                                                       : source == &grey ? "grey"
                                                                         : "mask"));
            if (!BM_System::Save(Spec(path), *source, extension, 0)) {
                ADD_FAILURE() << "not saved";
                continue;
            }
            // Asking for depth 24 gives the three-byte pixels that the cast in the loop below
            // relies on.
            std::unique_ptr<BM_Bitmap> back(BM_System::Load(Spec(path), 24, false));
            if (!back) {
                ADD_FAILURE() << "not read back";
                continue;
            }
            BM_PixelMap<BM_PixelRgb24> expected;
            // A failed conversion does not count for the mask, whose pixels are checked against
            // its own bits instead.
            if (!BM_Util::Convert(static_cast<BM_Bitmap&>(expected), *source) && source != &mask) {
                ADD_FAILURE() << "no expected pixels";
                continue;
            }
            for (unsigned y = 0; y < source->GetHeight(); ++y) {
                for (unsigned x = 0; x < source->GetWidth(); ++x) {
                    const auto* got = static_cast<BM_PixelMap<BM_PixelRgb24>&>(*back).GetPixelAt(x, y);
                    if (source == &mask) {
                        // The leftmost pixel is the highest bit and a row takes four bytes. For x
                        // = 8 and y = 0 this reads byte 1 and shifts 0x80 by 7, which gives 1 and
                        // so expects white.
                        const bool set = (mask.GetBufferStart()[y * 4 + x / 8] >> (7 - x % 8)) & 1;
                        ASSERT_EQ(got->r, set ? 255 : 0) << extension << " " << x;
                    } else {
                        const auto* want = expected.GetPixelAt(x, y);
                        ASSERT_EQ((std::array<int, 3> {got->r, got->g, got->b}),
                            (std::array<int, 3> {want->r, want->g, want->b}))
                            << extension << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(BMSystemTga, OurFilesAreReadByTheToolkitsReaderAndByImageMagick)
{
    pellar::test::TestTempDir dir;
    const BM_PixelMap<BM_PixelRgba32> rgba = RandomRgba(13, 7, 4);
    const BM_PixelMap<BM_PixelRgba32> opaque = RandomRgba(6, 5, 5, true);
    BM_PixelMap<BM_PixelRgb24> rgb;
    // The colours come from the opaque map, so the file without alpha can be compared with that
    // map in full: Qt fills in 255 where an image has no alpha.
    ASSERT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(rgb), opaque));
    ASSERT_TRUE(BM_System::Save(Spec(dir.path() / "rgba.tga"), rgba, "tga", 0));
    ASSERT_TRUE(BM_System::Save(Spec(dir.path() / "rgb.tga"), rgb, "tga", 0));

    // Without the plugin the images below would be null and fail on their size, which would hide
    // the real cause.
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("tga")) << "qt6-image-formats-plugins missing";
    // The format is named because TGA files have no signature at their start to be recognised by.
    ExpectSamePixels(QImage(QString::fromStdString((dir.path() / "rgba.tga").string()), "tga"), rgba);
    ExpectSamePixels(QImage(QString::fromStdString((dir.path() / "rgb.tga").string()), "tga"), opaque);

    // ImageMagick turns our files into PNG, so any misreading of the TGA shows up in pixels that
    // Qt then reads without its TGA plugin.
    ASSERT_TRUE(RunMagick((dir.path() / "rgba.tga").string() + " " + (dir.path() / "rgba-im.png").string()));
    ASSERT_TRUE(RunMagick((dir.path() / "rgb.tga").string() + " " + (dir.path() / "rgb-im.png").string()));
    ExpectSamePixels(QImage(QString::fromStdString((dir.path() / "rgba-im.png").string())), rgba);
    ExpectSamePixels(QImage(QString::fromStdString((dir.path() / "rgb-im.png").string())), opaque);
}

TEST(BMSystemTga, ImageMagickFilesAreReadInEveryLayout)
{
    pellar::test::TestTempDir dir;
    const BM_PixelMap<BM_PixelRgba32> rgba = RandomRgba(21, 9, 6);
    // Each row has a run of 10 and a run of 11 equal pixels, which gives run packets to the RLE
    // cases. The 9 rows hold 18 colours together, few enough for a palette.
    BM_PixelMap<BM_PixelRgba32> flat(21, 9);
    for (unsigned y = 0; y < 9; ++y)
        for (unsigned x = 0; x < 21; ++x)
            flat.SetPixelAt(x, y, BM_PixelRgba32 {uint8_t(x < 10 ? 200 : 30), uint8_t(y * 20), 7, 255});
    const fs::path source = dir.path() / "source.png";
    const fs::path flatSource = dir.path() / "flat.png";
    ASSERT_TRUE(ToRgbaImage(rgba).save(QString::fromStdString(source.string())));
    ASSERT_TRUE(
        ToRgbaImage(flat).convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(flatSource.string())));

    struct Case
    {
        const fs::path* input;
        const char* options;
        const BM_PixelMap<BM_PixelRgba32>* expected;
        // False for files made from the flat image, which is saved without alpha.
        bool alpha;
    };
    // ImageMagick 6 keeps the origin as metadata and writes rows in memory
    // order, so a bottom-left file that is right by the format needs -flip.
    const Case cases[] = {
        {&source, "-flip", &rgba, true},
        {&source, "-flip -compress RLE", &rgba, true},
        {&flatSource, "-flip -compress RLE", &flat, false},
        {&flatSource, "-flip -type TrueColor", &flat, false},
        {&flatSource, "-flip -type Palette", &flat, false},
        {&flatSource, "-flip -type Palette -compress RLE", &flat, false},
        {&source, "-orient TopLeft -compress RLE", &rgba, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A number in the name keeps each case on its own file, so a failed convert cannot leave
        // an earlier result to be read.
        const fs::path tga = dir.path() / ("im" + std::to_string(index++) + ".tga");
        if (!RunMagick(c.input->string() + " " + c.options + " " + tga.string())) {
            ADD_FAILURE() << "convert failed for " << c.options;
            continue;
        }
        // Depth 32 gives one pixel type for true colour and palette files alike, which the cast
        // below depends on.
        std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(Spec(tga), 32, false));
        if (!bitmap) {
            ADD_FAILURE() << c.options << " did not load";
            continue;
        }
        ExpectSamePixels(ToRgbaImage(static_cast<const BM_PixelMap<BM_PixelRgba32>&>(*bitmap)), *c.expected, c.alpha);
    }

    const fs::path grey = dir.path() / "grey.tga";
    ASSERT_TRUE(RunMagick(flatSource.string() + " -flip -colorspace Gray -compress RLE " + grey.string()));
    // With depth 0 a grey file comes back as three equal channels rather than as a grey map.
    std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(Spec(grey), 0, false));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetPixelFormat(), BM_PixelRgb24::kFormat);
    const auto& rgb = static_cast<const BM_PixelMap<BM_PixelRgb24>&>(*bitmap);
    const fs::path greyPng = dir.path() / "grey.png";
    // No -flip here, since PNG rows are stored from the top and have no origin to choose.
    ASSERT_TRUE(RunMagick(flatSource.string() + " -colorspace Gray " + greyPng.string()));
    const QImage greyOracle
        = QImage(QString::fromStdString(greyPng.string())).convertToFormat(QImage::Format_Grayscale8);
    // The four corners lie in both colour halves and in the first and last row, so a picture
    // mirrored either way would show.
    for (unsigned y : {0u, 8u}) {
        for (unsigned x : {0u, 20u}) {
            const auto* p = rgb.GetPixelAt(x, y);
            EXPECT_EQ(p->r, p->g);
            // ImageMagick rounds through 16-bit levels on the way to PNG.
            EXPECT_NEAR(p->r, greyOracle.constScanLine(int(y))[x], 1) << x << "," << y;
        }
    }
}

// A TGA file built byte by byte: header, colour map, pixels.
std::vector<uint8_t> Tga(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor,
    const std::vector<uint8_t>& map, uint16_t mapLength, uint8_t mapEntry, const std::vector<uint8_t>& pixels)
{
    // The 18 header bytes, with 16-bit values low byte first. The colour map flag follows from
    // mapLength, which is written as given and not taken from map.size(); that lets a case
    // announce more entries than it supplies.
    std::vector<uint8_t> bytes
        = {0, uint8_t(mapLength ? 1 : 0), type, 0, 0, uint8_t(mapLength), uint8_t(mapLength >> 8), mapEntry, 0, 0, 0, 0,
            uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), depth, descriptor};
    bytes.insert(bytes.end(), map.begin(), map.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

TEST(BMSystemTga, MalformedFilesGiveNoBitmap)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Several cases miss by little. Sixteen pixels of three bytes need 48 bytes and get 47. A map
    // of two entries ends at index 1, so index 2 is outside. In a packet the high bit marks a run
    // and the low seven bits hold the count less one: 0x83 is a run of four whose pixel lacks a
    // byte, and 0x03 announces four raw pixels, 12 bytes, of which six follow.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header cut", {0, 0, 2, 0, 0}},
        {"no pixels", Tga(2, 0, 4, 24, 0x20, {}, 0, 0, {})},
        {"pixels cut", Tga(2, 4, 4, 24, 0x20, {}, 0, 0, std::vector<uint8_t>(47, 1))},
        {"huge", Tga(2, 65535, 65535, 32, 0x28, {}, 0, 0, {1, 2, 3, 4})},
        {"unknown type", Tga(5, 1, 1, 24, 0x20, {}, 0, 0, {1, 2, 3})},
        {"odd depth", Tga(2, 1, 1, 7, 0x20, {}, 0, 0, {1, 2, 3})},
        {"map missing", Tga(1, 2, 1, 8, 0x20, {}, 0, 0, {0, 1})},
        {"map cut", Tga(1, 2, 1, 8, 0x20, {1, 2, 3}, 2, 24, {})},
        {"index outside map", Tga(1, 2, 1, 8, 0x20, {1, 2, 3, 4, 5, 6}, 2, 24, {0, 2})},
        {"bad map entry size", Tga(1, 1, 1, 8, 0x20, {1, 2, 3}, 1, 20, {0})},
        {"run cut", Tga(10, 4, 1, 24, 0x20, {}, 0, 0, {0x83, 1, 2})},
        {"raw packet cut", Tga(10, 4, 1, 24, 0x20, {}, 0, 0, {0x03, 1, 2, 3, 4, 5, 6})},
        {"rle index outside map", Tga(9, 4, 1, 8, 0x20, {1, 2, 3}, 1, 24, {0x83, 1})},
    };
    for (const Case& c : cases) {
        BM_StoredBitmap stored("tga");
        stored.Allocate(unsigned(c.bytes.size()));
        stored.CopyBuffer(reinterpret_cast<const char*>(c.bytes.data()), unsigned(c.bytes.size()));
        EXPECT_EQ(BM_System::Load(stored, 0), nullptr) << c.what;
    }
}

// A header alone must not cost the memory of the image it announces.
TEST(BMSystemTga, HeaderWithoutPixelDataAllocatesNoImage)
{
    // Up to 16,000,000 bytes are announced, well inside the size limit, so the refusal has to come
    // from the missing data. The RLE file holds a single run of 128 pixels, while 4,000,000 pixels
    // would need at least 31,250 packets.
    const std::vector<std::vector<uint8_t>> files = {Tga(2, 2000, 2000, 24, 0x20, {}, 0, 0, {}),
        Tga(10, 2000, 2000, 32, 0x28, {}, 0, 0, {0xFF, 1, 2, 3, 4}), Tga(1, 2000, 2000, 8, 0x20, {1, 2, 3}, 1, 24, {})};
    for (const std::vector<uint8_t>& bytes : files) {
        BM_StoredBitmap stored("tga");
        stored.Allocate(unsigned(bytes.size()));
        stored.CopyBuffer(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
        // Created after the input has been stored, so that it watches the load alone.
        FailLargeArrays fail(1 << 20);
        EXPECT_EQ(BM_System::Load(stored, 0), nullptr) << int(bytes[2]);
        // Null alone would not prove the point, since a refused allocation could also end in null.
        // The count shows that no large array was asked for.
        EXPECT_EQ(fail.Refused(), 0) << int(bytes[2]);
    }
}

TEST(BMSystemTga, RunsCrossingRowsAndTheImageEndAreDecodedWithinIt)
{
    // Bottom-left origin: the first pixels decoded are the last row.
    const std::vector<uint8_t> bytes = Tga(10, 2, 2, 24, 0x00, {}, 0, 0, {0x82, 1, 2, 3, 0x81, 9, 8, 7});
    BM_StoredBitmap stored("tga");
    stored.Allocate(unsigned(bytes.size()));
    stored.CopyBuffer(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
    std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(stored, 0));
    ASSERT_TRUE(bitmap);
    const auto& rgb = static_cast<const BM_PixelMap<BM_PixelRgb24>&>(*bitmap);
    // 0x82 repeats the pixel 1, 2, 3 three times, through both pixels of the last row and on into
    // the first. 0x81 asks for two more where one is left, and the surplus is dropped without
    // failing the load. Bytes are stored blue first, so red is 3 and then 7.
    EXPECT_EQ(rgb.GetPixelAt(0, 1)->r, 3);
    EXPECT_EQ(rgb.GetPixelAt(1, 1)->b, 1);
    EXPECT_EQ(rgb.GetPixelAt(0, 0)->r, 3);
    EXPECT_EQ(rgb.GetPixelAt(1, 0)->r, 7);
}

TEST(BMSystemTga, SixteenBitMapsRoundTripThroughTheirOwnCodec)
{
    BM_PixelMap<BM_PixelArgb16> map(3, 2);
    for (unsigned i = 0; i < 6; ++i) {
        BM_PixelArgb16 p {};
        // Gives six different words from 0x1234 up to 0x6D39. The products are even, so the lowest
        // bit is set for odd i alone.
        p.setWord(uint16_t(0x1234 * (i + 1) | (i & 1)));
        map.SetPixelAt(i % 3, i / 3, p);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BM_TgaCodec::Encode(map, bytes, error));
    BM_StoredBitmap stored("tga");
    stored.Allocate(unsigned(bytes.size()));
    stored.CopyBuffer(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
    std::unique_ptr<BM_Bitmap> decoded(BM_System::Load(stored, 0));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->GetPixelFormat(), BM_PixelRgba32::kFormat);
    BM_PixelMap<BM_PixelArgb16> back;
    // The load widens the pixels to four bytes. Equal words after converting back show that
    // neither step loses a bit.
    ASSERT_TRUE(BM_Util::Convert(static_cast<BM_Bitmap&>(back), *decoded));
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(back.GetPixelAt(i % 3, i / 3)->word(), map.GetPixelAt(i % 3, i / 3)->word()) << i;
}

} // namespace

namespace {

// Opaque images are decoded into four-byte pixels and packed to three bytes
// in place; every width (tails of the four-pixel groups, rows narrower than
// a group) must give the toolkit's own pixels and cleared row padding.
TEST(BMSystemOpaqueImport, PixelsMatchTheToolkitsDecodeAtEveryWidth)
{
    pellar::test::TestTempDir dir;
    // One generator serves all the images, so each has its own pixels.
    std::mt19937 random(11);
    for (const char* format : {"png", "jpg"}) {
        for (unsigned width : {1u, 2u, 3u, 4u, 5u, 37u}) {
            QImage image(int(width), 3, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
            const std::string path = (dir.path() / (std::to_string(width) + "." + format)).string();
            SCOPED_TRACE(testing::Message() << format << " width " << width);
            if (!image.save(QString::fromStdString(path), format, 100)) {
                ADD_FAILURE() << "the toolkit did not save";
                continue;
            }
            // JPEG changes the colours even at quality 100, so the expected pixels are read back
            // from the saved file and not taken from the image above.
            const QImage expected = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);

            std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(PL_FileSpec(UT_String(path.c_str())), 0, false));
            // The format and width must hold before the cast and the row reads below, which step
            // through width * 3 bytes.
            if (!bitmap || bitmap->GetPixelFormat() != BM_PixelRgb24::kFormat || bitmap->GetWidth() != width) {
                ADD_FAILURE() << "not read as " << width << " three-byte pixels";
                continue;
            }
            const auto& map = static_cast<const BM_PixelMap<BM_PixelRgb24>&>(*bitmap);
            BM_Bitmap::BufferRef ref;
            map.GetRef(ref, true);
            for (unsigned y = 0; y < 3; ++y) {
                const unsigned char* row = map.GetPixelAddressAt(0, y);
                EXPECT_EQ(std::vector<unsigned char>(row, row + width * 3),
                    std::vector<unsigned char>(
                        expected.constScanLine(int(y)), expected.constScanLine(int(y)) + width * 3))
                    << format << " width " << width << " row " << y;
                // The bytes from the last pixel to the end of the row must be zero. Packing four
                // bytes to three leaves old pixel data behind there unless it is cleared: at width
                // 1, byte 3 held the fourth byte of the decoded pixel.
                EXPECT_EQ(std::vector<unsigned char>(row + width * 3, row + map.GetBytesPerRow()),
                    std::vector<unsigned char>(map.GetBytesPerRow() - width * 3, 0));
            }
        }
    }
}

} // namespace

/*
 * Exports bitmaps into an in-memory flaMovie and checks the stored JPEG characters, the shapes
 * that show them and their placement in frames. Pixel maps of one colour are encoded by
 * FL_ExportBitmap, then decoded again with Qt and zlib, so the checks look at what a reader of the
 * movie would get. The later tests go through bitmap cells and whole levels, and follow how one
 * character is shared between placements while the size reporter gains one item per cell.
 */
#include "FL_ExportBitmap.h"
#include "AS_BitmapLevelObj.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "BM_PixelMap.h"
#include "BM_QYRBitmap.h"
#include "FL_SizeReporter.h"
#include "FlashSrvTestSupport.h"
#include "GR_BitmapDrawingObj.h"
#include "flaBits.h"
#include "flaCharacterInfo.h"
#include "flaColorXForm.h"
#include "flaFrame.h"
#include "flaGeometry.h"
#include "flaMovie.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
// A single colour over the whole map leaves JPEG compression little to distort, which is why the
// tests can use tolerances of a few levels.
template <class P> std::unique_ptr<BM_PixelMap<P>> UniformMap(unsigned w, unsigned h, P pixel)
{
    auto map = std::make_unique<BM_PixelMap<P>>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y, pixel);
    return map;
}

// alphaOk stays false both when the character has no alpha data and when that data does not
// inflate to exactly one byte per pixel.
struct Decoded
{
    QImage image;
    std::vector<unsigned char> alpha;
    bool alphaOk = false;
};

// What an import gets back from a JPEG character: the picture through the
// toolkit's reader, and the inflated alpha plane.
Decoded DecodeCharacter(const flaBitsJpegBase& character, size_t pixels)
{
    flaBitsJpegBase::JPEGData data;
    character.InitJpegData(data);
    Decoded out;
    QByteArray bytes(reinterpret_cast<const char*>(data.jpeg), int(data.size));
    // QBuffer works on the byte array it is given without copying it, so bytes has to outlive both
    // the device and the reader.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "jpeg");
    out.image = reader.read();
    if (data.alpha) {
        out.alpha.resize(pixels);
        // uncompress takes the capacity in length and returns the number of bytes written there. A
        // plane that is too short would still give Z_OK, so the length is compared as well.
        uLongf length = uLongf(pixels);
        out.alphaOk = uncompress(out.alpha.data(), &length, data.alpha, data.alphaSize) == Z_OK && length == pixels;
    }
    return out;
}

// The exporter is declared last because it is constructed from the movie and the reporter.
struct BitmapExportFixture
{
    flaMovie movie;
    FL_SizeReporter reporter {flTestExport()};
    FL_ExportBitmap exporter {movie, 90, VS_Matrix::CreateIdentity(), reporter};
};
} // namespace

TEST(FL_ExportBitmap, CharactersByPixelKindDecodeBackWithTheirAlpha)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<BM_Bitmap> bitmap;
        bool alpha;
    };
    // Filled with push_back because Case holds a unique_ptr and cannot be copied out of an
    // initialiser list.
    std::vector<Case> cases;
    cases.push_back({"rgb24", UniformMap<BM_PixelRgb24>(16, 8, {10, 200, 30}), false});
    // The initialiser follows the pixel's own channel order, so {30, 200, 10} is the same colour
    // as {10, 200, 30} above. Though opaque, it must still produce an alpha plane: the pixel kind
    // decides, not the alpha values.
    cases.push_back({"bgra32 opaque", UniformMap<BM_PixelBgra32>(16, 8, {30, 200, 10, 255}), true});
    cases.push_back({"rgba32 1x1", UniformMap<BM_PixelRgba32>(1, 1, {10, 200, 30, 255}), true});
    for (const Case& c : cases) {
        // A new movie per case, so that exactly one stored JPEG can be expected.
        BitmapExportFixture f;
        const int id = f.exporter.AddBitmapToMovie(*c.bitmap, 7);
        ASSERT_GE(id, 1) << c.name;
        ASSERT_EQ(f.movie.GetJPEGs().size(), 1u);
        const flaBitsJpegBase& character = *f.movie.GetJPEGs().front();
        EXPECT_EQ(character.GetId(), id);
        EXPECT_EQ(character.GetCostCode(), 7u);
        // With alpha the character must be a flaBitsJpeg3; without it, another class derived from
        // the same base.
        EXPECT_EQ(dynamic_cast<const flaBitsJpeg3*>(&character) != nullptr, c.alpha) << c.name;
        if (!c.alpha) {
            const unsigned char* d = character.GetData();
            // An end-of-image marker followed by a start-of-image marker stands ahead of the
            // picture data in the character without alpha.
            EXPECT_EQ(std::vector<unsigned char>(d, d + 4), (std::vector<unsigned char> {0xFF, 0xD9, 0xFF, 0xD8}));
        }
        const size_t pixels = size_t(c.bitmap->GetWidth()) * c.bitmap->GetHeight();
        const Decoded back = DecodeCharacter(character, pixels);
        // Stops here on an unreadable stream, since reading a pixel of a null image would prove
        // nothing.
        ASSERT_FALSE(back.image.isNull()) << c.name << ": the JPEG stream is not readable";
        EXPECT_EQ(back.image.width(), int(c.bitmap->GetWidth()));
        const QRgb p = back.image.pixel(0, 0);
        EXPECT_NEAR(qGreen(p), 200, 4) << c.name;
        EXPECT_EQ(back.alphaOk, c.alpha) << c.name;
        if (c.alpha) {
            EXPECT_EQ(back.alpha, std::vector<unsigned char>(pixels, 255));
        }
    }
}

// Colour is scaled by alpha / 255 before encoding: 200 * 128 / 255 is about 100, 100 gives 50 and
// 50 gives 25, each within the tolerance of 2. Alpha itself is stored unscaled, so all 64 bytes
// must read 128.
TEST(FL_ExportBitmap, TranslucentPixelsArePremultipliedBeforeEncoding)
{
    BitmapExportFixture f;
    auto map = UniformMap<BM_PixelRgba32>(8, 8, {200, 100, 50, 128});
    ASSERT_GE(f.exporter.AddBitmapToMovie(*map, 0), 1);
    const Decoded back = DecodeCharacter(*f.movie.GetJPEGs().front(), 64);
    ASSERT_FALSE(back.image.isNull());
    const QRgb p = back.image.pixel(3, 3);
    EXPECT_NEAR(qRed(p), 101, 2);
    EXPECT_NEAR(qGreen(p), 50, 2);
    EXPECT_NEAR(qBlue(p), 25, 2);
    ASSERT_TRUE(back.alphaOk);
    EXPECT_EQ(back.alpha, std::vector<unsigned char>(64, 128));
    // The project's own pixels stay as they were.
    EXPECT_EQ(map->GetPixelAt(0, 0)->r, 200);
}

// Two placements of one cell, then a direct request for the same pixels, must share one JPEG
// character; the two placements also share one shape.
TEST(FL_ExportBitmap, ABitmapCellPlacedTwiceAndUsedAsATextureIsStoredOnce)
{
    BitmapExportFixture f;
    f.movie.SetFrameSize(500, 250);
    // shared is a plain pointer that is used again after the cell has been exported, so the cell,
    // which now holds the drawing, has to stay alive until then.
    auto* shared = new BM_QYRBitmap(UniformMap<BM_PixelRgb24>(20, 10, {1, 2, 3}).release());
    AS_DopeSheetDrawingObj first;
    first.SetDrawingObj(new GR_BitmapDrawingObj(shared));
    flaFrame frame(500, 2.0);
    const unsigned level = f.reporter.AddItem(UT_String("level"), 0);

    f.exporter.ExportBitmap(frame, 1, UT_String("a-1"), &first, nullptr, level, flaColorXForm(), 0);
    // Differs from the call above in the depth and in the last argument, which makes this
    // placement a mask: 2 here leads to clip depth 3, while 0 leaves it at 0.
    f.exporter.ExportBitmap(frame, 2, UT_String("a-1"), &first, nullptr, level, flaColorXForm(), 2);
    const int texture = f.exporter.AddBitmapToMovie(*shared->GetBitmap(), level);
    EXPECT_EQ(f.movie.GetJPEGs().size(), 1u);
    EXPECT_EQ(texture, f.movie.GetJPEGs().front()->GetId());
    // One shape for the cell, placed twice; the mask clips the depths it covers.
    EXPECT_EQ(f.movie.GetCharacters().size(), 1u);
    ASSERT_EQ(frame.GetCharacterCount(), 2);
    EXPECT_EQ(frame.GetCharacterByDepth(1)->GetCharacter(), frame.GetCharacterByDepth(2)->GetCharacter());
    EXPECT_EQ(frame.GetCharacterByDepth(1)->GetClipDepth(), 0);
    EXPECT_EQ(frame.GetCharacterByDepth(2)->GetClipDepth(), 3);

    // The shape: one closed five-point rectangle filled (right side) by a
    // clipped bitmap fill scaled from bitmap pixels to twips.
    const auto* shape = dynamic_cast<const flaGeometry*>(frame.GetCharacterByDepth(1)->GetCharacter());
    ASSERT_NE(shape, nullptr);
    // One item is in the reporter from the start, the level is item 1 and the cell item 2; the
    // second placement adds none. The shape's cost code is therefore 2.
    EXPECT_EQ(f.reporter.GetItemCount(), 3u);
    EXPECT_EQ(shape->GetCostCode(), 2u);
    ASSERT_EQ(shape->GetSubGeometries().size(), 1u);
    const auto& strokes = shape->GetSubGeometries().front()->GetStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    const flaStroke& rect = *strokes.front().stroke;
    ASSERT_EQ(rect.size(), 5u);
    EXPECT_EQ(rect.front().x, rect.back().x);
    EXPECT_EQ(rect.front().y, rect.back().y);
    const flaColor* fill = strokes.front().style->fill1;
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(strokes.front().style->fill0, nullptr);
    EXPECT_EQ(fill->m_type, flaColor::bitmapFill);
    EXPECT_FALSE(fill->m_repeat);
    EXPECT_EQ(fill->m_bitmapId, texture);
    // Points 0 and 2 are opposite corners, point 0 on the right, so the difference is a positive
    // width.
    const double boxWidth = rect[0].x - rect[2].x;
    // The expression reduces to a tenth of the box width. Both axes share the scale, and the
    // offset is the corner made of the x of point 2 and the y of point 0.
    EXPECT_NEAR(fill->m_matrix.a, 500 * (boxWidth / 20) / 5000 * 20, 1e-3);
    EXPECT_EQ(fill->m_matrix.a, fill->m_matrix.d);
    EXPECT_EQ(fill->m_matrix.b, 0.0f);
    EXPECT_EQ(fill->m_matrix.tx, rect[2].x);
    EXPECT_EQ(fill->m_matrix.ty, rect[0].y);
}

// A pixel map without pixels is answered with -1 and stores no JPEG. A cell holding such a map
// must still appear at its depth, so that the placement exists for later code to refer to.
TEST(FL_ExportBitmap, AnUnencodableBitmapLeavesAnEmptyShapeThatIsStillPlaced)
{
    BitmapExportFixture f;
    BM_PixelMap<BM_PixelRgb24> empty;
    EXPECT_EQ(f.exporter.AddBitmapToMovie(empty, 0), -1);
    EXPECT_TRUE(f.movie.GetJPEGs().empty());

    AS_DopeSheetDrawingObj cell;
    cell.SetDrawingObj(new GR_BitmapDrawingObj(new BM_QYRBitmap(new BM_PixelMap<BM_PixelRgb24>())));
    flaFrame frame(640, 4.0 / 3.0);
    f.exporter.ExportBitmap(frame, 4, UT_String("b-1"), &cell, nullptr, 0, flaColorXForm(), 0);
    ASSERT_NE(frame.GetCharacterByDepth(4), nullptr);
    const auto* shape = dynamic_cast<const flaGeometry*>(frame.GetCharacterByDepth(4)->GetCharacter());
    ASSERT_NE(shape, nullptr);
    // Summed over the sub-geometries, so the check passes both for a shape that has none and for
    // one whose parts hold no strokes.
    size_t edges = 0;
    for (const auto& sub : shape->GetSubGeometries())
        edges += sub->GetStrokes().size();
    EXPECT_EQ(edges, 0u);
}

// The photo cell is shown on frames 0 and 1 but not on frame 5. The vector level has an exposed
// cell too, so that its lack of output comes from the kind of level and not from an empty frame.
TEST(FL_ExportBitmap, BitmapLevelsPlaceTheirCellsAndVectorLevelsNothing)
{
    BitmapExportFixture f;
    std::unique_ptr<AS_BitmapLevelObj> photos(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), 4001));
    const DopeSheetDrawingId id = photos->CreateDrawing(UT_String("1"));
    photos->SetCellDrawingId(id, 0, 2);
    AS_DopeSheetDrawingObj* cell = photos->GetDrawing(id);
    ASSERT_NE(cell, nullptr);
    cell->SetDrawingObj(
        new GR_BitmapDrawingObj(new BM_QYRBitmap(UniformMap<BM_PixelRgb24>(8, 8, {9, 9, 9}).release())));
    std::unique_ptr<AS_VectorGraphicLevelObj> ink(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 4002));
    ink->SetCellDrawingId(ink->CreateDrawing(UT_String("1")), 0, 2);

    flaFrame first(640, 4.0 / 3.0), second(640, 4.0 / 3.0);
    // The offsets are exact in binary, so the translation can be compared for equality after the
    // export.
    flaMatrix moved(1, 0, 0, 1, 0.25f, 0.5f);
    f.exporter.ExportLevel(first, 0, &moved, *photos, 0, 3, flaColorXForm(), 0);
    f.exporter.ExportLevel(second, 1, nullptr, *photos, 0, 3, flaColorXForm(), 0);
    f.exporter.ExportLevel(first, 0, nullptr, *ink, 0, 4, flaColorXForm(), 0);
    f.exporter.ExportLevel(first, 5, nullptr, *photos, 0, 5, flaColorXForm(), 0);

    // One character in the frame means that neither the vector level at depth 4 nor the photo
    // level at frame 5 added a placement.
    EXPECT_EQ(first.GetCharacterCount(), 1);
    ASSERT_NE(first.GetCharacterByDepth(3), nullptr);
    ASSERT_NE(second.GetCharacterByDepth(3), nullptr);
    // Both frames place the same character object, each with its own matrix.
    EXPECT_EQ(first.GetCharacterByDepth(3)->GetCharacter(), second.GetCharacterByDepth(3)->GetCharacter());
    EXPECT_EQ(first.GetCharacterByDepth(3)->GetMatrix().tx, 0.25f);
    EXPECT_EQ(f.movie.GetJPEGs().size(), 1u);
    // Item 0 was there before; the cell is item 1, although it was exported on two frames.
    ASSERT_EQ(f.reporter.GetItemCount(), 2u);
    EXPECT_EQ((f.reporter.BeginItems() + 1)->GetName().utf8(), cell->GetName().utf8());
}

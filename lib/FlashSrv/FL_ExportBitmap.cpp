/*
 * Puts bitmaps and bitmap drawings into an SWF movie. ExportLevel picks the cell at a frame and
 * passes it to ExportBitmap, which builds a rectangle shape on the cell's first use and later just
 * places it again; ExportStroke supplies the edges and the fill, and AddBitmapToMovie encodes the
 * pixels. Three maps keyed by object address remember ids, shapes and fills between calls, so
 * bitmaps and cells must stay alive and unchanged while the exporter is in use.
 */
#include "FL_ExportBitmap.h"

#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "BM_PixelMap.h"
#include "BM_QYRBitmap.h"
#include "BM_StoredBitmap.h"
#include "BM_System.h"
#include "BM_Util.h"
#include "FL_SizeReporter.h"
#include "GR_BitmapDrawingObj.h"
#include "flaBits.h"
#include "flaCharacterInfo.h"
#include "flaFrame.h"
#include "flaGeometry.h"
#include "flaMatrix.h"
#include "flaMovie.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {
// Colour bytes scaled by alpha the way the SWF player expects them
// (c x (a + 1) + 128) / 256; the alpha byte stays.
template <class P> std::unique_ptr<BM_Bitmap> flebPremultiplied(const BM_PixelMap<P>& source)
{
    // Work on a copy, since the caller's bitmap still has to supply the alpha plane and must keep
    // its colours.
    auto copy = std::make_unique<BM_PixelMap<P>>(source);
    BM_Bitmap::BufferRef ref;
    copy->GetRef(ref, true);
    unsigned char* start = copy->GetBufferStart();
    if (!start)
        return nullptr;
    for (unsigned y = 0; y < copy->GetHeight(); ++y) {
        P* row = copy->Row(start, y);
        for (unsigned x = 0; x < copy->GetWidth(); ++x) {
            P& p = row[x];
            // Adding 1 in unsigned arithmetic keeps 256 from wrapping in a byte. With alpha 255 a
            // colour comes out unchanged, with alpha 127 a value of 200 becomes (200 x 128 + 128)
            // / 256 = 100, and with alpha 0 values from 128 up still leave 1.
            const unsigned a = p.a + 1u;
            p.r = uint8_t((p.r * a + 128u) / 256u);
            p.g = uint8_t((p.g * a + 128u) / 256u);
            p.b = uint8_t((p.b * a + 128u) / 256u);
        }
    }
    return copy;
}

// The alpha bytes of every pixel, row after row, zlib-compressed; empty when
// compression fails. The buffer is compressBound's size: a small plane that
// does not compress grows, and a smaller buffer would lose it.
template <class P> std::vector<unsigned char> flebAlphaPlane(const BM_PixelMap<P>& source)
{
    const unsigned w = source.GetWidth(), h = source.GetHeight();
    BM_PixelMap<BM_Pixel8> plane(w, h);
    BM_Util::GetAlpha(plane, 0, 0, w, h, source, 0, 0);
    BM_Bitmap::BufferRef ref;
    plane.GetRef(ref, true);
    const unsigned char* start = plane.GetBufferStart();
    std::vector<unsigned char> raw(size_t(w) * h);
    // Rows are copied one at a time because the plane's row stride may exceed its width, while the
    // compressed data holds exactly w bytes a row.
    for (unsigned y = 0; start && y < h; ++y)
        std::memcpy(raw.data() + size_t(y) * w, start + size_t(y) * plane.GetBytesPerRow(), w);
    std::vector<unsigned char> packed(compressBound(uLong(raw.size())));
    uLongf length = uLongf(packed.size());
    if (compress(packed.data(), &length, raw.data(), uLong(raw.size())) != Z_OK)
        return {};
    packed.resize(length);
    return packed;
}

// Returns null instead of throwing when memory runs out, which lets AddBitmapToMovie report -1.
char* flebNewBlock(size_t length)
{
    return new (std::nothrow) char[length ? length : 1];
}
} // namespace

void AddPoint(flaStroke& stroke, double x, double y, const VS_Matrix& matrix)
{
    const VS_Vector p = matrix.TransformVector(VS_Vector(float(x), float(y), 0.0f));
    stroke.AddPoint(p.m_x, p.m_y);
}

FL_ExportBitmap::FL_ExportBitmap(
    flaMovie& movie, unsigned jpegQuality, const VS_Matrix& stageMatrix, FL_SizeReporter& reporter)
    : m_movie(&movie)
    , m_jpegQuality(jpegQuality > 100 ? 100 : jpegQuality)
    , m_stageMatrix(stageMatrix)
    , m_sizeReporter(&reporter)
{ }

// Only a success is remembered, so a bitmap that failed is encoded again at the next call. On a
// repeat the stored id returns at once and the new cost code has no effect.
int FL_ExportBitmap::AddBitmapToMovie(const BM_Bitmap& bitmap, unsigned costCode)
{
    const auto known = m_storedBitmaps.find(&bitmap);
    if (known != m_storedBitmaps.end())
        return known->second;

    const BM_Bitmap* encoded = &bitmap;
    std::unique_ptr<BM_Bitmap> premultiplied;
    std::vector<unsigned char> alpha;
    bool withAlpha = false;
    if (bitmap.GetDepth() == 32) {
        if (const auto* bgra = dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&bitmap)) {
            premultiplied = flebPremultiplied(*bgra);
            withAlpha = true;
            alpha = flebAlphaPlane(*bgra);
        } else if (const auto* rgba = dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(&bitmap)) {
            premultiplied = flebPremultiplied(*rgba);
            withAlpha = true;
            alpha = flebAlphaPlane(*rgba);
        }
        if (withAlpha && !premultiplied)
            return -1;
        if (premultiplied)
            encoded = premultiplied.get();
    }

    BM_StoredBitmap jpeg("jpg");
    if (!BM_System::Store(*encoded, m_jpegQuality, jpeg) || jpeg.GetBufferSize() < 4)
        return -1;
    const unsigned jpegLength = jpeg.GetBufferSize();

    flaBitsJpegBase* character = nullptr;
    // An alpha plane that could not be compressed is empty and sends the picture down the opaque
    // branch, still with its premultiplied colours.
    if (withAlpha && !alpha.empty()) {
        // The stream goes in as the encoder made it: an extra start-of-image
        // marker around it makes strict decoders, our own import's among
        // them, refuse the picture.
        const size_t length = 4 + size_t(jpegLength) + alpha.size();
        char* block = flebNewBlock(length);
        if (!block)
            return -1;
        // The first four bytes hold the JPEG length, low byte first, which tells the reader where
        // the alpha data starts: a length of 1000 is stored as E8 03 00 00.
        const uint32_t offset = jpegLength;
        for (int i = 0; i < 4; ++i)
            block[i] = char(uint8_t(offset >> (8 * i)));
        std::memcpy(block + 4, jpeg.GetBuffer(), jpegLength);
        std::memcpy(block + 4 + jpegLength, alpha.data(), alpha.size());
        character = new flaBitsJpeg3(costCode, block, unsigned(length));
    } else {
        const size_t length = size_t(jpegLength) + 6;
        char* block = flebNewBlock(length);
        if (!block)
            return -1;
        // Six bytes are added to the stream: end-of-image and start-of-image in front, and one
        // more end-of-image behind.
        const unsigned char head[4] = {0xFF, 0xD9, 0xFF, 0xD8};
        std::memcpy(block, head, 4);
        std::memcpy(block + 4, jpeg.GetBuffer(), jpegLength);
        block[length - 2] = char(0xFF);
        block[length - 1] = char(0xD9);
        character = new flaBitsJpeg2(costCode, block, unsigned(length));
    }
    m_movie->AddJPEG(character);
    m_storedBitmaps[&bitmap] = character->GetId();
    return character->GetId();
}

// Depth comes by value, so advancing it after a placement is up to the caller.
void FL_ExportBitmap::ExportLevel(flaFrame& frame, unsigned frameIndex, flaMatrix* matrix, AS_DrawingLevelObj& level,
    unsigned costCode, int depth, const flaColorXForm& colour, int maskCount)
{
    AS_DopeSheetDrawingObj* cell = level.GetDrawing(frameIndex);
    if (!cell || !dynamic_cast<GR_BitmapDrawingObj*>(cell->GetDrawingObj()))
        return;
    ExportBitmap(frame, depth, cell->GetName(), cell, matrix, costCode, colour, maskCount);
}

void FL_ExportBitmap::ExportBitmap(flaFrame& frame, int depth, const UT_String& name, AS_DopeSheetDrawingObj* cell,
    flaMatrix* matrix, unsigned costCode, const flaColorXForm& colour, int maskCount)
{
    if (!cell)
        return;
    auto* drawing = dynamic_cast<GR_BitmapDrawingObj*>(cell->GetDrawingObj());
    if (!drawing)
        return;
    // The reference stays valid while the shape is built, as std::map does not move its entries.
    // The entry is filled even when ExportStroke adds no edges, so a bitmap that cannot be encoded
    // is not tried again for this cell.
    flaGeometry*& shape = m_bitmapShapes[cell];
    if (!shape) {
        auto owned = std::make_unique<flaGeometry>(m_movie->GetNewCharacterId());
        const unsigned item = m_sizeReporter->AddItem(name, costCode);
        owned->SetCostCode(item);
        ExportStroke(*owned, cell, *drawing, item);
        shape = owned.get();
        m_movie->AddNewCharacter(owned.release());
    }
    flaCharacterInfo placement(shape, depth, matrix ? *matrix : flaMatrix(), 0);
    placement.SetColorTransform(colour);
    if (maskCount != 0)
        placement.SetClipDepth(depth + maskCount - 1);
    frame.PlaceNewCharacterInFrame(placement);
}

void FL_ExportBitmap::ExportStroke(
    flaGeometry& shape, const AS_DopeSheetDrawingObj* cell, const GR_BitmapDrawingObj& drawing, unsigned costCode)
{
    const BM_QYRBitmap* record = drawing.GetBitmap();
    const BM_Bitmap* bitmap = record ? record->GetBitmap() : nullptr;
    const GR_Box2d box = drawing.GetWorldBBox();
    if (!bitmap || bitmap->GetWidth() == 0 || box.IsEmpty())
        return;
    const double xMin = box.m_min.m_x, yMin = box.m_min.m_y, xMax = box.m_max.m_x, yMax = box.m_max.m_y;

    int frameWidth = 0, frameHeight = 0;
    m_movie->GetFrameSize(frameWidth, frameHeight);
    // The size of one bitmap pixel comes from the widths alone and serves both axes. A box 10 wide
    // over 100 pixels in a frame 500 wide gives 500 x 0.1 / 5000 x 20 = 0.2.
    const float scale = float(frameWidth * (box.GetWidth() / bitmap->GetWidth()) / 5000.0 * 20.0);
    const VS_Vector origin = m_stageMatrix.TransformVector(VS_Vector(float(xMin), float(yMax), 0.0f));
    const flaMatrix fillMatrix(scale, 0.0f, 0.0f, scale, origin.m_x, origin.m_y);

    // The fill lives in the sub-geometry whose style array the edges index.
    flaSubGeometry* sub = shape.AddChildGeometry();
    flaColor* fill = nullptr;
    // A cell seen before lends its bitmap id and matrix, but this sub-geometry still needs a
    // colour object of its own. ExportBitmap defines a cell's shape once, so this serves repeated
    // direct calls.
    const auto known = m_bitmapFills.find(cell);
    if (known != m_bitmapFills.end()) {
        fill = sub->CreateBitmapColour(false, known->second->m_bitmapId, known->second->m_matrix, 0);
    } else {
        const int id = AddBitmapToMovie(*bitmap, costCode);
        if (id < 0)
            return;
        fill = sub->CreateBitmapColour(false, id, fillMatrix, 0);
        m_bitmapFills[cell] = fill;
    }

    auto stroke = std::make_unique<flaStroke>();
    // Five points close the rectangle on its first corner. fill1 belongs to one side of the edges,
    // so reversing this order alone would put the fill on the outside.
    AddPoint(*stroke, xMax, yMax, m_stageMatrix);
    AddPoint(*stroke, xMax, yMin, m_stageMatrix);
    AddPoint(*stroke, xMin, yMin, m_stageMatrix);
    AddPoint(*stroke, xMin, yMax, m_stageMatrix);
    AddPoint(*stroke, xMax, yMax, m_stageMatrix);
    auto style = std::make_unique<flaStyle>();
    style->edgeKind = flaStyle::straight;
    style->fill0 = nullptr;
    style->fill1 = fill;
    style->line = nullptr;
    sub->AddStroke(stroke.release(), style.release());
}

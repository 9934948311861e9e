/*
 * Turns a bitmap into one or more textures and has the canvas draw each on its share of the unit
 * square. RenderArea uses a single texture when the source fits and otherwise goes through
 * RenderTiles to RenderAreaWithOverlap, which RenderWithTileInfo also calls for listed tiles. Both
 * drawing paths first try MakeTextureFromSource, which uploads straight from the source rows, and
 * on null copy the area into a temporary map for MakeTexture. Sizes depend on the cached GL limit,
 * so a context must have been current by the time of the first draw; until then nothing is drawn.
 */
#include "VS_BitmapRenderGL.h"

#include "BM_Quadtree.h"
#include "BM_Util.h"
#include "PR_Preferences.h"
#include "VS_CanvasGL.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cstring>

namespace {

// Only declared here, so a pixel map without a specialisation below fails to compile instead of
// uploading in a wrong format.
template <class Map> struct Upload;
template <> struct Upload<BM_PixelMap<BM_PixelRgb24>>
{
    static constexpr GLint kInternal = GL_RGB;
    static constexpr GLenum kFormat = GL_RGB;
};
template <> struct Upload<BM_PixelMap<BM_PixelRgba32>>
{
    static constexpr GLint kInternal = GL_RGBA;
    static constexpr GLenum kFormat = GL_RGBA;
};
template <> struct Upload<BM_PixelMap<BM_PixelGray8>>
{
    // The grey byte is uploaded as alpha. The internal format asks for four bits per pixel, so GL
    // may round the grey levels.
    static constexpr GLint kInternal = GL_ALPHA4;
    static constexpr GLenum kFormat = GL_ALPHA;
};

// Temporary maps stay in memory: they live for one upload.
template <class Map> Map NewMap(int width, int height)
{
    return Map(unsigned(width), unsigned(height), typename Map::OwnerPersData {true, true});
}

// Copies column `from` into column `to` over the first `rows` rows, and row
// `from` into row `to` over the first `columns` columns.
template <class Map> void CopyColumn(Map& map, int from, int to, int rows)
{
    for (int y = 0; y < rows; ++y)
        *map.GetPixelAt(unsigned(to), unsigned(y)) = *map.GetPixelAt(unsigned(from), unsigned(y));
}

template <class Map> void CopyRow(Map& map, int from, int to, int columns)
{
    for (int x = 0; x < columns; ++x)
        *map.GetPixelAt(unsigned(x), unsigned(to)) = *map.GetPixelAt(unsigned(x), unsigned(from));
}

// GL's own limit, 0 until a context has reported one. The 256 cap of the preference is not stored
// here.
int s_maxTextureSize = 0;

} // namespace

const AnnotationData_t* FindAnnotation(const BM_Bitmap& bitmap, BM_Bitmap::BufferRef& ref, AnnotationType_t type)
{
    const AnnotationData_t* end = bitmap.AnnotationEnd(ref);
    for (AnnotationData_t* a = bitmap.AnnotationBegin(ref); a && a != end; a = bitmap.AnnotationNext(a, ref)) {
        const auto remaining = reinterpret_cast<const unsigned char*>(end) - reinterpret_cast<const unsigned char*>(a);
        const uint32_t size = AnnotationSizeAt(a);
        // A record that is cut off, or whose size is below its header's (0, for instance), ends
        // the whole search, even if a matching record might follow: its size cannot be relied on
        // to reach the next one.
        if (remaining < std::ptrdiff_t(sizeof(AnnotationDataHeader_t)) || size < sizeof(AnnotationDataHeader_t)
            || size > uint64_t(remaining))
            return nullptr;
        AnnotationType_t t;
        // Copied out bytewise, so the record need not be aligned for AnnotationType_t.
        std::memcpy(&t, a, sizeof t);
        if (t == type)
            return a;
    }
    return nullptr;
}

namespace { } // namespace

int Sg_GetOpenGLMaxTextureSize()
{
    if (s_maxTextureSize == 0) {
        if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
            GLint size = 0;
            context->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            s_maxTextureSize = size;
        }
    }
    // Tested on every call, after the cache, so switching the preference takes effect at once
    // without asking GL again.
    if (PR_Preferences::GetInstance().m_conservativeTextureManagement && s_maxTextureSize > 256)
        return 256;
    return s_maxTextureSize;
}

int Sg_GetBestPower2Size(int n)
{
    if (n <= 0)
        return 0;
    const int max = Sg_GetOpenGLMaxTextureSize();
    int size = 1;
    while (size < n && size < max)
        size *= 2;
    // The last doubling can pass a limit that is no power of two, hence the minimum. With a limit
    // of 4096, 300 gives 512; with 256 it gives 256, so callers cut larger areas up first. An
    // unknown limit of 0 gives 1.
    return std::min(size, std::max(max, 1));
}

template <class PixelMap, bool Grey>
VS_CanvasTextureObj* VS_BitmapRenderGL<PixelMap, Grey>::MakeTexture(PixelMap& map, VS_CanvasGL& canvas)
{
    QOpenGLFunctions_2_1* gl = canvas.GL();
    if (!gl || !canvas.BeginTexture())
        return nullptr;
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, true);
    // Rows are read as starting on four-byte boundaries: five 3-byte pixels take 16 bytes, not 15.
    // The row length and skips are not set here, so they must be at their defaults.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, Upload<PixelMap>::kInternal, GLsizei(map.GetWidth()), GLsizei(map.GetHeight()),
        0, Upload<PixelMap>::kFormat, GL_UNSIGNED_BYTE, map.GetBufferStart());
    return canvas.EndTexture();
}

template <class PixelMap, bool Grey>
VS_CanvasTextureObj* VS_BitmapRenderGL<PixelMap, Grey>::MakeTextureFromSource(
    VS_CanvasGL& canvas, int x, int y, int cw, int ch, int pw, int ph, bool repeatColumn, bool repeatRow)
{
    constexpr unsigned kBytes = sizeof(*m_source.GetPixelAt(0, 0));
    const unsigned rowBytes = m_source.GetBytesPerRow();
    const unsigned width = m_source.GetWidth();
    // Rows padded to four bytes, or a whole number of pixels apart.
    GLint alignment = 0, rowLength = 0;
    // With 3-byte pixels and a width of 5, rows of 16 bytes match here, while rows of 18 bytes are
    // described below as 6 pixels at alignment 1. Rows of 17 bytes fit neither, and null is
    // returned before any GL state is touched.
    if (rowBytes == (width * kBytes + 3) / 4 * 4) {
        alignment = 4;
        rowLength = GLint(width);
    } else if (rowBytes % kBytes == 0) {
        alignment = 1;
        rowLength = GLint(rowBytes / kBytes);
    } else {
        return nullptr;
    }
    QOpenGLFunctions_2_1* gl = canvas.GL();
    if (!gl)
        return nullptr;
    // Storage a texture of this size left is filled again; only the area
    // and its repeated edges are ever sampled.
    if (!canvas.TakeTexture(pw, ph, Upload<PixelMap>::kInternal)) {
        if (!canvas.BeginTexture())
            return nullptr;
        // Null data only allocates the storage; the pixels come from the partial uploads below.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, Upload<PixelMap>::kInternal, GLsizei(pw), GLsizei(ph), 0,
            Upload<PixelMap>::kFormat, GL_UNSIGNED_BYTE, nullptr);
    }
    BM_Bitmap::BufferRef ref;
    m_source.GetRef(ref, true);
    const unsigned char* start = m_source.GetBufferStart();
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    // The area of the source with its top-left pixel at (sx, sy) into the
    // texture at (tx, ty).
    const auto put = [&](int sx, int sy, int tx, int ty, int w, int h) {
        gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, sx);
        gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, sy);
        gl->glTexSubImage2D(
            GL_TEXTURE_2D, 0, tx, ty, GLsizei(w), GLsizei(h), Upload<PixelMap>::kFormat, GL_UNSIGNED_BYTE, start);
    };
    put(x, y, 0, 0, cw, ch);
    // Column cw and row ch must exist in the texture, so callers ask for a repeat only where cw <
    // pw or ch < ph.
    if (repeatColumn)
        put(x + cw - 1, y, cw, 0, 1, ch);
    if (repeatRow)
        put(x, y + ch - 1, 0, ch, cw, 1);
    // Linear filtering at the bottom right corner reads four texels; neither strip above covers
    // the diagonal one.
    if (repeatColumn && repeatRow)
        put(x + cw - 1, y + ch - 1, cw, ch, 1, 1);
    // Unpack settings belong to the context and outlast this call. Left in place, they would make
    // later uploads, such as MakeTexture's, read from wrong addresses.
    gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Handed back under the same size and internal format that TakeTexture is asked for above.
    return canvas.EndReusableTexture(pw, ph, Upload<PixelMap>::kInternal);
}

template <class PixelMap, bool Grey> void VS_BitmapRenderGL<PixelMap, Grey>::RenderArea(VS_CanvasGL& canvas)
{
    const int w = int(m_source.GetWidth()), h = int(m_source.GetHeight());
    const int max = Sg_GetOpenGLMaxTextureSize();
    if (w <= 0 || h <= 0 || max < 4)
        return;
    if (w > max || h > max) {
        RenderTiles(canvas, 0, 0, w, h, max);
        return;
    }
    // A 300 x 200 source gets a 512 x 256 texture and is drawn up to u = 300/512, v = 200/256.
    // That edge lies midway between texels 299 and 300, so filtering reads the repeated column.
    const int pw = Sg_GetBestPower2Size(w), ph = Sg_GetBestPower2Size(h);
    if (VS_CanvasTextureObj* texture = MakeTextureFromSource(canvas, 0, 0, w, h, pw, ph, w < pw, h < ph)) {
        canvas.RenderOneTile(texture, 0.0f, 0.0f, float(w) / float(pw), float(h) / float(ph), 0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }
    // Slower way for rows GL cannot describe: the same layout, edges included, is built in memory
    // first.
    PixelMap map = NewMap<PixelMap>(pw, ph);
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, true);
    BM_Util::BitBlt(map, 0, 0, unsigned(w), unsigned(h), m_source, 0, 0);
    if (w < pw)
        CopyColumn(map, w - 1, w, h);
    if (h < ph)
        CopyRow(map, h - 1, h, w);
    if (w < pw && h < ph)
        *map.GetPixelAt(unsigned(w), unsigned(h)) = *map.GetPixelAt(unsigned(w - 1), unsigned(h - 1));
    VS_CanvasTextureObj* texture = MakeTexture(map, canvas);
    if (texture)
        canvas.RenderOneTile(texture, 0.0f, 0.0f, float(w) / float(pw), float(h) / float(ph), 0.0f, 0.0f, 1.0f, 1.0f);
}

template <class PixelMap, bool Grey>
void VS_BitmapRenderGL<PixelMap, Grey>::RenderTiles(VS_CanvasGL& canvas, int x, int y, int width, int height, int max)
{
    // Two pixels are kept for the border. Callers ensure max >= 4, so the step is positive. A
    // width of 1000 with max 256 gives tiles at 0, 254, 508 and 762, the last 238 wide. No piece
    // exceeds the step, so RenderAreaWithOverlap does not cut it again.
    const int step = max - 2;
    for (int dx = 0; dx < width; dx += step)
        for (int dy = 0; dy < height; dy += step)
            RenderAreaWithOverlap(canvas, x + dx, y + dy, std::min(step, width - dx), std::min(step, height - dy));
}

template <class PixelMap, bool Grey>
void VS_BitmapRenderGL<PixelMap, Grey>::RenderAreaWithOverlap(VS_CanvasGL& canvas, int x, int y, int w, int h)
{
    const int sw = int(m_source.GetWidth()), sh = int(m_source.GetHeight());
    const int max = Sg_GetOpenGLMaxTextureSize();
    // Areas from a damaged tile list are kept inside the source.
    if (max < 4 || x < 0 || y < 0 || x >= sw || y >= sh)
        return;
    // Clipping to the source makes x + w == sw an exact test for the right edge below.
    w = std::min(w, sw - x);
    h = std::min(h, sh - y);
    if (w <= 0 || h <= 0)
        return;
    // An area that cannot take its border within one texture is cut up.
    if (w > max - 2 || h > max - 2) {
        RenderTiles(canvas, x, y, w, h, max);
        return;
    }
    // Sized for both borders even at a source edge, where one is missing; that leaves room for the
    // repeated column or row.
    const int pw = Sg_GetBestPower2Size(w + 2), ph = Sg_GetBestPower2Size(h + 2);
    const int left = x > 0 ? 1 : 0, top = y > 0 ? 1 : 0;
    const bool atRight = x + w == sw, atBottom = y + h == sh;
    // A neighbour is included only where the source has one. For x = 254, w = 254 in a source 1000
    // wide, cw is 256; for the last tile, x = 762, w = 238, cw is 239 and column 239 repeats the
    // edge.
    const int cw = w + left + (atRight ? 0 : 1), ch = h + top + (atBottom ? 0 : 1);
    VS_CanvasTextureObj* texture
        = MakeTextureFromSource(canvas, x - left, y - top, cw, ch, pw, ph, atRight && cw < pw, atBottom && ch < ph);
    if (!texture) {
        PixelMap map = NewMap<PixelMap>(pw, ph);
        BM_Bitmap::BufferRef ref;
        map.GetRef(ref, true);
        BM_Util::BitBlt(map, 0, 0, unsigned(cw), unsigned(ch), m_source, unsigned(x - left), unsigned(y - top));
        if (atRight && cw < pw)
            CopyColumn(map, cw - 1, cw, ch);
        if (atBottom && ch < ph)
            CopyRow(map, ch - 1, ch, cw);
        if (atRight && atBottom && cw < pw && ch < ph)
            *map.GetPixelAt(unsigned(cw), unsigned(ch)) = *map.GetPixelAt(unsigned(cw - 1), unsigned(ch - 1));
        texture = MakeTexture(map, canvas);
    }
    if (!texture)
        return;
    // Texture coordinates leave the border out, while positions are fractions of the whole source.
    // The tile at 254 above samples u from 1/256 to 255/256 and covers 0.254 to 0.508 of the
    // width.
    canvas.RenderOneTile(texture, float(left) / float(pw), float(top) / float(ph), float(w + left) / float(pw),
        float(h + top) / float(ph), float(x) / float(sw), float(y) / float(sh), float(x + w) / float(sw),
        float(y + h) / float(sh));
}

template <class PixelMap, bool Grey>
void VS_BitmapRenderGL<PixelMap, Grey>::RenderWithTileInfo(VS_CanvasGL& canvas, const BM_Bitmap& given)
{
    BM_Bitmap::BufferRef ref;
    given.GetRef(ref, true);
    // The tile list is read from `given`, but the pixels drawn come from m_source, so tile
    // coordinates must be in m_source's pixels.
    const AnnotationData_t* found = FindAnnotation(given, ref, kTileListAnnotation);
    if (!found) {
        RenderArea(canvas);
        return;
    }
    const uint32_t size = AnnotationSizeAt(found);
    BM_Quadtree::TileInfo info;
    // The list starts right after the header; a record of just the header gives a length of 0.
    info.InitWithBuffer(reinterpret_cast<const unsigned char*>(found) + sizeof(AnnotationDataHeader_t),
        size > sizeof(AnnotationDataHeader_t) ? int(size - sizeof(AnnotationDataHeader_t)) : 0);
    for (auto it = info.TileBegin(); it != info.TileEnd(); ++it) {
        const BM_Quadtree::Tile tile = *it;
        if (tile.edge > 0)
            RenderAreaWithOverlap(canvas, tile.topLeft.x, tile.topLeft.y, tile.edge, tile.edge);
    }
}

// The member bodies are in this file, so a further map type needs its own line here, besides an
// Upload specialisation, to link.
template class VS_BitmapRenderGL<BM_PixelMap<BM_PixelRgb24>, false>;
template class VS_BitmapRenderGL<BM_PixelMap<BM_PixelRgba32>, false>;
template class VS_BitmapRenderGL<BM_PixelMap<BM_PixelGray8>, true>;

/*
 * Turns TGA bytes into rows of R, G, B and optional A, and bitmaps into TGA bytes. Reading passes
 * one Header through three steps: ReadHeader fills and checks it, HasPixelData compares it with
 * the file size, and Decode relies on the checked values when it derives pixel sizes and divides
 * by them. Within Decode, PixelSource makes a colour from file bytes and PixelSink finds its place
 * in the output. For writing, Encode holds the pixel buffer, TryEncode picks an encoder by pixel
 * type, and ChunkWriter gathers the bytes for the caller's sink, remembering a failure until the
 * last Flush.
 */
#include "BM_TgaCodec.h"

#include "BM_PixelMap.h"
#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_Util.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The low three bits give the kind of image and kRle is a flag on top of them, so type 10 (8 | 2)
// is run-length encoded true colour. Code that needs the kind masks with 7 first.
enum ImageType : uint8_t
{
    kColorMapped = 1,
    kTrueColor = 2,
    kGray = 3,
    kRle = 8,
};

constexpr std::size_t kHeaderSize = 18;

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Keeps only the low 16 bits of `v`, so sizes must be range-checked before they get here; the sink
// form of Encode does that.
void PutLe16(uint8_t* p, unsigned v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct Rgba
{
    uint8_t r, g, b, a;
};

// The low four bits of the descriptor count the alpha bits per pixel; bits 4 and 5 give the origin
// and are read by PixelSink.
unsigned AlphaBits(const BM_TgaCodec::Header& h)
{
    return h.descriptor & 0x0F;
}

// A 16-bit TGA word: bits 0-4 blue, 5-9 green, 10-14 red, 15 alpha. Fields
// widen as v << 3, as everywhere in the library, so 16-bit bitmaps come back
// unchanged.
Rgba From16(unsigned w, bool alpha)
{
    // For example 0xFC01 has red 31, green 0, blue 1 and the top bit set, giving 248, 0, 8 and
    // alpha 255. Without `alpha` the top bit is ignored and the pixel is opaque.
    return {uint8_t(((w >> 10) & 31) << 3), uint8_t(((w >> 5) & 31) << 3), uint8_t((w & 31) << 3),
        uint8_t(alpha ? ((w & 0x8000) ? 255 : 0) : 255)};
}

// Serves both palette entries and direct pixels. The file stores blue first, hence the reversed
// indices. The default case is the 4-byte one: ReadHeader admits no entry or true-colour pixel
// sizes that round to anything but 2, 3 or 4 bytes.
Rgba ReadColour(const uint8_t* p, unsigned bytes, bool alpha)
{
    switch (bytes) {
    case 2:
        return From16(Le16(p), alpha);
    case 3:
        return {p[2], p[1], p[0], 255};
    default:
        return {p[2], p[1], p[0], uint8_t(alpha ? p[3] : 255)};
    }
}

// Reads one pixel of any accepted kind. Sizes round up to whole bytes, so a 15-bit pixel takes 2.
// The caller must make sure that Bytes() bytes are readable at the pointer it passes to Read.
class PixelSource
{
public:
    PixelSource(const BM_TgaCodec::Header& header, std::vector<Rgba> palette)
        : m_base(header.imageType & 7)
        , m_bytes((header.depth + 7) / 8)
        , m_alpha(header.HasAlpha())
        , m_first(header.colorMapFirst)
        , m_palette(std::move(palette))
    { }

    unsigned Bytes() const { return m_bytes; }

    bool Read(const uint8_t* p, Rgba& out) const
    {
        if (m_base == kColorMapped) {
            const unsigned index = m_bytes == 1 ? p[0] : Le16(p);
            // The palette holds only the stored entries, the first of which answers to index
            // m_first: with m_first 16 and 4 entries, 18 selects entry 2 and 20 is refused. The
            // lower bound is tested first because the unsigned subtraction would wrap below it.
            if (index < m_first || index - m_first >= m_palette.size())
                return false;
            out = m_palette[index - m_first];
        } else if (m_base == kGray) {
            // A 16-bit grey pixel is a level byte followed by an alpha byte.
            out = {p[0], p[0], p[0], uint8_t(m_bytes == 2 ? p[1] : 255)};
        } else {
            out = ReadColour(p, m_bytes, m_alpha);
        }
        return true;
    }

private:
    unsigned m_base;
    unsigned m_bytes;
    bool m_alpha;
    unsigned m_first;
    std::vector<Rgba> m_palette;
};

// Places pixels, numbered in file order, into output whose first row is the top one. It does not
// own the buffer, which must hold height rows of `bytesPerRow` bytes, each wide enough for the
// pixels; padding at row ends is not written.
class PixelSink
{
public:
    PixelSink(const BM_TgaCodec::Header& h, uint8_t* out, std::size_t bytesPerRow, bool rgba)
        : m_width(h.width)
        , m_height(h.height)
        , m_topDown((h.descriptor & 0x20) != 0)
        , m_rightToLeft((h.descriptor & 0x10) != 0)
        , m_out(out)
        , m_bytesPerRow(bytesPerRow)
        , m_pixelBytes(rgba ? 4 : 3)
    { }

    // Widened before multiplying, so that byte counts computed from the total stay in 64 bits as
    // well.
    uint64_t Total() const { return uint64_t(m_width) * m_height; }

    // Takes a running index rather than coordinates, so a run-length packet may cross from one row
    // into the next. In a 4 x 3 image with a bottom-left origin, index 2 is x 2, y 0 and lands in
    // output row 2, column 2; with a right-hand origin the column becomes 1.
    void Put(uint64_t index, const Rgba& c) const
    {
        const uint64_t x = index % m_width;
        const uint64_t y = index / m_width;
        const uint64_t row = m_topDown ? y : m_height - 1 - y;
        const uint64_t column = m_rightToLeft ? m_width - 1 - x : x;
        uint8_t* p = m_out + row * m_bytesPerRow + column * m_pixelBytes;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        if (m_pixelBytes == 4)
            p[3] = c.a;
    }

    uint8_t* Row(uint64_t y) const
    {
        const uint64_t row = m_topDown ? y : m_height - 1 - y;
        return m_out + row * m_bytesPerRow;
    }
    // Row only accounts for the vertical origin, so whole-row decoding is limited to images stored
    // left to right.
    bool Plain() const { return !m_rightToLeft; }
    unsigned PixelBytes() const { return m_pixelBytes; }
    unsigned Width() const { return m_width; }

private:
    unsigned m_width;
    unsigned m_height;
    bool m_topDown;
    bool m_rightToLeft;
    uint8_t* m_out;
    std::size_t m_bytesPerRow;
    unsigned m_pixelBytes;
};

// Uncompressed 24- and 32-bit rows: one swizzle per row, no per-pixel
// dispatch.
void DecodeTrueColorRows(const uint8_t* in, unsigned inBytes, bool alpha, const PixelSink& sink, unsigned height)
{
    const unsigned width = sink.Width();
    for (unsigned y = 0; y < height; ++y) {
        uint8_t* __restrict o = sink.Row(y);
        // File rows follow each other without padding, unlike the output rows. The caller has
        // already checked that all of them are present. __restrict promises that input and output
        // do not overlap.
        const uint8_t* __restrict s = in + std::size_t(y) * width * inBytes;
        if (sink.PixelBytes() == 4) {
            for (unsigned x = 0; x < width; ++x) {
                o[4 * x] = s[inBytes * x + 2];
                o[4 * x + 1] = s[inBytes * x + 1];
                o[4 * x + 2] = s[inBytes * x];
                // A fourth byte is used as alpha only when the header declares alpha bits;
                // otherwise it is ignored and the pixel is opaque.
                o[4 * x + 3] = inBytes == 4 && alpha ? s[inBytes * x + 3] : 255;
            }
        } else {
            for (unsigned x = 0; x < width; ++x) {
                o[3 * x] = s[inBytes * x + 2];
                o[3 * x + 1] = s[inBytes * x + 1];
                o[3 * x + 2] = s[inBytes * x];
            }
        }
    }
}

bool Fail(std::string& error, const char* text)
{
    error = text;
    return false;
}

} // namespace

// For colour, both the bit count in the descriptor and a pixel size with room for alpha are
// needed: a 32-bit image with descriptor 0x28 has alpha, one with 0x20 does not. Colour-mapped
// images are judged by their palette entries, not by the index depth. Grey ignores the descriptor.
bool BM_TgaCodec::Header::HasAlpha() const
{
    const unsigned base = imageType & 7;
    const unsigned alphaBits = AlphaBits(*this);
    if (base == kGray)
        return depth == 16;
    const unsigned bits = base == kColorMapped ? colorMapEntrySize : depth;
    return alphaBits != 0 && (bits == 32 || bits == 16);
}

// Stores the fields before checking them, so on false `h` may hold rejected values and must not go
// on to Decode.
bool BM_TgaCodec::ReadHeader(const uint8_t* data, std::size_t size, Header& h, std::string& error)
{
    if (!data || size < kHeaderSize)
        return Fail(error, "TGA file too short for its header");
    h.idLength = data[0];
    h.colorMapType = data[1];
    h.imageType = data[2];
    h.colorMapFirst = Le16(data + 3);
    h.colorMapLength = Le16(data + 5);
    h.colorMapEntrySize = data[7];
    h.width = Le16(data + 12);
    h.height = Le16(data + 14);
    h.depth = data[16];
    h.descriptor = data[17];

    const unsigned base = h.imageType & 7;
    // The mask leaves bits 0, 1 and 3, which admits types 1, 2, 3 and their run-length forms 9,
    // 10, 11. Types 0 and 8 pass the mask and are caught by the zero base.
    if ((h.imageType & ~0x0B) != 0 || base == 0)
        return Fail(error, "TGA image type not supported");
    if (h.colorMapType > 1)
        return Fail(error, "TGA colour map type not supported");
    if (h.width == 0 || h.height == 0)
        return Fail(error, "TGA image has no pixels");
    if (base == kColorMapped) {
        if (h.colorMapType != 1 || h.colorMapLength == 0)
            return Fail(error, "TGA colour-mapped image without a colour map");
        if (h.depth != 8 && h.depth != 16)
            return Fail(error, "TGA colour index depth not supported");
    } else if (base == kTrueColor) {
        if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
            return Fail(error, "TGA pixel depth not supported");
    } else if (h.depth != 8 && h.depth != 16) {
        return Fail(error, "TGA grey depth not supported");
    }
    // Applies to every image with a colour map, even one whose pixels do not use it, because
    // Decode has to read past the map to reach the pixels.
    if (h.colorMapType == 1) {
        const unsigned e = h.colorMapEntrySize;
        if (e != 15 && e != 16 && e != 24 && e != 32)
            return Fail(error, "TGA colour map entry size not supported");
    }
    return true;
}

// For run-length data this is only a lower bound: 1000 pixels of 24 bits need at least 8 packets
// of 4 bytes, 32 in all, but real packets may take more. Decode therefore still checks each read.
bool BM_TgaCodec::HasPixelData(const uint8_t* data, std::size_t size, const Header& h, std::string& error)
{
    uint64_t needed = kHeaderSize + uint64_t(h.idLength);
    if (h.colorMapType == 1)
        needed += uint64_t(h.colorMapLength) * ((h.colorMapEntrySize + 7) / 8);
    const uint64_t pixelBytes = (h.depth + 7) / 8;
    // Without the cast both 16-bit factors would promote to int, which 65535 x 65535 overflows.
    const uint64_t pixels = uint64_t(h.width) * h.height;
    // A run-length packet covers at most 128 pixels with one count byte and
    // one pixel.
    needed += (h.imageType & kRle) ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    if (!data || size < needed)
        return Fail(error, "TGA pixel data missing or truncated");
    return true;
}

// Expects a header that ReadHeader accepted; a depth of 0 would make the pixel size below a zero
// divisor. `out` may already be partly written when this returns false.
bool BM_TgaCodec::Decode(const uint8_t* data, std::size_t size, const Header& h, uint8_t* out, std::size_t bytesPerRow,
    bool rgba, std::string& error)
{
    std::size_t pos = kHeaderSize + h.idLength;
    std::vector<Rgba> palette;
    if (h.colorMapType == 1) {
        const unsigned entryBytes = (h.colorMapEntrySize + 7) / 8;
        const std::size_t mapBytes = std::size_t(h.colorMapLength) * entryBytes;
        // Testing `pos` first keeps the unsigned subtraction from wrapping. The palette is
        // reserved only after this, so its size is bounded by bytes that are really there.
        if (pos > size || size - pos < mapBytes)
            return Fail(error, "TGA colour map truncated");
        const bool alpha = AlphaBits(h) != 0;
        palette.reserve(h.colorMapLength);
        for (unsigned i = 0; i < h.colorMapLength; ++i)
            palette.push_back(ReadColour(data + pos + std::size_t(i) * entryBytes, entryBytes, alpha));
        pos += mapBytes;
    }
    if (pos > size)
        return Fail(error, "TGA pixel data missing");

    const PixelSource source(h, std::move(palette));
    const PixelSink sink(h, out, bytesPerRow, rgba);
    const unsigned bytes = source.Bytes();
    const uint64_t total = sink.Total();
    const uint8_t* in = data + pos;
    const std::size_t left = size - pos;
    Rgba c {};

    if ((h.imageType & kRle) == 0) {
        // Dividing counts the whole pixels available: 10 bytes of 24-bit data hold 3. Both loops
        // below rely on this one check and do not test the input length again.
        if (left / bytes < total)
            return Fail(error, "TGA pixel data truncated");
        const unsigned base = h.imageType & 7;
        // The fast path covers the plain 24- and 32-bit layouts; 15- and 16-bit, indexed, grey and
        // right-to-left images take the loop below.
        if (base == kTrueColor && (bytes == 3 || bytes == 4) && sink.Plain()) {
            DecodeTrueColorRows(in, bytes, h.HasAlpha(), sink, h.height);
            return true;
        }
        for (uint64_t i = 0; i < total; ++i) {
            if (!source.Read(in + i * bytes, c))
                return Fail(error, "TGA colour index outside the colour map");
            sink.Put(i, c);
        }
        return true;
    }

    std::size_t at = 0;
    uint64_t i = 0;
    while (i < total) {
        if (at >= left)
            return Fail(error, "TGA run-length data truncated");
        const unsigned packet = in[at++];
        // The low seven bits hold the count less one, so 0x83 is a run of 4 and 0x03 introduces 4
        // separate pixels. Clamping to the pixels left keeps Put inside the output, and since the
        // count is at least 1 the loop always advances.
        const uint64_t count = std::min<uint64_t>((packet & 0x7F) + 1, total - i);
        // The top bit marks a run: one stored pixel is read once and repeated. Otherwise each
        // pixel is read and checked by itself.
        if (packet & 0x80) {
            if (left - at < bytes)
                return Fail(error, "TGA run-length data truncated");
            if (!source.Read(in + at, c))
                return Fail(error, "TGA colour index outside the colour map");
            at += bytes;
            for (uint64_t k = 0; k < count; ++k)
                sink.Put(i++, c);
        } else {
            for (uint64_t k = 0; k < count; ++k) {
                if (left - at < bytes)
                    return Fail(error, "TGA run-length data truncated");
                if (!source.Read(in + at, c))
                    return Fail(error, "TGA colour index outside the colour map");
                at += bytes;
                sink.Put(i++, c);
            }
            // A raw packet cut at the image end still skips its pixels.
            const uint64_t skipped = (packet & 0x7F) + 1 - count;
            at += std::size_t(std::min<uint64_t>(skipped * bytes, left - at));
        }
    }
    return true;
}

namespace {

// Collects encoded bytes in a reused chunk and hands full chunks to the sink,
// so a large image never needs a second full-size buffer.
class ChunkWriter
{
public:
    // Keeps a reference to the sink, which must outlive the writer. The capacity reserved here
    // survives each clear, so the chunk is not allocated again.
    explicit ChunkWriter(const BM_TgaCodec::Sink& sink)
        : m_sink(sink)
    {
        m_chunk.reserve(kChunk);
    }

    // Room for `n` more bytes at the end of the chunk.
    uint8_t* Reserve(std::size_t n)
    {
        if (m_chunk.size() + n > m_chunk.capacity())
            Flush();
        const std::size_t at = m_chunk.size();
        m_chunk.resize(at + n);
        return m_chunk.data() + at;
    }
    void Put(const void* bytes, std::size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        while (n != 0) {
            // Pieces of at most kChunk fit an emptied chunk, so data of any length passes through
            // without enlarging it.
            const std::size_t part = std::min(n, kChunk);
            std::memcpy(Reserve(part), p, part);
            p += part;
            n -= part;
        }
    }
    bool Flush()
    {
        // Once the sink has returned false it is not called again: later bytes are dropped and
        // every further Flush reports the failure. This lets the encoders run on without checking
        // each write.
        if (!m_chunk.empty() && m_ok)
            m_ok = m_sink(m_chunk.data(), m_chunk.size());
        m_chunk.clear();
        return m_ok;
    }

private:
    static constexpr std::size_t kChunk = std::size_t(1) << 20;
    const BM_TgaCodec::Sink& m_sink;
    std::vector<uint8_t> m_chunk;
    bool m_ok = true;
};

void WriteHeader(ChunkWriter& out, uint8_t type, unsigned width, unsigned height, uint8_t depth, uint8_t alphaBits,
    uint16_t mapLength)
{
    // Fields not set below stay zero: no image id, a colour map starting at index 0 and an origin
    // offset of 0, 0.
    uint8_t h[kHeaderSize] = {};
    h[1] = mapLength ? 1 : 0;
    h[2] = type;
    PutLe16(h + 5, mapLength);
    h[7] = mapLength ? 24 : 0;
    PutLe16(h + 12, width);
    PutLe16(h + 14, height);
    h[16] = depth;
    // 0x20 declares the first row to be the top one, matching the row order of the bitmaps, so
    // encoders write rows without reversing them.
    h[17] = uint8_t(0x20 | alphaBits);
    out.Put(h, kHeaderSize);
}

// Colour and HSV maps: 32-bit BGRA when the type has alpha, else 24-bit BGR.
template <class P> void EncodeColour(const BM_PixelMap<P>& map, const unsigned char* start, ChunkWriter& out)
{
    constexpr bool alpha = BM_HasAlpha<P>;
    constexpr unsigned bytes = alpha ? 4 : 3;
    const unsigned w = map.GetWidth(), h = map.GetHeight();
    WriteHeader(out, kTrueColor, w, h, alpha ? 32 : 24, alpha ? 8 : 0, 0);
    for (unsigned y = 0; y < h; ++y) {
        const P* __restrict s = reinterpret_cast<const P*>(start + std::size_t(y) * map.GetBytesPerRow());
        // Only the pixels are reserved, not the bitmap's row padding, because TGA rows are packed.
        uint8_t* __restrict row = out.Reserve(std::size_t(w) * bytes);
        for (unsigned x = 0; x < w; ++x) {
            BM_PixelBgra32 c {0, 0, 0, 255};
            Sg_ConvertPixel(c, s[x]);
            row[bytes * x] = c.b;
            row[bytes * x + 1] = c.g;
            row[bytes * x + 2] = c.r;
            if constexpr (alpha)
                row[bytes * x + 3] = c.a;
        }
    }
}

// Different 16-bit layouts are split into fields and packed again into the one TGA order. Red 31,
// green 0, blue 1, alpha 1 gives 0xFC01, stored as the bytes 01 FC.
template <class P> void Encode16(const BM_PixelMap<P>& map, const unsigned char* start, ChunkWriter& out)
{
    const unsigned w = map.GetWidth(), h = map.GetHeight();
    WriteHeader(out, kTrueColor, w, h, 16, 1, 0);
    for (unsigned y = 0; y < h; ++y) {
        const P* s = reinterpret_cast<const P*>(start + std::size_t(y) * map.GetBytesPerRow());
        uint8_t* row = out.Reserve(std::size_t(w) * 2);
        for (unsigned x = 0; x < w; ++x) {
            const BM_Fields16 f = BM_Unpack16(s[x]);
            PutLe16(row + 2 * x, f.b | (f.g << 5) | (f.r << 10) | (f.a << 15));
        }
    }
}

// 8-bit grey levels; sub-byte values spread over 0-255 (1-bit: 0 black, 1
// white; 2-bit: v x 85; 4-bit: v x 17).
template <class P> void EncodeGray(const BM_PixelMap<P>& map, const unsigned char* start, ChunkWriter& out)
{
    const unsigned w = map.GetWidth(), h = map.GetHeight();
    WriteHeader(out, kGray, w, h, 8, 0, 0);
    constexpr unsigned bits = BM_BitsPerPixel<P>;
    for (unsigned y = 0; y < h; ++y) {
        const unsigned char* s = start + std::size_t(y) * map.GetBytesPerRow();
        if constexpr (bits == 8) {
            out.Put(s, w);
        } else {
            constexpr unsigned perByte = 8 / bits;
            constexpr unsigned mask = (1u << bits) - 1;
            uint8_t* row = out.Reserve(w);
            for (unsigned x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits of its byte. For 1-bit data, pixel
                // 10 is in byte 1, shifted down by 5; for 4-bit data, pixel 3 is the low half of
                // byte 1.
                const unsigned v = (s[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask;
                // The masks 1, 3 and 15 all divide 255, so the scaling is exact and the largest
                // value becomes 255.
                row[x] = uint8_t(v * 255 / mask);
            }
        }
    }
}

// The pixel bytes are written unchanged as palette indices; the table gives each of the 256 values
// its colour, blue first.
void EncodeIndexed332(const BM_PixelMap<BM_Pixel8>& map, const unsigned char* start, ChunkWriter& out)
{
    const unsigned w = map.GetWidth(), h = map.GetHeight();
    WriteHeader(out, kColorMapped, w, h, 8, 0, 256);
    // The table must be filled before the rows are put, since a Put may flush the chunk and end
    // the life of this pointer.
    uint8_t* table = out.Reserve(768);
    for (unsigned i = 0; i < 256; ++i) {
        const BM_Rgb8 c = BM_Unpack332(i);
        table[3 * i] = c.b;
        table[3 * i + 1] = c.g;
        table[3 * i + 2] = c.r;
    }
    for (unsigned y = 0; y < h; ++y)
        out.Put(start + std::size_t(y) * map.GetBytesPerRow(), w);
}

// Returns false only before anything has been written, so the caller can try the next type on the
// same writer. True means that the type matched, not that the sink took the bytes; the final Flush
// tells that.
template <class P> bool TryEncode(const BM_Bitmap& bitmap, const unsigned char* start, ChunkWriter& out)
{
    const auto* map = dynamic_cast<const BM_PixelMap<P>*>(&bitmap);
    if (!map)
        return false;
    constexpr BM_PixelKind kind = BM_KindOf<P>;
    if constexpr (kind == BM_PixelKind::Colour || kind == BM_PixelKind::Hsv)
        EncodeColour(*map, start, out);
    else if constexpr (kind == BM_PixelKind::Word16)
        Encode16(*map, start, out);
    else if constexpr (kind == BM_PixelKind::Byte332)
        EncodeIndexed332(*map, start, out);
    else if constexpr (kind == BM_PixelKind::Gray || kind == BM_PixelKind::Level)
        EncodeGray(*map, start, out);
    else
        return false;
    return true;
}

} // namespace

// Running out of memory becomes a false result with `out` emptied. The sink form does not catch
// std::bad_alloc, so its direct callers have to expect it.
bool BM_TgaCodec::Encode(const BM_Bitmap& bitmap, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    const Sink append = [&out](const uint8_t* bytes, std::size_t size) {
        out.insert(out.end(), bytes, bytes + size);
        return true;
    };
    try {
        return Encode(bitmap, append, error);
    } catch (const std::bad_alloc&) {
        out.clear();
        return Fail(error, "not enough memory to encode the TGA image");
    }
}

bool BM_TgaCodec::Encode(const BM_Bitmap& bitmap, const Sink& sink, std::string& error)
{
    const unsigned w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // The header stores each side in 16 bits; a width of 70000 would otherwise be written as 4464.
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF)
        return Fail(error, "TGA images hold 1 to 65535 pixels a side");
    // Compressed grey has no addressable rows for the encoders, so it is expanded into a temporary
    // map, and the second call takes the ordinary path.
    if (const auto* rle = dynamic_cast<const BM_RLECompressedGray8Bitmap*>(&bitmap)) {
        BM_PixelMap<BM_PixelGray8> gray;
        BM_Util::Convert(gray, *rle);
        return Encode(gray, sink, error);
    }
    BM_Bitmap::BufferRef ref;
    // The reference is taken before the buffer address is read and lives until the function
    // returns, covering every use of `start`.
    bitmap.GetRef(ref, true);
    const unsigned char* start = bitmap.GetBufferStart();
    if (!start)
        return Fail(error, "bitmap has no pixels");
    ChunkWriter out(sink);
    // The chain stops at the first type that matches, so exactly one header and image are written.
    if (!(TryEncode<BM_PixelBgra32>(bitmap, start, out) || TryEncode<BM_PixelRgba32>(bitmap, start, out)
            || TryEncode<BM_PixelArgb32>(bitmap, start, out) || TryEncode<BM_PixelGbar32>(bitmap, start, out)
            || TryEncode<BM_PixelHsva32>(bitmap, start, out) || TryEncode<BM_PixelBgr24>(bitmap, start, out)
            || TryEncode<BM_PixelRgb24>(bitmap, start, out) || TryEncode<BM_PixelHsv24>(bitmap, start, out)
            || TryEncode<BM_PixelBgra16>(bitmap, start, out) || TryEncode<BM_PixelArgb16>(bitmap, start, out)
            || TryEncode<BM_Pixel8>(bitmap, start, out) || TryEncode<BM_PixelGray8>(bitmap, start, out)
            || TryEncode<BM_Pixel4>(bitmap, start, out) || TryEncode<BM_Pixel2>(bitmap, start, out)
            || TryEncode<BM_Pixel1>(bitmap, start, out)))
        return Fail(error, "pixel type cannot be written as TGA");
    // The TGA 2.0 footer without extension or developer areas; some readers
    // (the toolkit's among them) want it.
    static constexpr char kFooter[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    // sizeof counts the string's terminating zero, which belongs to the footer: 8 + 17 + 1 = 26
    // bytes.
    out.Put(kFooter, sizeof kFooter);
    // Hands over the last, partly filled chunk and also reports a sink failure from any earlier
    // one.
    if (!out.Flush())
        return Fail(error, "cannot write the TGA image");
    return true;
}

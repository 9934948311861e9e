#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BM_Bitmap;

// Our own Truevision TGA reader and writer: the toolkit cannot write TGA and
// reads only part of it. Reads colour-mapped, true-colour and grey images,
// uncompressed or run-length encoded, in either origin; writes uncompressed
// images with a top-left origin. Malformed input gives false and a message,
// never a read outside the given bytes or an allocation beyond the size.
class BM_TgaCodec
{
public:
    struct Header
    {
        uint8_t idLength = 0;
        uint8_t colorMapType = 0;
        uint8_t imageType = 0;
        uint16_t colorMapFirst = 0;
        uint16_t colorMapLength = 0;
        uint8_t colorMapEntrySize = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint8_t depth = 0;
        uint8_t descriptor = 0;

        // Whether the pixels carry alpha that the reader keeps.
        bool HasAlpha() const;
    };

    // Reads and checks the 18-byte header.
    static bool ReadHeader(const uint8_t* data, std::size_t size, Header& header, std::string& error);

    // Whether the file holds the colour map and enough bytes for the pixels
    // the header announces (for run-length data: the fewest packets that
    // can cover them), so that nothing is allocated for a file that ends
    // early.
    static bool HasPixelData(const uint8_t* data, std::size_t size, const Header& header, std::string& error);

    // Decodes into rows `bytesPerRow` apart, top row first: bytes R, G, B, A
    // when `rgba`, else R, G, B. Pixels without alpha get 255.
    static bool Decode(const uint8_t* data, std::size_t size, const Header& header, uint8_t* out,
        std::size_t bytesPerRow, bool rgba, std::string& error);

    // Encodes any uncompressed bitmap: colour types as 32-bit (with alpha) or
    // 24-bit, 16-bit types as 16-bit with an alpha bit, BM_Pixel8 through a
    // 3-3-2 colour map, grey and sub-byte maps as 8-bit grey levels.
    static bool Encode(const BM_Bitmap& bitmap, std::vector<uint8_t>& out, std::string& error);

    // Receives encoded bytes in order; false stops the encoding.
    using Sink = std::function<bool(const uint8_t* bytes, std::size_t size)>;
    // As above, handing the bytes to `sink` piece by piece.
    static bool Encode(const BM_Bitmap& bitmap, const Sink& sink, std::string& error);
};

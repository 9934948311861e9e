/*
 * Converts between UTF-16 text and UTF-8 bytes, one code point at a time. The strict and the lossy
 * reading share one decoder and differ only in how they take its zero length: the strict one stops
 * with false, the lossy one puts in a replacement character and goes on. The ASCII conversion
 * widens bytes without decoding. No state is kept between calls.
 */
#include "PL_PathEncoding.h"

#include <cstdint>

namespace PL_PathEncoding {

namespace {

void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUtf16(char32_t c, UT_String& out)
{
    if (c < 0x10000) {
        out.push_back(static_cast<UT_Char>(c));
    } else {
        // The 20 bits left after the subtraction are split in two halves: U+1F600 gives 0xF600,
        // whose upper ten bits 0x3D make 0xD83D and lower ten 0x200 make 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<UT_Char>(0xD800 + (c >> 10)));
        out.push_back(static_cast<UT_Char>(0xDC00 + (c & 0x3FF)));
    }
}

// Decodes one well-formed sequence at bytes[i]; returns its length, or 0
// when the bytes there are not well-formed UTF-8 (or are a NUL).
size_t DecodeOne(std::string_view bytes, size_t i, char32_t& c)
{
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    if (b0 == 0)
        return 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // The callers keep i below the size, so this unsigned subtraction can't wrap.
    if (bytes.size() - i < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(bytes[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // The lead byte alone doesn't rule out a bad value: E0 80 80 decodes to 0, below the 0x800
    // that needs three bytes, and ED A0 80 gives the surrogate 0xD800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

// On false, out still holds what was converted before the bad unit, so it is meaningful only on
// true.
bool ToUtf8(std::u16string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u == 0)
            return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            AppendUtf8(c, out);
            // The low surrogate was used up with the high one; without this step it would be met
            // alone and refused.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        } else {
            AppendUtf8(u, out);
        }
    }
    return true;
}

bool FromUtf8(std::string_view bytes, UT_String& out)
{
    out.clear();
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t len = DecodeOne(bytes, i, c);
        if (len == 0)
            return false;
        AppendUtf16(c, out);
        i += len;
    }
    return true;
}

UT_String FromUtf8Lossy(std::string_view bytes)
{
    UT_String out;
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t len = DecodeOne(bytes, i, c);
        if (len == 0) {
            out.push_back(u'\uFFFD');
            // Only one byte is skipped, so a cut-off E2 82 gives two replacement characters, and a
            // good sequence right after a bad byte is still found.
            ++i;
        } else {
            AppendUtf16(c, out);
            i += len;
        }
    }
    return out;
}

UT_String FromAscii(std::string_view ascii)
{
    UT_String out;
    out.reserve(ascii.size());
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
    // signed.
    for (char ch : ascii)
        out.push_back(static_cast<UT_Char>(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace PL_PathEncoding

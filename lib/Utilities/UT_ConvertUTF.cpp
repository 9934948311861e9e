/*
 * Converts text between UTF-8, UTF-16 and UCS4 in caller-supplied buffers, one character per loop
 * pass. Each routine works on local copies of the two positions and writes them back at the end,
 * also when it stops early, so a caller can go on from there with more source or more room. Runs
 * of ASCII between UTF-8 and UTF-16 go through copyAsciiBlock, which both the conversions and the
 * plain ASCII copies share. Other characters are sized first, checked against the room left, and
 * then written. No state is kept between calls.
 */
#include "UT_ConvertUTF.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr UCS4 kReplacementCharacter = 0xFFFD;
constexpr UCS4 kMaximumUCS2 = 0xFFFF;
constexpr UCS4 kMaximumUTF16 = 0x10FFFF;
constexpr UCS4 kMaximumUCS4 = 0x7FFFFFFF;
constexpr UCS4 kSurrogateHighStart = 0xD800;
constexpr UCS4 kSurrogateHighEnd = 0xDBFF;
constexpr UCS4 kSurrogateLowStart = 0xDC00;
constexpr UCS4 kSurrogateLowEnd = 0xDFFF;
constexpr int kHalfShift = 10;
constexpr UCS4 kHalfBase = 0x10000;
constexpr UCS4 kHalfMask = 0x3FF;

// Trailing bytes announced by each lead byte. Bytes below 0xC0, continuation
// bytes included, stand for themselves.
constexpr int trailingBytes(unsigned byte)
{
    return byte < 0xC0 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : byte < 0xF8 ? 3 : byte < 0xFC ? 4 : 5;
}

// The answers of trailingBytes for all 256 byte values, worked out at compile time so that
// decoding needs one lookup per character instead of a chain of comparisons.
struct BytesFromUTF8
{
    unsigned char count[256];
    constexpr BytesFromUTF8()
        : count()
    {
        for (unsigned i = 0; i < 256; ++i)
            count[i] = static_cast<unsigned char>(trailingBytes(i));
    }
};
constexpr BytesFromUTF8 bytesFromUTF8;

// What the lead and continuation marks add up to for each sequence length;
// subtracting it leaves the payload bits (modulo 2^32, as in 32-bit UCS4).
constexpr UCS4 offsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

// Indexed by the total length of the sequence, not by its trailing bytes. Entry 1 is zero, so a
// one-byte character is written unchanged.
constexpr UTF8 firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// The value of the sequence at source, whose bytes all lie before the end.
inline UCS4 decodeSequence(const UTF8* source, int extra)
{
    // Adds the bytes with their marks still in place and removes all marks in one subtraction. For
    // E2 82 AC with extra 2 the sum is 0xE412C; less 0xE2080 that leaves 0x20AC.
    UCS4 ch = 0;
    for (int i = 0; i < extra; ++i) {
        ch += source[i];
        ch <<= 6;
    }
    ch += source[extra];
    return ch - offsetsFromUTF8[extra];
}

inline int utf8Length(UCS4 ch)
{
    // Lengths 5 and 6 serve UCS4 values past the Unicode range. The UCS4 caller replaces anything
    // above 0x7FFFFFFF beforehand, as six bytes hold no more.
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : ch < 0x200000 ? 4 : ch < 0x4000000 ? 5 : 6;
}

// Writes ch as `bytes` bytes, last byte first.
inline void encodeSequence(UCS4 ch, int bytes, UTF8* target)
{
    // The mask keeps the low six bits and the mark bit. U+20AC in three bytes gives 0xAC, then
    // 0x82, and the remaining 2 joined with 0xE0 makes the lead byte 0xE2.
    constexpr UCS4 byteMask = 0xBF;
    constexpr UCS4 byteMark = 0x80;
    for (int i = bytes - 1; i > 0; --i) {
        target[i] = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
    }
    target[0] = static_cast<UTF8>(ch | firstByteMark[bytes]);
}

// ASCII is the bulk of most texts. While at least sixteen units fit on both
// sides, blocks of sixteen (after a first ASCII one, of thirty-two) are
// converted and the leading ASCII ones kept;
// what lies past them in the target is scratch that later writes replace.
// Returns false when the block form does not apply.
inline bool copyAsciiBlock(const UTF8*& source, const UTF8* sourceEnd, UTF16*& target, const UTF16* targetEnd)
{
#if defined(__SSE2__)
    // Tested before anything is touched, because the loop loads and stores sixteen units before it
    // knows how many of them are ASCII.
    if (sourceEnd - source < 16 || targetEnd - target < 16)
        return false;
    const __m128i zero = _mm_setzero_si128();
    do {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        // Interleaving with zero bytes widens each byte to a 16-bit unit, low byte first as x86
        // stores it.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (mask != 0) {
            // Bit i of the mask is the top bit of byte i, so the lowest set bit counts the leading
            // ASCII bytes: if the third byte is 0xC3, two are kept. The callers test the first
            // unit for ASCII before calling, which guarantees progress; without that, a true
            // result with nothing copied would make them loop forever.
            const int ascii = __builtin_ctz(mask);
            source += ascii;
            target += ascii;
            return true;
        }
        source += 16;
        target += 16;
        // A long run: blocks of 32 while they fit on both sides.
        const std::ptrdiff_t room = std::min(sourceEnd - source, targetEnd - target);
        // Dividing by 32 gives the number of whole double blocks on the tighter side. With room
        // for 70, two are done and the last 6 units are left to the caller.
        for (std::ptrdiff_t pairs = room >> 5; pairs > 0; --pairs) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(a, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 8), _mm_unpackhi_epi8(a, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16), _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 24), _mm_unpackhi_epi8(b, zero));
            const unsigned pair
                = static_cast<unsigned>(_mm_movemask_epi8(a)) | static_cast<unsigned>(_mm_movemask_epi8(b)) << 16;
            // The second block's bits sit above the first's, so one bit scan covers all 32 bytes
            // in order.
            if (pair != 0) {
                const int ascii = __builtin_ctz(pair);
                source += ascii;
                target += ascii;
                return true;
            }
            source += 32;
            target += 32;
        }
    } while (sourceEnd - source >= 16 && targetEnd - target >= 16);
    return true;
#else
    // Without SSE2 the callers fall back to copying one unit at a time, with the same result.
    return false;
#endif
}

inline bool copyAsciiBlock(const UTF16*& source, const UTF16* sourceEnd, UTF8*& target, const UTF8* targetEnd)
{
#if defined(__SSE2__)
    if (sourceEnd - source < 16 || targetEnd - target < 16)
        return false;
    // A unit is ASCII when none of its bits above the low seven is set.
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    do {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8));
        // Packing saturates, so units above 0xFF do not keep their value. That does no harm, since
        // the target only advances over ASCII units, which pass through unchanged.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_packus_epi16(lo, hi));
        const __m128i loAscii = _mm_cmpeq_epi16(_mm_and_si128(lo, nonAscii), zero);
        const __m128i hiAscii = _mm_cmpeq_epi16(_mm_and_si128(hi, nonAscii), zero);
        // The comparison yields all ones for an ASCII unit, and packing keeps that as one byte per
        // unit. A set bit therefore means ASCII, the reverse of the UTF-8 direction, and the mask
        // is inverted before the scan.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(loAscii, hiAscii)));
        if (mask != 0xFFFF) {
            const int ascii = __builtin_ctz(~mask);
            source += ascii;
            target += ascii;
            return true;
        }
        source += 16;
        target += 16;
    } while (sourceEnd - source >= 16 && targetEnd - target >= 16);
    return true;
#else
    return false;
#endif
}

template <class From, class To>
void copyAscii(const From** sourceStart, const From* sourceEnd, To** targetStart, const To* targetEnd)
{
    const From* source = *sourceStart;
    To* target = *targetStart;
    // The test of the first unit must come before the block call, which relies on it to advance by
    // at least one.
    while (source < sourceEnd && target < targetEnd && *source < 0x80) {
        if (copyAsciiBlock(source, sourceEnd, target, targetEnd))
            continue;
        *target++ = static_cast<To>(*source++);
    }
    *sourceStart = source;
    *targetStart = target;
}

} // namespace

void CopyAsciiUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, const UTF16* targetEnd)
{
    copyAscii(sourceStart, sourceEnd, targetStart, targetEnd);
}

void CopyAsciiUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, const UTF8* targetEnd)
{
    copyAscii(sourceStart, sourceEnd, targetStart, targetEnd);
}

// Picks the output length from each character's value and tests the room for exactly that length.
// A surrogate without its partner is not rejected but takes the three-byte form: 0xD800 alone
// becomes ED A0 80.
ConversionResult ConvertUTF16toUTF8(
    const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, const UTF8* targetEnd)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        UCS4 ch = *source;
        if (ch < 0x80) {
            if (target >= targetEnd) {
                result = targetExhausted;
                break;
            }
            if (copyAsciiBlock(source, sourceEnd, target, targetEnd))
                continue;
            *target++ = static_cast<UTF8>(ch);
            ++source;
            continue;
        }
        // The source moves on before the room is known, by one unit or by two for a pair. Keeping
        // the start lets each failure step back, so a pair is not split between calls.
        const UTF16* characterStart = source++;
        // Two- and three-byte forms spelled out: the same bytes as
        // encodeSequence, without its jump between scripts.
        if (ch < 0x800) {
            if (targetEnd - target < 2) {
                source = characterStart;
                result = targetExhausted;
                break;
            }
            target[0] = static_cast<UTF8>(0xC0 | (ch >> 6));
            target[1] = static_cast<UTF8>(0x80 | (ch & 0x3F));
            target += 2;
            continue;
        }
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd && source < sourceEnd) {
            const UCS4 ch2 = *source;
            if (ch2 >= kSurrogateLowStart && ch2 <= kSurrogateLowEnd) {
                // Each half carries ten bits. 0xD83D and 0xDE00 give (0x3D << 10) + 0x200 +
                // 0x10000, which is 0x1F600.
                ch = ((ch - kSurrogateHighStart) << kHalfShift) + (ch2 - kSurrogateLowStart) + kHalfBase;
                ++source;
            }
        }
        if (ch < 0x10000) {
            if (targetEnd - target < 3) {
                source = characterStart;
                result = targetExhausted;
                break;
            }
            target[0] = static_cast<UTF8>(0xE0 | (ch >> 12));
            target[1] = static_cast<UTF8>(0x80 | ((ch >> 6) & 0x3F));
            target[2] = static_cast<UTF8>(0x80 | (ch & 0x3F));
            target += 3;
            continue;
        }
        // Only a joined pair gets here, and its value lies between 0x10000 and 0x10FFFF, so four
        // bytes fit it exactly.
        const int bytes = 4;
        if (targetEnd - target < bytes) {
            source = characterStart;
            result = targetExhausted;
            break;
        }
        encodeSequence(ch, bytes, target);
        target += bytes;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// The source moves past a sequence only after its output is written, so either kind of early stop
// leaves the sequence whole. The target is tested first: when it is full and the source also ends
// in a cut sequence, the result is targetExhausted.
ConversionResult ConvertUTF8toUTF16(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, const UTF16* targetEnd)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        const UCS4 lead = *source;
        if (lead < 0x80) {
            if (copyAsciiBlock(source, sourceEnd, target, targetEnd))
                continue;
            *target++ = static_cast<UTF16>(lead);
            ++source;
            continue;
        }
        const int extra = bytesFromUTF8.count[lead];
        // The lead byte plus its trailing bytes must all lie before the end;
        // the sequence is never read past it.
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        UCS4 ch;
        // The common lengths spelled out; the same sums as decodeSequence.
        if (extra == 1)
            ch = (lead << 6) + source[1] - offsetsFromUTF8[1];
        else if (extra == 2)
            ch = (lead << 12) + (UCS4(source[1]) << 6) + source[2] - offsetsFromUTF8[2];
        else
            ch = decodeSequence(source, extra);
        // Malformed bytes can push the sum below the offset, and it then wraps to a huge value. C0
        // 00 gives 0x3000 - 0x3080, which is 0xFFFFFF80, and so comes out as U+FFFD. Surrogate
        // values written as three bytes pass through as single units.
        if (ch <= kMaximumUCS2) {
            *target++ = static_cast<UTF16>(ch);
        } else if (ch > kMaximumUTF16) {
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        } else {
            // The test at the top of the loop secured one unit; a pair needs two.
            if (targetEnd - target < 2) {
                result = targetExhausted;
                break;
            }
            // The reverse of joining a pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
            // give 0xD83D and lower bits 0x200 give 0xDE00.
            const UCS4 v = ch - kHalfBase;
            *target++ = static_cast<UTF16>((v >> kHalfShift) + kSurrogateHighStart);
            *target++ = static_cast<UTF16>((v & kHalfMask) + kSurrogateLowStart);
        }
        source += extra + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUCS4toUTF8(
    const UCS4** sourceStart, const UCS4* sourceEnd, UTF8** targetStart, const UTF8* targetEnd)
{
    ConversionResult result = conversionOK;
    const UCS4* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        UCS4 ch = *source;
        // Replaced before the length is computed, so the room test counts the three bytes of
        // U+FFFD.
        if (ch > kMaximumUCS4)
            ch = kReplacementCharacter;
        const int bytes = utf8Length(ch);
        if (targetEnd - target < bytes) {
            result = targetExhausted;
            break;
        }
        encodeSequence(ch, bytes, target);
        target += bytes;
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF8toUCS4(
    const UTF8** sourceStart, const UTF8* sourceEnd, UCS4** targetStart, const UCS4* targetEnd)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UCS4* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = bytesFromUTF8.count[*source];
        // Tested before the target, unlike in ConvertUTF8toUTF16, so a cut sequence reports
        // sourceExhausted even when the target is full. A sequence needs extra + 1 bytes: E2 with
        // only two bytes left stops here.
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        // Values above U+10FFFF are kept here, up to 0x7FFFFFFF, because a UCS4 unit can hold
        // them.
        const UCS4 ch = decodeSequence(source, extra);
        source += extra + 1;
        *target++ = ch <= kMaximumUCS4 ? ch : kReplacementCharacter;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

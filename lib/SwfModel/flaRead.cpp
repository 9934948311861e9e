/*
 * Holds SWF data in memory and hands it out through one read position. The constructors inflate a
 * compressed file they are given, so positions count inflated bytes. Bit reads take from
 * m_bitBuffer, while byte, word and block reads first drop pending bits and so start on a byte
 * boundary. GetTag or SetTagEnd sets the bound that GetRestOfTagLength and ReadRestOfTagData work
 * from, so one of them has to run before these.
 */
#include "flaRead.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <vector>

const char* flaRead::dekompressError::what() const noexcept
{
    return "compressed SWF could not be inflated";
}

flaRead::flaRead(int length, const void* data)
{
    Allocate(uint32_t(std::max(length, 0)));
    if (data && m_dataLength) {
        std::memcpy(m_data.get(), data, m_dataLength);
        InflateIfCompressed();
    }
}

flaRead::flaRead(std::istream& in)
{
    // The length is found by seeking, so the stream has to be seekable; a failing tellg gives -1,
    // which the clamp turns into an empty block.
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    // Offsets are 32-bit; a longer stream is read as far as they reach.
    const auto length = uint32_t(std::clamp<std::streamoff>(end, 0, std::numeric_limits<int32_t>::max()));
    Allocate(length);
    in.read(reinterpret_cast<char*>(m_data.get()), std::streamsize(length));
    const auto got = uint32_t(std::max<std::streamsize>(in.gcount(), 0));
    // A short read shrinks the data to what arrived, and the NUL moves with it so that GetString
    // still finds a terminator.
    if (got < m_dataLength) {
        m_data[got] = 0;
        m_dataLength = got;
    }
    InflateIfCompressed();
}

flaRead::~flaRead() = default;

void flaRead::Allocate(uint32_t length)
{
    m_data.reset(new unsigned char[std::size_t(length) + 1]);
    m_data[length] = 0;
    m_dataLength = length;
}

namespace {

uint32_t flaReadLoad32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Inflates into out behind its first 8 bytes, producing at most limit bytes.
// True when the stream ended having produced exactly limit bytes.
bool flaReadInflate(const unsigned char* packed, uint32_t packedLength, uint32_t limit, std::vector<unsigned char>& out)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<unsigned char*>(packed);
    zs.avail_in = packedLength;
    uint32_t produced = 0;
    int result = Z_OK;
    constexpr uint32_t chunk = 1u << 16;
    while (result == Z_OK) {
        // Room grows with what the stream really produces, one byte beyond
        // the limit so that a longer stream is noticed.
        const uint32_t room = std::min(chunk, limit + 1 - produced);
        // With limit 100000, a full first round of 65536 bytes leaves room for 34465, one more
        // than is still allowed. The resize can move the buffer, so next_out is set anew each
        // round.
        out.resize(8 + std::size_t(produced) + room);
        zs.next_out = out.data() + 8 + produced;
        zs.avail_out = room;
        result = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (produced > limit || (result == Z_BUF_ERROR))
            break;
    }
    inflateEnd(&zs);
    out.resize(8 + std::size_t(std::min(produced, limit)));
    return result == Z_STREAM_END && produced == limit;
}

} // namespace

void flaRead::InflateIfCompressed()
{
    if (m_dataLength <= 8 || m_data[0] != 'C')
        return;
    // Bytes 4 to 7 are not compressed and count the 8-byte header in, so a value below 8 would
    // wrap in the subtraction.
    const uint32_t declared = flaReadLoad32(m_data.get() + 4);
    if (declared < 8)
        throw dekompressError();
    const uint32_t body = declared - 8;
    const uint64_t packedLength = m_dataLength - 8;
    // The product is 64-bit and cannot wrap: 1000 packed bytes admit a body of up to 1032000.
    if (declared > kMaxInflatedLength || body > packedLength * kMaxInflateRatio)
        throw dekompressError();
    std::vector<unsigned char> inflated;
    inflated.reserve(std::min<std::size_t>(std::size_t(declared), std::size_t(packedLength) * 8 + 8));
    if (!flaReadInflate(m_data.get() + 8, uint32_t(packedLength), body, inflated))
        throw dekompressError();
    inflated[0] = 'F';
    inflated[1] = 'W';
    inflated[2] = 'S';
    // The version and length are taken from the old block, which Allocate releases, so this copy
    // comes first.
    std::memcpy(inflated.data() + 3, m_data.get() + 3, 5);
    Allocate(declared);
    std::memcpy(m_data.get(), inflated.data(), declared);
}

uint8_t flaRead::FetchByte()
{
    if (m_position >= m_dataLength)
        return 0;
    return m_data[m_position++];
}

void flaRead::SetPosition(uint32_t position)
{
    m_position = std::min(position, m_dataLength);
    DropBits();
}

void flaRead::SetTagEnd(uint32_t end)
{
    m_tagEnd = std::min(end, m_dataLength);
}

void flaRead::GetHeader(unsigned char* out)
{
    GetNBytes(8, out);
}

// Reads from wherever the position is, so the caller must have passed the previous tag's body. The
// upper ten bits are the tag code, the lower six the length: 0x0243 is tag 9 with 3 bytes. A
// length of 0x3F announces a 32-bit one after it.
int flaRead::GetTag()
{
    m_tagStart = m_position;
    const uint16_t header = GetWord();
    uint32_t length = header & 0x3Fu;
    if (length == 0x3F)
        length = GetDWord();
    // Added in 64 bits so that a huge length is clipped to the data instead of wrapping to a small
    // end.
    const uint64_t end = uint64_t(m_position) + length;
    m_tagEnd = uint32_t(std::min<uint64_t>(end, m_dataLength));
    m_tagLength = m_tagEnd - m_position;
    return header >> 6;
}

// Bits come from the high end of each byte. For n = 5 with 3 bits pending, the loop takes those 3
// and fetches a byte, and the last step takes its top 2.
uint32_t flaRead::GetBits(long n)
{
    if (n <= 0)
        return 0;
    n = std::min(n, 32L);
    uint64_t result = 0;
    while (n > m_bitsLeft) {
        result = (result << m_bitsLeft) | (m_bitBuffer & ((1u << m_bitsLeft) - 1u));
        n -= m_bitsLeft;
        m_bitBuffer = FetchByte();
        m_bitsLeft = 8;
    }
    m_bitsLeft -= int32_t(n);
    result = (result << n) | ((m_bitBuffer >> m_bitsLeft) & ((1u << n) - 1u));
    return uint32_t(result);
}

int32_t flaRead::GetSBits(long n)
{
    if (n <= 0)
        return 0;
    n = std::min(n, 32L);
    const uint32_t value = GetBits(n);
    // Extends the sign: the 5 bits 11110 are 30, the top bit is set, and the result is -2. At 32
    // bits the shift would be undefined and no extension is needed.
    if (n < 32 && (value >> (n - 1)) & 1u)
        return int32_t(value | ~((1u << n) - 1u));
    return int32_t(value);
}

uint8_t flaRead::GetByte()
{
    DropBits();
    return FetchByte();
}

uint16_t flaRead::GetWord()
{
    DropBits();
    // A statement of its own fixes the order of the two fetches, which a single expression would
    // leave open.
    const uint16_t lo = FetchByte();
    return uint16_t(lo | FetchByte() << 8);
}

int16_t flaRead::GetSWord()
{
    return int16_t(GetWord());
}

uint32_t flaRead::GetDWord()
{
    DropBits();
    uint32_t v = 0;
    for (int shift = 0; shift < 32; shift += 8)
        v |= uint32_t(FetchByte()) << shift;
    return v;
}

// Returns a pointer into m_data, not a copy, so it is valid only while the reader lives.
const char* flaRead::GetString()
{
    DropBits();
    const char* text = reinterpret_cast<const char*>(m_data.get() + m_position);
    const std::size_t length = strnlen(text, m_dataLength - m_position);
    m_position = uint32_t(std::min<std::size_t>(m_position + length + 1, m_dataLength));
    return text;
}

void flaRead::GetNBytes(int n, void* dst)
{
    DropBits();
    if (n <= 0)
        return;
    const uint32_t available = std::min(uint32_t(n), m_dataLength - m_position);
    std::memcpy(dst, m_data.get() + m_position, available);
    std::memset(static_cast<unsigned char*>(dst) + available, 0, std::size_t(n) - available);
    m_position += available;
}

uint32_t flaRead::GetColor(bool alpha)
{
    DropBits();
    const uint32_t r = FetchByte();
    const uint32_t g = FetchByte();
    const uint32_t b = FetchByte();
    const uint32_t a = alpha ? FetchByte() : 255u;
    return r | g << 8 | b << 16 | a << 24;
}

void flaRead::ReadRestOfTagData(void* dst)
{
    DropBits();
    const uint32_t rest = GetRestOfTagLength();
    if (rest)
        std::memcpy(dst, m_data.get() + m_position, rest);
    // A position already past the tag's end is not moved back.
    m_position = std::max(m_position, m_tagEnd);
}

void flaRead::GetRect(SRECT* rect)
{
    DropBits();
    const long n = long(GetBits(5));
    rect->xmin = GetSBits(n);
    rect->xmax = GetSBits(n);
    rect->ymin = GetSBits(n);
    rect->ymax = GetSBits(n);
}

void flaRead::GetMatrix(MATRIX* matrix)
{
    DropBits();
    *matrix = MATRIX();
    if (GetBits(1)) {
        const long n = long(GetBits(5));
        matrix->scaleX = GetSBits(n);
        matrix->scaleY = GetSBits(n);
    }
    if (GetBits(1)) {
        const long n = long(GetBits(5));
        matrix->rotateSkew0 = GetSBits(n);
        matrix->rotateSkew1 = GetSBits(n);
    }
    // The translation has no flag bit, unlike the two pairs above, which keep 1.0 and 0 when
    // theirs is clear.
    const long n = long(GetBits(5));
    matrix->translateX = GetSBits(n);
    matrix->translateY = GetSBits(n);
}

void flaRead::GetCxform(CXFORM* cxform, bool alpha, bool& hasMult, bool& hasAdd)
{
    DropBits();
    *cxform = CXFORM();
    // The add flag comes first, yet the multiply terms precede the add terms. A 4-bit width allows
    // at most 15 bits, so the terms fit int16_t.
    hasAdd = GetBits(1) != 0;
    hasMult = GetBits(1) != 0;
    const long n = long(GetBits(4));
    if (hasMult) {
        cxform->ra = int16_t(GetSBits(n));
        cxform->ga = int16_t(GetSBits(n));
        cxform->ba = int16_t(GetSBits(n));
        if (alpha)
            cxform->aa = int16_t(GetSBits(n));
    }
    if (hasAdd) {
        cxform->rb = int16_t(GetSBits(n));
        cxform->gb = int16_t(GetSBits(n));
        cxform->bb = int16_t(GetSBits(n));
        if (alpha)
            cxform->ab = int16_t(GetSBits(n));
    }
}

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <zlib.h>

// Builds SWF bytes for the tests by hand, independently of flaDump.
class SwfTestBytes
{
public:
    SwfTestBytes& u8(uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    SwfTestBytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    SwfTestBytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    SwfTestBytes& bytes(std::initializer_list<uint8_t> list)
    {
        m_bytes.insert(m_bytes.end(), list);
        return *this;
    }
    SwfTestBytes& append(const std::vector<uint8_t>& more)
    {
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    // A tag in short form when the body allows it, else in long form.
    SwfTestBytes& tag(int code, const std::vector<uint8_t>& body = {}, bool longForm = false)
    {
        if (body.size() < 63 && !longForm) {
            u16(uint16_t(code << 6 | int(body.size())));
        } else {
            u16(uint16_t(code << 6 | 0x3F));
            u32(uint32_t(body.size()));
        }
        return append(body);
    }
    // "FWS", the version, the length (fixed by movie()), a 550 x 400 frame
    // rectangle with 15-bit fields, the rate and the frame count.
    SwfTestBytes& header(int rate, int frames, uint8_t version = 4)
    {
        bytes({'F', 'W', 'S', version}).u32(0);
        // 5-bit count 15, then 0, 11000, 0, 8000 in 15 bits each: 65 bits.
        bytes({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00});
        return u16(uint16_t(rate << 8)).u16(uint16_t(frames));
    }
    std::vector<uint8_t> movie()
    {
        std::vector<uint8_t> out = m_bytes;
        const auto n = uint32_t(out.size());
        for (int i = 0; i < 4; ++i)
            out[4 + i] = uint8_t(n >> (8 * i));
        return out;
    }
    const std::vector<uint8_t>& raw() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The same file as "CWS": the header's length stays that of the plain file.
inline std::vector<uint8_t> SwfTestCompress(const std::vector<uint8_t>& plain)
{
    uLongf packed = compressBound(uLong(plain.size() - 8));
    std::vector<uint8_t> out(8 + packed);
    compress(out.data() + 8, &packed, plain.data() + 8, uLong(plain.size() - 8));
    out.resize(8 + packed);
    std::copy(plain.begin(), plain.begin() + 8, out.begin());
    out[0] = 'C';
    return out;
}

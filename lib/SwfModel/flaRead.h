#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>

// The SWF rectangle in twips, in the file's order.
struct SRECT
{
    int32_t xmin = 0;
    int32_t xmax = 0;
    int32_t ymin = 0;
    int32_t ymax = 0;
};

// Scale and rotate-skew terms in 16.16 fixed point, translation in twips.
struct MATRIX
{
    int32_t scaleX = 65536;
    int32_t rotateSkew0 = 0;
    int32_t rotateSkew1 = 0;
    int32_t scaleY = 65536;
    int32_t translateX = 0;
    int32_t translateY = 0;
};

// Multiply terms in 8.8 fixed point (256 is 1.0), add terms as they are.
struct CXFORM
{
    int16_t aa = 256;
    int16_t ab = 0;
    int16_t ra = 256;
    int16_t rb = 0;
    int16_t ga = 256;
    int16_t gb = 0;
    int16_t ba = 256;
    int16_t bb = 0;
};

// A whole SWF file, or the rest of one tag, held in memory. A compressed file
// ("CWS") is inflated on construction, so every reader sees "FWS". Reads
// never leave the data: past its end they yield zeros and the position stays
// at the end; tag ends are clipped to the data.
class flaRead
{
public:
    class dekompressError : public std::exception
    {
    public:
        const char* what() const noexcept override;
    };

    // Inflating stops at this many bytes, or at this many times the
    // compressed body: a header cannot make the reader reserve more than a
    // real deflate stream of that size could produce.
    static constexpr uint32_t kMaxInflatedLength = 256u << 20;
    static constexpr uint32_t kMaxInflateRatio = 1032;

    // Allocates length bytes (a negative length is empty); copies data into
    // them when given and inflates a compressed file. With null data the
    // caller fills GetData() itself.
    flaRead(int length, const void* data);
    explicit flaRead(std::istream& in);
    ~flaRead();
    flaRead(const flaRead&) = delete;
    flaRead& operator=(const flaRead&) = delete;

    void GetHeader(unsigned char* out);
    int GetTag();

    uint32_t GetBits(long n);
    int32_t GetSBits(long n);
    uint8_t GetByte();
    uint16_t GetWord();
    int16_t GetSWord();
    uint32_t GetDWord();
    // The text at the read position; a text without NUL ends at the data.
    const char* GetString();
    void GetNBytes(int n, void* dst);
    uint32_t GetColor(bool alpha);
    void ReadRestOfTagData(void* dst);

    void GetRect(SRECT* rect);
    void GetMatrix(MATRIX* matrix);
    void GetCxform(CXFORM* cxform, bool alpha, bool& hasMult, bool& hasAdd);

    uint32_t GetTagStart() const { return m_tagStart; }
    uint32_t GetTagEnd() const { return m_tagEnd; }
    uint32_t GetTagLength() const { return m_tagLength; }
    // The bytes of the current tag from the read position on.
    uint32_t GetRestOfTagLength() const { return m_position < m_tagEnd ? m_tagEnd - m_position : 0; }
    uint32_t GetPosition() const { return m_position; }
    // Moves within the data (clipped to its end) and drops pending bits.
    void SetPosition(uint32_t position);
    // The read position bounds the current tag, as a nested reader of a
    // tag body needs (a sprite's own tags end inside its DefineSprite).
    void SetTagEnd(uint32_t end);
    uint32_t GetDataLength() const { return m_dataLength; }
    unsigned char* GetData() { return m_data.get(); }
    const unsigned char* GetData() const { return m_data.get(); }

    float GetCoordinateScale() const { return m_coordinateScale; }
    void SetCoordinateScale(float scale) { m_coordinateScale = scale; }

private:
    void Allocate(uint32_t length);
    void InflateIfCompressed();
    uint8_t FetchByte();
    void DropBits() { m_bitsLeft = 0; }

    uint32_t m_tagStart = 0;
    uint32_t m_tagEnd = 0;
    uint32_t m_tagLength = 0;
    uint32_t m_position = 0;
    int32_t m_bitsLeft = 0;
    uint32_t m_bitBuffer = 0;
    uint32_t m_dataLength = 0;
    // One NUL byte more than the data, so every text ends inside the block.
    std::unique_ptr<unsigned char[]> m_data;
    float m_coordinateScale = 1.0f;
};

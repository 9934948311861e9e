#pragma once

#include <cstdint>

// The SWF variant of IMA ADPCM: a 2-bit code-size field, then packets of
// 4096 samples per channel, each opening with a raw 16-bit sample and a 6-bit
// step index per channel, followed by 2- to 5-bit codes, interleaved left
// then right, packed most significant bit first.
class FL_Adpcm
{
public:
    static constexpr unsigned kPacketSamples = 4096;

    // codeSize 2 to 5 for encoding; 0 lets the decoder read it from the
    // stream.
    FL_Adpcm(bool stereo, unsigned char codeSize);

    // Encodes count samples per channel (interleaved when stereo) as one
    // stream into out, which must hold BoundBytes(count) bytes; answers the
    // bytes written.
    unsigned Compress(const short* samples, unsigned char* out, unsigned count);
    // The most bytes Compress writes for count samples per channel.
    uint64_t BoundBytes(unsigned count) const;

    // Decodes up to count samples per channel into out (interleaved when
    // stereo); answers the samples per channel written, never more than the
    // input's bits hold. Passing the same bytes again continues where the
    // last call stopped, packets and predictor carrying over; other bytes
    // start a new stream, whose first two bits give the code size.
    unsigned Decompress(const unsigned char* in, unsigned long length, short* out, unsigned count);

    unsigned char GetCodeSize() const { return m_codeSize; }

private:
    struct Channel
    {
        int predicted = 0;
        int stepIndex = 0;
    };

    int Channels() const { return m_stereo ? 2 : 1; }
    uint64_t BitsLeft() const;
    uint32_t ReadBits(int n);
    short DecodeCode(Channel& channel, uint32_t code) const;
    uint32_t EncodeSample(Channel& channel, int sample) const;

    bool m_stereo = false;
    uint8_t m_codeSize = 0;
    Channel m_channels[2];
    uint64_t m_outPosition = 0;
    uint64_t m_samplePosition = 0;
    const unsigned char* m_in = nullptr;
    uint64_t m_inLength = 0;
    uint64_t m_inPosition = 0;
    uint64_t m_bitBuffer = 0;
    int m_bitCount = 0;
};

#pragma once

#include "flaBuffer.h"

#include "UT_SharedPtr.h"

#include <cstdint>
#include <list>
#include <memory>

class flaDump;
class flaRead;
class MMX_SoundData;

// One event sound of a movie (a DefineSound character), or the description
// of a streamed sound read from its stream head.
class flaSound
{
public:
    enum CompressFormat_e : int32_t
    {
        eUncompressed = 0,
        eADPCM = 1,
        eMP3 = 2,
    };

    // Beyond what its tag holds, an uncompressed sound is zero-filled up to
    // the samples its header declares, but never past this many bytes.
    static constexpr uint32_t kMaxDeclaredBytes = 1u << 20;

    flaSound();
    explicit flaSound(UT_SharedPtr<MMX_SoundData> source);
    ~flaSound();
    flaSound(const flaSound&) = delete;
    flaSound& operator=(const flaSound&) = delete;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

    CompressFormat_e GetCompressFormat() const { return m_format; }
    void SetCompressFormat(CompressFormat_e format) { m_format = format; }
    unsigned short GetChannels() const { return m_channels; }
    void SetChannels(unsigned short channels) { m_channels = channels; }
    unsigned GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(unsigned rate) { m_sampleRate = rate; }
    unsigned short GetSampleSize() const { return m_sampleSize; }
    void SetSampleSize(unsigned short bits) { m_sampleSize = bits; }
    unsigned GetSampleCount() const { return m_sampleCount; }
    void SetSampleCount(unsigned count) { m_sampleCount = count; }
    bool IsSupported() const { return m_supported; }
    bool IsStreamed() const { return m_streamed; }
    uint8_t GetPlaybackByte() const { return m_playback; }

    const unsigned char* GetSamplePtr() const { return m_bytes.GetData(); }
    unsigned int GetSize() const { return m_bytes.GetSize(); }
    const flaBuffer& GetBuffer() const { return m_bytes; }
    // Takes ownership of a block allocated with new[].
    void SetSoundBytes(unsigned char* data, unsigned int length) { m_bytes.SetData(data, length); }

    // Whether the source sound's bytes are an MP3 stream the movie can carry
    // as it is; fills the fields and bytes from its first frame header on.
    bool RipInfo();
    // The same examination of bytes held elsewhere.
    bool RipInfo(const unsigned char* bytes, uint32_t length);

    // The body of a DefineSound tag after its header.
    bool ReadSoundFromFile(flaRead& reader);
    bool ReadSoundStreamFromFile(bool secondForm, flaRead& reader);
    // A new block owned by the caller.
    flaBuffer* ReadSoundStreamBlockFromFile(flaRead& reader);
    void DumpSoundInFile(flaDump& dump);

    static uint32_t ULong(const unsigned char* bytes, bool littleEndian);
    // The two-bit rate code of a rate in Hz.
    static int RateCode(unsigned rate);

private:
    void ReadFormatByte(flaRead& reader);

    unsigned int m_costCode = 0;
    UT_SharedPtr<MMX_SoundData> m_source;
    bool m_supported = false;
    bool m_written = false;
    CompressFormat_e m_format = eUncompressed;
    unsigned short m_channels = 0;
    unsigned m_sampleRate = 5500;
    unsigned short m_sampleSize = 0;
    unsigned m_sampleCount = 0;
    flaBuffer m_bytes;
    int m_id = -1;
    bool m_streamed = false;
    uint8_t m_playback = 0;
};

using flaSoundList = std::list<std::unique_ptr<flaSound>>;

// The movie's exported streamed sound: ADPCM, 22,050 Hz, 16-bit stereo.
class flaStreamedSound
{
public:
    void Activate(unsigned short samplesPerBlock) { m_samplesPerBlock = samplesPerBlock; }
    bool IsActive() const { return m_samplesPerBlock != 0; }
    unsigned short GetSamplesPerBlock() const { return m_samplesPerBlock; }
    void DumpHeader(flaDump& dump) const;
    void DumpBlock(flaDump& dump, const flaBuffer& block) const;

private:
    unsigned short m_samplesPerBlock = 0;
};

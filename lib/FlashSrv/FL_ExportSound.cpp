#include "FL_ExportSound.h"

#include "FL_Adpcm.h"
#include "MMX_SoundDataIterator.h"
#include "flaBuffer.h"
#include "flaSound.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

void MakeADPCMBuffer(const short* samples, unsigned count, unsigned block, int channels, flaBuffer& buffer)
{
    if (channels != 1 && channels != 2)
        return;
    FL_Adpcm coder(channels == 2, 5);
    std::vector<short> padded;
    if (count < block) {
        padded.assign(size_t(block) * channels, 0);
        if (samples && count > 0)
            std::memcpy(padded.data(), samples, size_t(count) * channels * sizeof(short));
        samples = padded.data();
    }
    const uint64_t bound = std::max<uint64_t>(coder.BoundBytes(block), uint64_t(block) * channels + 6);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[bound]);
    const unsigned length = coder.Compress(samples, bytes.get(), block);
    buffer.SetData(bytes.release(), length);
}

flaSound* SoundFilePartialConvert(int channels, unsigned long rate, unsigned long count, int sampleSize)
{
    auto* sound = new flaSound;
    sound->SetChannels(static_cast<unsigned short>(channels));
    sound->SetSampleRate(static_cast<unsigned>(rate));
    sound->SetSampleCount(static_cast<unsigned>(count));
    sound->SetSampleSize(static_cast<unsigned short>(sampleSize));
    return sound;
}

unsigned SwfRateClass(uint32_t rate)
{
    if (rate <= 8250)
        return 5500;
    if (rate <= 16537)
        return 11025;
    if (rate <= 33075)
        return 22050;
    return 44100;
}

void ResetSoundFile(MMX_SoundDataIterator& iterator, bool to16Bits)
{
    iterator.Begin(
        SwfRateClass(iterator.GetSourceRate()), to16Bits ? 16 : iterator.GetSourceBits(), iterator.GetSourceChannels());
}

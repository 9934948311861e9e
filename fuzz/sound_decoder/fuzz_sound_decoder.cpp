// Decodes arbitrary bytes as a sound file named with one of the supported
// extensions (first byte): our I/O, probing, counting, seeking and
// conversion code around the media back end. Every failure must be a
// QT_Exception; a crash, a hang or a huge allocation is a finding.
#include "MMX_SoundData.h"
#include "MMX_SoundDataIterator.h"
#include "QT_Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kNames[] = {"f.wav", "f.aiff", "f.aifc", "f.au", "f.mp3", "f.m4a", "f.mov"};
    if (size < 2)
        return 0;
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    sound->ImportFile_priv(data + 1, static_cast<uint32_t>(size - 1), UT_String(kNames[data[0] % 7]));
    try {
        std::unique_ptr<MMX_SoundDataIterator> it(MMX_SoundDataIterator::CreateSoundIterator(sound));
        if (!it)
            return 0;
        const bool small = data[0] & 0x80;
        it->Begin(small ? 8000 : 22050, small ? 8 : 16, small ? 1 : 2);
        std::vector<uint8_t> buffer(4096 * 4);
        // Bounded work: a few blocks, a seek into the middle, a few more.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 16; ++i) {
                uint32_t count = 4096;
                if (!it->FillNextBuffer(buffer.data(), count))
                    break;
            }
            it->Seek(it->GetSampleCount() / 2);
        }
    } catch (const QT_Exception&) { }
    return 0;
}

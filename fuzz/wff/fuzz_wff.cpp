// Reads arbitrary bytes as a ".wff" waveform cache file (both forms) with a
// small entry bound. A crash, a hang or an allocation beyond the bound is a
// finding.
#include "MMX_SoundData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    std::unique_ptr<MMX_SoundData::WaveForm> waveForm(MMX_SoundData::ReadWaveForm(file, 4096));
    std::fclose(file);
    if (waveForm && waveForm->size() > 4096)
        std::abort();
    return 0;
}

// Feeds arbitrary bytes to the image-acquisition parameter reader, as a
// driver would hand them over: the result is a map or an empty one, read
// within the bytes, with memory bounded by a small multiple of the input.
// What loads must save and load again to the same bytes.
#include "IMA_ParametersImpl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    IMA_ParametersImpl set;
    set.load(data, size);
    // Every getter on every name must answer without failing.
    for (auto it = set.values().cbegin(); it != set.values().cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const unsigned count = set.getVectorSize(name.constData());
        for (unsigned i = 0; i <= count && i < 64; ++i) {
            set.parameterType(name.constData(), i);
            set.getInteger(name.constData(), i);
            set.getUInteger(name.constData(), i);
            set.getDouble(name.constData(), i);
            set.getUIntegerPair(name.constData(), i);
            set.getStringW(name.constData(), i);
        }
    }
    unsigned long long savedSize = 0;
    const void* saved = set.save(savedSize);
    const std::vector<uint8_t> first(
        static_cast<const uint8_t*>(saved), static_cast<const uint8_t*>(saved) + savedSize);
    IMA_ParametersImpl again;
    again.load(first.data(), first.size());
    unsigned long long againSize = 0;
    const void* second = again.save(againSize);
    if (againSize != first.size() || std::memcmp(second, first.data(), first.size()) != 0)
        std::abort();
    return 0;
}

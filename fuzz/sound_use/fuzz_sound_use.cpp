// Loads arbitrary bytes as a sound-use record, the current form or the old
// 112-byte one (first byte), then turns old fades into an envelope at a rate
// from the second byte and edits the envelope as the sound editor does.
// Every failure must be a DB_Exception; a crash, a hang or a huge allocation
// is a finding.
#include "CPersistentStore.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"
#include "MMX_SoundBufferDesc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool old = data[0] & 1;
    const uint32_t rate = 1000u * data[1];
    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 2), static_cast<uint32_t>(size - 2), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(old ? 31 : 58);
    MMX_SoundBufferDesc desc;
    try {
        if (old) {
            int32_t fadeIn = -1;
            int32_t fadeOut = -1;
            desc.LoadOldFormat(store, fadeIn, fadeOut);
            desc.Repair();
            desc.FixForOldFormat(fadeIn, fadeOut, rate);
        } else {
            store >> desc;
        }
    } catch (const DB_Exception&) {
        return 0;
    }
    MMX_EnvelopeDesc& envelope = desc.m_envelope;
    envelope.AddPoint(desc.m_outPoint);
    envelope.AddPoint(0.5f);
    envelope.MovePoint(0, desc.m_inPoint, 2.0f, true);
    envelope.RemovePoint(1);
    return 0;
}

#pragma once

class FL_FlashExport;

// The converters keep their export only to hand it on; these tests never
// reach it, so a stand-in address serves.
inline FL_FlashExport& flTestExport()
{
    alignas(16) static unsigned char s_storage[64];
    return *reinterpret_cast<FL_FlashExport*>(s_storage);
}

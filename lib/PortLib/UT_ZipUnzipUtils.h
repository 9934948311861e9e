#pragma once

#include <cstddef>
#include <cstdint>

#include "UT_String.h"

// Project files are zip archives of a working folder. Both directions run
// in-process (no shell, no change of the working folder) and answer false
// with a reason in `error` on any failure; nothing throws.
class UT_ZipUnzipUtils
{
public:
    // What an archive may ask of the disk before any of it is unpacked.
    struct Limits
    {
        uint64_t maxEntries = 100'000;
        uint64_t maxTotalSize = 4ull << 30;
        // The whole archive's uncompressed / compressed ratio, checked once
        // the archive unpacks to more than ratioFloor bytes (blank bitmaps
        // legitimately compress very well, so small archives are exempt).
        uint64_t maxRatio = 200;
        uint64_t ratioFloor = 256ull << 20;
    };

    // Packs every top-level item of folder whose name does not begin with
    // "." (recursively; symbolic links are neither stored nor followed) into
    // a new archive that replaces `archive` only once it is complete, so
    // files deleted from the folder since the last save are gone from it.
    // False when folder is not an existing folder, holds nothing to pack, or
    // the archive cannot be written (the old archive is then untouched).
    static bool Zip(const UT_String& folder, const UT_String& archive, UT_String* error = nullptr);

    // Unpacks archive into the existing folder, overwriting files of the same
    // names. Every entry is checked first: an absolute name, "..", a
    // backslash or drive name, a link, device or other non-regular entry, an
    // encrypted or unsupported entry, a duplicate name, or sizes beyond the
    // limits refuse the whole archive before anything is written. Nothing is
    // ever written outside folder.
    static bool UnZip(const UT_String& archive, const UT_String& folder, UT_String* error = nullptr);
    static bool UnZip(const UT_String& archive, const UT_String& folder, const Limits& limits, UT_String* error);
    // The same for an archive held in memory.
    static bool UnZipData(
        const void* data, std::size_t size, const UT_String& folder, const Limits& limits, UT_String* error);
};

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
        // Uncompressed / compressed ratios. Blank bitmaps legitimately
        // compress very well (about 230:1 at the level Zip writes, 1,030:1
        // at the zip tool's usual level), so maxRatio holds for the whole
        // archive once it unpacks to more than ratioFloor bytes, and for
        // each entry larger than entryRatioFloor, which is above the largest
        // bitmap the program keeps.
        uint64_t maxRatio = 200;
        uint64_t ratioFloor = 256ull << 20;
        uint64_t entryRatioFloor = 96ull << 20;
        // No deflated entry expands by more than about 1,030:1; any entry
        // above entryBombFloor that claims more is a bomb of another method.
        uint64_t maxEntryRatio = 1100;
        uint64_t entryBombFloor = 4ull << 20;
    };
    // Entries may lie this many folders deep: the unpack cache deletes its
    // folders from two levels higher up, and deleting and packing refuse
    // trees deeper than the file layer's limit.
    static const std::size_t kMaxFolderDepth;

    // Packs every top-level item of folder whose name does not begin with
    // "." (recursively; symbolic links are neither stored nor followed) into
    // a new archive that replaces `archive` only once it is complete, so
    // files deleted from the folder since the last save are gone from it.
    // False when folder is not an existing folder, holds nothing to pack, or
    // the archive cannot be written (the old archive is then untouched).
    static bool Zip(const UT_String& folder, const UT_String& archive, UT_String* error = nullptr);

    // Unpacks archive into the existing folder, overwriting files of the same
    // names. Every entry is checked first: an absolute name, "..", a
    // backslash, drive name or NUL, a link, device or other non-regular
    // entry, an encrypted or unsupported entry, a duplicate name, a tree
    // deeper than kMaxFolderDepth, or sizes beyond the limits refuse the
    // whole archive before anything is written. An entry that turns out
    // larger than announced stops the unpack and removes the files and
    // folders it had created. Nothing is ever written outside folder.
    static bool UnZip(const UT_String& archive, const UT_String& folder, UT_String* error = nullptr);
    static bool UnZip(const UT_String& archive, const UT_String& folder, const Limits& limits, UT_String* error);
    // The same for an archive held in memory.
    static bool UnZipData(
        const void* data, std::size_t size, const UT_String& folder, const Limits& limits, UT_String* error);
};

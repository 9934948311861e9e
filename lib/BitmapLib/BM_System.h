#pragma once

#include "QT_Handle.h"
#include "UT_String.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

class BM_Bitmap;
class BM_StoredBitmap;
class PL_FileSpec;

// The one layer through which image files are read and written. Decoding
// goes through the toolkit's image readers (our own codec for "tga") into an
// RGB24 pixel map, or RGBA32 when the image carries alpha; encoding through
// the toolkit's image writers, lossless, in the format an extension names
// (our own codec for "tga"). Failures give a null bitmap or false and a
// warning in the "pellar.bitmap" log category.
class BM_System
{
public:
    // Format description -> its extensions, as the readers declare them.
    using ImporterTable = std::map<std::string, std::set<std::string>>;

    static bool Initialize();
    static bool GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType);
    static bool GetExtensionAndFilterForImport(ImporterTable& table);
    // Default extension "bmp" and the open dialogs' filter; false, `filter`
    // unchanged, when no reader is known.
    static bool GetExtensionAndFilterForImport(UT_String& extension, UT_String& filter);
    // The filter text for a table: the supported-formats text with every
    // pattern, one entry per format, then all files. "pnt" is never listed.
    static UT_String BuildImportFilter(const ImporterTable& table);
    static bool IsFormatSupported(const UT_String& extension);
    static bool IsFormatSupported(const PL_FileSpec& file);

    // A new bitmap owned by the caller, or null. An unreadable file throws
    // QT_Exception 'nilp'; decoding failures and images whose pixels would
    // reach the maximum single bitmap size give null.
    static BM_Bitmap* Load(const PL_FileSpec& file, unsigned int depth, bool persistent);
    // Never throws.
    static BM_Bitmap* Load(const BM_StoredBitmap& image, unsigned int depth);

    // Encodes in the format named by `image`'s extension. `quality` (0 to
    // 100) is used by JPEG only; every other format is encoded losslessly.
    static bool Store(const BM_Bitmap& bitmap, unsigned int quality, BM_StoredBitmap& image);
    // Encodes and writes the file in one piece; an existing file is replaced
    // only once the new one is complete.
    static bool Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, uint32_t fileType);

    // Whether an image of this size and depth stays below the maximum
    // single bitmap size (computed in 64 bits).
    static bool FitsSizeLimit(uint64_t width, uint64_t height, unsigned depth);
};

// The decoder shared by both Loads: `extension` names the format.
BM_Bitmap* LoadBitmapFromHandle(
    QT_Handle data, unsigned int depth, const std::string& extension, uint32_t fileType, bool persistent);

// Selects paths whose support as image files equals `m_support`.
struct BM_SystemSupportedFormatPredicate
{
    bool m_support = true;
    bool operator()(UT_String path) const;
};

void Sg_LowerCase(std::string& text);

#pragma once

#include "UT_String.h"

#include <cstdint>
#include <string>

class CPersistentStore;
class DD_DragBmpList;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;

// Writes a template file's header and body to a store at once; the lists
// stay the caller's. Only the storage error is thrown.
class TB_ZarvexTemplateWriter
{
public:
    TB_ZarvexTemplateWriter(CPersistentStore& store, const std::string& signature, const UT_String& copyright,
        const UT_String& artistName, const std::string& version, DD_DragLevelDescriptorList* descriptors,
        DD_DragLevelList* levels, DD_DragBmpList* bitmaps);

    // The signature, version, copyright and artist; from store version 58
    // the body size and the bitmap list (when given).
    static void SaveHeader(CPersistentStore& store, const std::string& signature, const std::string& version,
        const UT_String& copyright, const UT_String& artistName, uint32_t bodySize, const DD_DragBmpList* bitmaps);
    // The level descriptors, then the levels.
    static void SaveBody(
        CPersistentStore& store, const DD_DragLevelDescriptorList* descriptors, const DD_DragLevelList* levels);
};

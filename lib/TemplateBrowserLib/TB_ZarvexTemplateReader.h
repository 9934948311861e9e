#pragma once

#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <string>

class CPersistentStore;
class DD_DragBmpList;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;

// Reads a template file's header (signature, version, copyright, artist,
// and from version 58 the body size and the bitmap list) and, when asked,
// its body (the level descriptors and the levels), at the store's current
// position. An invalid header only leaves IsValid() false; errors of the
// stream itself pass on as the storage error.
class TB_ZarvexTemplateReader
{
public:
    enum Section
    {
        kHeader = 0,
        kHeaderAndBody = 1,
    };

    // The longest version text a file may hold, terminator included.
    static constexpr uint32_t kMaxVersionText = 64;

    TB_ZarvexTemplateReader(CPersistentStore& store, Section section);
    ~TB_ZarvexTemplateReader();
    TB_ZarvexTemplateReader(const TB_ZarvexTemplateReader&) = delete;
    TB_ZarvexTemplateReader& operator=(const TB_ZarvexTemplateReader&) = delete;

    bool IsValid() const { return m_valid; }
    const std::string& GetFileVersion() const { return m_version; }
    int GetStoreVersion() const { return m_storeVersion; }
    const UT_String& GetCopyright() const { return m_copyright; }
    const UT_String& GetArtistName() const { return m_artistName; }
    uint32_t GetBodySize() const { return m_bodySize; }

    // With `release` the caller takes the list and the reader forgets it.
    DD_DragLevelDescriptorList* GetLevelDescriptorList(bool release);
    DD_DragLevelList* GetLevelList(bool release);
    DD_DragBmpList* GetBmpList(bool release);

private:
    void LoadHeader(CPersistentStore& store);
    void LoadBody(CPersistentStore& store);

    std::string m_signature;
    std::string m_version;
    int m_storeVersion = 0;
    UT_String m_copyright;
    UT_String m_artistName;
    uint32_t m_bodySize = 0;
    std::unique_ptr<DD_DragLevelDescriptorList> m_descriptors;
    std::unique_ptr<DD_DragLevelList> m_levels;
    std::unique_ptr<DD_DragBmpList> m_bitmaps;
    bool m_valid = false;
};

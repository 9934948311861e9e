/*
 * Reads a template in the order in which TB_ZarvexTemplateWriter lays it out. The constructor does
 * all the reading: the header first, then, if that was valid and the caller asked for it, the body
 * from where the header ended. The lists stay in the reader's own pointers until a getter hands
 * them out, so the store is not needed after construction.
 */
#include "TB_ZarvexTemplateReader.h"

#include "CPersistentStore.h"
#include "DB_FileIO.h"
#include "DB_Stream.h"
#include "DD_DragBmpList.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "TB_Version.h"

namespace {

// Keeps the object when it is a T, else drops it.
template <class T> std::unique_ptr<T> tbReaderTake(CPersistentObjBase* object)
{
    // Ownership starts before the cast, so an object of another type is deleted on return. A null
    // object gives a null result.
    std::unique_ptr<CPersistentObjBase> owned(object);
    if (auto* typed = dynamic_cast<T*>(owned.get())) {
        owned.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}

} // namespace

TB_ZarvexTemplateReader::TB_ZarvexTemplateReader(CPersistentStore& store, Section section)
{
    LoadHeader(store);
    // The body has no marker of its own: it is found only because LoadHeader leaves the store
    // right behind the header.
    if (m_valid && section == kHeaderAndBody)
        LoadBody(store);
}

// Defined here because the header only forward-declares the list classes, and unique_ptr needs the
// complete types to delete them.
TB_ZarvexTemplateReader::~TB_ZarvexTemplateReader() = default;

void TB_ZarvexTemplateReader::LoadHeader(CPersistentStore& store)
{
    // The signature is 41 bytes with its NUL; a file without a NUL in its
    // first 42 is no template.
    char signature[42];
    // The buffer size bounds the read; returning here leaves m_valid false, so the constructor
    // does not go on to the body.
    if (!store.ReadStringNull(signature, sizeof signature))
        return;
    m_signature = signature;
    if (m_signature != TB_Version::kSignature())
        return;
    char version[kMaxVersionText];
    if (!store.ReadStringNull(version, sizeof version))
        return;
    m_version = version;
    const int storeVersion = TB_Version::StoreVersionOf(m_version);
    m_valid = storeVersion != 0 && DB_FileIO::IsSupportedVersion(storeVersion);
    if (m_valid) {
        m_storeVersion = storeVersion;
        // Set before the strings and lists are read, so the store already has the file's version
        // when it loads them.
        store.SetFileVersion(storeVersion);
    }
    store >> m_copyright >> m_artistName;
    if (m_storeVersion != 58)
        return;
    bool hasBitmaps = false;
    store >> m_bodySize >> hasBitmaps;
    if (hasBitmaps)
        m_bitmaps = tbReaderTake<DD_DragBmpList>(store.LoadDynamic());
    // The body lies within the file.
    const uint64_t left = store.Remaining();
    // Measured after the bitmap list, where the body starts. A body size of 500 with 300 bytes
    // left makes the template invalid, and LoadBody is not called; a stream that cannot tell its
    // remaining length skips this check.
    if (left != DB_Stream::kUnknownRemaining && m_bodySize > left)
        m_valid = false;
}

void TB_ZarvexTemplateReader::LoadBody(CPersistentStore& store)
{
    // The order must match SaveBody. An object of the wrong type becomes a null list without
    // changing IsValid(), so callers have to test the lists themselves.
    m_descriptors = tbReaderTake<DD_DragLevelDescriptorList>(store.LoadDynamic());
    m_levels = tbReaderTake<DD_DragLevelList>(store.LoadDynamic());
}

DD_DragLevelDescriptorList* TB_ZarvexTemplateReader::GetLevelDescriptorList(bool release)
{
    // After a release, later calls return null; without it the pointer lives only as long as the
    // reader.
    return release ? m_descriptors.release() : m_descriptors.get();
}

DD_DragLevelList* TB_ZarvexTemplateReader::GetLevelList(bool release)
{
    return release ? m_levels.release() : m_levels.get();
}

DD_DragBmpList* TB_ZarvexTemplateReader::GetBmpList(bool release)
{
    // Also null when the header carried no bitmap list.
    return release ? m_bitmaps.release() : m_bitmaps.get();
}

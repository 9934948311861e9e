/*
 * Shared rules for reading and writing drag payloads, each governed by the file version of the
 * stream.
 */
#include "DD_DataVersion.h"

#include "DD_DragOffset.h"

namespace {

constexpr int32_t kFirstOffsetVersion = 54;

} // namespace

bool DD_IsKnownDataVersion(int32_t version)
{
    // The ranges have gaps: 40 is refused although 31 and 51 pass.
    return version == 30 || version == 31 || (version >= 51 && version <= CPersistentStore::kCurrentVersion)
        || (version >= 10001 && version <= 10005);
}

void DD_RequireKnownDataVersion(const CPersistentStore& store)
{
    if (!DD_IsKnownDataVersion(store.GetFileVersion()))
        store.ThrowUnexpectedData();
}

void DD_StoreOptionalOffset(CPersistentStore& store, const CPersistentObjBase* offset)
{
    // An older stream has no place for the flag, so a set offset is dropped without a word.
    if (store.GetFileVersion() < kFirstOffsetVersion)
        return;
    store << (offset != nullptr);
    if (offset)
        store.StoreObject(offset);
}

void DD_LoadText(CPersistentStore& store, UT_String& text)
{
    struct VersionRestore
    {
        // Being a destructor, this puts the version back even when reading the text throws.
        CPersistentStore& store;
        const int32_t version;
        ~VersionRestore() { store.SetFileVersion(version); }
    } restore {store, store.GetFileVersion()};
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    store >> text;
}

std::unique_ptr<CPersistentObjBase> DD_LoadOptionalOffset(CPersistentStore& store)
{
    // Stays false for older streams, from which nothing is read.
    bool hasOffset = false;
    if (store.GetFileVersion() >= kFirstOffsetVersion)
        store >> hasOffset;
    if (!hasOffset)
        return nullptr;
    return DD_LoadTyped<DD_DragOffset>(store);
}

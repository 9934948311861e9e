#include "DD_DataVersion.h"

#include "CPersistentStore.h"

bool DD_IsKnownDataVersion(int32_t version)
{
    return version == 30 || version == 31 || (version >= 51 && version <= CPersistentStore::kCurrentVersion)
        || (version >= 10001 && version <= 10005);
}

void DD_RequireKnownDataVersion(const CPersistentStore& store)
{
    if (!DD_IsKnownDataVersion(store.GetFileVersion()))
        store.ThrowUnexpectedData();
}

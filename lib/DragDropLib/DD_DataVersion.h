#pragma once

#include <cstdint>
#include <memory>

class CPersistentObjBase;
class CPersistentStore;

// The data versions a drag, clipboard or undo payload may carry: the
// project versions 30, 31 and 51 to 58, and the second family 10001 to
// 10005 that only arrives from outside.
bool DD_IsKnownDataVersion(int32_t version);
// Throws the store's storage error when its version is none of them.
void DD_RequireKnownDataVersion(const CPersistentStore& store);

// The optional offset object of data stores and sequences: from file
// version 54 a has-offset flag, then the object framed by its class id.
void DD_StoreOptionalOffset(CPersistentStore& store, const CPersistentObjBase* offset);
std::unique_ptr<CPersistentObjBase> DD_LoadOptionalOffset(CPersistentStore& store);

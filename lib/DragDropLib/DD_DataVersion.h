#pragma once

#include <cstdint>

class CPersistentStore;

// The data versions a drag, clipboard or undo payload may carry: the
// project versions 30, 31 and 51 to 58, and the second family 10001 to
// 10005 that only arrives from outside.
bool DD_IsKnownDataVersion(int32_t version);
// Throws the store's storage error when its version is none of them.
void DD_RequireKnownDataVersion(const CPersistentStore& store);

#pragma once

#include "CM_ColorRecoveryInfo.h"

#include <vector>

class CPersistentStore;

// The counted forms the drawing, selection, clipboard and undo records of
// the tools share. Everything is in the stream's byte order, with no tags
// or lengths beyond the counts.

// A 32-bit count, then the values. Reading replaces the list; a negative
// count, or one beyond the bytes left, is unexpected data and leaves the
// list as it was.
CPersistentStore& operator<<(CPersistentStore& store, const std::vector<unsigned int>& values);
CPersistentStore& operator>>(CPersistentStore& store, std::vector<unsigned int>& values);

// Colour-recovery maps: a 32-bit count, then in key order each colour id
// (8 bytes) and its recovery record.
void DT_StoreColorRecoveryMap(CPersistentStore& store, const CM_ColorRecoveryMap& map);
// Adds the entries read to `map`: entries already there stay, an entry
// with the same id is replaced (its colour destroyed) by the one read last.
// A damaged map adds nothing and is unexpected data.
void DT_AddColorRecoveryMap(CPersistentStore& store, CM_ColorRecoveryMap& map);

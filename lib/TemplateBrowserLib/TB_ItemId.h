#pragma once

#include <cstdint>

// The id of an element of the art library's item collection: 0 is none,
// the first is 2, ids are never reused.
using TB_ItemId = int32_t;

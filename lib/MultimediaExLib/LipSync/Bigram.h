#pragma once

#include "Matrix.h"

namespace LipSync {

class LipSyncConfigAdaptor;

// Reads the bigram: row r, column c holds the log probability (times the
// grammar scale) that the word of bigram index c follows the word of index
// r. Every row's word gets its index in its name cell; the words must be in
// the name table already.
Matrix* LoadBigram(const char* name, LipSyncConfigAdaptor& streams);

} // namespace LipSync

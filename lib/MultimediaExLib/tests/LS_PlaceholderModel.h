#pragma once

#include "LipSync/LipSyncStreamWriter.h"

#include <string>

namespace LipSync {

// A structurally valid model set: every size, symbol and check of the
// loaders holds, but it recognises little beyond silence and sound. The
// loader's tests build on it, and the lip-sync tool writes it as a set to
// start training from.
LipSyncShapeModel MakePlaceholderShapeModel(char letter);
std::string MakePlaceholderBigram();

} // namespace LipSync

// The precompiled header of the libraries and programs: the standard library
// parts that most sources include. Kept to what nearly every source parses
// anyway: a larger one costs more to load than it saves. Sources still
// include what they use: the build without precompiled headers
// (-DPELLAR_PRECOMPILED_HEADERS=OFF) must keep compiling.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

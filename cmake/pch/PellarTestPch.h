// The precompiled header of the test programs: GoogleTest, whose headers
// every test source parses, and the standard headers nearly all include.
// Nothing more: g++ reads the whole precompiled header for every source, and
// adding the Qt Core headers (to 170 MB) made test sources slower than with
// none.
// Sources still include what they use: the build without precompiled headers
// (-DPELLAR_PRECOMPILED_HEADERS=OFF) must keep compiling.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

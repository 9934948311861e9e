#pragma once

#include <array>
#include <memory>

class CFunctionBase;

// The eight functions of a colour transform in channel order: red, green,
// blue and alpha multipliers, then the four addends.
using DC_ColorTransformFunctions = std::array<std::unique_ptr<CFunctionBase>, 8>;

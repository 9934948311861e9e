#pragma once

#include <stdexcept>

// What the Illustrator scanner throws instead of ending the program.
class IM_AiScanError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

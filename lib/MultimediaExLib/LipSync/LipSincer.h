#pragma once

#include <cstdint>

// The entry of the recogniser for one block of sound.
class LipSincer
{
public:
    // One entry of a time list: a mouth letter ('A' ... 'G', 'X') and its
    // duration in units of 100 ns. Entries follow one another without gaps.
    struct OneMouth_t
    {
        int32_t letter;
        int32_t duration;
    };
};

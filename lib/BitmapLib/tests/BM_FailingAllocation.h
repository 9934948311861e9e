#pragma once

#include <cstddef>

// While it lives, every array allocation of at least `bytes` bytes throws
// std::bad_alloc; Refused() counts them.
class FailLargeArrays
{
public:
    explicit FailLargeArrays(std::size_t bytes);
    ~FailLargeArrays();
    FailLargeArrays(const FailLargeArrays&) = delete;
    FailLargeArrays& operator=(const FailLargeArrays&) = delete;

    int Refused() const;
};

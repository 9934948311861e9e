#pragma once

#include <cstdint>

// Memory budgets derived from the physical memory. The size is read in 64
// bits and every budget is clamped to the signed 32-bit range its users
// hold it in, so hosts with 2 GiB or more get the largest budget instead of
// a wrapped or negative one.

// The physical memory in bytes; 1 GiB when the system cannot tell.
uint64_t PR_PhysicalMemorySize();
// `percent` of `ram`, formed in single precision, in [0, INT32_MAX].
int32_t PR_BitmapMemoryBudget(int32_t percent, uint64_t ram);
// 40 % of `ram`, formed in double precision, in [0, INT32_MAX].
int32_t PR_TextureMemoryBudget(uint64_t ram);

/*
 * Defines the shared counter; the first number handed out is 1.
 */
#include "GR_Sequence.h"

uint64_t GR_Sequence::s_last = 0;

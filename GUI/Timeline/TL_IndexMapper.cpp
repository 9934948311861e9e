/*
 * Holds the virtual destructor that lets mappers be deleted through this base.
 */
#include "TL_IndexMapper.h"

TL_IndexMapper::~TL_IndexMapper() = default;

/*
 * Anchors the payload base's virtual destructor in one translation unit.
 */
#include "UT_CacheableObj.h"

UT_CacheableObj::~UT_CacheableObj() = default;

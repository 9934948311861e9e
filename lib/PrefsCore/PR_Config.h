#pragma once

#include "UT_ConfigKeys.h"

#include <cstdint>

// Product configuration values the preferences take their defaults from.
// Without a registered configuration the given product value stands in, so
// the preferences never depend on start-up order.
int32_t PR_ConfigInt(UT_Config::IntConfig_t key, int32_t productValue);
bool PR_ConfigBool(UT_Config::BoolConfig_t key, bool productValue);

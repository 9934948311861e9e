#pragma once

#include <cstdint>

// Product configuration values the preferences take their defaults from.
// Without a registered configuration the given product value stands in, so
// the preferences never depend on start-up order.
int32_t PR_ConfigInt(int32_t key, int32_t productValue);
bool PR_ConfigBool(int32_t key, bool productValue);

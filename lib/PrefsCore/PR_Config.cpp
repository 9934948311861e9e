/*
 * Asks for the configuration instance on each call, so one registered later takes effect at once.
 */
#include "PR_Config.h"

#include "UT_Config.h"

int32_t PR_ConfigInt(UT_Config::IntConfig_t key, int32_t productValue)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : productValue;
}

bool PR_ConfigBool(UT_Config::BoolConfig_t key, bool productValue)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : productValue;
}

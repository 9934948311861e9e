#include "PR_Config.h"

#include "UT_Config.h"

int32_t PR_ConfigInt(int32_t key, int32_t productValue)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_Config::IntConfig_t {key}) : productValue;
}

bool PR_ConfigBool(int32_t key, bool productValue)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(UT_Config::BoolConfig_t {key}) : productValue;
}

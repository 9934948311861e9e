/*
 * Answers scene queries through one replaceable function pointer; a caller can keep the returned
 * provider to restore it later.
 */
#include "DB_CurrentScene.h"

namespace {
DB_CurrentSceneProvider s_provider = nullptr;
}

DB_CurrentSceneProvider DB_SetCurrentSceneProvider(DB_CurrentSceneProvider provider)
{
    DB_CurrentSceneProvider previous = s_provider;
    s_provider = provider;
    return previous;
}

AS_DopeSheetId DB_GetCurrentSceneId()
{
    return s_provider ? s_provider() : AS_DopeSheetId();
}

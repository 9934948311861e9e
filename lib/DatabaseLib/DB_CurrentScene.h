#pragma once

#include "AS_DopeSheetId.h"

// The scene model lies above the storage layer. It tells the file layer
// which scene of the open project is current through this one hook, which
// the animation set's library installs when it is loaded.
using DB_CurrentSceneProvider = AS_DopeSheetId (*)();

// Returns the provider it replaces.
DB_CurrentSceneProvider DB_SetCurrentSceneProvider(DB_CurrentSceneProvider provider);
// The current scene of the current animation set; -1 when no project is
// open or no provider is installed.
AS_DopeSheetId DB_GetCurrentSceneId();

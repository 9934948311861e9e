/*
 * Ties the camera's shared data to its class id and name for persistence.
 */
#include "AS_CommonCameraLevel.h"

#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<AS_CommonCameraLevel>::s_id = DB_ClassId::AS_CommonCameraLevel;
static CPersistentType<AS_CommonCameraLevel> s_commonCameraLevelType(DB_ClassName::AS_CommonCameraLevel);

#pragma once

#include "AS_CommonLevel.h"

// Shared data of a camera: nothing beyond what all shared data holds.
class AS_CommonCameraLevel : public AS_CommonLevel
{
public:
    AS_CommonCameraLevel() = default;
    AS_CommonCameraLevel(const UT_String& name, AS_CommonLevelId id)
        : AS_CommonLevel(name, id)
    { }
    // A copy for a duplicated camera: only the new name and id.
    AS_CommonCameraLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonCameraLevel*)
        : AS_CommonLevel(name, id)
    { }
};

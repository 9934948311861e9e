#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

class AS_CommonDrawingLevel;

// The path of a drawing's file that is about to be written. When the scene
// folder or its sub-folder is missing, or the name makes no file name,
// nothing could be written: that is the storage error naming the file, so
// that the save fails instead of recording a file that is not there.
PL_FileSpec AS_RequireDrawingPath(const AS_CommonDrawingLevel& data, const UT_String& name);

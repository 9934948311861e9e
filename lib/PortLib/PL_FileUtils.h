#pragma once

#include <set>

#include "PL_FilePath.h"

// True when the current user could delete (or replace) item, and with
// recursive a whole folder tree, without changing anything on disk. The path
// that stands in the way is added to failures (never cleared, so one set can
// collect many calls). Symbolic links are judged as links: never followed.
bool CanDeleteFile(const PL_FileSpec& item, bool recursive, std::set<PL_FileSpec>* failures);

// True when name may serve as a file name: at most 255 units, none of
// \ / : * ? " < > | or NUL, and neither "." nor "..". The empty text passes.
bool ValidateKVOName(const UT_String& name);
bool ValidateFileName(const UT_String& name);

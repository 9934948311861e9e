#pragma once

#include <filesystem>

class PL_FileSpec;

// The place `path` names with every link and ".." resolved; empty when it
// names nothing that exists. Checks that a path read from outside stays in
// a folder compare these, never the text as given.
std::filesystem::path PL_ResolvedPath(const PL_FileSpec& path);

// Whether the resolved `file` lies below `folder`, itself resolved; false
// when either names nothing.
bool PL_LiesBelow(const std::filesystem::path& file, const PL_FileSpec& folder);

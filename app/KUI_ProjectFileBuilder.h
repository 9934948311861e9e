#pragma once

#include "KUI_PrjFile.h"
#include "UT_String.h"

#include <vector>

// Lists the project files of a folder and filters such lists.
class KUI_ProjectFileBuilder
{
public:
    // One descriptor per entry of `folder` whose name matches one of the
    // patterns, in name order ignoring case; none when the folder cannot be
    // read.
    static std::vector<KUI_PreviewPrjFile> FromPath(const UT_String& folder, const std::vector<UT_String>& patterns);
    // The same entries' absolute paths, with nothing unpacked.
    static std::vector<UT_String> PathsIn(const UT_String& folder, const std::vector<UT_String>& patterns);
    // Keeps the descriptors whose whole path matches one of the patterns
    // ("*" and "?" wildcards, case-sensitive, "*" matching "/" too); no
    // patterns keep none.
    static void ApplyFilter(std::vector<KUI_PreviewPrjFile>& files, const std::vector<UT_String>& patterns);
    static bool WildcardMatch(const UT_String& pattern, const UT_String& text);
};

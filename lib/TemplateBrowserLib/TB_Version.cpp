/*
 * Turns a template's version text into its store version by exact match against a fixed table:
 * "v4.0" gives 57, but "4.0" gives 0.
 */
#include "TB_Version.h"

#include <utility>

int TB_Version::StoreVersionOf(const std::string& text)
{
    const std::pair<std::string, int> table[] = {
        {kVersionCurrent(), 58},
        {kVersion4_0(), 57},
        {kVersion3_5(), 56},
        {kVersion3_0(), 53},
        {kVersion2_0(), 51},
        {kVersionGM(), 30},
        {kVersionMac1_2(), 31},
        {kVersionPreview1_1(), 40},
    };
    for (const auto& [version, store] : table) {
        if (version == text)
            return store;
    }
    return 0;
}

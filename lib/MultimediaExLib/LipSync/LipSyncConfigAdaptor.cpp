/*
 * Looks up built-in model data by exact, case-sensitive name and loads it into the caller's
 * stream.
 */
#include "LipSyncConfigAdaptor.h"

#include <cstring>

namespace LipSync {

void LipSyncConfigAdaptor::get_stream(const char* name, std::istringstream& stream)
{
    static const struct
    {
        const char* name;
        const std::string& (*content)();
    } table[] = {{"reclist", LipSyncData::fileRecList}, {"network", LipSyncData::fileNetwork},
        {"bigram", LipSyncData::fileBigram}, {"A", LipSyncData::fileA}, {"B", LipSyncData::fileB},
        {"C", LipSyncData::fileC}, {"D", LipSyncData::fileD}, {"E", LipSyncData::fileE}, {"F", LipSyncData::fileF},
        {"G", LipSyncData::fileG}, {"X", LipSyncData::fileX}};
    for (const auto& entry : table) {
        if (std::strcmp(entry.name, name) == 0) {
            stream.str(entry.content());
            // Replacing the text does not reset the state flags, so an end-of-file mark from
            // earlier reading would make the next read fail.
            stream.clear();
            return;
        }
    }
}

} // namespace LipSync

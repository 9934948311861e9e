#pragma once

#include "LipSync/LipSyncConfigAdaptor.h"
#include "LipSync/LipSyncException.h"

#include <map>
#include <sstream>
#include <string>

// The built-in recogniser streams, with some replaced or added.
class LS_TestStreams : public LipSync::LipSyncConfigAdaptor
{
public:
    std::map<std::string, std::string> streams;

    void get_stream(const char* name, std::istringstream& stream) override
    {
        auto found = streams.find(name);
        if (found == streams.end())
            return LipSync::LipSyncConfigAdaptor::get_stream(name, stream);
        stream.str(found->second);
        stream.clear();
    }
};

struct LS_Failure
{
    int status = 0;
    std::string message;
};

// The status and message of the recogniser exception an action raises
// (status 0 when it raises none).
template <class Action> LS_Failure LS_FailureOf(Action&& action)
{
    try {
        action();
    } catch (const LipSync::LipSyncException& e) {
        return {e.GetStatus(), e.what()};
    }
    return {};
}

template <class Action> int LS_StatusOf(Action&& action)
{
    return LS_FailureOf(action).status;
}

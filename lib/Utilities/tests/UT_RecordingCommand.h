#pragma once

#include "UT_Command.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellar::test {

// What a set of recording commands did, in order, and which of them are alive.
struct CommandLog
{
    std::vector<std::string> events;
    std::vector<int> live;

    bool IsLive(int id) const { return std::find(live.begin(), live.end(), id) != live.end(); }
    void Clear() { events.clear(); }
};

// A command double. Executing command n logs "exec n" and returns the reverse
// command -n, which carries one reverse fewer; with none left it returns null.
class RecordingCommand : public UT_Command
{
public:
    static constexpr int kUnlimited = 1 << 30;

    RecordingCommand(CommandLog& log, int id, uint32_t weight = UT_Command::kDefaultSize, int reversesLeft = kUnlimited)
        : m_log(log)
        , m_id(id)
        , m_weight(weight)
        , m_reversesLeft(reversesLeft)
    {
        m_log.live.push_back(id);
    }
    ~RecordingCommand() override
    {
        m_log.live.erase(std::find(m_log.live.begin(), m_log.live.end(), m_id));
        m_log.events.push_back("delete " + std::to_string(m_id));
    }

    UT_Command* Execute() override
    {
        m_log.events.push_back("exec " + std::to_string(m_id));
        if (m_throws)
            throw std::runtime_error("execute failed");
        if (m_reversesLeft <= 0)
            return nullptr;
        return new RecordingCommand(m_log, -m_id, m_weight, m_reversesLeft - 1);
    }
    uint32_t GetSize() override { return m_weight; }
    void RestoreContext() override { m_log.events.push_back("restore " + std::to_string(m_id)); }

    void SetThrows() { m_throws = true; }

private:
    CommandLog& m_log;
    int m_id;
    uint32_t m_weight;
    int m_reversesLeft;
    bool m_throws = false;
};

} // namespace pellar::test

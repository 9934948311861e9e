#pragma once

#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <string>
#include <utility>
#include <vector>

namespace ex::test {

void EnsureApplication();

// Collects every message and answers each with the next of the given
// buttons (1 when none is left).
class Messages : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_shown.push_back({type, text.utf8()});
        if (m_answers.empty())
            return 1;
        const int answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
    std::vector<std::pair<MessageType, std::string>> m_shown;
    std::vector<int> m_answers;
};

} // namespace ex::test

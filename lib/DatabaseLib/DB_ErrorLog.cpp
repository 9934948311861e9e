/*
 * Collects error texts in order and shows them together in one message box, either on request or
 * from the destructor. Displaying leaves the messages in the log.
 */
#include "DB_ErrorLog.h"

#include "DB_Exception.h"
#include "UT_MessageHandler.h"

DB_ErrorLog::DB_ErrorLog() = default;

DB_ErrorLog::~DB_ErrorLog()
{
    // Without a header set, pending messages are dropped silently here.
    if (m_headerSet && !m_messages.empty())
        DisplayErrorMessages(m_header);
}

void DB_ErrorLog::AddErrorMessage(const UT_String& message)
{
    m_messages.push_back(message);
}

void DB_ErrorLog::AddErrorMessage(const DB_Exception& e)
{
    m_messages.push_back(e.GetMessage());
}

UT_String DB_ErrorLog::BuildDisplayText(const UT_String& header) const
{
    UT_String text;
    // With an empty header the text starts directly at the first message, without a blank line.
    if (!header.empty())
        text = header + UT_String(u"\n\n");
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        text += m_messages[i] + u'\n';
        if (i + 1 == kMaxListed) {
            text += DB_LoadText("IDS_DB_MORE_ERRORS") + u'\n';
            break;
        }
    }
    return text;
}

void DB_ErrorLog::DisplayErrorMessages(const UT_String& header) const
{
    if (m_messages.empty())
        return;
    UT_MessageBox(
        UT_MessageHandler::kError, UT_String(), BuildDisplayText(header), UT_String(), UT_String(), UT_String());
}

#pragma once

#include "UT_String.h"

#include <vector>

class DB_Exception;

// Storage errors collected during a save or load, shown together in one
// error message when the last holder lets the log go, provided some holder
// gave it a header. A log nobody titled goes silently.
class DB_ErrorLog
{
public:
    // At most this many messages are listed; "IDS_DB_MORE_ERRORS" follows.
    static constexpr std::size_t kMaxListed = 11;

    DB_ErrorLog();
    ~DB_ErrorLog();
    DB_ErrorLog(const DB_ErrorLog&) = delete;
    DB_ErrorLog& operator=(const DB_ErrorLog&) = delete;

    void AddErrorMessage(const UT_String& message);
    void AddErrorMessage(const DB_Exception& e);
    bool IsEmpty() const { return m_messages.empty(); }
    const std::vector<UT_String>& GetMessages() const { return m_messages; }

    // One error message box with the header, a blank line and the messages
    // one per line; nothing when no message was collected.
    void DisplayErrorMessages(const UT_String& header) const;
    // The text DisplayErrorMessages shows.
    UT_String BuildDisplayText(const UT_String& header) const;

    // The first title given wins.
    void SetHeaderIfNone(const UT_String& header)
    {
        if (!m_headerSet) {
            m_header = header;
            m_headerSet = true;
        }
    }

    // Written directly by the holders, as SetHeaderIfNone does.
    bool m_headerSet = false;
    UT_String m_header;

private:
    std::vector<UT_String> m_messages;
};

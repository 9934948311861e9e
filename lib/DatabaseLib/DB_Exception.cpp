/*
 * Builds storage exceptions from plain or localised text and hands that text out as 8-bit
 * characters.
 */
#include "DB_Exception.h"

#include "UT_LoadString.h"

#include <string>

DB_Exception::DB_Exception(const char* message)
{
    // A null text leaves the message empty.
    if (!message)
        return;
    for (const char* p = message; *p; ++p)
        m_message.push_back(static_cast<UT_Char>(static_cast<unsigned char>(*p)));
}

DB_Exception::DB_Exception(const UT_String& message)
    : m_message(message)
{ }

DB_Exception::~DB_Exception() = default;

const char* DB_Exception::what() const noexcept
{
    thread_local std::string s_text;
    try {
        // The conversion may throw, which a noexcept method must not let out, so failure yields an
        // empty text.
        UT_W2S(m_message, s_text);
    } catch (...) {
        s_text.clear();
    }
    return s_text.c_str();
}

UT_String DB_LoadText(const char* id)
{
    return UT_LoadString(UT_String(id), "DB_Strings");
}

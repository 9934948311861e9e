/*
 * Builds the text of an error on demand, from a table of descriptions and the code itself. Each
 * call to what() rewrites the mutable member, so the returned pointer holds only until the next
 * call or the end of the exception.
 */
#include "QT_Exception.h"

#include <iterator>

namespace {

struct CodeText
{
    int32_t code;
    const char* text;
};

constexpr CodeText kDescriptions[] = {
    {-8961, "No codec error"},
    {-2048, "No movie found"},
    {-2015, "Invalid time error"},
    {-2014, "Invalid duration error"},
    {-2010, "Invalid movie error"},
    {-2009, "Invalid track error"},
    {-2008, "Invalid media error"},
    {-223, "Invalid compression type"},
    {-157, "Invalid pixel depth error"},
    {-117, "Block is locked error"},
    {-109, "NIL master pointer error"},
    {-108, "Memory full error"},
    {-50, "Parameter error"},
    {-43, "File not found error"},
    {-39, "End of file error"},
};

const char* Describe(int32_t code)
{
    for (const CodeText& entry : kDescriptions) {
        if (entry.code == code)
            return entry.text;
    }
    return "unknown";
}

} // namespace

const char* QT_Exception::what() const noexcept
{
    if (m_code == kNullPointer) {
        m_text = "NULL pointer exception";
    } else {
        // Code -50 gives "Parameter error(-50)"; a code outside the table, such as -1, gives
        // "unknown(-1)".
        m_text = Describe(m_code);
        m_text += '(';
        m_text += std::to_string(m_code);
        m_text += ')';
    }
    return m_text.c_str();
}

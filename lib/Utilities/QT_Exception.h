#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The error of the media toolbox layer: a toolbox error code (negative) or
// the four-character code 'nilp' for a missing object, with a readable text.
class QT_Exception : public std::exception
{
public:
    static constexpr int32_t kNullPointer = 0x6E696C70; // 'nilp'

    explicit QT_Exception(int32_t code)
        : m_code(code)
    { }

    // The code's description directly followed by the code in parentheses,
    // or "NULL pointer exception" for 'nilp'.
    const char* what() const noexcept override;

    int32_t GetCode() const { return m_code; }

private:
    int32_t m_code;
    mutable std::string m_text;
};

#pragma once

#include "UT_String.h"

#include <exception>

// The error of every storage and stream operation. The message is meant for
// the user and is usually localised.
class DB_Exception : public std::exception
{
public:
    // Each byte becomes one code unit; the texts given here are ASCII.
    explicit DB_Exception(const char* message);
    explicit DB_Exception(const UT_String& message);
    ~DB_Exception() override;

    const UT_String& GetMessage() const { return m_message; }

    // The message in the system 8-bit encoding. The text lives in one buffer
    // shared by all exceptions of the calling thread and stays valid until the
    // next call of what() on any of them.
    const char* what() const noexcept override;

private:
    UT_String m_message;
};

// The text of a message id of the storage string table.
UT_String DB_LoadText(const char* id);

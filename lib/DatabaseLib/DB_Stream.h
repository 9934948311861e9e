#pragma once

#include <cstdint>
#include <limits>

class UT_String;

// An abstract byte stream under the persistence stream. Reads and writes are
// all-or-error: a stream either moves exactly the bytes asked for or throws
// DB_Exception.
class DB_Stream
{
public:
    // Answer of Remaining() for a stream that cannot tell.
    static constexpr uint64_t kUnknownRemaining = std::numeric_limits<uint64_t>::max();

    virtual ~DB_Stream();

    virtual void Read(void* buffer, uint32_t length) = 0;
    virtual void Write(const void* data, uint32_t length) = 0;
    // A name for messages.
    virtual UT_String GetStreamName() const = 0;
    // The next read starts from the beginning.
    virtual void Reset() = 0;

    // The bytes a reader can still get. Readers of outside data check counts
    // against it before they allocate anything.
    virtual uint64_t Remaining() const;

    // Throws the stream's own end-of-data error when fewer than `length`
    // bytes are left; reads nothing.
    void RequireRemaining(uint64_t length) const;

protected:
    // The error this stream throws for a read past its end.
    [[noreturn]] virtual void ThrowPastEnd() const;
};

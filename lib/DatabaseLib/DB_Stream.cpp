/*
 * A stream that keeps the default Remaining() passes every length check here, since no 64-bit
 * length exceeds the maximum.
 */
#include "DB_Stream.h"

#include "DB_Exception.h"

DB_Stream::~DB_Stream() = default;

uint64_t DB_Stream::Remaining() const
{
    return kUnknownRemaining;
}

void DB_Stream::RequireRemaining(uint64_t length) const
{
    if (length > Remaining())
        ThrowPastEnd();
}

void DB_Stream::ThrowPastEnd() const
{
    throw DB_Exception(DB_LoadText("IDS_DB_READING_PAST_EOF"));
}

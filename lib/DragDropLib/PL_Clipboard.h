#pragma once

#include <cstdint>

#include "UT_String.h"

class DB_MemFile;

// Puts a memory stream on the system clipboard under a private format and
// reads it back. The format text is the MIME name; the payload is one marker
// byte of value 1 followed by the stream's bytes. Main thread only; a GUI
// application must exist.
class PL_Clipboard
{
public:
    // Payloads larger than this (from any application) are not read.
    static constexpr uint32_t kMaxPayload = 256u << 20;

    static UT_String GetSplinePointClipboardFormat();

    // The clipboard holds content offering format.
    static bool IsDataAvailable(const UT_String& format);
    // Replaces the whole clipboard with the unread rest of stream (its read
    // position ends at its end). False without a clipboard or on failure.
    static bool SetData(DB_MemFile& stream, const UT_String& format);
    // Appends the payload's bytes after the marker to stream. False when the
    // format is not on the clipboard or the payload exceeds kMaxPayload; an
    // empty payload or one without the marker writes nothing and answers
    // true.
    static bool GetData(DB_MemFile& stream, const UT_String& format);
};

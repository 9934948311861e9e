#pragma once

#include "UT_String.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

// The one place that knows which sound files the program accepts: the
// format table, the import filter, the extension test, the MIME type of a
// name, the start-up check of the media back end and the messages for
// sounds that cannot be read.
class MMX_Util
{
public:
    // Format name -> lower-case extensions, both ordered by byte value.
    using FormatTable = std::map<std::string, std::set<std::string>>;

    // Installs the media back-end check as the toolbox start and runs it;
    // false, after telling the user, when the decoders the program needs are
    // missing (the program then goes on without sound).
    static bool Initialize();
    // 0 when the media back end has every demuxer and decoder the supported
    // formats need, else kMissingBackEnd.
    static int32_t CheckMediaBackEnd();
    static constexpr int32_t kMissingBackEnd = -2001;

    // The table, built once on first use.
    static const FormatTable& GetSupportedFormat();
    // True for an extension of the table (any letter case), "mov" and "moov".
    static bool IsFormatSupported(const UT_String& extension);
    static bool MFCObtainDefaultExtensionAndFilterForImport(FormatTable& formats);
    // "wav" and the file-dialog filter of every supported format.
    static bool MFCObtainDefaultExtensionAndFilterForImport(UT_String& extension, UT_String& filter);
    // The MIME type registered for the name's extension (a hint for the
    // decoder's probe); false without an extension or when none is known.
    static bool GetMimeTypeFromName(const UT_String& name, std::string& mime);
    // Tells the user that the sound `name` cannot be read; a missing file
    // (code -43) is reported once a run.
    static void InvalidFormatError(const UT_String& name, int code);

    // The text after the name's last full stop when that full stop is not
    // the first character; empty otherwise.
    static UT_String GetNameExtension(const UT_String& name);

private:
    static bool sShowMessage;
};

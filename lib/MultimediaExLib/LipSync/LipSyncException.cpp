/*
 * Formats the recogniser's reports and sends them to a logging category. Error expands the
 * message, prefixes the program name held by the current arena, and then either returns after a
 * warning or throws the bare message with its status.
 */
#include "LipSyncException.h"

#include "LipSyncState.h"
#include "LipsyncMemoryManager.h"

#include <QLoggingCategory>

#include <cstdarg>
#include <cstdio>

namespace {

Q_LOGGING_CATEGORY(lcLipSync, "pellar.lipsync", QtWarningMsg)

std::string FormatReport(const char* format, va_list args)
{
    std::string out;
    char number[64];
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // A '%' at the very end stops the loop here; going on would step past the terminator.
        if (!*++p)
            break;
        switch (*p) {
        case 'c':
            out += static_cast<char>(va_arg(args, int));
            break;
        case 'd':
            std::snprintf(number, sizeof number, "%d", va_arg(args, int));
            out += number;
            break;
        case 'e':
            // Floats arrive as double through the variable arguments. snprintf keeps at most 63
            // characters of a number.
            std::snprintf(number, sizeof number, "%e", va_arg(args, double));
            out += number;
            break;
        case 'f':
            std::snprintf(number, sizeof number, "%f", va_arg(args, double));
            out += number;
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            out += s ? s : "(null)";
            break;
        }
        default:
            break;
        }
    }
    return out;
}

std::string ProgramName()
{
    // Uses Instance rather than Current, which would throw when a report is made without an arena.
    if (LipSync::LipsyncMemoryManager* arena = LipSync::LipsyncMemoryManager::Instance())
        return arena->State().programName;
    return "nul";
}

} // namespace

namespace LipSync {

void InitShell(int argc, char** argv)
{
    LipsyncMemoryManager::Current().State().programName = argc > 0 && argv[0] ? argv[0] : "";
}

void LogWarning(const std::string& line)
{
    // The line goes in as an argument, so percent signs in it are not read as formats.
    qCWarning(lcLipSync, "%s", line.c_str());
}

void Error(int status, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatReport(format, args);
    va_end(args);
    if (status > 0) {
        qCWarning(lcLipSync, "%s: ERROR %s [%d]", ProgramName().c_str(), message.c_str(), status);
        throw LipSyncException(status, message);
    }
    LogWarning(ProgramName() + ": WARNING " + message);
}

} // namespace LipSync

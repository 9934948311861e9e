#pragma once

#include <stdexcept>
#include <string>

namespace LipSync {

// A fatal condition of the recogniser. It ends the computation that raised
// it, never the program: the driver catches it for the cell being handled.
class LipSyncException : public std::runtime_error
{
public:
    LipSyncException(int status, const std::string& message)
        : std::runtime_error(message)
        , m_status(status)
    { }

    int GetStatus() const { return m_status; }

private:
    int m_status;
};

// Records the program name that prefixes every report ("nul" for the
// recogniser) in the current computation's state.
void InitShell(int argc, char** argv);

// Reports a condition. A status above 0 is fatal: the report is logged and
// raised as a LipSyncException. A status of 0 or below is a warning that is
// logged and returns. The format knows %c, %d, %e, %f and %s; any other
// character after '%' prints nothing.
void Error(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Logs a warning line through the recogniser's logging category.
void LogWarning(const std::string& line);

} // namespace LipSync

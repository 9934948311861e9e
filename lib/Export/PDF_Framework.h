#pragma once

#include <QString>

// The PDF writer's loader. The writer is Qt's own PDF engine, part of the
// program, so loading always succeeds; the loader stays so that the export
// keeps one place that says whether it can write PDF at all.
class PDF_Framework
{
public:
    // True when the writer is ready. `name` names the writer for messages.
    static bool initFramework(char const* name);
    static bool frameworkIsValid();
    // Why the last initFramework failed; empty when it did not.
    static QString lastError();

private:
    static bool s_loaded;
};

#pragma once

#include <QString>

// Loading the program's private shared libraries (such as the PDF writer)
// from `<exe dir>/../lib/Pellar/`. The file suffix is ".so".

namespace oswUtil {
// The full path of a private library without its ".so" suffix (DllOpen
// appends it); a name that already ends with ".so" keeps it. Empty when the
// application's folder is unknown (no application object).
QString getDynamicLibPath(const QString& name);
} // namespace oswUtil

// getDynamicLibPath of name; a null name is taken as "dummy".
QString DllBuildFrameworkName(const char* name);
// Appends ".so" and loads the library with every symbol resolved at once;
// null on failure (see DllError).
void* DllOpen(QString path);
void* DllSymbol(void* handle, const char* name);
int DllClose(void* handle);
// The loader's description of the last failure.
QString DllError();

/*
 * Locates private libraries relative to the executable and wraps the dlopen family: a path built
 * here goes to DllOpen, whose handle then serves DllSymbol and DllClose.
 */
#include "PL_Dll.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace {

const QString kSuffix = QStringLiteral(".so");

QString PrivateLibraryFolder()
{
    // Qt needs the application object to know the executable's folder.
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/Pellar"));
}

} // namespace

QString oswUtil::getDynamicLibPath(const QString& name)
{
    const QString folder = PrivateLibraryFolder();
    if (folder.isEmpty())
        return {};
    // The suffix is never added here, so a name without it stays without it
    // and DllOpen supplies it.
    return folder.endsWith(u'/') ? folder + name : folder + QLatin1Char('/') + name;
}

QString DllBuildFrameworkName(const char* name)
{
    return oswUtil::getDynamicLibPath(QString::fromUtf8(name ? name : "dummy"));
}

void* DllOpen(QString path)
{
    path += kSuffix;
    // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

void* DllSymbol(void* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

int DllClose(void* handle)
{
    return handle ? dlclose(handle) : -1;
}

QString DllError()
{
    // dlerror clears the error it returns, so a second call in a row gives an empty string.
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

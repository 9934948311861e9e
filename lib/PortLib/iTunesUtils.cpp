/*
 * Shows a file's folder on the desktop. Sending runs the empty open step first and then the
 * import, which returns early without a QGuiApplication, an existing file or a folder above it.
 */
#include "iTunesUtils.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "PL_FilePath.h"

void iTunesUtils::SendToItunes(const PL_FileSpec& file)
{
    OpeniTunes();
    ImportFileIniTunes(file);
}

void iTunesUtils::OpeniTunes() { }

void iTunesUtils::ImportFileIniTunes(const PL_FileSpec& file)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !file.IsFile())
        return;
    PL_FileSpec folder(file);
    if (folder.Up() != 0 || !folder.IsFolder())
        return;
    QDesktopServices::openUrl(folder.GetCFURL());
}

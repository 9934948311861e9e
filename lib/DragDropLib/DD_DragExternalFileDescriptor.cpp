/*
 * Turns the lines of a dropped URI list into local paths and keeps those whose extension the
 * bitmap library supports. Files are judged by name alone and not opened.
 */
#include "DD_DragExternalFileDescriptor.h"

#include "BM_System.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>

DD_DEFINE_DESCRIPTOR_TYPE(DD_DragExternalFileDescriptor);

UT_String DD_CleanExtFilePath::operator()(const UT_String& uri) const
{
    const QString line = QString(uri.ToQString()).trimmed();
    // Lines starting with # are comments in a URI list.
    if (line.isEmpty() || line.startsWith(u'#'))
        return UT_String();
    QUrl url(line, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"file", Qt::CaseInsensitive) != 0)
        return UT_String();
    // With the host left in, toLocalFile() would give //localhost/a.png instead of /a.png.
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.host().isEmpty())
        return UT_String();
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !path.startsWith(u'/'))
        return UT_String();
    return UT_String(path);
}

DD_DragExternalFileDescriptor::DD_DragExternalFileDescriptor(std::vector<UT_String> uris)
{
    const DD_CleanExtFilePath clean;
    for (const UT_String& uri : uris) {
        UT_String path = clean(uri);
        if (path.empty())
            continue;
        // Only the part after the last dot counts: a.b.png is checked as png.
        const UT_String extension(QFileInfo(path.ToQString()).suffix());
        if (extension.empty() || !BM_System::IsFormatSupported(extension))
            continue;
        m_paths.push_back(std::move(path));
    }
}

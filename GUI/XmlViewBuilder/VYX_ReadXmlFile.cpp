/*
 * Reads XML and images from named files within fixed limits. The file reader hands its bytes to
 * the byte reader, which checks their size before the resource reader parses them under the depth
 * limit. Pixmaps are loaded from regular files only.
 */
#include "VYX_ReadXmlFile.h"

#include "UT_ReadXml.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

static_assert(kVYX_MaxXmlAttributes == kUT_MaxXmlAttributes, "view files are read by the resource reader");

bool VYX_ReadXmlBytes(const QByteArray& bytes, QDomDocument& document, QString* why)
{
    if (bytes.size() > kVYX_MaxXmlFileBytes) {
        if (why)
            *why = QStringLiteral("larger than the reader accepts");
        return false;
    }
    return UT_ReadXmlBytes(bytes, document, kVYX_MaxXmlDepth, why);
}

// Requests at most one byte over the limit, so VYX_ReadXmlBytes can refuse an oversized file that
// was never read whole: of a 20 MiB file, 16777217 bytes are read. A failed open returns without a
// diagnostic.
bool VYX_ReadXmlFile(const QString& path, QDomDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString why;
    // Devices and pipes have no size and could feed bytes for ever.
    if (file.isSequential())
        why = QStringLiteral("not a regular file");
    else if (VYX_ReadXmlBytes(file.read(std::min(file.size(), kVYX_MaxXmlFileBytes + 1)), document, &why))
        return true;
    qWarning("%s not read: %s", qUtf8Printable(QFileInfo(path).fileName()), qUtf8Printable(why));
    return false;
}

bool VYX_IsRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QPixmap VYX_LoadPixmap(const QString& path)
{
    return VYX_IsRegularFile(path) ? QPixmap(path) : QPixmap();
}

#include "VYX_ReadXmlFile.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {
bool NestingWithinLimit(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kVYX_MaxXmlDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}
} // namespace

bool VYX_ReadXmlBytes(const QByteArray& bytes, QDomDocument& document)
{
    if (bytes.size() > kVYX_MaxXmlFileBytes || !NestingWithinLimit(bytes))
        return false;
    return static_cast<bool>(document.setContent(bytes, false));
}

bool VYX_ReadXmlFile(const QString& path, QDomDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Devices and pipes have no size and could feed bytes for ever.
    if (file.isSequential() || file.size() > kVYX_MaxXmlFileBytes)
        return false;
    const QByteArray bytes = file.read(file.size());
    return VYX_ReadXmlBytes(bytes, document);
}

bool VYX_IsRegularFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QPixmap VYX_LoadPixmap(const QString& path)
{
    return VYX_IsRegularFile(path) ? QPixmap(path) : QPixmap();
}

#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QDomDocument;

// Reads a view file or "styles.xml" into `document`. False when the file
// cannot be opened, is larger than view files ever are, nests its elements
// deeper than any view does, or is not well-formed XML: a damaged or
// hand-edited file never costs more than its own small size.
bool VYX_ReadXmlFile(const QString& path, QDomDocument& document);
// The same for bytes already in memory.
bool VYX_ReadXmlBytes(const QByteArray& bytes, QDomDocument& document);

// The image of a file named in a view or "styles.xml"; null unless the path
// names a regular file (a pipe or device would block or never end).
QPixmap VYX_LoadPixmap(const QString& path);
bool VYX_IsRegularFile(const QString& path);

// Limits of the files above.
constexpr qint64 kVYX_MaxXmlFileBytes = 16 * 1024 * 1024;
constexpr int kVYX_MaxXmlDepth = 128;

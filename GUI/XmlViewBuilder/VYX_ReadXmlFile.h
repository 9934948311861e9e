#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

class QDomDocument;

// Reads a view file or "styles.xml" into `document`, in UTF-8, UTF-16 or
// UTF-32 (with or without a byte-order mark) or the encoding it declares.
// False when the file cannot be opened, is larger than view files ever are,
// nests its elements deeper or gives one element more attributes than any
// view does, or is not well-formed XML: a damaged or hand-edited file never
// costs more than its own small size. A refused file is named, with the
// reason, in a developer diagnostic.
bool VYX_ReadXmlFile(const QString& path, QDomDocument& document);
// The same for bytes already in memory; `why` receives the reason of a
// refusal.
bool VYX_ReadXmlBytes(const QByteArray& bytes, QDomDocument& document, QString* why = nullptr);

// The image of a file named in a view or "styles.xml"; null unless the path
// names a regular file (a pipe or device would block or never end).
QPixmap VYX_LoadPixmap(const QString& path);
bool VYX_IsRegularFile(const QString& path);

// Limits of the files above.
constexpr qint64 kVYX_MaxXmlFileBytes = 16 * 1024 * 1024;
constexpr int kVYX_MaxXmlDepth = 128;
constexpr int kVYX_MaxXmlAttributes = 1024;

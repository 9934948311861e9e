#pragma once

#include <QDomNode>
#include <QImage>
#include <QPixmap>
#include <QString>

// Images the colour builders name in their elements, resolved through the
// skin and then against the view file's folder.
QPixmap CUI_SkinPixmap(const QDomNode& node, const QString& name);
// Read as stored, so that every pixel keeps its exact 32-bit value; null for
// a file that is missing, unreadable or larger than any skin picture.
QImage CUI_SkinImage(const QDomNode& node, const QString& name);

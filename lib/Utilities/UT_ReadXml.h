#pragma once

#include <QByteArray>
#include <QString>

// Checks XML bytes before a DOM reader sees them. UTF-8, UTF-16 and UTF-32
// texts (with or without a byte-order mark) are accepted; the wide ones are
// decoded into `wideText`, as the XML reader does not tell big-endian UTF-16
// without a mark. False, with the reason in `why`, when the elements nest
// deeper than `maxDepth`, one element has more than kUT_MaxXmlAttributes
// attributes, or the text is not well-formed. The XML reader compares every
// attribute of a tag with all those before it, so an unbounded count would
// keep it busy for minutes on a damaged file. The caller bounds the size.
bool UT_CheckXmlText(const QByteArray& bytes, int maxDepth, QString& wideText, bool& isWide, QString* why = nullptr);

// Reads checked XML bytes into a QDomDocument (a template so that this
// library needs no XML module of its own).
template <class Document>
bool UT_ReadXmlBytes(const QByteArray& bytes, Document& document, int maxDepth, QString* why = nullptr)
{
    QString wideText;
    bool isWide = false;
    if (!UT_CheckXmlText(bytes, maxDepth, wideText, isWide, why))
        return false;
    if (isWide ? document.setContent(wideText, false) : document.setContent(bytes, false))
        return true;
    if (why)
        *why = QStringLiteral("not well-formed XML");
    return false;
}

constexpr int kUT_MaxXmlAttributes = 1024;

#include "UT_ReadXml.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {
template <typename Char> bool XmlStartsWith(const Char* p, const Char* end, const char* ascii)
{
    for (; *ascii; ++p, ++ascii) {
        if (p == end || *p != Char(*ascii))
            return false;
    }
    return true;
}

// The first character after `marker`, or `end`.
template <typename Char> const Char* XmlAfter(const Char* p, const Char* end, const char* marker)
{
    for (; p != end; ++p) {
        if (XmlStartsWith(p, end, marker))
            return p + qstrlen(marker);
    }
    return end;
}

// A declaration such as a document type, whose internal subset holds quoted
// texts and further markup in brackets.
template <typename Char> const Char* XmlAfterDeclaration(const Char* p, const Char* end)
{
    Char quote = 0;
    int brackets = 0;
    for (; p != end; ++p) {
        const Char c = *p;
        if (quote)
            quote = c == quote ? Char(0) : quote;
        else if (c == Char('"') || c == Char('\''))
            quote = c;
        else if (c == Char('['))
            ++brackets;
        else if (c == Char(']'))
            brackets = std::max(0, brackets - 1);
        else if (c == Char('>') && brackets == 0)
            return p + 1;
    }
    return end;
}

// The XML reader compares each attribute of a tag with all those before it,
// so one tag with a hundred thousand attributes keeps it busy for minutes.
// This walk counts them in one pass, before the reader sees the text.
template <typename Char> bool XmlAttributesWithinLimit(const Char* p, const Char* end)
{
    while (p != end) {
        p = std::find(p, end, Char('<'));
        if (p == end)
            break;
        ++p;
        if (XmlStartsWith(p, end, "!--")) {
            p = XmlAfter(p + 3, end, "-->");
        } else if (XmlStartsWith(p, end, "![CDATA[")) {
            p = XmlAfter(p + 8, end, "]]>");
        } else if (XmlStartsWith(p, end, "?")) {
            p = XmlAfter(p + 1, end, "?>");
        } else if (XmlStartsWith(p, end, "!")) {
            p = XmlAfterDeclaration(p + 1, end);
        } else {
            // A start or end tag: '=' outside quoted values starts an attribute.
            int attributes = 0;
            Char quote = 0;
            for (; p != end; ++p) {
                const Char c = *p;
                if (quote) {
                    quote = c == quote ? Char(0) : quote;
                } else if (c == Char('"') || c == Char('\'')) {
                    quote = c;
                } else if (c == Char('=')) {
                    if (++attributes > kUT_MaxXmlAttributes)
                        return false;
                } else if (c == Char('>')) {
                    break;
                }
            }
        }
    }
    return true;
}

// Empty when the text is well-formed and nested no deeper than the limit;
// otherwise why not.
template <typename Text> QString XmlNestingProblem(const Text& text, int maxDepth)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return QStringLiteral("elements nested deeper than the reader accepts");
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    return {};
}

const char* XmlBegin(const QByteArray& text)
{
    return text.constData();
}

const char16_t* XmlBegin(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

template <typename Text> bool XmlTextWithinLimits(const Text& text, int maxDepth, QString* why)
{
    if (!XmlAttributesWithinLimit(XmlBegin(text), XmlBegin(text) + text.size())) {
        if (why)
            *why = QStringLiteral("an element has more attributes than the reader accepts");
        return false;
    }
    if (const QString problem = XmlNestingProblem(text, maxDepth); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    return true;
}

// UTF-16 and UTF-32 texts, told by their byte-order mark or, without one, by
// the zero bytes around the first "<" (as XML tells encodings apart). The
// XML reader does not see big-endian UTF-16 without a mark; these are handed
// to it as decoded text. Null for every other text.
std::optional<QStringConverter::Encoding> XmlWideEncoding(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes, u'<');
    if (!encoding || *encoding == QStringConverter::Utf8)
        return std::nullopt;
    return encoding;
}
} // namespace

bool UT_CheckXmlText(const QByteArray& bytes, int maxDepth, QString& wideText, bool& isWide, QString* why)
{
    isWide = false;
    if (const auto encoding = XmlWideEncoding(bytes)) {
        QStringDecoder decoder(*encoding);
        wideText = decoder.decode(bytes);
        if (decoder.hasError()) {
            if (why)
                *why = QStringLiteral("not a valid UTF-16 or UTF-32 text");
            return false;
        }
        isWide = true;
        return XmlTextWithinLimits(wideText, maxDepth, why);
    }
    return XmlTextWithinLimits(bytes, maxDepth, why);
}

#include "VYX_ReadXmlFile.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace {
template <typename Char> bool StartsWith(const Char* p, const Char* end, const char* ascii)
{
    for (; *ascii; ++p, ++ascii) {
        if (p == end || *p != Char(*ascii))
            return false;
    }
    return true;
}

// The first character after `marker`, or `end`.
template <typename Char> const Char* After(const Char* p, const Char* end, const char* marker)
{
    for (; p != end; ++p) {
        if (StartsWith(p, end, marker))
            return p + qstrlen(marker);
    }
    return end;
}

// A declaration such as a document type, whose internal subset holds quoted
// texts and further markup in brackets.
template <typename Char> const Char* AfterDeclaration(const Char* p, const Char* end)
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
template <typename Char> bool AttributesWithinLimit(const Char* p, const Char* end)
{
    while (p != end) {
        p = std::find(p, end, Char('<'));
        if (p == end)
            break;
        ++p;
        if (StartsWith(p, end, "!--")) {
            p = After(p + 3, end, "-->");
        } else if (StartsWith(p, end, "![CDATA[")) {
            p = After(p + 8, end, "]]>");
        } else if (StartsWith(p, end, "?")) {
            p = After(p + 1, end, "?>");
        } else if (StartsWith(p, end, "!")) {
            p = AfterDeclaration(p + 1, end);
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
                    if (++attributes > kVYX_MaxXmlAttributes)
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
template <typename Text> QString NestingProblem(const Text& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kVYX_MaxXmlDepth)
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

const char* Begin(const QByteArray& text)
{
    return text.constData();
}

const char16_t* Begin(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

template <typename Text> bool ReadText(const Text& text, QDomDocument& document, QString* why)
{
    auto refuse = [why](const char* reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
    if (!AttributesWithinLimit(Begin(text), Begin(text) + text.size()))
        return refuse("an element has more attributes than the reader accepts");
    if (const QString problem = NestingProblem(text); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    if (!document.setContent(text, false))
        return refuse("not well-formed XML");
    return true;
}

// UTF-16 and UTF-32 texts, told by their byte-order mark or, without one, by
// the zero bytes around the first "<" (as XML tells encodings apart). The
// XML reader does not see big-endian UTF-16 without a mark; these are handed
// to it as decoded text. Null for every other text.
std::optional<QStringConverter::Encoding> WideEncoding(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes, u'<');
    if (!encoding || *encoding == QStringConverter::Utf8)
        return std::nullopt;
    return encoding;
}
} // namespace

bool VYX_ReadXmlBytes(const QByteArray& bytes, QDomDocument& document, QString* why)
{
    if (bytes.size() > kVYX_MaxXmlFileBytes) {
        if (why)
            *why = QStringLiteral("larger than the reader accepts");
        return false;
    }
    if (const auto encoding = WideEncoding(bytes)) {
        QStringDecoder decoder(*encoding);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) {
            if (why)
                *why = QStringLiteral("not a valid UTF-16 or UTF-32 text");
            return false;
        }
        return ReadText(text, document, why);
    }
    return ReadText(bytes, document, why);
}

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

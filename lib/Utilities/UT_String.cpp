#include "UT_String.h"

#include "UT_ConvertUTF.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>

namespace {

// Decoding and encoding go through these small stack buffers, appended to
// the result chunk by chunk, so no intermediate heap buffer is ever needed.
// The decoding buffer stays in the first-level cache; copying it out costs
// less than growing the result first, which would fill it with zeros only to
// overwrite them.
constexpr std::size_t kDecodeChunkUnits = 256;
constexpr std::size_t kEncodeChunkBytes = 64;

// When encoding, runs of ASCII skip the stack buffer: every such character is
// one unit and one byte wherever a chunk would have ended, so the result is
// the same. A run is taken when it is at least kAsciiRun long; the result
// grows by a block (inside the capacity reserved up front), is filled and cut
// back to what was copied, the block doubling while the run lasts.
constexpr std::size_t kAsciiRun = 16;
constexpr std::size_t kAsciiFirstBlock = 64;
constexpr std::size_t kAsciiLastBlock = 4096;

bool startsWithAscii(const UTF8* bytes)
{
    uint64_t words[2];
    std::memcpy(words, bytes, sizeof words);
    return ((words[0] | words[1]) & 0x8080808080808080ull) == 0;
}

bool startsWithAscii(const UTF16* units)
{
    uint64_t words[4];
    std::memcpy(words, units, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3]) & 0xFF80FF80FF80FF80ull) == 0;
}

template <class Out, class From, class To>
void appendAscii(Out& out, const From*& source, const From* sourceEnd,
    void (*copy)(const From**, const From*, To**, const To*))
{
    static_assert(sizeof(From) * kAsciiRun <= 32, "startsWithAscii reads 32 bytes at most");
    std::size_t block = kAsciiFirstBlock;
    while (std::size_t(sourceEnd - source) >= kAsciiRun && startsWithAscii(source)) {
        const std::size_t room = std::min(std::size_t(sourceEnd - source), block);
        const std::size_t old = out.size();
        out.resize(old + room);
        To* const start = reinterpret_cast<To*>(out.data()) + old;
        To* target = start;
        copy(&source, sourceEnd, &target, start + room);
        const std::size_t copied = std::size_t(target - start);
        out.resize(old + copied);
        if (copied < room)
            return;
        block = std::min(2 * block, kAsciiLastBlock);
    }
}

std::atomic<UT_Encoding::SystemEncoding> s_systemEncoding {UT_Encoding::SystemEncoding::Utf8};

std::size_t unitCount(const unsigned short* units)
{
    std::size_t n = 0;
    while (units[n] != 0)
        ++n;
    return n;
}

UT_String fromUnits(const unsigned short* units)
{
    UT_String s;
    if (!units)
        return s;
    const std::size_t n = unitCount(units);
    s.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<UT_Char>(units[i]);
    return s;
}

QStringView view(const UT_String& s)
{
    return QStringView(s.data(), static_cast<qsizetype>(s.size()));
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The C library's white space in the "C" locale.
bool isCSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The case-folded units of a string, one at a time. Surrogate pairs fold as
// one character so that letters outside the Basic Multilingual Plane match
// their other case too.
class FoldedUnits
{
public:
    explicit FoldedUnits(const UT_String& s)
        : m_s(s)
    { }

    bool next(char16_t& unit)
    {
        if (m_pendingLow) {
            unit = m_pendingLow;
            m_pendingLow = 0;
            return true;
        }
        if (m_pos >= m_s.size())
            return false;
        const char16_t u = m_s[m_pos++];
        if (isHighSurrogate(u) && m_pos < m_s.size() && isLowSurrogate(m_s[m_pos])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, m_s[m_pos++]));
            if (QChar::requiresSurrogates(folded)) {
                unit = QChar::highSurrogate(folded);
                m_pendingLow = QChar::lowSurrogate(folded);
            } else {
                unit = static_cast<char16_t>(folded);
            }
            return true;
        }
        unit = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(u)));
        return true;
    }

private:
    const UT_String& m_s;
    std::size_t m_pos = 0;
    char16_t m_pendingLow = 0;
};

template <typename InSet> UT_String& trimLeft(UT_String& s, InSet inSet)
{
    std::size_t i = 0;
    while (i < s.size() && inSet(s[i]))
        ++i;
    s.erase(0, i);
    return s;
}

template <typename InSet> UT_String& trimRight(UT_String& s, InSet inSet)
{
    std::size_t n = s.size();
    while (n > 0 && inSet(s[n - 1]))
        --n;
    s.erase(n);
    return s;
}

template <typename Unit> auto unitSet(const Unit* set)
{
    return [set](UT_Char u) {
        if (!set)
            return false;
        for (const Unit* p = set; *p; ++p)
            if (*p == u)
                return true;
        return false;
    };
}

auto unitSet(const UT_String& set)
{
    return [&set](UT_Char u) { return set.find(u) != UT_String::npos; };
}

bool isDefaultTrimUnit(UT_Char u)
{
    return u == u' ' || u == u'\t' || u == u'\n';
}

const QCollator& collator(bool ignoreCase)
{
    // Building an ICU collator costs far more than a comparison; each thread
    // keeps its own because QCollator is not safe to share between threads.
    thread_local const QCollator caseSensitive = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local const QCollator caseInsensitive = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return ignoreCase ? caseInsensitive : caseSensitive;
}

void encodeSystemUtf8(const UT_String& s, std::string& out)
{
    // Lone surrogates have no UTF-8 form and become the loss byte; the length
    // is taken first so the result is filled without regrowth.
    auto forEach = [&s](auto&& visit) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            char32_t ch = s[i];
            if (isHighSurrogate(s[i]) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
                ch = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            } else if (isHighSurrogate(s[i]) || isLowSurrogate(s[i])) {
                ch = U'?';
            }
            visit(ch);
        }
    };
    std::size_t length = 0;
    forEach([&length](char32_t ch) { length += ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; });
    out.resize(length);
    char* p = out.data();
    forEach([&p](char32_t ch) {
        if (ch < 0x80) {
            *p++ = static_cast<char>(ch);
        } else if (ch < 0x800) {
            *p++ = static_cast<char>(0xC0 | (ch >> 6));
            *p++ = static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (ch >> 12));
            *p++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (ch >> 18));
            *p++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (ch & 0x3F));
        }
    });
}

void encodeLatin1(const UT_String& s, std::string& out)
{
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u <= 0xFF) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        // A surrogate pair is one character, so it costs one loss byte.
        if (isHighSurrogate(u) && i + 1 < s.size() && isLowSurrogate(s[i + 1]))
            ++i;
        out.push_back('?');
    }
}

locale_t cLocale()
{
    // Reading numbers must not depend on the process locale, which the
    // toolkit sets from the environment.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

UT_String::UT_String(const UT_String& s, size_type pos, size_type count)
    : std::u16string(s.substr(pos, count))
{ }

UT_String::UT_String(const char* utf8)
{
    if (!utf8)
        return;
    const std::size_t length = std::strlen(utf8);
    // Each byte yields at most one unit, so one allocation holds the result.
    reserve(length);
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    const UTF8* const sourceEnd = source + length;
    UTF16 chunk[kDecodeChunkUnits];
    ConversionResult result;
    do {
        UTF16* target = chunk;
        result = ConvertUTF8toUTF16(&source, sourceEnd, &target, chunk + kDecodeChunkUnits);
        append(chunk, static_cast<size_type>(target - chunk));
    } while (result == targetExhausted);
}

UT_String::UT_String(const UT_Char* units)
{
    if (units)
        assign(units);
}

UT_String::UT_String(const unsigned short* units)
    : UT_String(fromUnits(units))
{ }

UT_String::UT_String(const QString& s)
{
    const QStringView v(s);
    assign(v.utf16(), static_cast<size_type>(v.size()));
}

UT_String UT_String::substr(size_type pos, size_type count) const
{
    if (pos > size())
        throw std::out_of_range("UT_String::substr pos out of range");
    return UT_String(std::u16string_view(*this).substr(pos, count));
}

UT_String& UT_String::TrimLeft(const UT_Char* set)
{
    return trimLeft(*this, unitSet(set));
}

UT_String& UT_String::TrimLeft(const unsigned short* set)
{
    return trimLeft(*this, unitSet(set));
}

UT_String& UT_String::TrimLeft(const UT_String& set)
{
    return trimLeft(*this, unitSet(set));
}

UT_String& UT_String::TrimLeft()
{
    return trimLeft(*this, isDefaultTrimUnit);
}

UT_String& UT_String::TrimRight(const UT_Char* set)
{
    return trimRight(*this, unitSet(set));
}

UT_String& UT_String::TrimRight(const unsigned short* set)
{
    return trimRight(*this, unitSet(set));
}

UT_String& UT_String::TrimRight(const UT_String& set)
{
    return trimRight(*this, unitSet(set));
}

UT_String& UT_String::TrimRight()
{
    return trimRight(*this, isDefaultTrimUnit);
}

UT_String UT_String::upper() const
{
    return UT_String(view(*this).toString().toUpper());
}

UT_String UT_String::lower() const
{
    return UT_String(view(*this).toString().toLower());
}

int UT_String::compare_nocase(const UT_String& other) const
{
    FoldedUnits mine(*this);
    FoldedUnits theirs(other);
    for (;;) {
        char16_t a = 0;
        char16_t b = 0;
        const bool hasA = mine.next(a);
        const bool hasB = theirs.next(b);
        if (!hasA || !hasB)
            return hasA ? 1 : hasB ? -1 : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
}

std::string UT_String::utf8() const
{
    std::string out;
    // A unit takes at most three bytes (a pair four), so the result never
    // moves while it grows; the unused capacity of a large text is address
    // space the system has not backed yet.
    out.reserve(3 * size());
    const UTF16* source = data();
    const UTF16* const sourceEnd = source + size();
    UTF8 chunk[kEncodeChunkBytes];
    ConversionResult result;
    do {
        appendAscii(out, source, sourceEnd, CopyAsciiUTF16toUTF8);
        UTF8* target = chunk;
        result = ConvertUTF16toUTF8(&source, sourceEnd, &target, chunk + kEncodeChunkBytes);
        out.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(target - chunk));
    } while (result == targetExhausted);
    return out;
}

QString UT_String::ToQString() const
{
    return view(*this).toString();
}

UT_String operator+(const UT_String& a, const UT_String& b)
{
    UT_String r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return r;
}

UT_String operator+(const UT_String& a, const UT_Char* b)
{
    return a + UT_String(b);
}

UT_String operator+(const UT_Char* a, const UT_String& b)
{
    return UT_String(a) + b;
}

UT_String operator+(const UT_String& a, UT_Char b)
{
    UT_String r;
    r.reserve(a.size() + 1);
    r.append(a).push_back(b);
    return r;
}

void UT_A2W(const char* text, UT_String& out)
{
    out.clear();
    if (!text)
        return;
    if (UT_Encoding::GetSystemEncoding() == UT_Encoding::SystemEncoding::Latin1) {
        const std::size_t n = std::strlen(text);
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(text[i]);
        return;
    }
    // Bytes that are not valid UTF-8 become U+FFFD; an initial byte-order
    // mark is a character of the text like any other.
    QStringDecoder decoder(
        QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    out = UT_String(QString(decoder.decode(QByteArrayView(text, static_cast<qsizetype>(std::strlen(text))))));
}

UT_String UT_A2W(const char* text)
{
    UT_String out;
    UT_A2W(text, out);
    return out;
}

void UT_S2W(const std::string& text, UT_String& out)
{
    UT_A2W(text.c_str(), out);
}

UT_String UT_S2W(const std::string& text)
{
    return UT_A2W(text.c_str());
}

void UT_W2S(const UT_String& s, std::string& out)
{
    if (UT_Encoding::GetSystemEncoding() == UT_Encoding::SystemEncoding::Latin1)
        encodeLatin1(s, out);
    else
        encodeSystemUtf8(s, out);
}

std::string UT_W2S(const UT_String& s)
{
    std::string out;
    UT_W2S(s, out);
    return out;
}

int UT_Compare(const UT_String& a, const UT_String& b)
{
    return sign(collator(false).compare(view(a), view(b)));
}

int UT_CompareNoCase(const UT_String& a, const UT_String& b)
{
    return sign(collator(true).compare(view(a), view(b)));
}

int32_t UT_W2Int(const UT_String& s)
{
    // The units are read as their low bytes, as a C string: a unit whose low
    // byte is zero ends the text.
    auto byteAt = [&s](std::size_t i) -> unsigned char { return i < s.size() ? s[i] & 0xFF : 0; };
    std::size_t i = 0;
    while (byteAt(i) != 0 && isCSpace(byteAt(i)))
        ++i;
    bool negative = false;
    if (byteAt(i) == '+' || byteAt(i) == '-') {
        negative = byteAt(i) == '-';
        ++i;
    }
    // Accumulate towards the sign so INT32_MIN itself is reachable; clamp
    // instead of overflowing.
    int64_t value = 0;
    for (; byteAt(i) >= '0' && byteAt(i) <= '9'; ++i) {
        const int digit = byteAt(i) - '0';
        value = negative ? value * 10 - digit : value * 10 + digit;
        if (value > INT32_MAX)
            return INT32_MAX;
        if (value < INT32_MIN)
            return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

double UT_W2Float(const UT_String& s)
{
    std::string bytes;
    bytes.reserve(s.size());
    for (const UT_Char u : s) {
        const char c = u == u',' ? '.' : static_cast<char>(u & 0xFF);
        if (c == 0)
            break;
        bytes.push_back(c);
    }
    return strtod_l(bytes.c_str(), nullptr, cLocale());
}

namespace UT_Encoding {

void SetSystemEncoding(SystemEncoding encoding)
{
    s_systemEncoding.store(encoding, std::memory_order_relaxed);
}

SystemEncoding GetSystemEncoding()
{
    return s_systemEncoding.load(std::memory_order_relaxed);
}

} // namespace UT_Encoding

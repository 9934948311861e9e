// Feeds arbitrary bytes to the UTF-8 decoder as the NUL-terminated text it
// expects, then checks the round trips that must hold whatever the input.
#include "UT_ConvertUTF.h"
#include "UT_String.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t min = 0;
        char32_t ch = 0;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1, min = 0x80, ch = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2, min = 0x800, ch = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3, min = 0x10000, ch = b0 & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= static_cast<std::size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            ch = (ch << 6) | (b & 0x3F);
        }
        if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The same text decoded through the smallest target that always makes
// progress, so every character lands on a chunk edge.
UT_String decodeInPairs(const std::string& bytes)
{
    UT_String out;
    const UTF8* source = reinterpret_cast<const UTF8*>(bytes.data());
    const UTF8* end = source + bytes.size();
    ConversionResult result;
    do {
        UTF16 chunk[2];
        UTF16* target = chunk;
        result = ConvertUTF8toUTF16(&source, end, &target, chunk + 2);
        out.append(chunk, static_cast<std::size_t>(target - chunk));
    } while (result == targetExhausted);
    return out;
}

std::string encodeInQuads(const UT_String& s)
{
    std::string out;
    const UTF16* source = s.data();
    const UTF16* end = source + s.size();
    ConversionResult result;
    do {
        UTF8 chunk[4];
        UTF8* target = chunk;
        result = ConvertUTF16toUTF8(&source, end, &target, chunk + 4);
        out.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(target - chunk));
    } while (result == targetExhausted);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size heap copy: any read past the terminating NUL shows up
    // under AddressSanitizer.
    auto text = std::make_unique<char[]>(size + 1);
    if (size > 0)
        std::memcpy(text.get(), data, size);
    text[size] = '\0';
    const std::string bytes(text.get());

    const UT_String decoded(text.get());
    check(decoded.size() <= bytes.size());
    check(decoded == decodeInPairs(bytes));

    const std::string encoded = decoded.utf8();
    check(encoded == encodeInQuads(decoded));

    // What utf8() produced decodes back to the same units, up to the first
    // NUL unit, where the C text ends.
    const UT_String prefix = decoded.substr(0, decoded.find(u'\0'));
    check(UT_String(encoded.c_str()) == prefix);

    if (isValidUtf8(bytes)) {
        check(encoded == bytes);
        QStringDecoder toolkit(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        check(decoded == UT_String(QString(toolkit.decode(QByteArrayView(bytes.data(), bytes.size())))));
    }

    // User-typed numbers go through these; they must stay defined on any text.
    (void)UT_W2Int(decoded);
    (void)UT_W2Float(decoded);
    return 0;
}

// UTF-8 <-> UTF-16 conversion of UT_String beside the toolkit's own, on about
// 10 MB of text. UT_String decodes a NUL-terminated text; the toolkit is
// measured given the length and, as a caller holding only the C string
// calls it, finding the length itself. Both directions count UTF-8 bytes per second. Each side
// checks its result: the decoded units against the other side's, the encoded
// bytes against the text they came from; a mismatch fails the run.
#include "UT_String.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kTextBytes = 10u << 20;

// Words of several scripts, so the text mixes one- to four-byte characters.
const std::vector<std::string>& mixedWords()
{
    static const std::vector<std::string> words = {
        "the",
        "quick",
        "frame",
        "layer",
        "drawing",
        "scene",
        "palette",
        "123",
        "(x, y)",
        "caf\xC3\xA9",
        "na\xC3\xAFve",
        "\xC3\xBC"
        "ber",
        "se\xC3\xB1or",
        "gar\xC3\xA7on",
        "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1",
        "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
        "\xD0\xBC\xD0\xB8\xD1\x80",
        "\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x80",
        "\xE4\xB8\xAD\xE6\x96\x87",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
        "\xE3\x81\x8B\xE3\x81\xAA",
        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
        "\xF0\x9F\x98\x80",
        "\xF0\x9F\x8E\xA8\xF0\x9F\x96\x8C",
        "\xF0\x9F\x90\xB1",
    };
    return words;
}

const std::string& text(int kind)
{
    static std::string texts[2];
    std::string& t = texts[kind];
    if (!t.empty())
        return t;
    const std::vector<std::string> ascii = {"the", "quick", "brown", "fox", "jumps", "over", "12", "frames"};
    const std::vector<std::string>& words = kind == 0 ? mixedWords() : ascii;
    std::uint32_t state = 12345;
    t.reserve(kTextBytes + 64);
    while (t.size() < kTextBytes) {
        state = state * 1664525u + 1013904223u;
        t += words[(state >> 8) % words.size()];
        t += (state >> 24) % 13 == 0 ? '\n' : ' ';
    }
    return t;
}

const char* label(int kind)
{
    return kind == 0 ? "mixed" : "ascii";
}

void finish(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.SetLabel(label(static_cast<int>(state.range(0))));
}

// Whether both decoders give the same units for the text.
void checkDecoded(benchmark::State& state, const UT_String& ours, const QString& theirs)
{
    if (std::u16string_view(ours)
        != std::u16string_view(
            reinterpret_cast<const char16_t*>(theirs.utf16()), static_cast<std::size_t>(theirs.size())))
        state.SkipWithError("the decoded units differ from the other side's");
}

void checkEncoded(benchmark::State& state, std::string_view bytes, const std::string& text)
{
    if (bytes != text)
        state.SkipWithError("the encoded bytes differ from the text");
}

void BM_Decode_UTString(benchmark::State& state)
{
    const std::string& t = text(static_cast<int>(state.range(0)));
    UT_String s;
    for (auto _ : state) {
        s = UT_String(t.c_str());
        benchmark::DoNotOptimize(s.data());
    }
    finish(state, t.size());
    checkDecoded(state, s, QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
}

void BM_Decode_QString(benchmark::State& state)
{
    const std::string& t = text(static_cast<int>(state.range(0)));
    QString s;
    for (auto _ : state) {
        s = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        benchmark::DoNotOptimize(s.constData());
    }
    finish(state, t.size());
    checkDecoded(state, UT_String(t.c_str()), s);
}

// The same, from the NUL-terminated text as UT_String takes it: the length
// is found first on both sides.
void BM_Decode_QStringFromCString(benchmark::State& state)
{
    const std::string& t = text(static_cast<int>(state.range(0)));
    QString s;
    for (auto _ : state) {
        s = QString::fromUtf8(t.c_str(), -1);
        benchmark::DoNotOptimize(s.constData());
    }
    finish(state, t.size());
    checkDecoded(state, UT_String(t.c_str()), s);
}

void BM_Encode_UTString(benchmark::State& state)
{
    const std::string& t = text(static_cast<int>(state.range(0)));
    const UT_String s(t.c_str());
    std::string bytes;
    for (auto _ : state) {
        bytes = s.utf8();
        benchmark::DoNotOptimize(bytes.data());
    }
    finish(state, t.size());
    checkEncoded(state, bytes, t);
}

void BM_Encode_QString(benchmark::State& state)
{
    const std::string& t = text(static_cast<int>(state.range(0)));
    const QString s = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    QByteArray bytes;
    for (auto _ : state) {
        bytes = s.toUtf8();
        benchmark::DoNotOptimize(bytes.constData());
    }
    finish(state, t.size());
    checkEncoded(state, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), t);
}

} // namespace

BENCHMARK(BM_Decode_UTString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_QString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_QStringFromCString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_UTString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_QString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

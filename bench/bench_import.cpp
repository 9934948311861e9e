// Importing a 4000 x 3000 PNG and JPEG through BM_System::Load beside the
// toolkit's QImageReader::read() alone: the difference is the size check,
// the file read and the conversion into our pixel map. After the timed runs
// each side's pixels are compared, as RGBA bytes; "differing" counts bytes
// that disagree and fails the run.
#include "BM_Bitmap.h"
#include "BM_PixelMap.h"
#include "BM_System.h"
#include "BM_Util.h"
#include "PL_FilePath.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

// The image files, removed when the program ends.
struct Files
{
    std::map<std::string, QString> paths;
    ~Files()
    {
        for (const auto& [format, path] : paths)
            QFile::remove(path);
    }
};

// A picture-like image: smooth gradients with a little noise and alpha.
const QString& ImageFile(const char* format)
{
    static Files s_files;
    std::map<std::string, QString>& files = s_files.paths;
    QString& file = files[format];
    if (file.isEmpty()) {
        QImage image(4000, 3000, QImage::Format_ARGB32);
        uint32_t noise = 5;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba((x / 16 + int((noise = noise * 1664525u + 1013904223u) >> 29)) & 255, (y / 12) & 255,
                    (x + y) / 28 & 255, std::string(format) == "png" ? 128 + (x & 127) : 255);
        }
        file = QDir::temp().filePath(QStringLiteral("pellar-bench-import.%1").arg(QLatin1String(format)));
        image.save(file, format, 90);
    }
    return file;
}

void Ours(benchmark::State& state, const char* format)
{
    const PL_FileSpec file(UT_String(ImageFile(format)));
    std::unique_ptr<BM_Bitmap> bitmap;
    for (auto _ : state) {
        bitmap.reset(BM_System::Load(file, 0, true));
        benchmark::DoNotOptimize(bitmap.get());
    }
    const QImage theirs = QImageReader(ImageFile(format)).read().convertToFormat(QImage::Format_RGBA8888);
    BM_PixelMap<BM_PixelRgba32> ours(unsigned(theirs.width()), unsigned(theirs.height()), {true, true});
    if (!bitmap || bitmap->GetWidth() != ours.GetWidth() || bitmap->GetHeight() != ours.GetHeight()
        || !BM_Util::Convert(static_cast<BM_Bitmap&>(ours), *bitmap)) {
        state.SkipWithError("the image was not loaded whole");
        return;
    }
    int64_t differing = 0;
    for (unsigned y = 0; y < ours.GetHeight(); ++y) {
        const auto* a = reinterpret_cast<const unsigned char*>(ours.GetPixelAt(0, y));
        const unsigned char* b = theirs.constScanLine(int(y));
        for (std::size_t i = 0; i < std::size_t(ours.GetWidth()) * 4; ++i)
            differing += a[i] != b[i];
    }
    state.counters["differing"] = double(differing);
    if (differing)
        state.SkipWithError("our pixels differ from the toolkit's");
}

void ReaderAlone(benchmark::State& state, const char* format)
{
    const QString& file = ImageFile(format);
    for (auto _ : state) {
        QImageReader reader(file);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK_CAPTURE(Ours, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReaderAlone, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReaderAlone, jpeg, "jpg")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Importing a 4000 x 3000 PNG and JPEG through BM_System::Load beside the
// toolkit's QImageReader::read() alone: the difference is the size check,
// the file read and the conversion into our pixel map.
#include "BM_Bitmap.h"
#include "BM_System.h"
#include "PL_FileSpec.h"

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
    for (auto _ : state) {
        std::unique_ptr<BM_Bitmap> bitmap(BM_System::Load(file, 0, true));
        benchmark::DoNotOptimize(bitmap.get());
    }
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

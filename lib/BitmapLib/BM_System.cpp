#include "BM_System.h"

#include "BM_PixelMap.h"
#include "BM_RLECompressedGray8Bitmap.h"
#include "BM_StoredBitmap.h"
#include "BM_TgaCodec.h"
#include "BM_Util.h"
#include "PL_FilePath.h"
#include "PR_Preferences.h"
#include "QT_Exception.h"
#include "QT_Init.h"
#include "UT_LoadString.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBitmap, "pellar.bitmap", QtWarningMsg)

namespace {

constexpr uint32_t kMinimumVersion = 0x040FFFFF;
// Encoded files above this size are not read into memory at all.
constexpr uint64_t kMaximumEncodedFileSize = 512ull * 1024 * 1024;

struct Exporter
{
    std::string format;
    bool ownCodec = false;
};

using ExporterTable = std::map<std::string, Exporter>;

std::string Lowered(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

std::string JoinExtensions(const QStringList& suffixes)
{
    std::string text;
    for (const QString& suffix : suffixes) {
        if (!text.empty())
            text += ',';
        text += suffix.toStdString();
    }
    return text;
}

const BM_System::ImporterTable& ImporterFormats()
{
    static const BM_System::ImporterTable table = [] {
        BM_System::ImporterTable result;
        std::set<std::string> seenLists;
        const QMimeDatabase database;
        bool hasTga = false;
        for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
            const QMimeType mime = database.mimeTypeForName(QString::fromLatin1(name));
            if (!mime.isValid() || mime.suffixes().isEmpty())
                continue;
            const std::string list = JoinExtensions(mime.suffixes());
            if (!seenLists.insert(list).second)
                continue;
            std::set<std::string> extensions;
            for (const QString& suffix : mime.suffixes()) {
                extensions.insert(suffix.toStdString());
                hasTga = hasTga || suffix == QLatin1String("tga");
            }
            result[mime.comment().toStdString()] = std::move(extensions);
        }
        // Our own codec reads TGA whatever the toolkit offers.
        if (!hasTga)
            result["TGA image"] = {"tga"};
        return result;
    }();
    return table;
}

const ExporterTable& ExporterFormats()
{
    static const ExporterTable table = [] {
        ExporterTable result;
        for (const QByteArray& name : QImageWriter::supportedImageFormats()) {
            const std::string format = name.toStdString();
            const std::string key = Lowered(format.substr(0, 3));
            result.emplace(key, Exporter {format, false});
        }
        result["tga"] = Exporter {"tga", true};
        return result;
    }();
    return table;
}

// Decoders write every pixel, so the new map's bytes are not cleared first.
template <class Map> std::unique_ptr<Map> NewMap(unsigned width, unsigned height, bool persistent)
{
    return std::make_unique<Map>(
        width, height, typename Map::OwnerPersData {true, persistent}, typename Map::NoFill {});
}

// Bytes B, G, R, A into R, G, B, A within the same rows.
void SwapRedAndBlue(BM_PixelMap<BM_PixelRgba32>& map)
{
    // Whole pixels as words (the byte swaps are not vectorised): the bytes
    // 0 and 2 change places, 1 and 3 stay.
    unsigned char* start = map.GetBufferStart();
    for (unsigned y = 0; y < map.GetHeight(); ++y) {
        unsigned char* __restrict p = start + std::size_t(y) * map.GetBytesPerRow();
        for (unsigned x = 0; x < map.GetWidth(); ++x, p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(p, &v, 4);
        }
    }
}

// Hands the whole pages behind the first `used` of `allocated` bytes back to
// the system: packing opaque pixels leaves a quarter of their bytes unused
// until the bitmap lets them go.
void ReleaseUnusedTail(unsigned char* bytes, std::size_t used, std::size_t allocated)
{
#if defined(__linux__)
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<uintptr_t>(bytes);
    const uintptr_t first = (address + used + page - 1) / page * page;
    const uintptr_t last = (address + allocated) / page * page;
    if (page > 0 && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)bytes;
    (void)used;
    (void)allocated;
#endif
}

// Turns `height` rows of 4-byte pixels B, G, R, X (the toolkit's opaque
// format on little-endian hosts), packed at 4 x width bytes a row, into
// rows of R, G, B with the standard padding (cleared), in the same bytes.
// Every byte is written at or before the place it is read from, and each
// group of pixels is read whole before it is written, so nothing is
// overwritten before it is read.
void PackOpaqueRowsInPlace(unsigned char* bytes, unsigned width, unsigned height, std::size_t rowBytes)
{
    const std::size_t used = std::size_t(width) * 3;
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* s = bytes + std::size_t(y) * width * 4;
        unsigned char* d = bytes + std::size_t(y) * rowBytes;
        unsigned x = 0;
        for (; x + 4 <= width; x += 4, s += 16, d += 12) {
            uint32_t p[4];
            std::memcpy(p, s, 16);
            // R, G, B as the low three bytes of a word.
            uint32_t q[4];
            for (int i = 0; i < 4; ++i)
                q[i] = ((p[i] >> 16) & 0xFFu) | (p[i] & 0xFF00u) | ((p[i] & 0xFFu) << 16);
            const uint32_t out[3] = {q[0] | (q[1] << 24), (q[1] >> 8) | (q[2] << 16), (q[2] >> 16) | (q[3] << 8)};
            std::memcpy(d, out, 12);
        }
        for (; x < width; ++x, s += 4, d += 3) {
            const unsigned char b = s[0], g = s[1], r = s[2];
            d[0] = r;
            d[1] = g;
            d[2] = b;
        }
        std::memset(bytes + std::size_t(y) * rowBytes + used, 0, rowBytes - used);
    }
}

BM_Bitmap* DecodeTga(const uint8_t* data, std::size_t size, unsigned depth, bool persistent)
{
    BM_TgaCodec::Header header;
    std::string error;
    if (!BM_TgaCodec::ReadHeader(data, size, header, error) || !BM_TgaCodec::HasPixelData(data, size, header, error)) {
        qCWarning(lcBitmap, "Cannot decode TGA image: %s", error.c_str());
        return nullptr;
    }
    const unsigned resultDepth = depth != 0 ? depth : (header.HasAlpha() ? 32 : 24);
    if (!BM_System::FitsSizeLimit(header.width, header.height, resultDepth)) {
        qCWarning(lcBitmap, "Image of %u x %u pixels is too large", unsigned(header.width), unsigned(header.height));
        return nullptr;
    }
    std::unique_ptr<BM_UncompressedBitmap> map;
    if (resultDepth == 24)
        map = NewMap<BM_PixelMap<BM_PixelRgb24>>(header.width, header.height, persistent);
    else
        map = NewMap<BM_PixelMap<BM_PixelRgba32>>(header.width, header.height, persistent);
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    if (!BM_TgaCodec::Decode(
            data, size, header, map->GetBufferStart(), map->GetBytesPerRow(), resultDepth != 24, error)) {
        qCWarning(lcBitmap, "Cannot decode TGA image: %s", error.c_str());
        return nullptr;
    }
    return map.release();
}

BM_Bitmap* DecodeWithReader(QImageReader& reader, unsigned depth, bool persistent)
{
    // Our own limit below is the one that counts.
    reader.setAllocationLimit(1024);

    // The size limit is checked before any pixel is decoded, with the
    // smallest depth the result can have when the reader cannot tell yet.
    const QSize announced = reader.size();
    const QImage::Format announcedFormat = announced.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    if (announced.isValid()) {
        const bool alpha = announcedFormat != QImage::Format_Invalid && QImage(1, 1, announcedFormat).hasAlphaChannel();
        const unsigned guess = depth != 0 ? depth : (alpha ? 32 : 24);
        if (!BM_System::FitsSizeLimit(uint64_t(announced.width()), uint64_t(announced.height()), guess)) {
            qCWarning(lcBitmap, "Image of %d x %d pixels is too large", announced.width(), announced.height());
            return nullptr;
        }
    }

    // Readers decode into an image offered to them only when it has the
    // very format they announce. An image with alpha is decoded straight
    // into the new map's bytes as B, G, R, A and reordered there. An opaque
    // one is decoded as B, G, R, X into bytes that are then packed to
    // R, G, B in place and become the map's own: the pixels are written to
    // fresh memory once, as by the reader alone. A reader that makes its
    // own image instead goes the general way below; the offered bytes were
    // never touched, so they cost next to nothing.
    std::unique_ptr<BM_UncompressedBitmap> direct;
    std::unique_ptr<unsigned char[]> opaqueBytes;
    QImage image;
    const auto w = unsigned(announced.width()), h = unsigned(announced.height());
    if (announcedFormat == QImage::Format_ARGB32 && depth != 24) {
        direct = NewMap<BM_PixelMap<BM_PixelRgba32>>(w, h, persistent);
        image = QImage(
            direct->GetBufferStart(), int(w), int(h), qsizetype(direct->GetBytesPerRow()), QImage::Format_ARGB32);
    } else if (announcedFormat == QImage::Format_RGB32 && (depth == 0 || depth == 24) && w > 0 && h > 0
        && uint64_t(w) * 4 * h <= 0xFFFFFFFFu) {
        opaqueBytes.reset(new unsigned char[std::size_t(w) * 4 * h]);
        image = QImage(opaqueBytes.get(), int(w), int(h), qsizetype(w) * 4, QImage::Format_RGB32);
    }
    if (!reader.read(&image)) {
        qCWarning(lcBitmap, "Cannot decode image: %s", qPrintable(reader.errorString()));
        return nullptr;
    }
    if (direct && image.constBits() == direct->GetBufferStart() && image.format() == QImage::Format_ARGB32) {
        image = QImage();
        SwapRedAndBlue(static_cast<BM_PixelMap<BM_PixelRgba32>&>(*direct));
        return direct.release();
    }
    if (opaqueBytes && image.constBits() == opaqueBytes.get() && image.format() == QImage::Format_RGB32) {
        image = QImage();
        // A map of the right row length whose own (never touched) bytes
        // are replaced by the packed ones.
        auto map = NewMap<BM_PixelMap<BM_PixelRgb24>>(w, h, persistent);
        PackOpaqueRowsInPlace(opaqueBytes.get(), w, h, map->GetBytesPerRow());
        ReleaseUnusedTail(opaqueBytes.get(), map->GetDataSize(), std::size_t(w) * 4 * h);
        map->Set(opaqueBytes.release(), map->GetDataSize(), w, h, true, persistent);
        return map.release();
    }
    direct.reset();
    opaqueBytes.reset();

    const unsigned resultDepth = depth != 0 ? depth : (image.hasAlphaChannel() ? 32 : 24);
    const auto width = unsigned(image.width());
    const auto height = unsigned(image.height());
    if (!BM_System::FitsSizeLimit(width, height, resultDepth)) {
        qCWarning(lcBitmap, "Image of %u x %u pixels is too large", width, height);
        return nullptr;
    }
    // Bytes B, G, R, A on little-endian hosts: the layout of BM_PixelBgra32.
    if (resultDepth != 24 && image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    else if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    BM_PixelMap<BM_PixelBgra32> wrapper(image.bits(), width, height, unsigned(image.bytesPerLine()), false);
    if (resultDepth == 24) {
        auto map = NewMap<BM_PixelMap<BM_PixelRgb24>>(width, height, persistent);
        BM_Util::Convert(*map, wrapper);
        return map.release();
    }
    auto map = NewMap<BM_PixelMap<BM_PixelRgba32>>(width, height, persistent);
    BM_Util::Convert(*map, wrapper);
    return map.release();
}

BM_Bitmap* Decode(const uint8_t* data, std::size_t size, unsigned depth, const std::string& extension, bool persistent)
{
    const std::string format = Lowered(extension);
    if (format == "tga")
        return DecodeTga(data, size, depth, persistent);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, QByteArray::fromStdString(format));
    return DecodeWithReader(reader, depth, persistent);
}

// The colour tables of indexed images we write: 1-bit black and white (0
// black), grey ramps of 4, 16 and 256 levels for 2-, 4- and 8-bit grey, and
// the 3-3-2 colours of BM_Pixel8 (index i unpacked as the conversions do).
QList<QRgb> GreyTable(unsigned levels)
{
    QList<QRgb> table;
    for (unsigned i = 0; i < levels; ++i) {
        const int v = int(i * 255 / (levels - 1));
        table.push_back(qRgb(v, v, v));
    }
    return table;
}

QList<QRgb> Table332()
{
    QList<QRgb> table;
    for (unsigned i = 0; i < 256; ++i) {
        const BM_Rgb8 c = BM_Unpack332(i);
        table.push_back(qRgb(c.r, c.g, c.b));
    }
    return table;
}

template <class P> QImage IndexedImage(const BM_PixelMap<P>& map, const unsigned char* start, const QList<QRgb>& table)
{
    const unsigned w = map.GetWidth(), h = map.GetHeight();
    QImage image(int(w), int(h), QImage::Format_Indexed8);
    image.setColorTable(table);
    constexpr unsigned bits = BM_BitsPerPixel<P>;
    for (unsigned y = 0; y < h; ++y) {
        const unsigned char* s = start + std::size_t(y) * map.GetBytesPerRow();
        uchar* o = image.scanLine(int(y));
        if constexpr (bits == 8) {
            std::copy(s, s + w, o);
        } else {
            constexpr unsigned perByte = 8 / bits;
            constexpr unsigned mask = (1u << bits) - 1;
            for (unsigned x = 0; x < w; ++x)
                o[x] = uchar((s[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & mask);
        }
    }
    return image;
}

// The bitmap as a toolkit image the writers take without loss.
QImage ToImage(const BM_Bitmap& bitmap)
{
    const unsigned w = bitmap.GetWidth(), h = bitmap.GetHeight();
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    const unsigned char* start = bitmap.GetBufferStart();
    if (!start || w == 0 || h == 0)
        return {};
    if (const auto* map = dynamic_cast<const BM_PixelMap<BM_Pixel1>*>(&bitmap)) {
        QImage image(int(w), int(h), QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (unsigned y = 0; y < h; ++y)
            std::copy_n(start + std::size_t(y) * map->GetBytesPerRow(), (w + 7) / 8, image.scanLine(int(y)));
        return image;
    }
    if (const auto* map = dynamic_cast<const BM_PixelMap<BM_Pixel2>*>(&bitmap))
        return IndexedImage(*map, start, GreyTable(4));
    if (const auto* map = dynamic_cast<const BM_PixelMap<BM_Pixel4>*>(&bitmap))
        return IndexedImage(*map, start, GreyTable(16));
    if (const auto* map = dynamic_cast<const BM_PixelMap<BM_PixelGray8>*>(&bitmap))
        return IndexedImage(*map, start, GreyTable(256));
    if (const auto* map = dynamic_cast<const BM_PixelMap<BM_Pixel8>*>(&bitmap))
        return IndexedImage(*map, start, Table332());
    if (const auto* map = dynamic_cast<const BM_PixelMap<BM_PixelRgb24>*>(&bitmap)) {
        QImage image(int(w), int(h), QImage::Format_RGB888);
        for (unsigned y = 0; y < h; ++y)
            std::copy_n(start + std::size_t(y) * map->GetBytesPerRow(), std::size_t(w) * 3, image.scanLine(int(y)));
        return image;
    }
    if (const auto* rle = dynamic_cast<const BM_RLECompressedGray8Bitmap*>(&bitmap)) {
        BM_PixelMap<BM_PixelGray8> gray;
        BM_Util::Convert(gray, *rle);
        return ToImage(gray);
    }
    const bool opaque = bitmap.GetDepth() == 24;
    QImage image(int(w), int(h), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    BM_PixelMap<BM_PixelBgra32> wrapper(image.bits(), w, h, unsigned(image.bytesPerLine()), false);
    if (dynamic_cast<const BM_PixelMap<BM_PixelBgra32>*>(&bitmap)) {
        for (unsigned y = 0; y < h; ++y)
            std::copy_n(start + std::size_t(y) * w * 4, std::size_t(w) * 4, image.scanLine(int(y)));
        return image;
    }
    if (!BM_Util::Convert(wrapper, bitmap))
        return {};
    return image;
}

// Writes a new file beside the target and renames it into place, so an
// existing file is replaced only by a complete one and a failed write (a
// full disk) leaves nothing behind. No fsync: cache files die with the
// process, and exports are synced by the system soon enough.
bool WriteReplacing(const PL_FileSpec& file, const std::function<bool(FILE*)>& write)
{
    const std::string target = file.GetUTF8Path();
    std::string partial = target + ".XXXXXX";
    const int fd = mkstemp(partial.data());
    if (fd < 0)
        return false;
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(partial.c_str());
        return false;
    }
    const bool written = write(out);
    const bool closed = std::fclose(out) == 0;
    // mkstemp makes the file 0600; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    if (!written || !closed || chmod(partial.c_str(), 0666 & ~mask) != 0
        || std::rename(partial.c_str(), target.c_str()) != 0) {
        unlink(partial.c_str());
        return false;
    }
    return true;
}

} // namespace

void Sg_LowerCase(std::string& text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

bool BM_System::FitsSizeLimit(uint64_t width, uint64_t height, unsigned depth)
{
    if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu)
        return false;
    const uint64_t bytes = width * height * (depth / 8);
    return bytes < PR_Preferences::GetMaximumSingleBitmapSize();
}

bool BM_System::Initialize()
{
    return QT_Init::GetQuickTimeVersion() > kMinimumVersion && !ExporterFormats().empty();
}

bool BM_System::GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType)
{
    const std::string wanted = Lowered(extension);
    if (wanted.empty())
        return false;
    const QMimeDatabase database;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        const QMimeType mime = database.mimeTypeForName(QString::fromLatin1(name));
        if (mime.isValid() && JoinExtensions(mime.suffixes()).find(wanted) != std::string::npos) {
            mimeType = name.toStdString();
            return true;
        }
    }
    return false;
}

bool BM_System::GetExtensionAndFilterForImport(ImporterTable& table)
{
    table = ImporterFormats();
    return true;
}

UT_String BM_System::BuildImportFilter(const ImporterTable& table)
{
    std::vector<std::string> all;
    std::string entries;
    for (const auto& [description, extensions] : table) {
        std::string patterns;
        for (const std::string& extension : extensions) {
            if (extension == "pnt")
                continue;
            const std::string pattern = "*." + extension;
            all.push_back(pattern);
            patterns += patterns.empty() ? pattern : " " + pattern;
        }
        entries += description + " (" + patterns + ");;";
    }
    std::string joined;
    for (const std::string& pattern : all)
        joined += joined.empty() ? pattern : " " + pattern;

    UT_String filter = UT_LoadString(UT_String(u"IDS_BM_SUPPORTED_IMAGE_FORMATS"), "BM_Strings");
    filter += UT_S2W(" (" + joined + ");;" + entries);
    filter += UT_LoadString(UT_String(u"IDS_BM_ALL_FILES"), "BM_Strings");
    filter += UT_String(u" (*)");
    return filter;
}

bool BM_System::GetExtensionAndFilterForImport(UT_String& extension, UT_String& filter)
{
    extension = UT_String(u"bmp");
    const ImporterTable& table = ImporterFormats();
    if (table.empty())
        return false;
    filter = BuildImportFilter(table);
    return true;
}

bool BM_System::IsFormatSupported(const UT_String& extension)
{
    if (!Initialize())
        return false;
    const std::string wanted = Lowered(UT_W2S(extension));
    for (const auto& [description, extensions] : ImporterFormats()) {
        if (extensions.count(wanted))
            return true;
    }
    return false;
}

bool BM_System::IsFormatSupported(const PL_FileSpec& file)
{
    return IsFormatSupported(file.GetExtension());
}

bool BM_SystemSupportedFormatPredicate::operator()(UT_String path) const
{
    return BM_System::IsFormatSupported(PL_FileSpec(path)) == m_support;
}

BM_Bitmap* LoadBitmapFromHandle(
    QT_Handle data, unsigned int depth, const std::string& extension, uint32_t /*fileType*/, bool persistent)
{
    if (!data)
        throw QT_Exception(QT_Exception::kNullPointer);
    QT_HandleLocker locker(data);
    return Decode(data->bytes.data(), data->bytes.size(), depth, extension, persistent);
}

BM_Bitmap* BM_System::Load(const PL_FileSpec& file, unsigned int depth, bool persistent)
{
    if (!Initialize())
        return nullptr;
    const uint64_t length = file.GetFileLength();
    if (length > kMaximumEncodedFileSize) {
        qCWarning(lcBitmap, "Image file of %llu bytes is too large", static_cast<unsigned long long>(length));
        return nullptr;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> stream(file.get_fs("rb"), &std::fclose);
    if (!stream)
        throw QT_Exception(QT_Exception::kNullPointer);
    const std::string extension = Lowered(UT_W2S(file.GetExtension()));
    if (extension != "tga") {
        // The toolkit's readers take the file itself: no copy of its bytes.
        stream.reset();
        QFile device(file.GetFilePath().ToQString());
        if (!device.open(QIODevice::ReadOnly))
            throw QT_Exception(QT_Exception::kNullPointer);
        QImageReader reader(&device, QByteArray::fromStdString(extension));
        return DecodeWithReader(reader, depth, persistent);
    }
    auto_handle handle {std::size_t(length)};
    {
        QT_HandleLocker locker(handle);
        const std::size_t read = length ? std::fread(handle.get()->bytes.data(), 1, length, stream.get()) : 0;
        handle.get()->bytes.resize(read);
    }
    stream.reset();
    return LoadBitmapFromHandle(handle.get(), depth, extension, 0, persistent);
}

BM_Bitmap* BM_System::Load(const BM_StoredBitmap& image, unsigned int depth)
{
    try {
        if (!Initialize())
            return nullptr;
        auto_handle handle(image.GetBuffer(), image.GetBuffer() ? image.GetBufferSize() : 0);
        return LoadBitmapFromHandle(handle.get(), depth, image.GetExtension(), image.GetFileType(), false);
    } catch (const std::exception& e) {
        qCWarning(lcBitmap, "Cannot decode stored image: %s", e.what());
        return nullptr;
    }
}

bool BM_System::Store(const BM_Bitmap& bitmap, unsigned int quality, BM_StoredBitmap& image)
{
    if (!Initialize())
        return false;
    const std::string extension = Lowered(image.GetExtension());
    const ExporterTable& exporters = ExporterFormats();
    const auto exporter = exporters.find(extension);
    if (exporter == exporters.end())
        return false;
    try {
        if (exporter->second.ownCodec) {
            std::vector<uint8_t> bytes;
            std::string error;
            if (!BM_TgaCodec::Encode(bitmap, bytes, error)) {
                qCWarning(lcBitmap, "Cannot encode TGA image: %s", error.c_str());
                return false;
            }
            image.Allocate(unsigned(bytes.size()));
            if (image.GetBufferSize() != bytes.size())
                return false;
            image.CopyBuffer(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
            return true;
        }
        const QImage source = ToImage(bitmap);
        if (source.isNull())
            return false;
        QByteArray encoded;
        QBuffer device(&encoded);
        device.open(QIODevice::WriteOnly);
        QImageWriter writer(&device, QByteArray::fromStdString(exporter->second.format));
        // JPEG is lossy by nature and takes the caller's quality; every
        // other format is written without loss.
        const bool jpeg = exporter->second.format == "jpeg" || exporter->second.format == "jpg";
        writer.setQuality(jpeg ? int(std::min(quality, 100u)) : 100);
        if (!writer.write(source)) {
            qCWarning(lcBitmap, "Cannot encode image: %s", qPrintable(writer.errorString()));
            return false;
        }
        image.Allocate(unsigned(encoded.size()));
        if (image.GetBufferSize() != unsigned(encoded.size()))
            return false;
        image.CopyBuffer(encoded.constData(), unsigned(encoded.size()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool BM_System::Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, uint32_t fileType)
{
    // TGA, the disk cache's format, goes straight from the encoder to the
    // file without a second copy.
    if (extension && Lowered(extension) == "tga" && Initialize()) {
        std::string error;
        const bool saved = WriteReplacing(file, [&](FILE* out) {
            const BM_TgaCodec::Sink sink
                = [out](const uint8_t* bytes, std::size_t size) { return std::fwrite(bytes, 1, size, out) == size; };
            try {
                return BM_TgaCodec::Encode(bitmap, sink, error);
            } catch (const std::bad_alloc&) {
                error = "not enough memory";
                return false;
            }
        });
        if (!saved && !error.empty())
            qCWarning(lcBitmap, "Cannot save TGA image: %s", error.c_str());
        return saved;
    }
    BM_StoredBitmap image(extension, fileType);
    if (!Store(bitmap, 80, image))
        return false;
    return WriteReplacing(file, [&](FILE* out) {
        return std::fwrite(image.GetBuffer(), 1, image.GetBufferSize(), out) == image.GetBufferSize();
    });
}

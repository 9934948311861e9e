/*
 * Carries the unread rest of a memory stream over the system clipboard as one marker byte plus the
 * raw bytes, and appends such bytes to a stream on the way back. Both directions fetch the
 * clipboard through one helper and answer false when there is none. The format text serves as the
 * MIME name, so writer and reader must pass the same one.
 */
#include "PL_Clipboard.h"

#include <exception>
#include <memory>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtGlobal>

#include "DB_MemFile.h"

namespace {

constexpr char kMarker = 1;

QClipboard* SystemClipboard()
{
    // QGuiApplication::clipboard() needs a GUI application object, so a process with only a core
    // application, or none, gets null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}

} // namespace

UT_String PL_Clipboard::GetSplinePointClipboardFormat()
{
    return UT_String(u"Doodlet Spline Point");
}

bool PL_Clipboard::IsDataAvailable(const UT_String& format)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return false;
    const QMimeData* content = clipboard->mimeData();
    return content && content->hasFormat(format.ToQString());
}

bool PL_Clipboard::SetData(DB_MemFile& stream, const UT_String& format)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return false;
    try {
        // With length 10 and position 4, n is 6 and the array below holds 7 bytes.
        const uint32_t n = stream.GetLength() - stream.GetPos();
        if (n >= kMaxPayload)
            return false;
        QByteArray bytes(static_cast<qsizetype>(n) + 1, Qt::Uninitialized);
        bytes[0] = kMarker;
        if (n > 0)
            stream.Read(bytes.data() + 1, n);
        auto content = std::make_unique<QMimeData>();
        content->setData(format.ToQString(), bytes);
        // The clipboard takes ownership of the MIME data, hence the release.
        clipboard->setMimeData(content.release());
        return true;
    } catch (const std::exception& e) {
        qWarning("PL_Clipboard::SetData: %s", e.what());
        return false;
    }
}

bool PL_Clipboard::GetData(DB_MemFile& stream, const UT_String& format)
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard)
        return false;
    const QMimeData* content = clipboard->mimeData();
    const QString mime = format.ToQString();
    if (!content || !content->hasFormat(mime))
        return false;
    const QByteArray bytes = content->data(mime);
    // The extra one leaves room for the marker byte.
    if (static_cast<uint64_t>(bytes.size()) > uint64_t {kMaxPayload} + 1) {
        qWarning("PL_Clipboard::GetData: a payload of %lld bytes was refused", static_cast<long long>(bytes.size()));
        return false;
    }
    if (bytes.size() >= 1 && bytes[0] == kMarker && bytes.size() > 1)
        stream.Write(bytes.constData() + 1, static_cast<uint32_t>(bytes.size() - 1));
    return true;
}

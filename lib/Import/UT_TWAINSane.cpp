/*
 * Answers the connection's messages with calls to SANE. Entry sorts them by group, data type and
 * message and keeps the session in Impl: the initialised library, the device list, the open
 * handle, the settings window and the current page. A page is a UT_TWAINSanePage, whose worker
 * thread reads the device and queues the data to the GUI thread, where ImageInfo describes it and
 * Strip deals out its rows. EndTransfer drops the page and starts the next if a feeder has one.
 * The order is open manager, open source, enable, image info, strips, end transfer.
 */
#include "UT_TWAINSane.h"

#include "UT_TWAINOptionsDialog.h"
#include "UT_TWAINSourceChooser.h"

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcSane, "pellar.scan.sane", QtWarningMsg)

// A page larger than this is not read on (an endless hand scan).
constexpr int64_t kSaneMaxPageBytes = int64_t(1) << 30;
// Pages one Scan press takes from a feeder at most.
constexpr int kSaneMaxFeederPages = 1000;

void saneSetPascal(TW_STR32& out, const QByteArray& text)
{
    // A device name over 32 bytes is cut in the identity, so opening uses the full name in
    // m_deviceNames instead.
    const int n = std::min<int>(int(text.size()), 32);
    std::memset(out, 0, sizeof(out));
    out[0] = char(n);
    std::memcpy(out + 1, text.constData(), size_t(n));
}

// Runs the event loop until `done` holds.
template <class F> void saneWaitFor(F done)
{
    // WaitForMoreEvents sleeps until an event comes in, so the condition has to be made true by a
    // queued call. User input is held back meanwhile.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// One page: a worker thread starts the device and reads every frame; the
// parameters, the bytes and the end are queued to the GUI thread, where the
// transfer takes them as strips.
class UT_TWAINSanePage
{
public:
    // m_context is made on the calling thread, so calls queued to it run there. The thread is
    // started in the body, after the other members exist.
    explicit UT_TWAINSanePage(SANE_Handle handle)
        : m_handle(handle)
        , m_context(std::make_unique<QObject>())
    {
        m_worker = std::thread([this] { Run(); });
    }
    // Cancelling lets a blocked read return, so the join can finish. Calls still queued vanish
    // with m_context, and so do not touch a deleted page.
    ~UT_TWAINSanePage()
    {
        Cancel();
        if (m_worker.joinable())
            m_worker.join();
    }
    // A finished page is not cancelled, because sane_cancel would end the feeder's batch as well.
    // The exchange keeps it to one call.
    void Cancel()
    {
        if (!m_finished && !m_cancelled.exchange(true))
            sane_cancel(m_handle);
    }

    // GUI-thread state, filled by the queued calls.
    bool m_hasParameters = false;
    // Queued last, so once it is true the frames hold what was read. m_status means something from
    // then on.
    bool m_finished = false;
    SANE_Status m_status = SANE_STATUS_GOOD;
    SANE_Parameters m_parameters {};
    bool m_threePass = false;
    // Each frame's bytes; one frame unless three-pass.
    std::vector<QByteArray> m_frames;

private:
    template <class F> void Post(F f)
    {
        QMetaObject::invokeMethod(m_context.get(), std::move(f), Qt::QueuedConnection);
    }

    // Reads up to three frames, with a sane_start for each. Grey and RGB pages mark their first
    // frame as the last; a three-pass page sends one frame per channel. SANE_STATUS_EOF is the
    // normal end of a frame; another status ends the page and is passed on.
    void Run()
    {
        int64_t total = 0;
        for (int frame = 0; frame < 3; ++frame) {
            SANE_Status status = sane_start(m_handle);
            if (status != SANE_STATUS_GOOD)
                return Finish(status);
            SANE_Parameters p {};
            status = sane_get_parameters(m_handle, &p);
            if (status != SANE_STATUS_GOOD)
                return Finish(status);
            // The new empty frame is queued before its bytes, so appending to the last frame puts
            // them in the right one.
            Post([this, p, frame] {
                if (frame == 0) {
                    m_parameters = p;
                    m_hasParameters = true;
                    m_threePass
                        = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
                }
                m_frames.emplace_back();
            });
            std::vector<SANE_Byte> buffer(64 * 1024);
            for (;;) {
                SANE_Int length = 0;
                status = sane_read(m_handle, buffer.data(), SANE_Int(buffer.size()), &length);
                if (status != SANE_STATUS_GOOD)
                    break;
                if (length <= 0)
                    continue;
                total += length;
                if (total > kSaneMaxPageBytes) {
                    sane_cancel(m_handle);
                    return Finish(SANE_STATUS_NO_MEM);
                }
                // The bytes are copied because the next read overwrites the buffer while this call
                // may still be queued.
                QByteArray bytes(reinterpret_cast<const char*>(buffer.data()), length);
                Post([this, bytes] {
                    if (!m_frames.empty())
                        m_frames.back().append(bytes);
                });
            }
            if (status != SANE_STATUS_EOF)
                return Finish(status);
            if (p.last_frame)
                break;
        }
        Finish(SANE_STATUS_GOOD);
    }
    void Finish(SANE_Status status)
    {
        Post([this, status] {
            m_status = status;
            m_finished = true;
        });
    }

    SANE_Handle m_handle;
    std::unique_ptr<QObject> m_context;
    std::atomic<bool> m_cancelled {false};
    std::thread m_worker;
};

struct UT_TWAINSane::Impl
{
    bool m_initialised = false;
    bool m_listed = false;
    // Runs parallel to m_deviceLabels; a source's Id is its position here plus 1.
    std::vector<QByteArray> m_deviceNames;
    QStringList m_deviceLabels;
    // Not null while a source is open, which is how Entry tells.
    SANE_Handle m_handle = nullptr;
    TW_IDENTITY m_application;
    TW_IDENTITY m_source;
    TW_CALLBACK m_callback;
    std::unique_ptr<UT_TWAINOptionsDialog> m_dialog;
    // Its thread uses m_handle, so it must go before the handle is closed.
    std::unique_ptr<UT_TWAINSanePage> m_page;
    // Rows of the current page handed out so far.
    int64_t m_nextRow = 0;
    int m_pagesThisPress = 0;

    void Notify(uint16_t message)
    {
        if (m_callback.CallBackProc)
            m_callback.CallBackProc(&m_source, &m_application, TWAIN::DG_CONTROL, 0, message, nullptr);
    }

    // The device list, looked up on a worker thread: some backends probe the
    // network for seconds.
    void ListDevices()
    {
        if (m_listed)
            return;
        auto names = std::make_shared<std::vector<std::pair<QByteArray, QString>>>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread lookup([names, done] {
            const SANE_Device** list = nullptr;
            if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list)
                for (int i = 0; list[i] && i < 256; ++i)
                    names->emplace_back(QByteArray(list[i]->name ? list[i]->name : ""),
                        QStringLiteral("%1 %2 (%3)")
                            .arg(QString::fromUtf8(list[i]->vendor ? list[i]->vendor : ""),
                                QString::fromUtf8(list[i]->model ? list[i]->model : ""),
                                QString::fromUtf8(list[i]->name ? list[i]->name : "")));
            done->store(true);
        });
        // The worker raises a flag that this timer checks every 10 ms, so windows keep being drawn
        // during the search.
        QTimer poll;
        QEventLoop wait;
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (done->load())
                wait.quit();
        });
        poll.start(10);
        if (!done->load())
            wait.exec();
        // Joined before names is read, so the two threads do not use it at the same time.
        lookup.join();
        m_deviceNames.clear();
        m_deviceLabels.clear();
        for (const auto& entry : *names) {
            m_deviceNames.push_back(entry.first);
            m_deviceLabels.push_back(entry.second);
        }
        m_listed = true;
    }

    int IndexOf(const TW_IDENTITY& identity) const
    {
        // No source chosen yet: the first device stands in. Otherwise Id 3 means entry 2, and an
        // Id past the list gives -1.
        if (identity.Id == 0)
            return m_deviceNames.empty() ? -1 : 0;
        const int index = int(identity.Id) - 1;
        return index < int(m_deviceNames.size()) ? index : -1;
    }

    TW_IDENTITY IdentityOf(int index) const
    {
        TW_IDENTITY identity;
        identity.Id = uint32_t(index + 1);
        identity.ProtocolMajor = 1;
        identity.ProtocolMinor = 9;
        identity.SupportedGroups = TWAIN::DG_CONTROL | TWAIN::DG_IMAGE;
        saneSetPascal(identity.ProductName, m_deviceNames[size_t(index)]);
        saneSetPascal(identity.ProductFamily, QByteArrayLiteral("SANE"));
        return identity;
    }

    // The name of the current paper source decides, by the words feeder, ADF or duplex in upper or
    // lower case: "Automatic Document Feeder" counts and "Flatbed" does not. A device without an
    // active source option counts as having no feeder.
    bool FromFeeder() const
    {
        SANE_Int count = 0;
        if (!m_handle || sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return false;
        for (SANE_Int i = 1; i < std::min<SANE_Int>(count, 1000); ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_SOURCE) != 0 || d->type != SANE_TYPE_STRING
                || d->size <= 0 || d->size > 4096 || !SANE_OPTION_IS_ACTIVE(d->cap))
                continue;
            std::vector<char> value(size_t(d->size) + 1, '\0');
            if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
                return false;
            const QString source = QString::fromUtf8(value.data());
            return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive)
                || source.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
                || source.contains(QLatin1String("duplex"), Qt::CaseInsensitive);
        }
        return false;
    }

    // A three-pass frame holds one channel per line, and the interleaved row is three times as
    // long.
    int64_t RowBytes() const
    {
        const SANE_Parameters& p = m_page->m_parameters;
        return m_page->m_threePass ? int64_t(p.bytes_per_line) * 3 : int64_t(p.bytes_per_line);
    }

    int64_t RowsReady() const
    {
        const SANE_Parameters& p = m_page->m_parameters;
        if (p.bytes_per_line <= 0 || m_page->m_frames.empty())
            return 0;
        if (m_page->m_threePass)
            return m_page->m_finished ? int64_t(m_page->m_frames[0].size()) / p.bytes_per_line : 0;
        // Counts whole rows: 1000 bytes at 300 per line are 3.
        return int64_t(m_page->m_frames[0].size()) / p.bytes_per_line;
    }

    int64_t Lines() const
    {
        const SANE_Parameters& p = m_page->m_parameters;
        // A device that does not know the length beforehand says -1. RowsReady then stands in, and
        // its answer is final once the page is finished.
        return p.lines >= 0 ? p.lines : RowsReady();
    }

    // Three frames of one channel each become one interleaved image.
    bool Interleave()
    {
        std::vector<QByteArray>& frames = m_page->m_frames;
        const SANE_Parameters& p = m_page->m_parameters;
        const int bytesPerSample = p.depth == 16 ? 2 : p.depth == 8 ? 1 : 0;
        // Other depths, such as one bit, have no whole bytes to interleave and are refused.
        if (frames.size() != 3 || bytesPerSample == 0)
            return false;
        const int64_t rows = int64_t(frames[0].size()) / p.bytes_per_line;
        const int64_t width = p.bytes_per_line / bytesPerSample;
        QByteArray rgb(qsizetype(rows * p.bytes_per_line * 3), '\0');
        // The frames come in the device's order; the parameters of each
        // name its channel, but the test device and others send R, G, B.
        for (int c = 0; c < 3; ++c) {
            // The first frame sets the number of rows, and a shorter one must not be read past its
            // end.
            if (int64_t(frames[size_t(c)].size()) < rows * p.bytes_per_line)
                return false;
            // Channel 1 of pixel 2 in row 1, at a width of 4 and one byte per sample, goes to 12 +
            // 6 + 1 = 19.
            for (int64_t y = 0; y < rows; ++y)
                for (int64_t x = 0; x < width; ++x)
                    std::memcpy(rgb.data() + (y * width * 3 + x * 3 + c) * bytesPerSample,
                        frames[size_t(c)].constData() + y * p.bytes_per_line + x * bytesPerSample,
                        size_t(bytesPerSample));
        }
        frames.assign(1, rgb);
        return true;
    }

    uint16_t ImageInfo(TW_IMAGEINFO& info)
    {
        if (!m_handle)
            return TWAIN::TWRC_FAILURE;
        // For a further feeder page EndTransfer has already started the page; otherwise it starts
        // here, and the window stays busy until the transfer is ended or reset.
        if (!m_page) {
            m_page = std::make_unique<UT_TWAINSanePage>(m_handle);
            m_nextRow = 0;
            SetBusy(true);
        }
        // A failed start sends no parameters, just the end, so both are awaited.
        saneWaitFor([this] { return m_page->m_hasParameters || m_page->m_finished; });
        if (!m_page->m_hasParameters) {
            qCWarning(lcSane) << "the scan did not start:" << sane_strstatus(m_page->m_status);
            m_page.reset();
            SetBusy(false);
            return TWAIN::TWRC_FAILURE;
        }
        const SANE_Parameters& p = m_page->m_parameters;
        // A page of unknown length has no height to report before its end, and three passes cannot
        // be interleaved earlier.
        if (m_page->m_threePass || p.lines < 0) {
            saneWaitFor([this] { return m_page->m_finished; });
            if (m_page->m_status != SANE_STATUS_GOOD || (m_page->m_threePass && !Interleave())) {
                m_page.reset();
                SetBusy(false);
                return TWAIN::TWRC_FAILURE;
            }
        }
        const bool colour = p.format != SANE_FRAME_GRAY;
        info = TW_IMAGEINFO();
        info.XResolution = info.YResolution = 0;
        info.ImageWidth = p.pixels_per_line;
        info.ImageLength = int32_t(std::min<int64_t>(Lines(), INT32_MAX));
        info.SamplesPerPixel = colour ? 3 : 1;
        for (int c = 0; c < info.SamplesPerPixel; ++c)
            info.BitsPerSample[c] = int16_t(p.depth);
        info.BitsPerPixel = int16_t(p.depth * info.SamplesPerPixel);
        info.PixelType = colour ? 2 : p.depth == 1 ? 0 : 1;
        return TWAIN::TWRC_SUCCESS;
    }

    uint16_t Strip(TW_IMAGEMEMXFER& strip)
    {
        if (!m_page || !m_page->m_hasParameters || !strip.Memory.TheMem)
            return TWAIN::TWRC_FAILURE;
        const int64_t rowBytes = RowBytes();
        if (rowBytes <= 0 || int64_t(strip.Memory.Length) < rowBytes)
            return TWAIN::TWRC_FAILURE;
        const int64_t rowsPerStrip = int64_t(strip.Memory.Length) / rowBytes;
        // Waits for a full strip or the end of the page. A buffer of 262144 bytes at 2550 per row
        // takes 102 rows.
        saneWaitFor([&] { return m_page->m_finished || RowsReady() >= m_nextRow + rowsPerStrip; });
        if (m_page->m_finished && m_page->m_status != SANE_STATUS_GOOD)
            return m_page->m_status == SANE_STATUS_CANCELLED ? TWAIN::TWRC_CANCEL : TWAIN::TWRC_FAILURE;
        // Zero rows are a valid answer: when the last row was handed out before the page's end was
        // known, the next strip is empty and reports done.
        const int64_t rows
            = std::max<int64_t>(0, std::min({rowsPerStrip, RowsReady() - m_nextRow, Lines() - m_nextRow}));
        const SANE_Parameters& p = m_page->m_parameters;
        const char* from = m_page->m_frames[0].constData() + m_nextRow * rowBytes;
        std::memcpy(strip.Memory.TheMem, from, size_t(rows * rowBytes));
        // SANE's line art has 1 for black; the strips carry 1 for white.
        if (p.depth == 1 && p.format == SANE_FRAME_GRAY)
            for (int64_t i = 0; i < rows * rowBytes; ++i)
                strip.Memory.TheMem[i] = static_cast<unsigned char>(~strip.Memory.TheMem[i]);
        strip.Compression = 0;
        strip.BytesPerRow = uint32_t(rowBytes);
        strip.Columns = uint32_t(p.pixels_per_line);
        strip.Rows = uint32_t(rows);
        strip.XOffset = 0;
        strip.YOffset = uint32_t(m_nextRow);
        strip.BytesWritten = uint32_t(rows * rowBytes);
        m_nextRow += rows;
        // A device that sends fewer rows than it announced leaves the rest
        // of the picture blank.
        const bool complete = m_page->m_finished && (m_nextRow >= Lines() || m_nextRow >= RowsReady());
        return complete ? TWAIN::TWRC_XFERDONE : TWAIN::TWRC_SUCCESS;
    }

    uint16_t EndTransfer(TW_PENDINGXFERS& pending)
    {
        const bool wasComplete = m_page && m_page->m_finished && m_page->m_status == SANE_STATUS_GOOD;
        m_page.reset();
        pending.Count = 0;
        // A feeder goes on while it has paper: the next page starts now, and
        // says whether there is one.
        if (wasComplete && FromFeeder() && ++m_pagesThisPress < kSaneMaxFeederPages) {
            // The count goes up after a finished feeder page, so a press yields at most 1000
            // pages.
            m_page = std::make_unique<UT_TWAINSanePage>(m_handle);
            m_nextRow = 0;
            // An empty feeder makes sane_start fail, and the page ends without parameters.
            saneWaitFor([this] { return m_page->m_hasParameters || m_page->m_finished; });
            if (m_page->m_hasParameters) {
                // More pages, number unknown; the connection goes on with a Count other than zero.
                pending.Count = -1;
                return TWAIN::TWRC_SUCCESS;
            }
            m_page.reset();
        }
        // SANE wants a scan closed with sane_cancel even after a good end.
        if (m_handle)
            sane_cancel(m_handle);
        m_pagesThisPress = 0;
        SetBusy(false);
        return TWAIN::TWRC_SUCCESS;
    }

    void SetBusy(bool busy)
    {
        if (m_dialog)
            m_dialog->SetBusy(busy);
    }
};

UT_TWAINSane::UT_TWAINSane()
    : m_impl(std::make_unique<Impl>())
{ }

UT_TWAINSane::~UT_TWAINSane()
{
    // The page's thread and the window's fields use the handle, so both go before sane_close, and
    // sane_exit comes last.
    m_impl->m_page.reset();
    m_impl->m_dialog.reset();
    if (m_impl->m_handle)
        sane_close(m_impl->m_handle);
    if (m_impl->m_initialised)
        sane_exit();
}

QDialog* UT_TWAINSane::GetOptionsDialog() const
{
    return m_impl->m_dialog.get();
}

// The checks go from outer to inner state: opening the manager is accepted first, the next group
// needs the library initialised, and what follows the handle check needs an open source. A message
// no branch takes is answered with failure.
uint16_t UT_TWAINSane::Entry(
    TW_IDENTITY* origin, TW_IDENTITY*, uint32_t group, uint16_t dataType, uint16_t message, void* data)
{
    Impl& d = *m_impl;
    using namespace TWAIN;
    if (origin)
        d.m_application = *origin;
    if (group == DG_CONTROL && dataType == DAT_PARENT && message == MSG_OPENDSM) {
        if (!d.m_initialised) {
            SANE_Int version = 0;
            if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
                return TWRC_FAILURE;
            d.m_initialised = true;
            d.m_listed = false;
        }
        return TWRC_SUCCESS;
    }
    if (!d.m_initialised)
        return TWRC_FAILURE;
    if (group == DG_CONTROL && dataType == DAT_PARENT && message == MSG_CLOSEDSM) {
        // sane_exit would pull the library from under an open handle.
        if (d.m_handle)
            return TWRC_FAILURE;
        sane_exit();
        d.m_initialised = false;
        d.m_listed = false;
        // The callback has to be registered again after the manager is reopened.
        d.m_callback = TW_CALLBACK();
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dataType == DAT_CALLBACK && message == MSG_REGISTER_CALLBACK && data) {
        d.m_callback = *static_cast<TW_CALLBACK*>(data);
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dataType == DAT_IDENTITY && message == MSG_USERSELECT && data) {
        // Modal from the start: it shows while the search runs.
        UT_TWAINSourceChooser chooser;
        chooser.setWindowModality(Qt::ApplicationModal);
        chooser.show();
        // A choice forces a new search, so a scanner just plugged in can show up.
        d.m_listed = false;
        d.ListDevices();
        chooser.SetDevices(d.m_deviceLabels, d.IndexOf(d.m_source));
        if (chooser.exec() != QDialog::Accepted || chooser.GetChosen() < 0)
            return TWRC_CANCEL;
        *static_cast<TW_IDENTITY*>(data) = d.IdentityOf(chooser.GetChosen());
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dataType == DAT_IDENTITY && message == MSG_OPENDS && data) {
        if (d.m_handle)
            return TWRC_FAILURE;
        // The source may be opened without a choice, and IndexOf needs the list.
        d.ListDevices();
        auto* identity = static_cast<TW_IDENTITY*>(data);
        const int index = d.IndexOf(*identity);
        if (index < 0)
            return TWRC_FAILURE;
        if (sane_open(d.m_deviceNames[size_t(index)].constData(), &d.m_handle) != SANE_STATUS_GOOD) {
            // Null is what marks the source as closed, whatever the failed call left here.
            d.m_handle = nullptr;
            return TWRC_FAILURE;
        }
        *identity = d.IdentityOf(index);
        d.m_source = *identity;
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dataType == DAT_IDENTITY && message == MSG_CLOSEDS) {
        if (!d.m_handle)
            return TWRC_FAILURE;
        d.m_page.reset();
        d.m_dialog.reset();
        sane_close(d.m_handle);
        d.m_handle = nullptr;
        return TWRC_SUCCESS;
    }
    if (!d.m_handle)
        return TWRC_FAILURE;
    if (group == DG_CONTROL && dataType == DAT_USERINTERFACE && message == MSG_ENABLEDS) {
        if (d.m_dialog)
            return TWRC_FAILURE;
        // Both buttons only report: the connection acts from its event loop.
        d.m_dialog = std::make_unique<UT_TWAINOptionsDialog>(
            d.m_handle, [&d] { d.Notify(MSG_XFERREADY); }, [&d] { d.Notify(MSG_CLOSEDSREQ); });
        d.m_dialog->setWindowModality(Qt::ApplicationModal);
        d.m_dialog->show();
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dataType == DAT_USERINTERFACE && message == MSG_DISABLEDS) {
        if (!d.m_dialog)
            return TWRC_FAILURE;
        // Stops a page still being read before the window goes. m_dialog is null at once, so the
        // source can be enabled again.
        d.m_page.reset();
        d.m_dialog->hide();
        // It may be in the middle of one of its own signals.
        d.m_dialog.release()->deleteLater();
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dataType == DAT_SETUPMEMXFER && message == MSG_GET && data) {
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        SANE_Parameters p {};
        // Three times the line length leaves room for a three-pass row, since the scan has not
        // started yet.
        const int64_t row = sane_get_parameters(d.m_handle, &p) == SANE_STATUS_GOOD ? 3 * int64_t(p.bytes_per_line) : 0;
        setup->MinBufSize = uint32_t(std::max<int64_t>(row, 1));
        // 2550 bytes per line give a row of 7650 and 16 rows of 122400, which is raised to 262144;
        // unknown parameters end at the same minimum.
        setup->Preferred = uint32_t(std::clamp<int64_t>(16 * row, 256 * 1024, 16 << 20));
        setup->MaxBufSize = 64u << 20;
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && dataType == DAT_IMAGEINFO && message == MSG_GET && data)
        return d.ImageInfo(*static_cast<TW_IMAGEINFO*>(data));
    if (group == DG_IMAGE && dataType == DAT_IMAGEMEMXFER && message == MSG_GET && data)
        return d.Strip(*static_cast<TW_IMAGEMEMXFER*>(data));
    if (group == DG_CONTROL && dataType == DAT_PENDINGXFERS && message == MSG_ENDXFER && data)
        return d.EndTransfer(*static_cast<TW_PENDINGXFERS*>(data));
    if (group == DG_CONTROL && dataType == DAT_PENDINGXFERS && message == MSG_RESET && data) {
        // Dropping the page joins its thread; sane_cancel then also ends a feeder batch whose last
        // page had finished.
        d.m_page.reset();
        sane_cancel(d.m_handle);
        d.m_pagesThisPress = 0;
        d.SetBusy(false);
        static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

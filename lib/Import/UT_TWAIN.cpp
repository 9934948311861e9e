/*
 * Drives a scanner session as a state machine over a data source manager: an operation checks
 * m_state, sends a message through Call and moves the state on when the manager answers success.
 * enableDS blocks in a nested event loop while the source's window is open. The manager reports
 * button presses to TWAIN_callback, which queues xferReady or closeRequest into that loop.
 * xferReady repeats TransferOneImage, which gathers strips into a bitmap with CopyImageData and
 * passes it to the listener. disableDS ends the loop, and the destructor takes the state back down
 * step by step.
 */
#include "UT_TWAIN.h"

#include "BM_PixelMap.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_TWAINListener.h"
#include "UT_TWAINManager.h"
#include "UT_TWAINSane.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcTwain, "pellar.scan", QtWarningMsg)

UT_TWAINManager* g_twainManager = nullptr;

UT_TWAINManager& twainManager()
{
    if (g_twainManager)
        return *g_twainManager;
    static UT_TWAINSane sane;
    return sane;
}

// Writes a length byte followed by at most 32 bytes of text and zeroes the rest: "1.0" gives 3,
// '1', '.', '0'. Null text gives length 0.
void twainSetPascal(TW_STR32& out, const char* text)
{
    const size_t n = std::min<size_t>(text ? std::strlen(text) : 0, 32);
    std::memset(out, 0, sizeof(out));
    out[0] = char(n);
    if (n)
        std::memcpy(out + 1, text, n);
}

// A strip's buffer may be shorter than its rows say.
uint32_t twainRowsInBuffer(const TW_IMAGEMEMXFER& strip)
{
    // All ones is the mark TransferOneImage puts in before the call, so a field still holding it
    // was not filled in. A row size of zero must also stop here, before the division below.
    if (strip.BytesPerRow == 0 || strip.BytesPerRow == 0xFFFFFFFFu || strip.Rows == 0xFFFFFFFFu)
        return 0;
    uint32_t rows = strip.Rows;
    // A Length of 1000 with 300 bytes per row holds three whole rows, even if Rows says 5.
    if (strip.Memory.Length != 0xFFFFFFFFu)
        rows = std::min<uint32_t>(rows, strip.Memory.Length / strip.BytesPerRow);
    return rows;
}

uint8_t twainHigh(const unsigned char* sample)
{
    uint16_t v;
    std::memcpy(&v, sample, 2);
    return uint8_t(v >> 8);
}

} // namespace

UT_TWAIN* UT_TWAIN::s_instance = nullptr;

UT_TWAIN* UT_TWAIN::CreateInstance()
{
    if (s_instance)
        return s_instance;
    auto* connection = new UT_TWAIN("Pellar", "Doodlet", "Doodlet Mac", "1.0", 1, 0);
    // TWAIN_callback finds the connection through s_instance, so it is set before the callback is
    // registered. registerCallback also opens the manager, which takes a new connection from state
    // 2 to 3.
    s_instance = connection;
    connection->registerCallback(&UT_TWAIN::TWAIN_callback, reinterpret_cast<uintptr_t>(connection));
    return connection;
}

void UT_TWAIN::SetManager(UT_TWAINManager* manager)
{
    g_twainManager = manager;
}

UT_TWAIN::UT_TWAIN(const char* manufacturer, const char* productFamily, const char* productName,
    const char* versionInfo, uint16_t majorVersion, uint16_t minorVersion)
    : m_manager(&twainManager())
{
    m_application.Id = 1;
    m_application.Version.MajorNum = majorVersion;
    m_application.Version.MinorNum = minorVersion;
    m_application.Version.Language = 13;
    m_application.Version.Country = 1;
    twainSetPascal(m_application.Version.Info, versionInfo);
    m_application.ProtocolMajor = 1;
    m_application.ProtocolMinor = 9;
    m_application.SupportedGroups = TWAIN::DG_CONTROL | TWAIN::DG_IMAGE;
    twainSetPascal(m_application.Manufacturer, manufacturer);
    twainSetPascal(m_application.ProductFamily, productFamily);
    twainSetPascal(m_application.ProductName, productName);
}

// From state 6 the messages are reset, disable, close source and close manager, and the state goes
// 5, 4, 3, 2. If disabling or closing fails, the state stays where it is and the steps below are
// skipped.
UT_TWAIN::~UT_TWAIN()
{
    if (m_state > 5) {
        TW_PENDINGXFERS pending;
        Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_PENDINGXFERS, TWAIN::MSG_RESET, &pending);
        m_state = 5;
    }
    if (m_state == 5)
        disableDS();
    if (m_state == 4 && Call(nullptr, TWAIN::DG_CONTROL, TWAIN::DAT_IDENTITY, TWAIN::MSG_CLOSEDS, &m_source) == 0)
        m_state = 3;
    if (m_state == 3
        && Call(nullptr, TWAIN::DG_CONTROL, TWAIN::DAT_PARENT, TWAIN::MSG_CLOSEDSM, m_parent ? &m_parent : nullptr)
            == 0)
        m_state = 2;
    if (s_instance == this)
        s_instance = nullptr;
}

uint16_t UT_TWAIN::Call(TW_IDENTITY* destination, uint32_t group, uint16_t dataType, uint16_t message, void* data)
{
    return m_manager->Entry(&m_application, destination, group, dataType, message, data);
}

bool UT_TWAIN::OpenManager(uint16_t& code)
{
    code = TWAIN::TWRC_FAILURE;
    if (m_state < 2)
        return false;
    if (m_state == 2) {
        code = Call(nullptr, TWAIN::DG_CONTROL, TWAIN::DAT_PARENT, TWAIN::MSG_OPENDSM, m_parent ? &m_parent : nullptr);
        if (code != TWAIN::TWRC_SUCCESS)
            return false;
        m_state = 3;
    }
    code = TWAIN::TWRC_SUCCESS;
    return true;
}

int UT_TWAIN::registerCallback(TWAIN_Callback procedure, uintptr_t reference)
{
    uint16_t code;
    if (!OpenManager(code))
        return -1;
    TW_CALLBACK callback;
    callback.CallBackProc = procedure;
    callback.RefCon = reference;
    return Call(nullptr, TWAIN::DG_CONTROL, TWAIN::DAT_CALLBACK, TWAIN::MSG_REGISTER_CALLBACK, &callback);
}

int UT_TWAIN::selectDS()
{
    uint16_t code;
    if (!OpenManager(code))
        return m_state < 2 ? -1 : code;
    TW_IDENTITY chosen;
    code = Call(nullptr, TWAIN::DG_CONTROL, TWAIN::DAT_IDENTITY, TWAIN::MSG_USERSELECT, &chosen);
    if (code == TWAIN::TWRC_SUCCESS)
        m_source = chosen;
    return code;
}

int UT_TWAIN::openDS()
{
    uint16_t code;
    if (!OpenManager(code) || m_state != 3)
        return -1;
    // m_source goes in and may come back changed: UT_TWAINSane takes its first device for an Id of
    // 0 and writes that device's identity here.
    code = Call(nullptr, TWAIN::DG_CONTROL, TWAIN::DAT_IDENTITY, TWAIN::MSG_OPENDS, &m_source);
    if (code == TWAIN::TWRC_SUCCESS)
        m_state = 4;
    return code;
}

int UT_TWAIN::enableDS(UT_TWAINListener* listener)
{
    if (m_state <= 3 && openDS() != 0)
        return -1;
    if (m_state != 4)
        return -1;
    m_listener = listener;
    TW_USERINTERFACE ui;
    ui.ShowUI = 1;
    ui.ModalUI = 1;
    ui.hParent = m_parent;
    const uint16_t code = Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_USERINTERFACE, TWAIN::MSG_ENABLEDS, &ui);
    if (code == TWAIN::TWRC_SUCCESS) {
        m_state = 5;
        if (m_listener)
            m_listener->Start();
        // The source's window is application-modal; the session runs from
        // this loop until the source is disabled.
        QEventLoop loop;
        m_modalLoop = &loop;
        // Start may already have disabled the source. A quit before exec has no effect, so
        // entering the loop then would leave nothing to end it.
        if (m_state > 4)
            loop.exec();
        m_modalLoop = nullptr;
    }
    m_listener = nullptr;
    return code;
}

int UT_TWAIN::disableDS()
{
    if (m_state != 5)
        return -1;
    TW_USERINTERFACE ui;
    const uint16_t code = Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_USERINTERFACE, TWAIN::MSG_DISABLEDS, &ui);
    if (code == TWAIN::TWRC_SUCCESS) {
        m_state = 4;
        if (m_modalLoop)
            m_modalLoop->quit();
    }
    return code;
}

// Called from within the manager, for instance from a button handler of its window, so the work is
// queued instead of done here: closing the source takes that window down. With the connection as
// context, Qt drops a queued call if the connection is deleted first. Messages in state 4 or lower
// are ignored.
uint16_t UT_TWAIN::TWAIN_callback(TW_IDENTITY*, TW_IDENTITY*, uint32_t, uint16_t, uint16_t message, char*)
{
    UT_TWAIN* connection = s_instance;
    if (!connection || connection->m_state <= 4)
        return TWAIN::TWRC_SUCCESS;
    if (message == TWAIN::MSG_XFERREADY)
        QTimer::singleShot(0, connection, &UT_TWAIN::xferReady);
    else if (message == TWAIN::MSG_CLOSEDSREQ)
        QTimer::singleShot(0, connection, &UT_TWAIN::closeRequest);
    return TWAIN::TWRC_SUCCESS;
}

// Runs inside the loop of enableDS. The quit from disableDS takes effect after this slot returns,
// so the listener gets End before enableDS returns.
void UT_TWAIN::closeRequest()
{
    try {
        disableDS();
        if (UT_TWAINListener* listener = m_listener) {
            // Cleared before End so that a nested close cannot call End twice.
            m_listener = nullptr;
            listener->End();
        }
    } catch (const std::exception& e) {
        qCWarning(lcTwain) << "closing the scanner failed:" << e.what();
    } catch (...) {
        qCWarning(lcTwain) << "closing the scanner failed";
    }
}

void UT_TWAIN::xferReady()
{
    // A second press queued while a transfer runs, or one that arrives after the source was
    // disabled, is dropped here.
    if (m_state != 5)
        return;
    try {
        m_state = 6;
        // TransferOneImage leaves state 6 in place when another image is pending and moves to a
        // lower one otherwise, which ends the loop.
        while (m_state == 6)
            TransferOneImage();
    } catch (const std::exception& e) {
        qCWarning(lcTwain) << "the scan stopped:" << e.what();
        TW_PENDINGXFERS pending;
        Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_PENDINGXFERS, TWAIN::MSG_RESET, &pending);
        m_state = 5;
    } catch (...) {
        TW_PENDINGXFERS pending;
        Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_PENDINGXFERS, TWAIN::MSG_RESET, &pending);
        m_state = 5;
    }
}

namespace {

// A wish for grey wins over the source's format. Otherwise one sample of 8 or 16 bits gives a grey
// bitmap, one bit a 1-bit bitmap, and three samples of 8 or 16 bits an RGB bitmap; CopyImageData
// reduces 16 bits to 8. Null, for an empty size or another layout, makes the caller drop the
// image.
std::unique_ptr<BM_UncompressedBitmap> twainCreateBitmap(const TW_IMAGEINFO& info, bool wantsGrey)
{
    if (info.ImageWidth <= 0 || info.ImageLength <= 0)
        return nullptr;
    const unsigned w = unsigned(info.ImageWidth), h = unsigned(info.ImageLength);
    const int spp = info.SamplesPerPixel, bpp = info.BitsPerPixel, bps = info.BitsPerSample[0];
    if (wantsGrey || (spp == 1 && (bpp == 8 || bpp == 16)))
        return std::make_unique<BM_PixelMap<BM_PixelGray8>>(w, h);
    if (spp == 1 && bpp == 1)
        return std::make_unique<BM_PixelMap<BM_Pixel1>>(w, h);
    if (spp == 3 && ((bpp == 24 && bps == 8) || (bpp == 48 && bps == 16)))
        return std::make_unique<BM_PixelMap<BM_PixelRgb24>>(w, h);
    return nullptr;
}

} // namespace

void UT_TWAIN::TransferOneImage()
{
    TW_SETUPMEMXFER setup;
    TW_IMAGEINFO info;
    if (Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_SETUPMEMXFER, TWAIN::MSG_GET, &setup) != TWAIN::TWRC_SUCCESS
        || Call(&m_source, TWAIN::DG_IMAGE, TWAIN::DAT_IMAGEINFO, TWAIN::MSG_GET, &info) != TWAIN::TWRC_SUCCESS) {
        // disableDS acts in state 5 alone, so the state is lowered first. This ends the whole
        // session, not just the image.
        m_state = 5;
        disableDS();
        // The listener closes what it opened in Start (an undo group).
        if (UT_TWAINListener* listener = m_listener) {
            m_listener = nullptr;
            listener->End();
        }
        return;
    }

    std::unique_ptr<BM_UncompressedBitmap> bitmap;
    std::vector<unsigned char> buffer;
    // A buffer of at least one row, at most 64 MiB.
    const uint32_t preferred
        = std::clamp<uint32_t>(setup.Preferred ? setup.Preferred : setup.MaxBufSize, 1u, 64u << 20);
    try {
        bitmap = twainCreateBitmap(info, m_listener && m_listener->Wants8bitGrayScale());
        if (bitmap)
            buffer.resize(preferred);
    } catch (const std::bad_alloc&) {
        // A null bitmap is the sign for the code below to skip the strips; the transfer is still
        // ended and reset with the source.
        bitmap.reset();
        UT_ErrorMessage(UT_LoadString(UT_String(u"IDS_OUT_OF_MEM_SCAN"), "UT_Strings"));
    }

    uint16_t last = TWAIN::TWRC_FAILURE;
    if (bitmap) {
        m_state = 7;
        // A device that never says it is done must not keep us here.
        const uint64_t maxStrips = 2 * uint64_t(info.ImageLength) + 16;
        uint64_t strips = 0;
        do {
            TW_IMAGEMEMXFER strip;
            strip.Compression = 0xFFFF;
            strip.BytesPerRow = strip.Columns = strip.Rows = strip.XOffset = strip.YOffset = strip.BytesWritten
                = 0xFFFFFFFFu;
            strip.Memory.Flags = TWAIN::TWMF_APPOWNS | TWAIN::TWMF_POINTER;
            strip.Memory.Length = preferred;
            strip.Memory.TheMem = buffer.data();
            last = Call(&m_source, TWAIN::DG_IMAGE, TWAIN::DAT_IMAGEMEMXFER, TWAIN::MSG_GET, &strip);
            // The strip that comes with TWRC_XFERDONE can carry rows too. The buffer is reused, so
            // they are copied before the next call.
            if (last == TWAIN::TWRC_SUCCESS || last == TWAIN::TWRC_XFERDONE)
                CopyImageData(info, strip, bitmap.get(), buffer.data());
            if (++strips > maxStrips && last == TWAIN::TWRC_SUCCESS)
                last = TWAIN::TWRC_FAILURE;
        } while (last == TWAIN::TWRC_SUCCESS);
        m_state = 6;
    }

    TW_PENDINGXFERS pending;
    const uint16_t ended = Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_PENDINGXFERS, TWAIN::MSG_ENDXFER, &pending);
    if (last != TWAIN::TWRC_XFERDONE || !bitmap) {
        TW_PENDINGXFERS dropped;
        Call(&m_source, TWAIN::DG_CONTROL, TWAIN::DAT_PENDINGXFERS, TWAIN::MSG_RESET, &dropped);
        m_state = 5;
        return;
    }
    // release passes the bitmap to the listener to own; without a listener, or after a failed end,
    // it is freed here.
    if (ended == TWAIN::TWRC_SUCCESS && m_listener)
        m_listener->AddImage(bitmap.release());
    // A Count of -1 means more images of unknown number, so just zero ends the loop in xferReady.
    if (pending.Count == 0)
        m_state = 5;
}

// The conversion depends on the bitmap's type and the source's layout; a pair that no branch
// handles leaves the bitmap's rows as they were.
void UT_TWAIN::CopyImageData(
    const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& strip, BM_UncompressedBitmap* bitmap, unsigned char* buffer)
{
    if (!bitmap || !buffer || info.ImageWidth <= 0)
        return;
    const uint32_t rows = twainRowsInBuffer(strip);
    if (rows == 0 || strip.YOffset >= bitmap->GetHeight())
        return;
    BM_Bitmap::BufferRef ref;
    bitmap->GetRef(ref, true);
    unsigned char* start = bitmap->GetBufferStart();
    if (!start)
        return;
    const bool grey = dynamic_cast<BM_PixelMap<BM_PixelGray8>*>(bitmap) != nullptr;
    const int spp = info.SamplesPerPixel, bpp = info.BitsPerPixel, bps = info.BitsPerSample[0];
    const size_t inRow = strip.BytesPerRow;
    const size_t outRow = bitmap->GetBytesPerRow();
    const size_t width = std::min<size_t>(size_t(info.ImageWidth), bitmap->GetWidth());
    const uint32_t last = std::min<uint32_t>(bitmap->GetHeight() - strip.YOffset, rows);

    for (uint32_t r = 0; r < last; ++r) {
        const unsigned char* in = buffer + size_t(r) * inRow;
        unsigned char* out = start + size_t(strip.YOffset + r) * outRow;
        if (grey && spp == 1 && bpp == 1) {
            // The leftmost pixel is the highest bit: 0xA0 becomes 255, 0, 255 and five zeros.
            const size_t n = std::min({width, inRow * 8, outRow});
            for (size_t x = 0; x < n; ++x)
                out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        } else if (grey && spp == 3 && bpp == 24 && bps == 8) {
            // Grey is the brightest of the three channels: 10, 200, 30 becomes 200.
            const size_t n = std::min({width, inRow / 3, outRow});
            for (size_t x = 0; x < n; ++x)
                out[x] = std::max({in[3 * x], in[3 * x + 1], in[3 * x + 2]});
        } else if (grey && spp == 3 && bpp == 48 && bps == 16) {
            const size_t n = std::min({width, inRow / 6, outRow});
            for (size_t x = 0; x < n; ++x)
                out[x] = std::max({twainHigh(in + 6 * x), twainHigh(in + 6 * x + 2), twainHigh(in + 6 * x + 4)});
        } else if (spp == 1 && bpp == 16) {
            const size_t n = std::min({width, inRow / 2, outRow});
            for (size_t x = 0; x < n; ++x)
                out[x] = twainHigh(in + 2 * x);
        } else if (!grey && spp == 3 && bpp == 48 && bps == 16) {
            const size_t n = std::min({width * 3, inRow / 2, outRow});
            for (size_t i = 0; i < n; ++i)
                out[i] = twainHigh(in + 2 * i);
        } else if ((spp == 1 && (bpp == 8 || (!grey && bpp == 1))) || (!grey && spp == 3 && bpp == 24 && bps == 8)) {
            // The layouts match, so whole rows are copied; the shorter row length rules because
            // the two may pad differently.
            std::memcpy(out, in, std::min(inRow, outRow));
        }
    }
}

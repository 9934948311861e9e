/*
 * Carries a driver's session object to Qt callers: property access, previews and captures become
 * calls with parameter sets and pixel buffers, and results come back as return values and signals.
 * When the driver answers at once, preview() and capture() deliver the image themselves; when it
 * reports "async", the result arrives later through sessionCapture(). That path queues captures
 * that arrive during a hand-out, and sessionCaptureDelayed() sends them from the event loop.
 * Receivers may delete the session inside a signal, so the capture code watches the object with a
 * QPointer before it touches members again.
 */
#include "IMA_Session.h"

#include "IMA_ParametersImpl.h"
#include "IMA_PixelData_QImage.h"
#include "IMA_SessionInterface.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Queued captures are handed out this long after the delivery that found
// them waiting, from the event loop rather than inside that delivery.
constexpr int kImaSessionHandOutDelayMs = 55;
constexpr double kImaSessionNextPageStatus = 0.01;

// A buffer for one image: the session's reference is taken at once.
IMA_PixelData_QImage* imaSessionNewBuffer(IMA_SessionInterface* session)
{
    // The count goes from 0 to 1 here, so each caller must end with one decRef(). A driver that
    // keeps the buffer longer needs a reference of its own.
    auto* buffer = new IMA_PixelData_QImage(session);
    buffer->incRef();
    return buffer;
}

} // namespace

IMA_SessionPendingCapture::IMA_SessionPendingCapture(const IMA_Parameters* result, IMA_PixelData* buffer)
    : m_result(result ? result->clone(false) : nullptr)
    , m_buffer(buffer)
{
    // The delivering side may drop its reference as soon as the delivery returns, long before the
    // queue reaches this capture.
    if (m_buffer)
        m_buffer->incRef();
}

IMA_SessionPendingCapture::~IMA_SessionPendingCapture()
{
    if (m_buffer)
        m_buffer->decRef();
}

IMA_Session::IMA_Session(IMA_DeviceDriver* driver, IMA_Device* device, IMA_SessionInterface* session, QObject* parent)
    : QObject(parent)
    , m_driver(driver)
    , m_device(device)
    , m_session(session)
{ }

IMA_Session::~IMA_Session()
{
    // The driver's session object goes before the queued captures release their buffers, so its
    // teardown still runs with those references held.
    m_session.reset();
    m_pending.clear();
}

QVariant IMA_Session::sessionProperty(QString propertyName) const
{
    if (!m_session)
        return QVariant();
    // One set names the wanted property and the driver answers into another. A name it leaves out
    // gives an invalid QVariant, which the typed getters turn into 0, false or an empty string.
    const IMA_ParametersImpl in = IMA_ParametersImpl::naming(propertyName);
    IMA_ParametersImpl out;
    m_session->readProperties(&in, &out);
    return out.values().value(propertyName);
}

bool IMA_Session::setSessionProperty(QString propertyName, QVariant newValue)
{
    if (!m_session)
        return false;
    IMA_ParametersImpl in = IMA_ParametersImpl::naming(propertyName);
    in.setValue(propertyName, newValue);
    IMA_ParametersImpl out;
    m_session->writeProperties(&in, &out);
    // No status at all is no success either.
    bool ok = false;
    // The status stands under the property's own name: 0 gives true, -1 gives false, and text that
    // is no number leaves ok false.
    const long long status = out.value(propertyName).toLongLong(&ok);
    return ok && status >= 0;
}

QStringList IMA_Session::sessionPropertyList() const
{
    IMA_ParametersImpl out;
    if (!m_session || !m_session->listProperties(&out))
        return {};
    return out.propertyNames();
}

int IMA_Session::maxWidthPixel() const
{
    return sessionProperty(QStringLiteral("max_width_px")).toInt();
}

int IMA_Session::maxHeightPixel() const
{
    return sessionProperty(QStringLiteral("max_height_px")).toInt();
}

int IMA_Session::maxDepth() const
{
    return sessionProperty(QStringLiteral("max_depth")).toInt();
}

double IMA_Session::resolution() const
{
    return sessionProperty(QStringLiteral("resolution")).toDouble();
}

void IMA_Session::setResolution(double resolution)
{
    setSessionProperty(QStringLiteral("resolution"), QVariant(resolution));
}

QString IMA_Session::resolutionScale() const
{
    return sessionProperty(QStringLiteral("resolution_scale")).toString();
}

double IMA_Session::defaultPreviewResolution() const
{
    return sessionProperty(QStringLiteral("default_preview_resolution")).toDouble();
}

double IMA_Session::defaultCaptureResolution() const
{
    return sessionProperty(QStringLiteral("default_capture_resolution")).toDouble();
}

QString IMA_Session::source() const
{
    return sessionProperty(QStringLiteral("source")).toString();
}

void IMA_Session::setSource(const QString& source)
{
    setSessionProperty(QStringLiteral("source"), QVariant(source));
}

QStringList IMA_Session::sources() const
{
    const QVariant v = sessionProperty(QStringLiteral("sources"));
    if (!v.isValid())
        return {};
    // toList() converts a string list too, so both kinds share the loop. A single plain value
    // falls through and becomes a list of one.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        QStringList list;
        for (const QVariant& element : v.toList())
            list.append(element.toString());
        return list;
    }
    return {v.toString()};
}

double IMA_Session::maxFps() const
{
    return sessionProperty(QStringLiteral("max_fps")).toDouble();
}

bool IMA_Session::hasPropertiesDialog() const
{
    return sessionProperty(QStringLiteral("has_properties_dialog")).toBool();
}

QSize IMA_Session::imageSize() const
{
    // Without an answer the map is empty and the size comes out as 0 by 0, not as the -1 by -1 of
    // a default QSize.
    const QVariantMap pair = sessionProperty(QStringLiteral("size_px")).toMap();
    return QSize(int(pair.value(QStringLiteral("pair_first")).toULongLong()),
        int(pair.value(QStringLiteral("pair_second")).toULongLong()));
}

void IMA_Session::setImageSize(const QSize& size)
{
    QVariantMap pair;
    pair.insert(QStringLiteral("pair_first"), QVariant(size.width()));
    pair.insert(QStringLiteral("pair_second"), QVariant(size.height()));
    setSessionProperty(QStringLiteral("size_px"), QVariant(pair));
}

bool IMA_Session::sourceIsFeeder() const
{
    return sessionProperty(QStringLiteral("source_is_feeder")).toBool();
}

bool IMA_Session::previewTriggerUI() const
{
    return sessionProperty(QStringLiteral("preview_trigger_ui")).toBool();
}

bool IMA_Session::captureTriggerUI() const
{
    return sessionProperty(QStringLiteral("capture_trigger_ui")).toBool();
}

bool IMA_Session::startPreviewing(double fps)
{
    if (!m_session)
        return false;
    IMA_PixelData_QImage* buffer = imaSessionNewBuffer(m_session.get());
    IMA_ParametersImpl in;
    in.setDouble("frequence", fps);
    IMA_ParametersImpl out;
    const bool started = m_session->startPreviewing(&in, &out, buffer);
    // The session lets go as soon as the driver has been asked; from here the buffer lives only by
    // references taken elsewhere.
    buffer->decRef();
    return started;
}

bool IMA_Session::stopPreviewing()
{
    return m_session && m_session->stopPreviewing(nullptr, nullptr);
}

QImage IMA_Session::preview(bool sendSignal, bool async)
{
    if (!m_session)
        return QImage();
    IMA_PixelData_QImage* buffer = imaSessionNewBuffer(m_session.get());
    IMA_ParametersImpl in;
    in.setInteger("async", async ? 1 : 0);
    IMA_ParametersImpl out;
    m_session->preview(&in, &out, buffer);
    QImage result;
    // The driver's answer decides, not the async argument. When it is not 0 the returned image
    // stays null and no signal is sent here; the preview then comes as a type 1 delivery.
    if (out.getInteger("async") == 0) {
        result = buffer->image();
        if (sendSignal) {
            Q_EMIT previewed(static_cast<IMA_PixelData*>(buffer));
            Q_EMIT previewed(result);
        }
    }
    buffer->decRef();
    return result;
}

void IMA_Session::close()
{
    if (!m_session)
        return;
    IMA_ParametersImpl in;
    m_session->close(&in);
}

QImage IMA_Session::capture(bool sendSignal, bool async)
{
    // A receiver may close and delete the session from any of its signals.
    const QPointer<IMA_Session> alive(this);
    QImage result;
    // A cancel left from an earlier run is cleared before captureBegin(), so a receiver of that
    // signal can already cancel this run.
    m_cancelled = false;
    Q_EMIT captureBegin();
    // One pass per page. If the driver answers feeder_call_for_more with 1, 1, 0 and each page has
    // an image, there are three captures and two captureStatus() signals between them, and the
    // third page is returned.
    for (bool first = true; alive && !m_cancelled && m_session; first = false) {
        if (!first) {
            Q_EMIT captureStatus(kImaSessionNextPageStatus);
            // The loop condition was tested before the signal, and a receiver may have closed,
            // cancelled or deleted since.
            if (!alive || m_cancelled || !m_session)
                break;
        }
        IMA_PixelData_QImage* buffer = imaSessionNewBuffer(m_session.get());
        IMA_ParametersImpl in;
        in.setInteger("async", async ? 1 : 0);
        IMA_ParametersImpl out;
        m_session->capture(&in, &out, buffer);
        // Going by the answer covers a driver that turns asynchronous by itself. captureBegin()
        // has gone out by now, while captureEnd() is left to handOut().
        if (out.getInteger("async") != 0) {
            // The end comes with the delivered result.
            buffer->decRef();
            return QImage();
        }
        // cancelCapture() can run while the driver is still inside capture(). The page just read
        // is then dropped, and result keeps the one before it.
        if (m_cancelled) {
            buffer->decRef();
            break;
        }
        const QImage image = buffer->image();
        // A page that brings nothing ends the run as an empty feeder would.
        if (!first && image.isNull()) {
            buffer->decRef();
            break;
        }
        result = image;
        if (sendSignal) {
            Q_EMIT captured(static_cast<IMA_PixelData*>(buffer));
            if (alive)
                Q_EMIT captured(result);
        }
        // With the session gone only locals may be used: the buffer lives by the reference taken
        // above, and result is a local copy.
        if (!alive) {
            buffer->decRef();
            return result;
        }
        const bool more = out.getInteger("feeder_call_for_more") != 0;
        buffer->decRef();
        if (!more)
            break;
    }
    // Both signals need their own test, since a receiver of captureCancelled() may delete the
    // session before captureEnd().
    if (alive && m_cancelled)
        Q_EMIT captureCancelled();
    if (alive)
        Q_EMIT captureEnd();
    return result;
}

bool IMA_Session::cancelCapture()
{
    // Set before the driver is asked, so the run ends at its next check even if the driver refuses
    // to cancel.
    m_cancelled = true;
    return m_session && m_session->cancelCapture(nullptr, nullptr);
}

void IMA_Session::showPropertiesDialog(QWidget* parent)
{
    if (!m_session || !hasPropertiesDialog())
        return;
    // The driver gets the handle of a top-level window, so a child widget is replaced by the
    // window that holds it.
    QWidget* window = parent ? parent->window() : QApplication::activeWindow();
    m_session->showSettingsDialog(window ? window->winId() : WId(0));
}

IMA_DeviceDriver* IMA_Session::driver() const
{
    return m_driver;
}

IMA_Device* IMA_Session::device() const
{
    return m_device;
}

IMA_SessionInterface* IMA_Session::interfacePtr() const
{
    return m_session.get();
}

void IMA_Session::sessionCapture(const IMA_Parameters* result, IMA_PixelData* buffer, bool fromQueue)
{
    // A null result counts as type 0, a capture. Previews go out at once, past the queue and the
    // cancel flag; types other than 0 and 1 are dropped.
    const unsigned long long type = result ? result->getUInteger("type") : 0;
    if (type == 1) {
        if (buffer) {
            Q_EMIT previewed(buffer);
            if (auto* image = dynamic_cast<IMA_PixelData_QImage*>(buffer))
                Q_EMIT previewed(image->image());
        }
        return;
    }
    if (type != 0)
        return;
    // A new delivery also waits when older ones are queued, which keeps the order. Queued ones
    // skip that test: with A and B waiting, A is taken out first, and the remaining B would
    // otherwise send A to the back.
    if (m_delivering || (!fromQueue && !m_pending.empty())) {
        m_pending.push_back(std::make_unique<IMA_SessionPendingCapture>(result, buffer));
    } else if (!handOut(result, buffer)) {
        return; // the session went with the hand-out
    }
    // One timer serves the whole queue: three captures arriving during a single hand-out start it
    // once, and it then drains all three.
    if (!fromQueue && !m_pending.empty() && !m_handOutScheduled) {
        m_handOutScheduled = true;
        QTimer::singleShot(kImaSessionHandOutDelayMs, this, &IMA_Session::sessionCaptureDelayed);
    }
}

bool IMA_Session::handOut(const IMA_Parameters* result, IMA_PixelData* buffer)
{
    const QPointer<IMA_Session> alive(this);
    // Makes deliveries that arrive from inside a receiver queue up instead of nesting. The early
    // returns leave the flag alone because the object is gone by then.
    m_delivering = true;
    if (!m_cancelled && buffer) {
        Q_EMIT captured(buffer);
        if (!alive)
            return false;
        if (auto* image = dynamic_cast<IMA_PixelData_QImage*>(buffer))
            Q_EMIT captured(image->image());
        if (!alive)
            return false;
    }
    // A null result or a 0 marks the last page. The end is announced even when cancelling has held
    // back the image.
    if (!result || result->getUInteger("feeder_will_send_more") == 0) {
        if (m_cancelled)
            Q_EMIT captureCancelled();
        if (alive)
            Q_EMIT captureEnd();
        if (!alive)
            return false;
    }
    m_delivering = false;
    return true;
}

void IMA_Session::sessionCaptureDelayed()
{
    // Cleared before the queue is drained, so that a delivery queued meanwhile can start a timer
    // of its own.
    m_handOutScheduled = false;
    const QPointer<IMA_Session> alive(this);
    try {
        while (alive && !m_pending.empty()) {
            // Out of the queue before it is handed out, so that a delivery
            // arriving meanwhile queues behind it.
            std::unique_ptr<IMA_SessionPendingCapture> oldest = std::move(m_pending.front());
            m_pending.erase(m_pending.begin());
            sessionCapture(oldest->result(), oldest->buffer(), true);
        }
    } catch (...) {
        // Called from the event loop, which no failure of a receiver may reach;
        // what is still queued goes out with the next delivery.
        if (alive)
            m_delivering = false;
    }
}

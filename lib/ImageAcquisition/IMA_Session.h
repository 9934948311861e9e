/*
 * Declares the Qt face of one driver session and the record it keeps for a capture that has to
 * wait. The properties go through sessionProperty() and setSessionProperty(), so no device value
 * is cached and each read asks the driver again. Images leave through the paired previewed() and
 * captured() signals, whether a slot fetched them or sessionCapture() received them. The queue and
 * its flags have no lock, so calls and deliveries belong on the session's own thread.
 */
#pragma once

#include "IMA_Parameters.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class IMA_Device;
class IMA_DeviceDriver;
class IMA_PixelData;
class IMA_SessionInterface;
class QWidget;
// The slots return pointers to these forward-declared classes, and the generated meta-object code
// needs them complete. This includes their headers there and not in this one.
Q_MOC_INCLUDE("IMA_Device.h")
Q_MOC_INCLUDE("IMA_DeviceDriver.h")

// A delivered capture waiting for its turn: its own copy of the result and
// a reference on the buffer.
class IMA_SessionPendingCapture
{
public:
    IMA_SessionPendingCapture(const IMA_Parameters* result, IMA_PixelData* buffer);
    ~IMA_SessionPendingCapture();
    // A copied record would call decRef() a second time for a single reference.
    IMA_SessionPendingCapture(const IMA_SessionPendingCapture&) = delete;
    IMA_SessionPendingCapture& operator=(const IMA_SessionPendingCapture&) = delete;

    // Both pointers are lent, may be null and end with the record.
    const IMA_Parameters* result() const { return m_result.get(); }
    IMA_PixelData* buffer() const { return m_buffer; }

private:
    std::unique_ptr<IMA_Parameters> m_result;
    IMA_PixelData* m_buffer;
};

// One open session on a capture device, wrapping the driver's session
// object. Every image comes out both as the pixel buffer and as an image.
class IMA_Session : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int maxWidthPixel READ maxWidthPixel)
    Q_PROPERTY(int maxHeightPixel READ maxHeightPixel)
    Q_PROPERTY(int maxDepth READ maxDepth)
    Q_PROPERTY(double resolution READ resolution WRITE setResolution)
    Q_PROPERTY(QString resolutionScale READ resolutionScale)
    Q_PROPERTY(double defaultPreviewResolution READ defaultPreviewResolution)
    Q_PROPERTY(double defaultCaptureResolution READ defaultCaptureResolution)
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(QStringList sources READ sources)
    Q_PROPERTY(double maxFps READ maxFps)
    Q_PROPERTY(bool hasPropertiesDialog READ hasPropertiesDialog)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(bool sourceIsFeeder READ sourceIsFeeder)
    Q_PROPERTY(bool previewTriggerUI READ previewTriggerUI)
    Q_PROPERTY(bool captureTriggerUI READ captureTriggerUI)

public:
    // Takes ownership of the session object. Only a device creates sessions.
    IMA_Session(IMA_DeviceDriver* driver, IMA_Device* device, IMA_SessionInterface* session, QObject* parent);
    ~IMA_Session() override;

    int maxWidthPixel() const;
    int maxHeightPixel() const;
    int maxDepth() const;
    double resolution() const;
    void setResolution(double resolution);
    QString resolutionScale() const;
    double defaultPreviewResolution() const;
    double defaultCaptureResolution() const;
    QString source() const;
    void setSource(const QString& source);
    QStringList sources() const;
    double maxFps() const;
    bool hasPropertiesDialog() const;
    QSize imageSize() const;
    void setImageSize(const QSize& size);
    bool sourceIsFeeder() const;
    bool previewTriggerUI() const;
    bool captureTriggerUI() const;

    // A result the driver delivers later; the delivery path passes
    // fromQueue false. type 1 is a preview, 0 a capture.
    void sessionCapture(const IMA_Parameters* result, IMA_PixelData* buffer, bool fromQueue);

Q_SIGNALS:
    // The buffer is lent for the length of the signal; a receiver that keeps it must call
    // incRef().
    void previewed(IMA_PixelData* buffer);
    void previewed(QImage image);
    void previewStatus(double done);
    void captureBegin();
    void captured(IMA_PixelData* buffer);
    void captured(QImage image);
    // capture() sends a fixed 0.01 before each page after the first, so it announces a page and
    // does not measure progress.
    void captureStatus(double done);
    // captureEnd() follows this one as well, so a receiver can tidy up there alone.
    void captureCancelled();
    void captureEnd();
    void errorMessage(QString text1, QString text2);
    void warningMessage(QString text1, QString text2);
    void debugMessage(QString text1, QString text2);

public Q_SLOTS:
    QVariant sessionProperty(QString propertyName) const;
    bool setSessionProperty(QString propertyName, QVariant newValue);
    QStringList sessionPropertyList() const;
    bool startPreviewing(double fps = 8.0);
    bool stopPreviewing();
    QImage preview(bool sendSignal = true, bool async = false);
    // Asks the driver to close but keeps its session object until the destructor, so
    // interfacePtr() stays usable.
    void close();
    // Returns the last page of a run. Earlier pages are seen only through captured(), so
    // sendSignal false loses them.
    QImage capture(bool sendSignal = true, bool async = false);
    bool cancelCapture();
    void showPropertiesDialog(QWidget* parent = nullptr);
    IMA_DeviceDriver* driver() const;
    IMA_Device* device() const;
    IMA_SessionInterface* interfacePtr() const;

protected Q_SLOTS:
    void sessionCaptureDelayed();

private:
    // False when a receiver deleted the session meanwhile.
    bool handOut(const IMA_Parameters* result, IMA_PixelData* buffer);

    // Driver and device are borrowed; the destructor touches neither.
    IMA_DeviceDriver* m_driver;
    IMA_Device* m_device;
    std::unique_ptr<IMA_SessionInterface> m_session;
    // Only the start of capture() clears it, so late deliveries of a cancelled run are held back
    // too.
    bool m_cancelled = false;
    bool m_delivering = false;
    // Oldest first.
    std::vector<std::unique_ptr<IMA_SessionPendingCapture>> m_pending;
    // True from starting the timer until its slot runs.
    bool m_handOutScheduled = false;
};

/*
 * Implements the pixel buffer that drivers fill on top of a QImage. The format code is settled at
 * construction, from a session's list or given outright, while the image itself appears only with
 * setSize() or setObject(); until then the size getters give 0 and pixels() gives null. One
 * recursive mutex guards the reference count and the replacing and copying of the image, and
 * lock() lends that same mutex to whoever fills rows. The count starts at 0, so a creator must
 * call incRef() before handing the buffer on.
 */
#include "IMA_PixelData_QImage.h"

#include "IMA_SessionInterface.h"

#include <QMutexLocker>

namespace {

// A driver's list ends with 0; one that forgets the end is read no further
// than this.
constexpr int kImaPixelMaxFormats = 256;

bool imaPixelKnownFormat(unsigned long long format)
{
    return format == IMA_PixelData::FormatForeign || format == IMA_PixelData::FormatARGB32
        || format == IMA_PixelData::FormatRGB32;
}

} // namespace

IMA_PixelData_QImage::IMA_PixelData_QImage(IMA_SessionInterface* session)
{
    // The driver's order decides: a list of {7, 0x200103, 0x200102, 0} gives 0x200103. Without a
    // session, a list or a known code, m_format stays FormatNone and setSize() makes no image.
    const unsigned long long* formats = session ? session->pixelFormats() : nullptr;
    if (!formats)
        return;
    for (int i = 0; i < kImaPixelMaxFormats && formats[i] != 0; ++i) {
        if (imaPixelKnownFormat(formats[i])) {
            m_format = formats[i];
            return;
        }
    }
}

IMA_PixelData_QImage::IMA_PixelData_QImage(unsigned long long format)
    : m_format(format)
{ }

IMA_PixelData_QImage::IMA_PixelData_QImage(const IMA_PixelData_QImage& other)
    : IMA_PixelData()
    , m_format(other.m_format)
{
    // Keeps the source from being replaced while copy() duplicates its pixels. The count is not
    // copied: the new buffer starts at 0 with a mutex of its own.
    QMutexLocker locker(&other.m_mutex);
    if (other.m_image)
        m_image = std::make_unique<QImage>(other.m_image->copy());
}

IMA_PixelData_QImage::~IMA_PixelData_QImage() = default;

void IMA_PixelData_QImage::incRef()
{
    QMutexLocker locker(&m_mutex);
    ++m_refCount;
}

void IMA_PixelData_QImage::decRef()
{
    // The outcome is carried out of the block because the mutex is a member: deleting while the
    // locker still held it would destroy a locked mutex.
    bool last = false;
    {
        QMutexLocker locker(&m_mutex);
        last = --m_refCount == 0;
    }
    if (last)
        delete this;
}

IMA_PixelData* IMA_PixelData_QImage::createCompatible() const
{
    return new IMA_PixelData_QImage(m_format);
}

IMA_PixelData* IMA_PixelData_QImage::clone() const
{
    return new IMA_PixelData_QImage(*this);
}

void IMA_PixelData_QImage::lock()
{
    m_mutex.lock();
}

void IMA_PixelData_QImage::unlock()
{
    m_mutex.unlock();
}

unsigned long long IMA_PixelData_QImage::pixelFormat() const
{
    return m_format;
}

void* IMA_PixelData_QImage::pixels(unsigned row)
{
    if (!m_image || m_image->isNull() || row >= unsigned(m_image->height()))
        return nullptr;
    return m_image->scanLine(int(row));
}

unsigned IMA_PixelData_QImage::width() const
{
    return m_image ? unsigned(m_image->width()) : 0;
}

unsigned IMA_PixelData_QImage::height() const
{
    return m_image ? unsigned(m_image->height()) : 0;
}

unsigned IMA_PixelData_QImage::bytesPerPixel() const
{
    return m_image ? unsigned(m_image->depth() / 8) : 0;
}

unsigned IMA_PixelData_QImage::bytesPerLine() const
{
    return m_image ? unsigned(m_image->bytesPerLine()) : 0;
}

void IMA_PixelData_QImage::setSize(unsigned long long width, unsigned long long height)
{
    QMutexLocker locker(&m_mutex);
    QImage::Format format = QImage::Format_Invalid;
    if (m_format == FormatARGB32)
        format = QImage::Format_ARGB32;
    else if (m_format == FormatRGB32)
        format = QImage::Format_RGB32;
    // FormatForeign and FormatNone stop here, so an image given through setObject() stays in
    // place.
    if (format == QImage::Format_Invalid)
        return;
    // QImage refuses sizes beyond int; such a request leaves a null image.
    const int w = width == 0 ? 1 : (width > 0x7fffffffull ? 0 : int(width));
    const int h = height == 0 ? 1 : (height > 0x7fffffffull ? 0 : int(height));
    // An unchanged size keeps the image and its pixels, so row pointers stay good. Any other size
    // replaces it with uninitialised pixels.
    if (m_image && m_image->width() == w && m_image->height() == h && !m_image->isNull())
        return;
    m_image = std::make_unique<QImage>(w, h, format);
}

void* IMA_PixelData_QImage::getObject() const
{
    return m_image.get();
}

void IMA_PixelData_QImage::setObject(void* object)
{
    QMutexLocker locker(&m_mutex);
    // The previous image is deleted, which ends pointers obtained from pixels() or getObject().
    m_image.reset(static_cast<QImage*>(object));
}

QImage IMA_PixelData_QImage::image() const
{
    QMutexLocker locker(&m_mutex);
    return m_image ? *m_image : QImage();
}

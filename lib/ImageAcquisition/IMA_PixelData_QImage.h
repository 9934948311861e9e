#pragma once

#include "IMA_PixelData.h"

#include <QImage>
#include <QRecursiveMutex>

#include <memory>

class IMA_SessionInterface;

class IMA_PixelData_QImage : public IMA_PixelData
{
public:
    // The first format of the session's list that the buffer knows.
    explicit IMA_PixelData_QImage(IMA_SessionInterface* session);
    explicit IMA_PixelData_QImage(unsigned long long format);
    IMA_PixelData_QImage(const IMA_PixelData_QImage& other);
    IMA_PixelData_QImage& operator=(const IMA_PixelData_QImage&) = delete;
    ~IMA_PixelData_QImage() override;

    void incRef() override;
    void decRef() override;
    IMA_PixelData* createCompatible() const override;
    IMA_PixelData* clone() const override;
    void lock() override;
    void unlock() override;
    unsigned long long pixelFormat() const override;
    void* pixels(unsigned row) override;
    unsigned width() const override;
    unsigned height() const override;
    unsigned bytesPerPixel() const override;
    unsigned bytesPerLine() const override;
    // A 0 width or height counts as 1.
    void setSize(unsigned long long width, unsigned long long height) override;
    void* getObject() const override;
    // Takes ownership of a QImage.
    void setObject(void* object) override;

    // A copy of the image (the pixels are shared until either side changes).
    QImage image() const;

private:
    unsigned long long m_format = FormatNone;
    std::unique_ptr<QImage> m_image;
    mutable QRecursiveMutex m_mutex;
    int m_refCount = 0;
};

/*
 * Tests a pixel buffer that wraps a QImage and deletes itself through a reference count. A stub
 * session supplies format lists to the constructor under test, and other buffers are built
 * straight from a format number. The size tests then show which formats get an image from setSize
 * and which need one handed in through setObject. Buffers on the heap are released with decRef,
 * while those on the stack are used without counting.
 */
#include "IMA_PixelData_QImage.h"

#include "IMA_SessionInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {

// Refuses every request, so the format list is all that a buffer can learn from it.
class ImaPixelFormatsOnly : public IMA_SessionInterface
{
public:
    explicit ImaPixelFormatsOnly(const unsigned long long* formats)
        : m_formats(formats)
    { }
    bool listProperties(IMA_Parameters*) override { return false; }
    bool readProperties(const IMA_Parameters*, IMA_Parameters*) override { return false; }
    bool writeProperties(const IMA_Parameters*, IMA_Parameters*) override { return false; }
    const unsigned long long* pixelFormats() const override { return m_formats; }
    bool preview(const IMA_Parameters*, IMA_Parameters*, IMA_PixelData*) override { return false; }
    bool capture(const IMA_Parameters*, IMA_Parameters*, IMA_PixelData*) override { return false; }
    bool cancelCapture(const IMA_Parameters*, IMA_Parameters*) override { return false; }
    bool startPreviewing(const IMA_Parameters*, IMA_Parameters*, IMA_PixelData*) override { return false; }
    bool stopPreviewing(const IMA_Parameters*, IMA_Parameters*) override { return false; }
    bool close(const IMA_Parameters*) override { return false; }
    bool showSettingsDialog(WId) override { return false; }

private:
    // Borrowed, not copied: the array must outlive the session. Null stands for a driver without a
    // list.
    const unsigned long long* m_formats;
};

TEST(ImaPixelData, FormatChosenFromTheSessionList)
{
    // A list ends at 0 and its first known entry wins: 7 is passed over, 0x200103 is taken and
    // 0x200102 is not reached.
    const unsigned long long rgbAfterUnknown[] = {7, 0x200103, 0x200102, 0};
    const unsigned long long foreignOnly[] = {3, 0};
    // The entry behind the 0 must not be read, so the result is 0 and not 0x200102.
    const unsigned long long noneKnown[] = {1, 2, 0, 0x200102};
    struct Case
    {
        const unsigned long long* formats;
        unsigned long long expected;
    };
    const Case cases[] = {
        {rgbAfterUnknown, 0x200103},
        {foreignOnly, 3},
        {noneKnown, 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        ImaPixelFormatsOnly session(c.formats);
        IMA_PixelData_QImage buffer(&session);
        EXPECT_EQ(buffer.pixelFormat(), c.expected);
    }
    IMA_PixelData_QImage noSession(static_cast<IMA_SessionInterface*>(nullptr));
    EXPECT_EQ(noSession.pixelFormat(), 0u);
}

TEST(ImaPixelData, SetSizeMakesImagesOnlyForImageFormats)
{
    IMA_PixelData_QImage argb(0x200102);
    // A zero size is raised to 1 by 1, which is why the later setSize(1, 1) counts as no change.
    argb.setSize(0, 0);
    EXPECT_EQ(argb.width(), 1u);
    EXPECT_EQ(argb.height(), 1u);
    EXPECT_EQ(argb.bytesPerPixel(), 4u);
    void* first = argb.getObject();
    argb.setSize(1, 1);
    EXPECT_EQ(argb.getObject(), first); // same size keeps the image
    argb.setSize(5, 3);
    EXPECT_EQ(argb.width(), 5u);
    // 5 pixels of 4 bytes give 20 bytes a line. With a height of 3 the valid rows are 0 to 2, so
    // row 3 yields null.
    EXPECT_EQ(argb.bytesPerLine(), 20u);
    EXPECT_EQ(argb.pixels(3), nullptr);
    EXPECT_NE(argb.pixels(2), nullptr);

    IMA_PixelData_QImage foreign(3);
    foreign.setSize(4, 4);
    // Format 3 can be chosen from a list, yet setSize makes no image for it and the size reads as
    // 0.
    EXPECT_EQ(foreign.getObject(), nullptr);
    EXPECT_EQ(foreign.pixels(0), nullptr);
    EXPECT_EQ(foreign.width(), 0u);
    EXPECT_TRUE(foreign.image().isNull());
    // A ready-made image gives even this format rows and a size.
    foreign.setObject(new QImage(2, 3, QImage::Format_Grayscale8));
    EXPECT_EQ(foreign.height(), 3u);
    EXPECT_NE(foreign.pixels(0), nullptr);

    // Copies are deep.
    std::unique_ptr<IMA_PixelData> copy(argb.clone());
    // Both writes come after the clone. With shared pixels the second would overwrite the first
    // and argb would read 0xff445566.
    static_cast<uint32_t*>(argb.pixels(0))[0] = 0xff112233u;
    static_cast<uint32_t*>(copy->pixels(0))[0] = 0xff445566u;
    EXPECT_EQ(argb.image().pixel(0, 0), 0xff112233u);
    std::unique_ptr<IMA_PixelData> compatible(argb.createCompatible());
    EXPECT_EQ(compatible->pixelFormat(), 0x200102u);
    EXPECT_EQ(compatible->getObject(), nullptr);
}

class ImaPixelDeletionWatch : public IMA_PixelData_QImage
{
public:
    ImaPixelDeletionWatch(bool& deleted)
        : IMA_PixelData_QImage(0x200103ull)
        , m_deleted(deleted)
    { }
    ~ImaPixelDeletionWatch() override { m_deleted = true; }

private:
    // Refers to a flag of the test, which must outlive the buffer because the destructor writes to
    // it.
    bool& m_deleted;
};

TEST(ImaPixelData, LastReleaseDeletesTheBuffer)
{
    bool deleted = false;
    // The count starts at 0, so it runs 1, 2, 1, 0 and only the second decRef deletes.
    auto* buffer = new ImaPixelDeletionWatch(deleted);
    buffer->incRef();
    buffer->incRef();
    buffer->decRef();
    EXPECT_FALSE(deleted);
    buffer->decRef();
    EXPECT_TRUE(deleted);
}

TEST(ImaPixelData, WriterThreadFillsRowsUnderTheLock)
{
    auto* buffer = new IMA_PixelData_QImage(0x200103ull);
    buffer->incRef();
    buffer->setSize(64, 32);
    buffer->incRef(); // the writer's reference
    std::thread writer([buffer] {
        buffer->lock();
        for (unsigned row = 0; row < buffer->height(); ++row) {
            auto* pixels = static_cast<uint32_t*>(buffer->pixels(row));
            // Row and column are packed into the colour, so a misplaced pixel shows: row 31,
            // column 63 gives 0xff001f3f.
            for (unsigned x = 0; x < buffer->width(); ++x)
                pixels[x] = 0xff000000u | (row << 8) | x;
        }
        // Unlocking comes before the release, because a last release would delete the buffer
        // together with its lock.
        buffer->unlock();
        buffer->decRef();
    });
    // The image is read below without the lock, so the writer must have finished first.
    writer.join();
    const QImage image = buffer->image();
    EXPECT_EQ(image.pixel(63, 31), 0xff000000u | (31u << 8) | 63u);
    EXPECT_EQ(image.pixel(0, 0), 0xff000000u);
    buffer->decRef();
}

} // namespace

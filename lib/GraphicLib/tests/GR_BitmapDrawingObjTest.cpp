/*
 * Checks a drawing object that holds at most one bitmap, by feeding it hand-built records and
 * looking at its state afterwards. The byte helpers assemble a record, the fixture loads it
 * through a store at a chosen file version, and the tests then ask for the world box, lasso hits,
 * the draw calls a recording adaptor saw and the modification stamp. Buffer type and memory limit
 * are set once for the suite, before its first bitmap is read. A failed load must leave bitmap and
 * stamp as they were.
 */
#include <gtest/gtest.h>

#include "BM_CacheableBitmapBuffer.h"
#include "BM_QYRBitmap.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_BitmapDrawingObj.h"
#include "GR_RendererAdaptor.h"
#include "GR_VectorTestSupport.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using grtest::Polyline;

// Copies the value in the byte order of the machine that runs the test.
Bytes U32(uint32_t v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An inline bitmap record of 32-bit pixels, without the leading layout
// flag of the current version.
Bytes InlineBitmap(uint32_t width, uint32_t height)
{
    // Four bytes per pixel, so rows need no padding: 200 x 100 gives 80000 bytes. The product is
    // 32-bit and would wrap for huge sizes.
    const uint32_t size = width * 4 * height;
    return Cat({U32(size), U32(width), U32(height), U32(32), Bytes(size, 0x7F), Bytes {0}});
}

// Keeps the pointers it is handed, without owning them, so they are good for comparison only while
// the drawing still holds the bitmap.
class CountingAdaptor : public GR_RendererAdaptor
{
public:
    void DrawVector(CGraphicOps&, const GR_Layer*) override { }
    void DrawText(CGraphicOps&, const GR_TextLayer*) override { }
    void DrawImage(CGraphicOps&, BM_QYRBitmap* bitmap) override { m_images.push_back(bitmap); }
    void DrawImageBoundingBox(CGraphicOps&, BM_QYRBitmap* bitmap, VS_RGBA) override { m_boxes.push_back(bitmap); }
    std::vector<BM_QYRBitmap*> m_images;
    std::vector<BM_QYRBitmap*> m_boxes;
};

// Counts the bitmaps records released: every record deletes its hook.
class ReleaseHook : public BM_QYRBitmapHook
{
public:
    explicit ReleaseHook(int& released)
        : m_released(released)
    { }
    ~ReleaseHook() override { ++m_released; }
    // Refers to the test's own counter, which must outlive the bitmap that carries the hook.
    int& m_released;
};

class GRBitmapDrawing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Bitmap buffers stay in memory, as the application arranges.
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 30);
    }

    static void Read(GR_BitmapDrawingObj& drawing, const Bytes& bytes, int32_t version)
    {
        DB_MemFile file;
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file.Reset();
        CPersistentStore store(file, true);
        // The version must be set before Load, because the record layout depends on it: 58 has a
        // layout flag, 31 has a leading word instead.
        store.SetFileVersion(version);
        drawing.Load(store);
    }

    // A drawing holding a width x height bitmap read from its record.
    static void Fill(GR_BitmapDrawingObj& drawing, uint32_t width, uint32_t height)
    {
        // The first byte says that a bitmap follows, the second is the layout flag.
        Read(drawing, Cat({Bytes {1, 1}, InlineBitmap(width, height)}), 58);
    }
};

TEST_F(GRBitmapDrawing, EmptyDrawingStoresFalseAndDrawsNothing)
{
    GR_BitmapDrawingObj drawing;
    DB_MemFile file;
    {
        // The inner scope ends the store before the buffer is examined, so the check does not
        // depend on when the bytes are written out.
        CPersistentStore store(file, true);
        drawing.Store(store);
    }
    EXPECT_EQ(Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength()), Bytes {0});
    CountingAdaptor adaptor;
    CGraphicOps ops(&adaptor);
    drawing.Draw(ops);
    drawing.DrawOutline(ops, VS_RGBA(0));
    EXPECT_TRUE(adaptor.m_images.empty());
    EXPECT_TRUE(adaptor.m_boxes.empty());
    EXPECT_FALSE(drawing.IsIntersecting(Polyline({{0, 0}, {1, 1}})));
}

TEST_F(GRBitmapDrawing, WidthSpansTheWorldAndTheBitmapIsDrawn)
{
    GR_BitmapDrawingObj drawing;
    Fill(drawing, 200, 100);
    ASSERT_TRUE(drawing.GetBitmap());
    const GR_Box2d box = drawing.GetWorldBBox();
    // 200 pixels span 5000 world units, 25 per pixel. The height follows at the same scale, 100 *
    // 25 = 2500, and the box is centred on the origin.
    EXPECT_EQ(box.m_min, GR_Point2d(-2500, -1250));
    EXPECT_EQ(box.m_max, GR_Point2d(2500, 1250));
    EXPECT_EQ(box.m_minXBoundary, GR_Constants::Closed);
    EXPECT_EQ(box.m_maxYBoundary, GR_Constants::Closed);

    CountingAdaptor adaptor;
    CGraphicOps ops(&adaptor);
    drawing.Draw(ops);
    drawing.DrawOutline(ops, VS_RGBA(0));
    EXPECT_EQ(adaptor.m_images, std::vector<BM_QYRBitmap*> {drawing.GetBitmap()});
    EXPECT_EQ(adaptor.m_boxes, std::vector<BM_QYRBitmap*> {drawing.GetBitmap()});
}

TEST_F(GRBitmapDrawing, LassoTests)
{
    GR_BitmapDrawingObj drawing;
    Fill(drawing, 200, 100);
    struct Case
    {
        const char* name;
        GR_BezierPath2d lasso;
        bool intersects;
    };
    // The box runs from (-2500, -1250) to (2500, 1250). The surrounding lasso has no point inside
    // it and crosses no edge, yet must count as a hit.
    const Case cases[] = {
        {"inside the box", Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), true},
        {"around the whole box",
            Polyline({{-3000, -2000}, {-3000, 2000}, {3000, 2000}, {3000, -2000}, {-3000, -2000}}), true},
        {"crossing one edge", Polyline({{2400, 0}, {2600, 0}, {2600, 100}, {2400, 0}}), true},
        {"outside", Polyline({{3000, 0}, {3100, 0}, {3100, 100}, {3000, 0}}), false},
        {"no points", GR_BezierPath2d(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawing.IsIntersecting(c.lasso), c.intersects) << c.name;
}

TEST_F(GRBitmapDrawing, OldRecordSkipsAWordAndNoFlag)
{
    GR_BitmapDrawingObj drawing;
    // Version 31: a word nobody reads, the flag, the inline record.
    Read(drawing, Cat({U32(0xCAFEF00D), Bytes {1}, InlineBitmap(2, 2)}), 31);
    // Had the word not been skipped, or a layout flag been expected, the later fields would be
    // read from the wrong offsets and the width would not be 2.
    ASSERT_TRUE(drawing.GetBitmap());
    EXPECT_EQ(drawing.GetBitmap()->GetWidth(), 2u);
}

TEST_F(GRBitmapDrawing, LoadReplacesAndReleasesTheHeldBitmapAndTakesANewStamp)
{
    GR_BitmapDrawingObj drawing;
    Fill(drawing, 4, 2);
    int released = 0;
    drawing.GetBitmap()->SetHook(new ReleaseHook(released));
    // Cleared so that the check after the second load can tell a new stamp, which is wanted, from
    // a modified mark, which is not.
    drawing.SetDrawingModified(false);
    const GR_DrawingObjModif before = drawing.GetModif();

    Fill(drawing, 8, 2);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(drawing.GetBitmap()->GetWidth(), 8u);
    EXPECT_FALSE(drawing.GetModif() == before);
    EXPECT_FALSE(drawing.IsDrawingModified());

    // A record without bitmap empties the drawing.
    drawing.GetBitmap()->SetHook(new ReleaseHook(released));
    Read(drawing, Bytes {0}, 58);
    EXPECT_EQ(released, 2);
    EXPECT_FALSE(drawing.GetBitmap());
}

TEST_F(GRBitmapDrawing, MalformedRecordIsTheStorageErrorAndKeepsTheBitmap)
{
    GR_BitmapDrawingObj drawing;
    Fill(drawing, 4, 2);
    BM_QYRBitmap* held = drawing.GetBitmap();
    const GR_DrawingObjModif before = drawing.GetModif();
    // In order: no bytes at all, a bitmap announced but absent, enormous dimensions without
    // pixels, and 32 pixel bytes announced for 4 x 2 with only 8 present.
    const Bytes cases[] = {
        Bytes {},
        Bytes {1},
        Cat({Bytes {1, 1}, U32(0xFFFFFFF0), U32(0x7FFFFFFF), U32(0x7FFFFFFF), U32(32)}),
        Cat({Bytes {1, 1}, U32(32), U32(4), U32(2), U32(32), Bytes(8, 0)}),
    };
    for (const Bytes& bytes : cases) {
        EXPECT_THROW(Read(drawing, bytes, 58), DB_Exception) << bytes.size() << " bytes";
        // Compares addresses: the same bitmap must still be held, not an equal one read again.
        EXPECT_EQ(drawing.GetBitmap(), held);
        EXPECT_TRUE(drawing.GetModif() == before);
    }
}

} // namespace

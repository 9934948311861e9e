/*
 * Checks BM_PixelMap in memory: row padding, format codes, size limits, annotation records,
 * copying, colour conversion and buffers that belong to the caller. Tests build small maps and
 * compare sizes, raw bytes or single pixels with values worked out by hand. Annotation records lie
 * behind the pixels in the same buffer, so after an append GetAnnotationOffset tells where the
 * pixels end and GetDataSize where the last record ends. AnnotationBegin, AnnotationNext and
 * AnnotationEnd walk those records with a BufferRef that the caller keeps. FailLargeArrays makes
 * large pixel allocations throw for the length of a scope.
 */
#include "BM_Annotation.h"
#include "BM_FailingAllocation.h"
#include "BM_PixelMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Reads the row size from a real one-row map, so the constructor's own padding is measured and not
// a formula repeated here.
template <class P> unsigned BytesPerRowOf(unsigned width)
{
    return BM_PixelMap<P>(width, 1).GetBytesPerRow();
}

TEST(BMPixelMap, BytesPerRowArePaddedToFourBytes)
{
    struct Case
    {
        unsigned bits;
        unsigned width;
        unsigned expected;
    };
    // Expected values are the row's bits rounded up to bytes, then to a multiple of four. One bit
    // at width 33 needs 5 bytes and takes 8; 24 bits at width 5 need 15 and take 16. Widths 32 and
    // 33 stand on both sides of a step.
    const Case cases[] = {{1, 1, 4}, {2, 1, 4}, {8, 1, 4}, {16, 1, 4}, {24, 1, 4}, {32, 3, 12}, {1, 33, 8}, {24, 5, 16},
        {1, 32, 4}, {2, 17, 8}, {16, 3, 8}, {8, 5, 8}};
    for (const Case& c : cases) {
        unsigned actual = 0;
        switch (c.bits) {
        case 1:
            actual = BytesPerRowOf<BM_Pixel1>(c.width);
            break;
        case 2:
            actual = BytesPerRowOf<BM_Pixel2>(c.width);
            break;
        case 8:
            actual = BytesPerRowOf<BM_PixelGray8>(c.width);
            break;
        case 16:
            actual = BytesPerRowOf<BM_PixelArgb16>(c.width);
            break;
        case 24:
            actual = BytesPerRowOf<BM_PixelRgb24>(c.width);
            break;
        // Stands for 32 bits. A new depth in the table needs its own case, or it would be measured
        // as 32 bits.
        default:
            actual = BytesPerRowOf<BM_PixelRgba32>(c.width);
            break;
        }
        EXPECT_EQ(actual, c.expected) << c.bits << " bits, width " << c.width;
    }
}

TEST(BMPixelMap, FormatCodesCarryTheDepthInTheLowByte)
{
    // Filled inside a lambda because unique_ptr elements cannot be copied out of an initializer
    // list, while the finished vector is const.
    const std::vector<std::unique_ptr<BM_Bitmap>> maps = [] {
        std::vector<std::unique_ptr<BM_Bitmap>> m;
        m.emplace_back(new BM_PixelMap<BM_PixelBgra32>);
        m.emplace_back(new BM_PixelMap<BM_PixelRgba32>);
        m.emplace_back(new BM_PixelMap<BM_PixelArgb32>);
        m.emplace_back(new BM_PixelMap<BM_PixelBgr24>);
        m.emplace_back(new BM_PixelMap<BM_PixelRgb24>);
        m.emplace_back(new BM_PixelMap<BM_PixelArgb16>);
        m.emplace_back(new BM_PixelMap<BM_Pixel8>);
        m.emplace_back(new BM_PixelMap<BM_PixelGray8>);
        m.emplace_back(new BM_PixelMap<BM_Pixel2>);
        m.emplace_back(new BM_PixelMap<BM_Pixel1>);
        return m;
    }();
    // Same order as the maps above. The low byte is the depth, as in 0x1310, where 0x10 is 16; the
    // high byte tells formats of equal depth apart, as in 0x0808 and 0x0008.
    const uint32_t codes[] = {0x2120, 0x2320, 0x2020, 0x1918, 0x1818, 0x1310, 0x0808, 0x0008, 0x0202, 0x0101};
    const unsigned depths[] = {32, 32, 32, 24, 24, 16, 8, 8, 2, 1};
    for (std::size_t i = 0; i < maps.size(); ++i) {
        EXPECT_EQ(maps[i]->GetPixelFormat(), codes[i]);
        EXPECT_EQ(maps[i]->GetDepth(), depths[i]);
    }
}

TEST(BMPixelMap, EmptyMapHasNoBytesAndNoAnnotationRange)
{
    // One zero dimension is enough to make the map empty; the height of 7 must not lead to an
    // allocation.
    BM_PixelMap<BM_PixelRgba32> map(0, 7);
    BM_Bitmap::BufferRef ref;
    EXPECT_EQ(map.GetDataSize(), 0u);
    EXPECT_EQ(map.GetBufferStart(), nullptr);
    EXPECT_EQ(map.AnnotationBegin(ref), nullptr);
    EXPECT_EQ(map.AnnotationEnd(ref), nullptr);
}

TEST(BMPixelMap, SizesThatDoNotFitThirtyTwoBitsAreRefused)
{
    // A row takes 262144 bytes, and 65536 rows make 2^34, whose low 32 bits are zero. A wrapped
    // product would pass for an empty bitmap.
    EXPECT_THROW(BM_PixelMap<BM_PixelRgba32>(65536, 65536), std::bad_alloc);
    // Here the row alone reaches 2^32 bytes, so checking only the final product would come too
    // late.
    EXPECT_THROW(BM_PixelMap<BM_PixelRgba32>(0x40000000, 4), std::bad_alloc);
    BM_PixelMap<BM_PixelRgb24> map(2, 2);
    // The refusal must come before any member changes: the map stays 2 wide, with two rows of 6
    // bytes padded to 8.
    EXPECT_THROW(map.Reconstruct(0xFFFFFFFF, 0xFFFFFFFF), std::bad_alloc);
    EXPECT_EQ(map.GetWidth(), 2u);
    EXPECT_EQ(map.GetDataSize(), 16u);
}

TEST(BMPixelMap, ReconstructClearsPixelsAndAnnotations)
{
    BM_PixelMap<BM_PixelGray8> map(3, 2);
    map.SetPixelAt(1u, 1u, BM_PixelGray8 {9});
    const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, 3);
    map.AppendAnnotation(&minimum);
    map.Reconstruct(5, 3);
    EXPECT_EQ(map.GetBytesPerRow(), 8u);
    EXPECT_EQ(map.GetDataSize(), 24u);
    // An offset equal to the data size means that no records follow the pixels.
    EXPECT_EQ(map.GetAnnotationOffset(), map.GetDataSize());
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, true);
    const unsigned char* bytes = map.GetBufferStart();
    for (unsigned i = 0; i < 24; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

TEST(BMPixelMap, AnnotationsAreAppendedAndWalkedToTheEnd)
{
    BM_PixelMap<BM_PixelGray8> map(4, 2);
    const unsigned pixels = map.GetDataSize();
    // Eight bytes of header and 12 of payload give the 20 set below, a size unlike that of the
    // pixel value records, so the walk must use each record's own size.
    struct Record20 : AnnotationData_t
    {
        uint8_t payload[12];
    };
    const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, 3);
    Record20 tiles {};
    tiles.type = kTileListAnnotation;
    tiles.setSize(20);
    const BM_PixelValueAnnotation maximum(kMaximumPixelValueAnnotation, 250);
    struct Short : AnnotationData_t
    {
        uint8_t payload[3];
    } tooShort {};
    tooShort.type = kMinimumPixelValueAnnotation;
    // Header and payload make 11 bytes, one fewer than the 12 of a pixel value record.
    tooShort.setSize(11);

    map.AppendAnnotation(nullptr);
    map.AppendAnnotation(&tooShort);
    EXPECT_EQ(map.GetDataSize(), pixels);
    map.AppendAnnotation(&minimum);
    map.AppendAnnotation(&tiles);
    map.AppendAnnotation(&maximum);
    // The three accepted records add 12 + 20 + 12 bytes.
    EXPECT_EQ(map.GetDataSize(), pixels + 44);
    EXPECT_EQ(map.GetAnnotationOffset(), pixels);

    BM_Bitmap::BufferRef ref;
    std::vector<int32_t> types;
    std::vector<uint8_t> values;
    AnnotationData_t* record = map.AnnotationBegin(ref);
    for (; record != map.AnnotationEnd(ref); record = map.AnnotationNext(record, ref)) {
        types.push_back(record->type);
        // A tile list has no pixel value, so the cast is made only for the other two records.
        if (record->type != kTileListAnnotation)
            values.push_back(static_cast<BM_PixelValueAnnotation*>(record)->value);
    }
    EXPECT_EQ(types, (std::vector<int32_t> {1, 4, 2}));
    EXPECT_EQ(values, (std::vector<uint8_t> {3, 250}));
    // The walk ends exactly behind the last record, with no gap and no overrun.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(record), map.GetBufferStart() + map.GetDataSize());
}

// A failed allocation keeps the previous pixels, and the rows they were
// laid out in.
TEST(BMPixelMap, FailedAssignmentOrReconstructionKeepsThePreviousLayout)
{
    BM_PixelMap<BM_PixelGray8> map(3, 2);
    map.SetPixelAt(2u, 1u, BM_PixelGray8 {7});
    const BM_PixelMap<BM_PixelGray8> wide(100, 4);
    {
        // The limit is the 400 bytes that both operations need for their pixels, so smaller arrays
        // still succeed. The block lifts it before the checks below.
        FailLargeArrays fail(wide.GetDataSize());
        EXPECT_THROW(map = wide, std::bad_alloc);
        EXPECT_THROW(map.Reconstruct(100, 4), std::bad_alloc);
    }
    EXPECT_EQ(map.GetBytesPerRow(), 4u);
    EXPECT_EQ(map.GetWidth(), 3u);
    EXPECT_EQ(map.GetDataSize(), 8u);
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, true);
    // This pixel lies at 1 x 4 + 2 = 6. With a row size of 100 left behind, it would be looked up
    // far past the 8 bytes.
    EXPECT_EQ(map.GetPixelAt(2u, 1u)->value, 7);
}

// Records behind run-length data may start at any address.
TEST(BMPixelMap, AnnotationAtAnUnalignedAddressIsAppended)
{
    BM_PixelMap<BM_PixelGray8> map(4, 1);
    const BM_PixelValueAnnotation record(kMaximumPixelValueAnnotation, 200);
    // The array is aligned to 8, so one byte further in is certainly misaligned for the record.
    alignas(8) unsigned char bytes[1 + sizeof record];
    std::memcpy(bytes + 1, &record, sizeof record);
    map.AppendAnnotation(reinterpret_cast<const AnnotationData_t*>(bytes + 1));
    ASSERT_EQ(map.GetDataSize(), 4u + sizeof record);
    BM_Bitmap::BufferRef ref;
    map.GetRef(ref, true);
    EXPECT_EQ(std::memcmp(map.GetBufferStart() + 4, &record, sizeof record), 0);
}

TEST(BMPixelMap, AnnotationWalkStopsAtARecordThatLiesAboutItsSize)
{
    BM_PixelMap<BM_PixelGray8> map(4, 1);
    BM_PixelValueAnnotation record(kMinimumPixelValueAnnotation, 1);
    map.AppendAnnotation(&record);
    BM_Bitmap::BufferRef ref;
    AnnotationData_t* first = map.AnnotationBegin(ref);
    // Zero would never advance, 4 is shorter than the header, 13 is one byte more than remains,
    // and 0xFFFFFFF0 would step 16 bytes back in 32-bit arithmetic.
    for (uint32_t size : {0u, 4u, 13u, 0xFFFFFFF0u}) {
        first->setSize(size);
        EXPECT_EQ(map.AnnotationNext(first, ref), map.AnnotationEnd(ref)) << size;
    }
}

TEST(BMPixelMap, CopiesHoldTheFullDataButReportNoAnnotations)
{
    BM_PixelMap<BM_PixelRgb24> source(2, 2);
    source.SetPixelAt(1u, 0u, BM_PixelRgb24 {1, 2, 3});
    const BM_PixelValueAnnotation minimum(kMinimumPixelValueAnnotation, 3);
    source.AppendAnnotation(&minimum);

    BM_PixelMap<BM_PixelRgb24> assigned;
    assigned = source;
    std::unique_ptr<BM_Bitmap> duplicate(source.Duplicate());
    for (const BM_Bitmap* copy : std::vector<const BM_Bitmap*> {&assigned, duplicate.get()}) {
        EXPECT_EQ(copy->GetDataSize(), source.GetDataSize());
        EXPECT_EQ(copy->GetAnnotationOffset(), copy->GetDataSize());
        EXPECT_EQ(std::memcmp(copy->GetBufferStart(), source.GetBufferStart(), source.GetDataSize()), 0);
    }
    // Changing the source afterwards shows that the copy has pixels of its own.
    source.SetPixelAt(1u, 0u, BM_PixelRgb24 {9, 9, 9});
    EXPECT_EQ(assigned.GetPixelAt(1, 0)->r, 1);
    // Self-assignment must not release the buffer it is about to read.
    assigned = assigned;
    EXPECT_EQ(assigned.GetPixelAt(1, 0)->g, 2);
}

TEST(BMPixelMap, ColourSetPixelAtStoresEachTypesForm)
{
    const BM_PixelBgra32 colour {8, 16, 24, 0};
    BM_PixelMap<BM_PixelArgb16> argb16(1, 1);
    argb16.SetPixelAt(0, 0, colour);
    // The members are blue, green, red, alpha. Each colour keeps its top five bits: red 24 gives
    // 3, green 2, blue 1. They are placed as 1 x 2048 + 2 x 64 + 3 x 2 = 2182.
    EXPECT_EQ(argb16.GetPixelAt(0, 0)->word(), 2182);

    BM_PixelMap<BM_PixelRgba32> rgba(1, 1);
    rgba.SetPixelAt(0, 0, BM_PixelBgra32 {1, 2, 3, 4});
    const BM_PixelRgba32 p = *rgba.GetPixelAt(0, 0);
    EXPECT_EQ((std::vector<int> {p.r, p.g, p.b, p.a}), (std::vector<int> {3, 2, 1, 4}));

    BM_PixelMap<BM_PixelArgb32> argb(1, 1);
    argb.SetPixelAt(0, 0, BM_PixelBgra32 {1, 2, 3, 4});
    const BM_PixelArgb32 q = *argb.GetPixelAt(0, 0);
    EXPECT_EQ((std::vector<int> {q.a, q.r, q.g, q.b}), (std::vector<int> {4, 3, 2, 1}));

    BM_PixelMap<BM_Pixel1> mask(10, 1);
    mask.SetPixelAt(0, 0, BM_PixelBgra32 {0, 0, 1, 0});
    mask.SetPixelAt(9, 0, BM_PixelBgra32 {0, 5, 0, 0});
    mask.SetPixelAt(8, 0, BM_PixelBgra32 {0, 0, 0, 255});
    // The leftmost pixel is the highest bit, so pixel 0 gives 0x80 and pixel 9 gives 0x40 in the
    // second byte. Pixel 8 has only alpha, which does not set a bit.
    EXPECT_EQ(mask.GetBufferStart()[0], 0x80);
    EXPECT_EQ(mask.GetBufferStart()[1], 0x40);
}

TEST(BMPixelMap, AdoptedBufferOfTheCallerIsNotFreed)
{
    std::vector<unsigned char> bytes(16, 7);
    {
        BM_PixelMap<BM_PixelBgra32> map(bytes.data(), 2, 2, 8, false);
        EXPECT_EQ(map.GetDataSize(), 16u);
        EXPECT_TRUE(map.IsPersistent());
        map.SetPixelAt(1u, 1u, BM_PixelBgra32 {1, 2, 3, 4});
    }
    // Pixel (1, 1) starts at 1 x 8 + 1 x 4 = 12, and the write went straight into the caller's
    // vector, which still owns the memory after the map is gone.
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[0], 7);
}

} // namespace

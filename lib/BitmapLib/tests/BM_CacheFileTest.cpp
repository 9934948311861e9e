/*
 * Checks how a bitmap's bytes leave memory for a .tga file and come back unchanged. The tests work
 * on the buffer behind GetCacheablePtr, either directly through its write, free and load calls or
 * through SwapOut. NeedsRestore tells whether the pixels are out of memory without fetching them,
 * while Snapshot brings them back and copies them, so the first has to be asked before the second.
 * Random maps with cleared padding make byte for byte comparison possible.
 */
#include "BM_CacheableBitmapBuffer.h"
#include "BM_PixelMap.h"
#include "BM_System.h"
#include "BM_TestSupport.h"
#include "BM_Util.h"
#include "PL_FilePath.h"
#include "TestTempDir.h"
#include "UT_Cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

UT_String Path(const fs::path& path)
{
    return UT_String(path.string().c_str());
}

// The seed fixes the content, so a failure can be repeated. Random bytes first go over the whole
// buffer, then whatever is not a pixel is cleared, so that comparing buffers compares pixels only.
template <class P> std::unique_ptr<BM_PixelMap<P>> RandomMap(unsigned w, unsigned h, unsigned seed)
{
    auto map = std::make_unique<BM_PixelMap<P>>(w, h);
    std::mt19937 random(seed);
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* bytes = map->GetBufferStart();
    for (unsigned i = 0; i < map->GetDataSize(); ++i)
        bytes[i] = uint8_t(random());
    // Row padding holds zeros, as a freshly made map's does.
    const unsigned used = (w * BM_BitsPerPixel<P> + 7) / 8;
    for (unsigned y = 0; y < h; ++y)
        std::memset(bytes + y * map->GetBytesPerRow() + used, 0, map->GetBytesPerRow() - used);
    if constexpr (BM_BitsPerPixel<P> < 8) {
        // Unused low bits of a row's last byte are not pixels.
        const unsigned bits = w * BM_BitsPerPixel<P> % 8;
        // At one bit and width 19 a row uses 3 bytes, the last with 3 pixels, so the mask is 0xE0.
        // With no bits left over, the last byte is full and stays as it is.
        if (bits)
            for (unsigned y = 0; y < h; ++y)
                bytes[y * map->GetBytesPerRow() + used - 1] &= uint8_t(0xFF << (8 - bits));
    }
    return map;
}

// Copies GetDataSize bytes, so annotation records are compared along with the pixels. An empty
// bitmap has no start pointer and gives an empty vector.
std::vector<unsigned char> Snapshot(const BM_Bitmap& bitmap)
{
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    const unsigned char* bytes = bitmap.GetBufferStart();
    return bytes ? std::vector<unsigned char>(bytes, bytes + bitmap.GetDataSize()) : std::vector<unsigned char>();
}

bool NeedsRestore(const BM_Bitmap& bitmap)
{
    // Read without reloading: a persistent pointer never restores.
    BM_Bitmap::BufferPtr& pointer = bitmap.GetCacheablePtr();
    // The flag is only borrowed for the question and put back afterwards, so asking does not
    // change how the cache treats the bitmap.
    const bool persistent = pointer.IsPersistent();
    pointer.SetPersistent(true);
    const bool result = std::as_const(pointer).p()->NeedsRestore();
    pointer.SetPersistent(persistent);
    return result;
}

TEST(BMCacheFile, FilePathTakesTheTgaExtension)
{
    BM_PixelMap<BM_PixelRgb24> map(1, 1);
    const BM_CacheableBitmapBuffer* buffer = std::as_const(map.GetCacheablePtr()).p();
    EXPECT_EQ(buffer->GetFilePath(UT_String("/c/{1234}.cc")).utf8(), "/c/{1234}.tga");
}

TEST(BMCacheFile, WriteFileWritesOnceUnlessThePixelsChanged)
{
    pellar::test::TestTempDir dir;
    auto map = RandomMap<BM_PixelRgba32>(4, 3, 1);
    UT_String path = Path(dir.path() / "x.cc");
    EXPECT_EQ(map->GetCacheablePtr().WriteFileWithoutFreeing(path), int32_t(map->GetDataSize()));
    // The call also changes its argument: the path comes back with the extension of the file
    // really written.
    EXPECT_EQ(path.utf8(), (dir.path() / "x.tga").string());
    const fs::path file = dir.path() / "x.tga";
    ASSERT_TRUE(fs::exists(file));
    // Six foreign bytes in place of the image reveal a second write, which would change the file's
    // size.
    std::ofstream(file, std::ios::binary) << "marker";

    UT_String again = Path(dir.path() / "x.cc");
    // Unchanged pixels are not written again, yet the result is still the full data size, as for a
    // successful write.
    EXPECT_EQ(map->GetCacheablePtr().WriteFileWithoutFreeing(again), int32_t(map->GetDataSize()));
    EXPECT_EQ(again.utf8(), file.string());
    EXPECT_EQ(fs::file_size(file), 6u);

    // Changing a pixel makes the file out of date, so the next call replaces the marker.
    map->SetPixelAt(0u, 0u, BM_PixelRgba32 {1, 2, 3, 4});
    EXPECT_GT(map->GetCacheablePtr().WriteFileWithoutFreeing(again), 0);
    EXPECT_GT(fs::file_size(file), 6u);
}

// Persistent bitmaps are never swapped out, but their records still keep
// them in the disk cache, whichever way the bytes came.
TEST(BMCacheFile, PersistentBitmapIsWrittenWhenAsked)
{
    pellar::test::TestTempDir dir;
    using Map = BM_PixelMap<BM_PixelRgb24>;
    const Map::OwnerPersData persistent {true, true};
    Map sized(2, 2, persistent);
    Map assigned(persistent);
    assigned = sized;
    Map rebuilt(persistent);
    rebuilt.Reconstruct(3, 1);
    const std::pair<const char*, BM_Bitmap*> cases[]
        = {{"sized", &sized}, {"assigned", &assigned}, {"rebuilt", &rebuilt}};
    for (const auto& [name, map] : cases) {
        EXPECT_TRUE(map->GetCacheablePtr().IsPersistent()) << name;
        UT_String path = Path(dir.path() / (std::string(name) + ".cc"));
        map->GetCacheablePtr().WriteFileWithoutFreeing(path);
        EXPECT_TRUE(fs::exists(dir.path() / (std::string(name) + ".tga"))) << name;
    }
}

TEST(BMCacheFile, BufferThatDoesNotOwnItsBytesWritesAndFreesNothing)
{
    pellar::test::TestTempDir dir;
    std::vector<unsigned char> bytes(16, 3);
    BM_PixelMap<BM_PixelBgra32> map(bytes.data(), 2, 2, 8, false);
    BM_CacheableBitmapBuffer* buffer = map.GetCacheablePtr().p();
    UT_String path = Path(dir.path() / "y.cc");
    // The result is the data size, two rows of 8 bytes, and not an error, although no file was
    // made.
    EXPECT_EQ(buffer->FreeMemoryToFile(path), 16);
    EXPECT_FALSE(fs::exists(dir.path() / "y.tga"));
    EXPECT_EQ(buffer->Bytes(), bytes.data());
    // True means that the bytes are still in memory, false that they were released.
    EXPECT_TRUE(buffer->FreeMemory()) << "the bytes stay";
    EXPECT_EQ(buffer->Bytes(), bytes.data());
}

TEST(BMCacheFile, LoadWithoutAFileLeavesTheBufferEmpty)
{
    pellar::test::TestTempDir dir;
    BM_PixelMap<BM_PixelRgb24> map(2, 2);
    BM_CacheableBitmapBuffer* buffer = map.GetCacheablePtr().p();
    // The map still has its pixels at this point. A failed load nevertheless leaves the buffer
    // waiting for a restore.
    buffer->Load(Path(dir.path() / "none.cc"), 16);
    EXPECT_TRUE(buffer->NeedsRestore());
}

// Every owner type that the program creates comes back from a swap-out with
// its size, type, pixels and annotation records.
template <class P> void ExpectSwapRoundTrip(unsigned seed)
{
    // At width 19, rows of the formats below 32 bits have padding, and the 1-bit and 2-bit ones
    // also end in a partly used byte.
    auto map = RandomMap<P>(19, 7, seed);
    const BM_PixelValueAnnotation maximum(kMaximumPixelValueAnnotation, 201);
    map->AppendAnnotation(&maximum);
    const std::vector<unsigned char> before = Snapshot(*map);
    SwapOut(*map);
    // Asked before Snapshot, which would load the pixels back and hide a swap-out that never
    // happened.
    ASSERT_TRUE(NeedsRestore(*map)) << typeid(P).name();
    ASSERT_TRUE(map->GetCacheablePtr().IsCachedInFile());
    EXPECT_EQ(Snapshot(*map), before) << typeid(P).name();
    EXPECT_EQ(map->GetWidth(), 19u);
    EXPECT_EQ(map->GetPixelFormat(), P::kFormat);
    BM_Bitmap::BufferRef ref;
    AnnotationData_t* record = map->AnnotationBegin(ref);
    ASSERT_NE(record, map->AnnotationEnd(ref));
    EXPECT_EQ(static_cast<BM_PixelValueAnnotation*>(record)->value, 201);
}

TEST(BMCacheFile, SwappedOutBitmapsComeBackUnchanged)
{
    ExpectSwapRoundTrip<BM_PixelRgba32>(1);
    ExpectSwapRoundTrip<BM_PixelBgra32>(2);
    ExpectSwapRoundTrip<BM_PixelArgb32>(3);
    ExpectSwapRoundTrip<BM_PixelRgb24>(4);
    ExpectSwapRoundTrip<BM_PixelBgr24>(5);
    ExpectSwapRoundTrip<BM_PixelArgb16>(6);
    ExpectSwapRoundTrip<BM_Pixel8>(7);
    ExpectSwapRoundTrip<BM_PixelGray8>(8);
    ExpectSwapRoundTrip<BM_Pixel2>(9);
    ExpectSwapRoundTrip<BM_Pixel1>(10);
}

TEST(BMCacheFile, PixelsChangedAfterASwapOutAreWrittenAgain)
{
    auto map = RandomMap<BM_PixelRgb24>(5, 5, 11);
    SwapOut(*map);
    // Setting a pixel first has to bring the bitmap back, then mark its file as old; otherwise the
    // second swap-out would keep the file without the change.
    map->SetPixelAt(2u, 2u, BM_PixelRgb24 {1, 2, 3});
    SwapOut(*map);
    ASSERT_TRUE(NeedsRestore(*map));
    EXPECT_EQ(map->GetPixelAt(2, 2)->g, 2);
}

TEST(BMCacheFile, AnOpaqueFileForATranslucentOwnerGivesOpaquePixels)
{
    pellar::test::TestTempDir dir;
    auto owner = RandomMap<BM_PixelRgba32>(3, 2, 12);
    auto opaque = RandomMap<BM_PixelRgb24>(3, 2, 13);
    // Saved as o.tga but loaded below as o.cc, since Load replaces the extension itself.
    ASSERT_TRUE(BM_System::Save(PL_FileSpec(Path(dir.path() / "o.tga")), *opaque, "tga", 0));
    BM_CacheableBitmapBuffer* buffer = owner->GetCacheablePtr().p();
    EXPECT_FALSE(buffer->FreeMemory()) << "the bytes are freed";
    buffer->Load(Path(dir.path() / "o.cc"), 0);
    ASSERT_FALSE(buffer->NeedsRestore());
    for (unsigned x = 0; x < 3; ++x) {
        EXPECT_EQ(owner->GetPixelAt(x, 1)->r, opaque->GetPixelAt(x, 1)->r);
        // The file has no alpha, so the owner's four-byte pixels get 255.
        EXPECT_EQ(owner->GetPixelAt(x, 1)->a, 255);
    }
}

TEST(BMCacheFile, FileOfAnotherSizeIsNotTakenForTheOwner)
{
    pellar::test::TestTempDir dir;
    auto owner = RandomMap<BM_PixelRgba32>(3, 2, 14);
    // Only the width differs. Rows of 16 bytes read into a layout of 12 would shift the picture,
    // so the load is refused.
    auto other = RandomMap<BM_PixelRgba32>(4, 2, 15);
    ASSERT_TRUE(BM_System::Save(PL_FileSpec(Path(dir.path() / "s.tga")), *other, "tga", 0));
    BM_CacheableBitmapBuffer* buffer = owner->GetCacheablePtr().p();
    buffer->FreeMemory();
    buffer->Load(Path(dir.path() / "s.cc"), 0);
    EXPECT_TRUE(buffer->NeedsRestore());
}

// A tiny file system that fills up: the write fails and the pixels stay.
TEST(BMCacheFile, FailedWriteOntoAFullFileSystemKeepsThePixels)
{
    pellar::test::TestTempDir dir;
    const fs::path mountPoint = dir.path() / "full";
    fs::create_directories(mountPoint);
    // The user is tested first, so mount is tried only as root. Either failure skips the test.
    if (geteuid() != 0 || mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Declared after the temporary folder and so destroyed before it: the mount is gone when the
    // folder is deleted, also after a failed check.
    struct Unmount
    {
        fs::path path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount {mountPoint};

    // 200 x 200 x 4 makes 160000 bytes against 65536 on the file system, and random bytes hardly
    // compress.
    auto map = RandomMap<BM_PixelRgba32>(200, 200, 16);
    const std::vector<unsigned char> before = Snapshot(*map);
    UT_String path = Path(mountPoint / "big.cc");
    BM_CacheableBitmapBuffer* buffer = map->GetCacheablePtr().p();
    EXPECT_LT(buffer->FreeMemoryToFile(path), 0);
    EXPECT_FALSE(buffer->NeedsRestore());
    // The partly written file is removed, so it cannot later be taken for a good copy.
    EXPECT_FALSE(fs::exists(mountPoint / "big.tga"));
    EXPECT_EQ(Snapshot(*map), before);
}

} // namespace

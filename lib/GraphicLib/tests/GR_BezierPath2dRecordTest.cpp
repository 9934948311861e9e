/*
 * Pins the byte layout in which a path is stored: a two-byte count, one on-curve flag bit per
 * point with the first point in the lowest bit, then each x and y as a 32-bit float. Written sends
 * a path through a store into memory, and Read takes bytes back the other way. Record builds the
 * same layout by hand, so a change made to writer and reader together still fails a test, and it
 * also supplies the damaged input that has to be refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_BezierPath2d.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(const GR_BezierPath2d& path)
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    store << path;
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

GR_BezierPath2d Read(const Bytes& bytes)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CPersistentStore store(file, true);
    GR_BezierPath2d path;
    store >> path;
    return path;
}

Bytes Float(float v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A record: the count, the flag bytes as given, then the coordinates.
Bytes Record(uint16_t count, const Bytes& flags, const std::vector<float>& coordinates)
{
    // Low byte first: 9 becomes 09 00. The count is not checked against the flags or coordinates,
    // which lets the malformed cases contradict it.
    Bytes b = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
    b.insert(b.end(), flags.begin(), flags.end());
    for (float c : coordinates) {
        const Bytes f = Float(c);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

TEST(GR_BezierPath2dRecord, LayoutMatchesTheFileFormat)
{
    GR_BezierPath2d quad;
    quad.Append(GR_Point2d(1, 2), true);
    quad.Append(GR_Point2d(3, 4), false);
    quad.Append(GR_Point2d(5, 6), true);
    // On, off, on sets bits 0 and 2, giving 0x05; 2 bytes of count, 1 of flags and 3 * 8 of
    // coordinates make 27.
    EXPECT_EQ(Written(quad), Record(3, {0x05}, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Written(quad).size(), 27u);

    EXPECT_EQ(Written(GR_BezierPath2d()), (Bytes {0x00, 0x00}));

    GR_BezierPath2d polyline;
    std::vector<float> coordinates;
    for (int i = 0; i < 9; ++i) {
        polyline.Append(GR_Point2d(i * 0.5, -i), true);
        coordinates.push_back(i * 0.5f);
        coordinates.push_back(float(-i));
    }
    // Nine flags need a second byte, and they must be written out in full even from the step form.
    polyline.OptimizeMemory();
    const Bytes record = Written(polyline);
    EXPECT_EQ(record, Record(9, {0xFF, 0x01}, coordinates));
    EXPECT_EQ(record.size(), 2u + 2u + 72u);

    const GR_BezierPath2d loaded = Read(record);
    EXPECT_TRUE(loaded == polyline);
    EXPECT_EQ(loaded.GetOnCurveStep(), 0u); // always read in index form
}

TEST(GR_BezierPath2dRecord, RoundTripKeepsEveryPointAndFlag)
{
    GR_BezierPath2d path;
    // Neither 0.1 nor 1/3 fits a float exactly, but the path already keeps floats, so the trip
    // through the file loses nothing more.
    path.Append(GR_Point2d(0.1, -7.25), true);
    path.Append(GR_Point2d(1e6, 3), false);
    path.Append(GR_Point2d(-2, 1.0 / 3.0), false);
    path.Append(GR_Point2d(4, 4), true);
    path.Append(GR_Point2d(5, 4), true);
    path.Append(GR_Point2d(6, 0), false);
    path.Append(GR_Point2d(7, 7), true);
    EXPECT_TRUE(Read(Written(path)) == path);
    EXPECT_TRUE(Read(Record(0, {}, {})).IsEmpty());
}

TEST(GR_BezierPath2dRecord, MalformedRecordsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Bytes record;
    };
    // Flag bits run from the first point up: 0x06 leaves point 0 off the curve, 0x03 point 2, and
    // 0x11 points 1 to 3. The last case holds one byte of the two-byte count.
    const Case cases[] = {
        {"lone control point", Record(1, {0x00}, {0, 0})},
        {"lone point on the curve", Record(1, {0x01}, {0, 0})},
        {"starts off the curve", Record(3, {0x06}, {0, 0, 1, 1, 2, 2})},
        {"ends off the curve", Record(3, {0x03}, {0, 0, 1, 1, 2, 2})},
        {"three control points in a row", Record(5, {0x11}, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4})},
        {"not a number", Record(2, {0x03}, {0, 0, nan, 1})},
        {"infinite", Record(2, {0x03}, {-inf, 0, 1, 1})},
        {"cut short in the points", Record(3, {0x05}, {0, 0, 1, 1, 2})},
        {"cut short in the flags", Record(9, {0xFF}, {})},
        {"count far beyond the data", Record(65535, {0xFF}, {0, 0})},
        {"no count", Bytes {0x02}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(Read(c.record), DB_Exception) << c.what;
    // Two control points in a row are a cubic: fine.
    EXPECT_EQ(Read(Record(4, {0x09}, {0, 0, 1, 1, 2, 2, 3, 3})).GetDegree(0), 3u);
}

TEST(GR_BezierPath2dRecord, PathsTheReaderWouldRefuseAreNotWritten)
{
    GR_BezierPath2d pending;
    pending.Append(GR_Point2d(0, 0), true);
    pending.Append(GR_Point2d(1, 1), false);
    EXPECT_THROW(Written(pending), DB_Exception);

    GR_BezierPath2d lone;
    lone.Append(GR_Point2d(0, 0), true);
    EXPECT_THROW(Written(lone), DB_Exception);

    GR_BezierPath2d huge;
    huge.Append(GR_Point2d(0, 0), true);
    // Append has to accept this point, since only the write stands inside the expected throw.
    huge.Append(GR_Point2d(1e300, 0), true); // no float holds it
    EXPECT_THROW(Written(huge), DB_Exception);
}

} // namespace

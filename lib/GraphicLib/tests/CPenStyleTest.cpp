/*
 * Checks how pens and pen lists are written, read back and edited. Builder spells out a record
 * byte by byte, ReadInto loads such bytes into an object, and Written returns the bytes an object
 * stores; the last two go through an in-memory file whose store is set to a chosen version.
 * Because records are compared as raw bytes, a changed layout fails here even when loading and
 * storing still agree with each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CPenStyle.h"
#include "CPenStyleList.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_LineStyle.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

// Little-endian byte builder for pen records.
struct Builder
{
    Bytes bytes;
    Builder& U32(uint32_t v)
    {
        // Shifting instead of copying memory gives the same byte order on any processor: 0x1234
        // becomes 34 12 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Builder& Id(int64_t v)
    {
        // Low half first, as the id's stream form.
        return U32(uint32_t(uint64_t(v))).U32(uint32_t(uint64_t(v) >> 32));
    }
    Builder& Text(const std::u16string& s)
    {
        // The count is in UTF-16 units and no terminator follows, so u"Ink" takes 4 + 6 bytes and
        // a NUL inside the text counts as a unit.
        U32(uint32_t(s.size()));
        for (char16_t c : s) {
            bytes.push_back(uint8_t(c));
            bytes.push_back(uint8_t(c >> 8));
        }
        return *this;
    }
    // Ends with the name: the smoothing field that version 52 and later records carry is appended
    // by the caller with U32.
    Builder& Pen(uint32_t min, uint32_t max, int32_t option, int64_t colour, const std::u16string& name)
    {
        return U32(min).U32(max).U32(uint32_t(option)).Id(colour).Text(name);
    }
};

template <class T> void ReadInto(T& object, const Bytes& bytes, int32_t version)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), uint32_t(bytes.size()));
    CPersistentStore store(file, true);
    // Has to precede Load, since the version decides whether a smoothing field is read.
    store.SetFileVersion(version);
    object.Load(store);
}

template <class T> Bytes Written(const T& object, int32_t version = CPersistentStore::kCurrentVersion)
{
    DB_MemFile file;
    CPersistentStore store(file, true);
    store.SetFileVersion(version);
    object.Store(store);
    // Copies the bytes while the file that owns the buffer still exists.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

TEST(PenStyle, DefaultsAndCopies)
{
    CPenStyle pen;
    EXPECT_EQ(pen.m_minSize, 3u);
    EXPECT_EQ(pen.m_maxSize, 12u);
    EXPECT_EQ(pen.m_name, UT_String(u"Pen"));
    EXPECT_EQ(pen.m_option, 0);
    EXPECT_EQ(pen.m_colorId, UT_Id(-1));
    EXPECT_TRUE(pen.m_usePressure);
    EXPECT_EQ(pen.m_smooth, 2u);
    EXPECT_EQ(CPenStyle::PRESSURE_MAX, 1000u);
    EXPECT_EQ(CPenStyle::SMOOTH_MAX, 10u);
}

TEST(PenStyle, LineStyleIsAThickLineOfTheMaximumWidthOrAHairline)
{
    CPenStyle pen;
    pen.m_colorId = UT_Id(8);
    pen.m_maxSize = 12;
    EXPECT_EQ(pen.GetLineStyle(), GR_LineStyle(GR_LineStyle::kThickLine, UT_Id(8), 12.0f));
    // A width of 0 must not give a thick line of no width; it switches to a coloured line of width
    // 1.
    pen.m_maxSize = 0;
    EXPECT_EQ(pen.GetLineStyle(), GR_LineStyle(GR_LineStyle::kColoredLine, UT_Id(8), 1.0f));
}

TEST(PenStyle, RecordsOfVersions51And52)
{
    struct Case
    {
        const char* name;
        int32_t version;
        Bytes record;
        UT_String expectedName;
        uint32_t expectedSmooth;
    };
    // In version 51 the smoothing is the unit after the name's NUL, so "Ink\0\7rest" reads as the
    // name "Ink" and smoothing 7, and the remaining text is dropped. The s suffix keeps the units
    // past the NUL; a plain literal would end there when turned into a string.
    const std::vector<Case> cases {
        {"v51 smoothing after the name's NUL", 51, Builder().Pen(4, 9, 0, 77, u"Ink\0\7rest"s).bytes, u"Ink", 7},
        {"v51 name without NUL keeps the default", 51, Builder().Pen(4, 9, 0, 77, u"Ink").bytes, u"Ink", 2},
        {"v51 NUL at the end", 51, Builder().Pen(4, 9, 0, 77, u"Ink\0"s).bytes, u"Ink", 2},
        {"v52 trailing field wins", 52, Builder().Pen(4, 9, 0, 77, u"Ink\0\7"s).U32(5).bytes, u"Ink", 5},
        {"v58 trailing field", 58, Builder().Pen(4, 9, 0, 77, u"Ink").U32(0).bytes, u"Ink", 0},
        {"v51 huge smoothing clamped", 51, Builder().Pen(4, 9, 0, 77, u"Ink\0\xFFFF"s).bytes, u"Ink", 10},
        {"v58 huge smoothing clamped", 58, Builder().Pen(4, 9, 0, 77, u"Ink").U32(0xFFFFFFFF).bytes, u"Ink", 10},
    };
    for (const Case& c : cases) {
        CPenStyle pen;
        // The opposite of the default, so a load that reset the flag would be noticed.
        pen.m_usePressure = false;
        ReadInto(pen, c.record, c.version);
        EXPECT_EQ(pen.m_name, c.expectedName) << c.name;
        EXPECT_EQ(pen.m_smooth, c.expectedSmooth) << c.name;
        EXPECT_EQ(pen.m_minSize, 4u) << c.name;
        EXPECT_EQ(pen.m_maxSize, 9u) << c.name;
        EXPECT_EQ(pen.m_colorId, UT_Id(77)) << c.name;
        EXPECT_FALSE(pen.m_usePressure) << c.name << ": the pressure flag is not stored";
    }
}

TEST(PenStyle, SizesBeyondTheMaximumAreClamped)
{
    CPenStyle pen;
    // Both sizes come back as 1000, while the option is signed and keeps its -3.
    ReadInto(pen, Builder().Pen(5000, 0xFFFFFFFF, -3, -1, u"Big").U32(1).bytes, 58);
    EXPECT_EQ(pen.m_minSize, CPenStyle::PRESSURE_MAX);
    EXPECT_EQ(pen.m_maxSize, CPenStyle::PRESSURE_MAX);
    EXPECT_EQ(pen.m_option, -3);
}

TEST(PenStyle, StoreAndLoadRoundTripsAndTheLayoutIsFixed)
{
    CPenStyle pen;
    pen.m_minSize = 6;
    pen.m_maxSize = 30;
    pen.m_option = 9;
    pen.m_colorId = UT_Id(0x1234);
    pen.m_name = u"Brush";
    pen.m_smooth = 4;
    const Bytes bytes = Written(pen);
    EXPECT_EQ(bytes, Builder().Pen(6, 30, 9, 0x1234, u"Brush").U32(4).bytes);
    CPenStyle back;
    ReadInto(back, bytes, CPersistentStore::kCurrentVersion);
    // Storing the loaded pen again compares all its stored fields at once.
    EXPECT_EQ(Written(back), bytes);
    // An old version writes no smoothing field, as it reads none.
    EXPECT_EQ(Written(pen, 51), Builder().Pen(6, 30, 9, 0x1234, u"Brush").bytes);
}

TEST(PenStyleList, NewProjectHoldsFiveNumberedPens)
{
    CPenStyleList list;
    list.CreateDefaultPenStyles();
    ASSERT_EQ(list.Size(), 5u);
    // Minimum and maximum width of the pens in list order; the fourth has a constant width of 10.
    const uint32_t widths[5][2] = {{5, 20}, {1, 5}, {3, 12}, {10, 10}, {10, 25}};
    int i = 0;
    for (auto it = list.Begin(); it != list.End(); ++it, ++i) {
        EXPECT_EQ((*it)->m_minSize, widths[i][0]) << i;
        EXPECT_EQ((*it)->m_maxSize, widths[i][1]) << i;
        EXPECT_EQ((*it)->m_smooth, 2u) << i;
        EXPECT_EQ((*it)->m_name, UT_String(u"Pen " + std::u16string(1, char16_t(u'1' + i)))) << i;
        EXPECT_EQ((*it)->m_colorId, UT_Id(-1)) << i;
        EXPECT_TRUE((*it)->m_usePressure) << i;
    }
}

TEST(PenStyleList, AddFindRemoveAndNames)
{
    CPenStyleList list;
    CPenStyle pen;
    pen.m_usePressure = false;
    pen.m_minSize = 4;
    pen.m_maxSize = 9;
    pen.m_name = u"Marker";
    pen.m_colorId = UT_Id(5);
    pen.m_option = 3;
    // The numbers are minimum, maximum and smoothing, then come the name and the position. The
    // probe further down finds this pen by the same values.
    list.AddStyle(1, 2, 3, u"First", 0);
    auto added = list.AddPen(pen, 0);
    EXPECT_EQ(added, list.Begin());
    EXPECT_EQ((*added)->m_minSize, 9u) << "pressure off: the width is the maximum";
    EXPECT_EQ((*added)->m_maxSize, 9u);
    EXPECT_EQ((*added)->m_colorId, UT_Id(-1)) << "the colour is not copied";
    EXPECT_EQ((*added)->m_option, 0) << "the option is not copied";
    EXPECT_TRUE((*added)->m_usePressure);
    // A position past the end, 99 in a list of two, appends.
    list.AddStyle(7, 8, 1, u"Last", 99);
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ((*(list.End() - 1))->m_name, UT_String(u"Last"));

    // Find compares sizes, smoothing, name and option. "First" is at index 1 by now, because the
    // marker was inserted before it.
    CPenStyle probe;
    probe.m_minSize = 1;
    probe.m_maxSize = 2;
    probe.m_smooth = 3;
    probe.m_name = u"First";
    probe.m_colorId = UT_Id(42);
    EXPECT_EQ(list.Find(probe), list.Begin() + 1) << "colours are not compared";
    probe.m_option = 1;
    EXPECT_EQ(list.Find(probe), list.End()) << "the option is compared";

    // Case is ignored, but the whole name has to match.
    EXPECT_TRUE(list.CheckNameExist(u"mARKER"));
    EXPECT_FALSE(list.CheckNameExist(u"Marke"));

    // Removal returns the pen that moves into the gap. An index past the end removes nothing and
    // returns End.
    auto after = list.RemovePen(0);
    EXPECT_EQ((*after)->m_name, UT_String(u"First"));
    EXPECT_EQ(list.RemovePen(7), list.End());
    EXPECT_EQ(list.Size(), 2u);
}

TEST(PenStyleList, RecordRoundTripsAndBadCountsRaiseTheStorageError)
{
    CPenStyleList list;
    list.CreateDefaultPenStyles();
    const Bytes bytes = Written(list);
    CPenStyleList back;
    ReadInto(back, bytes, CPersistentStore::kCurrentVersion);
    EXPECT_EQ(Written(back), bytes);

    struct Case
    {
        const char* name;
        Bytes record;
        int32_t version;
    };
    // Each record promises more than it holds: pens that do not follow, four smoothing bytes that
    // version 58 expects, or a name of 1000 units with none present.
    const std::vector<Case> bad {
        {"huge count", Builder().U32(0xFFFFFFFF).Pen(1, 2, 0, 0, u"A").U32(1).bytes, 58},
        {"count one beyond", Builder().U32(2).Pen(1, 2, 0, 0, u"A").U32(1).bytes, 58},
        {"truncated smoothing", Builder().U32(1).Pen(1, 2, 0, 0, u"A").bytes, 58},
        {"name longer than the record", Builder().U32(1).U32(1).U32(2).U32(0).Id(0).U32(1000).bytes, 51},
    };
    for (const Case& c : bad) {
        CPenStyleList target;
        // Starts from a filled list, so a load that cleared or partly replaced it before failing
        // would change the size from 5.
        target.CreateDefaultPenStyles();
        EXPECT_THROW(ReadInto(target, c.record, c.version), DB_Exception) << c.name;
        EXPECT_EQ(target.Size(), 5u) << c.name << ": a failed read keeps the list";
    }
}

} // namespace

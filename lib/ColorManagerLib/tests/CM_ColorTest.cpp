/*
 * Exercises the colour model through its public calls: adding and sampling markers, values per
 * style, the stored record in several layouts, and the shaders cached for colours. Most tests
 * share a fixture that gives each a fresh environment and style. The record tests write to a file
 * in memory through one store and read it back through another; where the layout matters, a fixed
 * integer follows the record and shows whether the reader stopped at its exact end. The shader
 * cache and the editor observable outlive a test, so tests there use their own ids or remove what
 * they added.
 */
#include "CM_Color.h"
#include "CM_ColorMap.h"
#include "CM_GlobalColorEditorObservable.h"
#include "CM_SingleVersionColor.h"
#include "CM_TestSupport.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "VS_CanvasObjManager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr CM_Rgba kRed(255, 0, 0, 255);
constexpr CM_Rgba kBlue(0, 0, 255, 255);
constexpr CM_Rgba kBlack(0, 0, 0, 255);
constexpr CM_Rgba kWhite(255, 255, 255, 255);

class CMColor : public ::testing::Test
{
protected:
    cmtest::ColorEnvironment m_env;
    CM_StyleId m_style;
};

std::unique_ptr<CM_Color> Gradient(const CM_StyleId& style, std::initializer_list<CM_GradientData> markers)
{
    // The markers go in one at a time in the order of the list, which need not be sorted: one test
    // passes 0.5 before 0.0 and still expects both ahead of a later marker at 0.5.
    auto colour = std::make_unique<CM_Color>(style, UT_String(u"g"), CM_Color::kLinearGradient, -1, false);
    for (const CM_GradientData& m : markers)
        colour->AddColorMarker(style, m);
    return colour;
}

TEST_F(CMColor, SolidMarkerGivesTwoMarkersWithIdsOneAndTwo)
{
    CM_Color colour(m_style, UT_String(u"red"), CM_Color::kSolid, -1, false);
    // One marker added to a solid colour becomes a pair, at 0.0 and 1.0. They take the ids 1 and
    // 2, and the call returns the second.
    EXPECT_EQ(colour.AddColorMarker(m_style, CM_GradientData(0.0, kRed)), 2);
    ASSERT_EQ(colour.Size(m_style), 2u);
    const CM_GradientData first = *colour.Begin(m_style);
    const CM_GradientData second = *(colour.Begin(m_style) + 1);
    EXPECT_EQ(first.m_position, 0.0);
    EXPECT_EQ(first.m_markerId, 1);
    EXPECT_EQ(second.m_position, 1.0);
    EXPECT_EQ(second.m_markerId, 2);
    EXPECT_EQ(second.m_color, kRed);
    EXPECT_EQ(colour.GetColor(m_style), kRed);
    const CM_Color& view = colour;
    ASSERT_EQ(std::distance(view.RBegin(m_style), view.REnd(m_style)), 2);
    EXPECT_EQ(view.RBegin(m_style)->m_markerId, 2);
}

TEST_F(CMColor, GradientMarkerAtAnExistingPositionGoesAfterIt)
{
    auto colour = Gradient(m_style, {{0.5, kRed}, {0.0, kBlack}});
    const int32_t id = colour->AddColorMarker(m_style, CM_GradientData(0.5, kBlue));
    ASSERT_EQ(colour->Size(m_style), 3u);
    EXPECT_EQ((colour->Begin(m_style) + 2)->m_markerId, id);
    EXPECT_EQ((colour->Begin(m_style) + 2)->m_color, kBlue);
}

TEST_F(CMColor, GradientSamplingTable)
{
    auto blackWhite = Gradient(m_style, {{0.0, kBlack}, {1.0, kWhite}});
    auto redBlue = Gradient(m_style, {{0.25, kRed}, {0.75, kBlue}});
    auto close = Gradient(m_style, {{0.5, kRed}, {0.5000005, kBlue}});
    struct Case
    {
        const CM_Color* colour;
        double t;
        CM_Rgba expected;
    };
    // Halfway from black to white a channel is 127.5, and the expected 127 shows that the fraction
    // is cut off. The same holds from red to blue, where t = 0.5 is (0.5 - 0.25) / 0.5, again half
    // the way. Outside the markers the colour of the nearest one applies unchanged.
    const Case cases[] = {
        {blackWhite.get(), 0.5, CM_Rgba(127, 127, 127, 255)},
        {blackWhite.get(), -1.0, kBlack},
        {blackWhite.get(), 2.0, kWhite},
        {redBlue.get(), 0.0, kRed},
        {redBlue.get(), 0.25, kRed},
        {redBlue.get(), 0.75, kBlue},
        {redBlue.get(), 1.0, kBlue},
        {redBlue.get(), 0.5, CM_Rgba(127, 0, 127, 255)},
        // Markers closer than 1e-6: the higher marker's colour.
        {close.get(), 0.50000025, kBlue},
    };
    for (const Case& c : cases) {
        const CM_Rgba got = c.colour->GetColor(m_style, c.t);
        EXPECT_EQ(got, c.expected) << "t=" << c.t << " got " << int(got.m_red) << "," << int(got.m_green) << ","
                                   << int(got.m_blue);
    }
}

// Many samples at once, in rising runs as a swatch asks them and in any
// order, are the samples one at a time, whatever the markers hold.
TEST_F(CMColor, ManySamplesAreEachSample)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CM_Rgba green(0, 255, 0, 128), clear(10, 20, 30, 0);
    std::vector<std::unique_ptr<CM_Color>> colours;
    // Each colour brings a different case: three markers with changing alpha, two at one position,
    // two closer than 1e-6, a single one, markers outside 0 to 1, two lists with a NaN position,
    // and a colour to which no marker is added.
    colours.push_back(Gradient(m_style, {{0.0, kRed}, {0.4, green}, {1.0, clear}}));
    colours.push_back(Gradient(m_style, {{0.3, kRed}, {0.3, kBlue}, {0.7, green}}));
    colours.push_back(Gradient(m_style, {{0.5, kRed}, {0.5000005, kBlue}}));
    colours.push_back(Gradient(m_style, {{0.6, green}}));
    colours.push_back(Gradient(m_style, {{-0.5, kRed}, {1.5, kBlue}}));
    colours.push_back(Gradient(m_style, {{0.2, kRed}, {nan, green}, {0.8, kBlue}}));
    colours.push_back(Gradient(m_style, {{nan, kRed}, {0.5, kBlue}, {1e-300, clear}}));
    colours.push_back(std::make_unique<CM_Color>(m_style, UT_String(u"e"), CM_Color::kLinearGradient, -1, false));
    std::vector<double> t;
    for (int k = -20; k <= 1020; ++k)
        t.push_back(k / 1000.0);
    // Jumps in both directions, with NaN, both infinities and negative zero among them, so a
    // search that carries on from the previous sample must cope with going back. 0.5000004 and
    // 0.5000006 lie on either side of the marker at 0.5000005, and 0.29999999 just below the pair
    // at 0.3.
    for (double v : {nan, 0.5, std::numeric_limits<double>::infinity(), 0.1, -0.0, 1.0, 0.9, 0.3, 0.29999999, 0.7,
             -std::numeric_limits<double>::infinity(), 0.5000004, 0.5000006})
        t.push_back(v);
    for (int k = 100; k >= 0; --k)
        t.push_back(k / 100.0);
    for (size_t c = 0; c < colours.size(); ++c) {
        std::vector<CM_Rgba> many(t.size());
        colours[c]->GetColors(m_style, t.data(), t.size(), many.data());
        for (size_t i = 0; i < t.size(); ++i)
            ASSERT_EQ(many[i], colours[c]->GetColor(m_style, t[i])) << "colour " << c << " t=" << t[i];
    }
}

TEST_F(CMColor, StyleOperations)
{
    const CM_StyleId other;
    CM_Color colour(m_style, UT_String(u"c"), CM_Color::kSolid, -1, false);
    colour.AddColorMarker(m_style, CM_GradientData(0.0, kRed));

    colour.RemoveVersion(m_style);
    EXPECT_TRUE(colour.HasStyle(m_style)) << "the last value is never removed";

    colour.AddColorMarker(other, CM_GradientData(0.0, kBlue));
    // Both styles hold a value at this point, so the red one of m_style is dropped instead of
    // moved over the blue one.
    colour.ChangeStyle(m_style, other);
    EXPECT_FALSE(colour.HasStyle(m_style));
    EXPECT_EQ(colour.GetColor(other), kBlue) << "an existing value of the target stays";

    const CM_StyleId third;
    colour.DuplicateStyle(other, third);
    EXPECT_EQ(colour.GetColor(third), kBlue);
    colour.RemoveValuesExcept(std::vector<CM_StyleId> {third});
    EXPECT_EQ(colour.GetStyles(), std::vector<CM_StyleId> {third});
}

TEST_F(CMColor, RecordRoundTripEndsWithZeroAndKeepsEverything)
{
    auto colour = Gradient(m_style, {{0.0, kRed}, {1.0, kBlue}});
    DB_MemFile file;
    {
        CPersistentStore store(file, true);
        store.StoreObject(colour.get());
    }
    ASSERT_GE(file.GetLength(), 4u);
    const unsigned char* end = file.GetBuffer() + file.GetLength() - 4;
    // The OR of the four bytes is 0 only if each of them is 0, so this finds a 32-bit zero
    // whatever the byte order. It is the trailing count that ends the record from version 57 on.
    EXPECT_EQ(end[0] | end[1] | end[2] | end[3], 0);

    CPersistentStore store(file, true);
    std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
    auto* copy = dynamic_cast<CM_Color*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetColorId(), colour->GetColorId());
    EXPECT_EQ(copy->GetColorType(), CM_Color::kLinearGradient);
    EXPECT_EQ(copy->GetColor(m_style, 0.0), kRed);
    EXPECT_EQ(copy->GetColor(m_style, 1.0), kBlue);
    EXPECT_EQ(copy->GetStyles(), std::vector<CM_StyleId> {m_style});
}

// A record written in the layout of a file from version 55 on reads back
// whole in it.
TEST_F(CMColor, RecordWrittenInAnOlderLayoutReadsBackWhole)
{
    auto colour = Gradient(m_style, {{0.0, kRed}, {1.0, kBlue}});
    for (const int32_t version : {55, 56, 57, 58}) {
        DB_MemFile file;
        {
            CPersistentStore writer(file, true);
            writer.SetFileVersion(version);
            colour->Store(writer);
            // Written straight after the record: a reader that takes a field too many or too few
            // finds other bytes here or runs out of file.
            writer << int32_t(0x5A5A5A5A);
        }
        CPersistentStore reader(file, true);
        reader.SetFileVersion(version);
        CM_Color copy;
        copy.Load(reader);
        int32_t sentinel = 0;
        reader >> sentinel;
        EXPECT_EQ(sentinel, 0x5A5A5A5A) << "version " << version;
        EXPECT_EQ(copy.GetColor(m_style, 1.0), kBlue) << "version " << version;
    }
}

// Writes a colour record by hand in the layout of `version`.
void WriteOldRecord(CPersistentStore& s, int32_t version, int32_t trailing, std::vector<std::vector<int32_t>> values)
{
    s << int32_t(CM_Color::kSolid);
    if (version >= 55) {
        s << uint32_t(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            s << UT_Id(int(100 + i)) << uint32_t(values[i].size());
            for (int32_t id : values[i])
                s << 0.0 << kRed << id;
        }
    } else {
        // This layout has no style ids. The leading 1 is what GetOldCurrentStyle must later give
        // back as UT_Id(1), and the values are numbered by their place, so three of them are read
        // as styles 0, 1 and 2.
        s << uint32_t(1) << int32_t(values.size());
        for (const auto& ids : values) {
            s << uint32_t(ids.size());
            for (int32_t id : ids)
                s << 0.0 << kRed << id;
        }
    }
    s << UT_String(u"old") << UT_Id(77);
    if (version >= 57) {
        // Only these layouts have the trailing count, with a float and an id for each entry; the
        // reader has to get past the entries to reach the final integer.
        s << trailing;
        for (int32_t i = 0; i < trailing; ++i)
            s << 1.5f << UT_Id(3);
    }
    s << int32_t(0x5A5A5A5A);
}

TEST_F(CMColor, OlderRecordsReadByVersion)
{
    struct Case
    {
        int32_t version;
        int32_t trailing;
        size_t values;
    };
    // One case per layout: no style ids in 54, style ids but no trailing count in 56, two trailing
    // entries to pass over in 57, and a trailing count of zero in 58.
    const Case cases[] = {{54, 0, 3}, {56, 0, 1}, {57, 2, 1}, {58, 0, 2}};
    for (const Case& c : cases) {
        DB_MemFile file;
        CPersistentStore writer(file, true);
        writer.SetFileVersion(c.version);
        WriteOldRecord(writer, c.version, c.trailing, std::vector<std::vector<int32_t>>(c.values, {5, 9}));
        CPersistentStore reader(file, true);
        reader.SetFileVersion(c.version);
        CM_Color colour;
        colour.Load(reader);
        int32_t sentinel = 0;
        reader >> sentinel;
        EXPECT_EQ(sentinel, 0x5A5A5A5A) << "version " << c.version << " read the wrong amount";
        EXPECT_EQ(colour.GetStyleCount(), c.values);
        EXPECT_EQ(colour.GetColorId(), UT_Id(77));
        if (c.version <= 54) {
            EXPECT_EQ(colour.GetStyles(), (std::vector<CM_StyleId> {UT_Id(0), UT_Id(1), UT_Id(2)}));
            EXPECT_EQ(colour.GetOldCurrentStyle(), UT_Id(1));
        }
        // Ids 5 and 9 read: the next marker gets 11.
        colour.ChangeColorType(CM_Color::kLinearGradient);
        EXPECT_EQ(colour.AddColorMarker(colour.GetFirstStyle(), CM_GradientData(0.5, kBlue)), 11);
    }
}

TEST_F(CMColor, MarkerIdsAtTheIntegerLimitStayUnique)
{
    DB_MemFile file;
    CPersistentStore writer(file, true);
    // INT32_MAX is already taken, so counting on from the highest id would overflow; both new
    // markers must still get ids that are not in use.
    WriteOldRecord(writer, 58, 0, {{5, INT32_MAX}});
    CPersistentStore reader(file, true);
    CM_Color colour;
    colour.Load(reader);
    const CM_StyleId style = colour.GetFirstStyle();
    colour.ChangeColorType(CM_Color::kLinearGradient);
    const int32_t a = colour.AddColorMarker(style, CM_GradientData(0.2, kBlue));
    const int32_t b = colour.AddColorMarker(style, CM_GradientData(0.3, kBlue));
    std::set<int32_t> ids;
    for (auto it = colour.Begin(style); it != colour.End(style); ++it)
        ids.insert(it->m_markerId);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_NE(a, b);
}

TEST_F(CMColor, TruncatedAndNegativeCountsAreStorageErrors)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each input must end in DB_Exception. An impossible count must not surface as a failed
    // allocation, whose exception type is different and would fail the test.
    const Case cases[] = {
        {"empty", {}},
        {"negative style count", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge marker count", {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        DB_MemFile file;
        if (!c.bytes.empty())
            file.Write(c.bytes.data(), uint32_t(c.bytes.size()));
        CPersistentStore reader(file, true);
        CM_Color colour;
        EXPECT_THROW(colour.Load(reader), DB_Exception) << c.what;
    }
}

TEST_F(CMColor, EachColourCachesOneShaderUntilDestroyed)
{
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    VS_CanvasObjId id = 0;
    {
        CM_Color colour(m_style, UT_String(u"c"), CM_Color::kSolid, -1, false);
        id = colour.GetCanvasObjId();
        // At scale 0 the range is 0 / 2 to 0 * 2, so only an object stored at exactly 0 can be
        // found, which is where a colour keeps its shader.
        EXPECT_FALSE(cache.GetCanvasObj(id, 0.0f, 2.0f).IsEmpty());
        CM_Color copy(colour);
        // A shared id would let the end of the copy drop the original's shader too, as the cache
        // removes objects by id.
        EXPECT_NE(copy.GetCanvasObjId(), id);
    }
    EXPECT_TRUE(cache.GetCanvasObj(id, 0.0f, 2.0f).IsEmpty());
}

TEST_F(CMColor, SingleVersionColourIsAOneValueCopyWithANewId)
{
    const CM_StyleId other;
    CM_Color source(m_style, UT_String(u"src"), CM_Color::kSolid, -1, false);
    source.AddColorMarker(m_style, CM_GradientData(0.0, kRed));
    source.AddColorMarker(other, CM_GradientData(0.0, kBlue));
    CM_SingleVersionColor single(source, other);
    EXPECT_NE(single.GetColor().GetColorId(), source.GetColorId());
    EXPECT_EQ(single.GetColor().GetStyles(), std::vector<CM_StyleId> {other});
    EXPECT_EQ(single.GetColor().GetColor(other), kBlue);
    EXPECT_EQ(single.GetColor().GetName(), UT_String(u"src"));

    CM_SingleVersionColor working(UT_String(u"w"), CM_Color::kLinearGradient, 5, true);
    // ModifyColor takes over the value and the type, so the working colour turns from linear
    // gradient to solid. It keeps its own id, 5, and holds the blue value under its own style, not
    // under that of the source.
    working.ModifyColor(single);
    EXPECT_EQ(working.GetColor().GetColor(working.GetStyle()), kBlue);
    EXPECT_EQ(working.GetColor().GetColorType(), CM_Color::kSolid);
    EXPECT_EQ(working.GetColor().GetColorId(), UT_Id(5));
}

TEST_F(CMColor, ColourMapKeepsTheFirstEntryOfAnId)
{
    CM_Color a(m_style, UT_String(u"a"), CM_Color::kSolid, 7, true);
    CM_Color b(m_style, UT_String(u"b"), CM_Color::kSolid, 7, true);
    CM_ColorMap map;
    EXPECT_TRUE(map.AddColor(&a));
    EXPECT_FALSE(map.AddColor(&b));
    EXPECT_EQ(map.RemoveColor(&b), 0u) << "removing the other holder of the id keeps the entry";
    EXPECT_EQ(map.GetColor(UT_Id(7)), &a);
    EXPECT_EQ(map.RemoveColor(&a), 1u);
    EXPECT_EQ(map.GetColor(UT_Id(7)), nullptr);
}

TEST(CMGlobalColorEditorObservable, EveryEditorHearsTheEditedColoursId)
{
    struct Editor : CM_ColorEditorObserverInterface
    {
        void OnUpdateColorEditor(const CM_ColorUpdateData& data) override { m_ids.push_back(data.m_colorId); }
        std::vector<CM_ColorId_t> m_ids;
    } first, second;
    CM_GlobalColorEditorObservable& editors = CM_GlobalColorEditorObservable::Instance();
    editors.AddObserver(&first);
    editors.AddObserver(&second);
    editors.UpdateAllObserver(nullptr, CM_ColorUpdateData {UT_Id(12)});
    // The observable lives on after this test, so the local editors must be removed before their
    // scope ends, or it would keep pointers to dead objects.
    editors.RemoveObserver(&first);
    editors.RemoveObserver(&second);
    EXPECT_EQ(first.m_ids, std::vector<CM_ColorId_t> {UT_Id(12)});
    EXPECT_EQ(second.m_ids, std::vector<CM_ColorId_t> {UT_Id(12)});
}

TEST(VSCanvasObjManager, FindsTheExactScaleFirstThenTheNearestWithinTheFactor)
{
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    const VS_CanvasObjId id = cache.GetUniqueId();
    EXPECT_EQ(cache.GetUniqueId(), id + 1);
    SmPtr<VS_Shader> half(new cmtest::NullShader), one(new cmtest::NullShader), zero(new cmtest::NullShader);
    EXPECT_TRUE(cache.AddCanvasObj(id, half, 0.5f));
    EXPECT_TRUE(cache.AddCanvasObj(id, one, 1.0f));
    EXPECT_FALSE(cache.AddCanvasObj(id, zero, 1.0f));
    EXPECT_TRUE(cache.AddCanvasObj(id, zero, 0.0f));
    // Both 0.5 and 1 lie in the range 0.5 to 2, and the exact match wins with distance 0. For 0.6
    // the range is 0.3 to 1.2, and 0.5 wins with 0.1 against 0.4. For 8 the range 4 to 16 holds
    // nothing.
    EXPECT_EQ(cache.GetCanvasObj(id, 1.0f, 2.0f).Get(), one.Get());
    EXPECT_EQ(cache.GetCanvasObj(id, 0.6f, 2.0f).Get(), half.Get());
    EXPECT_EQ(cache.GetCanvasObj(id, 0.0f, 2.0f).Get(), zero.Get());
    EXPECT_TRUE(cache.GetCanvasObj(id, 8.0f, 2.0f).IsEmpty());
    cache.DestroyAllCanvasObj(id);
    EXPECT_TRUE(cache.GetCanvasObj(id, 1.0f, 2.0f).IsEmpty());
    EXPECT_EQ(one.GetOwningCount(), 1);
}

} // namespace

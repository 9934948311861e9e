/*
 * Checks a palette by itself: its ordered colours, its types and its stored record. Each type has
 * a style id, and a colour holds one value per style, so adding, cloning, removing and loading
 * must all keep the colours' styles equal to the types' styles. Records come from Store or are
 * written field by field where an older or damaged layout is needed, and ReadBack loads them into
 * a new palette. The tests set up a colour environment before making a palette, because its flag
 * decides the default colours and how much a project store writes.
 */
#include "CM_Palette.h"
#include "CM_Color.h"
#include "CM_TestSupport.h"
#include "CPersistentStore.h"
#include "DB_ClassIds.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "UT_LoadString.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

constexpr CM_Rgba kRed(255, 0, 0, 255);

// Passes -1 and false for the id, so tests that need the id read it from the colour afterwards.
// Colours with a fixed id are built by hand where a test needs them.
CM_Color* Solid(const CM_StyleId& style, const CM_Rgba& c, const char16_t* name = u"c")
{
    auto* colour = new CM_Color(style, UT_String(name), CM_Color::kSolid, -1, false);
    colour->AddColorMarker(style, CM_GradientData(0.0, c));
    return colour;
}

// Names come out in list order, so comparing two results also compares the order of the colours.
std::vector<UT_String> Names(const CM_Palette& palette)
{
    std::vector<UT_String> names;
    for (const auto& c : palette.GetColorList())
        names.push_back(c->GetName());
    return names;
}

// The palette record read back from `file`.
std::unique_ptr<CM_Palette> ReadBack(DB_MemFile& file, bool selfContained, int32_t version = 58)
{
    // The flag must match the one used for writing. The version is set before Load because it
    // decides which record layout is expected.
    CPersistentStore store(file, selfContained);
    store.SetFileVersion(version);
    auto palette = std::make_unique<CM_Palette>();
    palette->Load(store);
    return palette;
}

TEST(CMPalette, DefaultColoursFollowKey11)
{
    {
        // With the flag off the palette receives a single black colour; with it on, as in the
        // second block, it receives 120.
        cmtest::ColorEnvironment env(false);
        CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
        palette.InsertDefaultColor();
        ASSERT_EQ(palette.GetColorCount(), 1u);
        const auto* black = dynamic_cast<const CM_Color*>(palette.GetColorAt(0));
        EXPECT_EQ(black->GetColor(palette.GetCurrentStyleId()), CM_Rgba(0, 0, 0, 255));
        EXPECT_EQ(black->Size(palette.GetCurrentStyleId()), 2u);
        EXPECT_EQ(black->GetName(), UT_String(u"Color 1"));
    }
    {
        cmtest::ColorEnvironment env(true);
        CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
        palette.InsertDefaultColor();
        ASSERT_EQ(palette.GetColorCount(), 120u);
        // Positions count from 0 and names from 1, so position 119 is "Color 120".
        const auto* last = dynamic_cast<const CM_Color*>(palette.GetColorAt(119));
        EXPECT_EQ(last->GetColor(palette.GetCurrentStyleId()), CM_Rgba(96, 57, 19, 255));
        EXPECT_EQ(last->GetName(), UT_String(u"Color 120"));
    }
}

TEST(CMPalette, Key11TruncatesProjectStoresButNeverSelfContainedOnes)
{
    cmtest::ColorEnvironment env(false);
    CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
    // The colours differ in red, from 0 to 4, and each has its own id; comparing the id at
    // position 0 below shows that the cut keeps the front of the list.
    for (int i = 0; i < 5; ++i)
        palette.AddColor(Solid(palette.GetCurrentStyleId(), CM_Rgba(uint8_t(i), 0, 0, 255)));
    for (bool selfContained : {false, true}) {
        DB_MemFile file;
        CPersistentStore store(file, selfContained);
        palette.Store(store);
        auto copy = ReadBack(file, selfContained);
        EXPECT_EQ(copy->GetColorCount(), selfContained ? 5u : 1u) << "self-contained " << selfContained;
        EXPECT_EQ(copy->GetPaletteId(), palette.GetPaletteId());
        EXPECT_EQ(copy->GetColorAt(0)->GetColorId(), palette.GetColorAt(0)->GetColorId());
    }
    // The limit of one colour must not turn an empty palette into a record that announces one.
    CM_Palette empty(UT_String(u"E"), UT_String(u"T"));
    DB_MemFile file;
    CPersistentStore store(file, false);
    empty.Store(store);
    EXPECT_EQ(ReadBack(file, false)->GetColorCount(), 0u);
}

TEST(CMPalette, AddedColourGetsExactlyTheTypeStyles)
{
    cmtest::ColorEnvironment env;
    CM_Palette palette(UT_String(u"P"), UT_String(u"T0"));
    palette.Clone(UT_String(u"T1"));
    palette.Clone(UT_String(u"T2"));
    // This style belongs to none of the three types, and the colour's only value is stored under
    // it. Adding the colour must copy that value to all three type styles and then drop this one.
    const CM_StyleId own;
    palette.AddColor(Solid(own, kRed));
    const CM_BaseColorObj* colour = palette.GetColorAt(0);
    EXPECT_FALSE(colour->HasStyle(own));
    ASSERT_EQ(colour->GetStyleCount(), 3u);
    for (const CM_PaletteType& type : palette.GetTypes())
        EXPECT_EQ(dynamic_cast<const CM_Color*>(colour)->GetColor(type.m_style), kRed);
}

TEST(CMPalette, DroppedMovesBeforeTheTargetEntry)
{
    cmtest::ColorEnvironment env;
    struct Case
    {
        int from, to;
        std::vector<UT_String> expected;
    };
    // The target is a position in the list before the move. For 0 to 3, A lands before D, which
    // stood at 3, giving B, C, A, D. A target of 4 is one past the end and puts B last. A source
    // of 7 is out of range and changes nothing.
    const Case cases[] = {
        {0, 3, {u"B", u"C", u"A", u"D"}},
        {3, 0, {u"D", u"A", u"B", u"C"}},
        {1, 4, {u"A", u"C", u"D", u"B"}},
        {1, 1, {u"A", u"B", u"C", u"D"}},
        {7, 0, {u"A", u"B", u"C", u"D"}},
    };
    for (const Case& c : cases) {
        // A new palette for each row, since Dropped reorders the list in place.
        CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
        for (const char16_t* n : {u"A", u"B", u"C", u"D"})
            palette.AddColor(Solid(palette.GetCurrentStyleId(), kRed, n));
        palette.Dropped(c.from, c.to);
        EXPECT_EQ(Names(palette), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(CMPalette, TypesCloneRemoveAndSelect)
{
    cmtest::ColorEnvironment env;
    CM_Palette palette(UT_String(u"P"), UT_String(u"T0"));
    palette.AddColor(Solid(palette.GetCurrentStyleId(), kRed));
    palette.Clone(UT_String(u"T1"));
    // Selecting type 0 before the next clone shows that a new type goes to the end, as number 2,
    // wherever the current type stands, and that it becomes current.
    palette.SetCurrentType(0);
    palette.Clone(UT_String(u"x"));
    ASSERT_EQ(palette.GetTypes().size(), 3u);
    EXPECT_EQ(palette.GetTypes()[2].m_number, 2u);
    EXPECT_EQ(palette.GetTypes()[2].m_name, UT_String(u"x"));
    EXPECT_EQ(palette.GetCurrentType(), 2u);
    // The colour was added when there was one type, so each Clone must also give existing colours
    // a value for the new style.
    EXPECT_EQ(palette.GetColorAt(0)->GetStyleCount(), 3u);

    // A style that no type has leaves the selection alone, and lookups by it answer with the
    // current type: index 2, name "x".
    const CM_StyleId unknown;
    palette.SetCurrentStyle(unknown);
    EXPECT_EQ(palette.GetCurrentType(), 2u);
    EXPECT_EQ(palette.GetStyleNdx(unknown), 2u);
    EXPECT_EQ(palette.GetStyleName(unknown), UT_String(u"x"));
    EXPECT_TRUE(palette.DoesStyleExist(UT_String(u"T1")));
    // Type names are compared with case.
    EXPECT_FALSE(palette.DoesStyleExist(UT_String(u"t1")));

    // The style is copied out before the removal, because the type entry it comes from disappears.
    const CM_StyleId last = palette.GetTypes()[2].m_style;
    palette.RemoveStyle(last);
    ASSERT_EQ(palette.GetTypes().size(), 2u);
    EXPECT_EQ(palette.GetTypes()[1].m_number, 1u);
    // The removed type was the current one at index 2. Two types remain, so the selection must
    // move to the last valid index, 1.
    EXPECT_EQ(palette.GetCurrentType(), 1u);
    EXPECT_FALSE(palette.GetColorAt(0)->HasStyle(last));
    palette.SetCurrentStyle(palette.GetTypes()[0].m_style);
    EXPECT_EQ(palette.GetCurrentType(), 0u);
}

TEST(CMPalette, GetColorsFindsOnlySolidColoursByRgb)
{
    cmtest::ColorEnvironment env;
    CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette.GetCurrentStyleId();
    // Alpha is left out of the match: 255 means red 255, green 0, blue 0, so this colour is found
    // in spite of its alpha of 128. The gradient starts with the same red but is not solid, and
    // the green colour differs.
    CM_Color* translucent = Solid(style, CM_Rgba(255, 0, 0, 128));
    palette.AddColor(translucent);
    auto* gradient = new CM_Color(style, UT_String(u"g"), CM_Color::kLinearGradient, -1, false);
    gradient->AddColorMarker(style, CM_GradientData(0.0, kRed));
    palette.AddColor(gradient);
    palette.AddColor(Solid(style, CM_Rgba(0, 255, 0, 255)));
    EXPECT_EQ(palette.GetColors(style, 255), std::vector<CM_ColorId_t> {translucent->GetColorId()});
}

TEST(CMPalette, RemovingOneOfTwoEntriesWithOneIdKeepsTheOtherFindable)
{
    cmtest::ColorEnvironment env;
    CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette.GetCurrentStyleId();
    // Both colours carry the fixed id 9, and a lookup by that id gives the one that was added
    // first.
    auto* a = new CM_Color(style, UT_String(u"a"), CM_Color::kSolid, 9, true);
    auto* b = new CM_Color(style, UT_String(u"b"), CM_Color::kSolid, 9, true);
    palette.AddColor(a);
    palette.AddColor(b);
    EXPECT_EQ(palette.GetColor(UT_Id(9)), a);
    // The size_t argument selects removal by position; an id could not tell the two entries apart.
    // The lookup for id 9 must then move on to b and not vanish with a.
    palette.RemoveColor(size_t(0));
    EXPECT_EQ(palette.GetColor(UT_Id(9)), b);
}

// A palette record written by hand: `types` as (number, name[, style]),
// colours framed by class id.
struct RecordWriter
{
    // The store is built from this file, so the file has to be declared first.
    DB_MemFile file;
    CPersistentStore store {file, false};

    explicit RecordWriter(int32_t version) { store.SetFileVersion(version); }
};

TEST(CMPalette, Version54RecordMovesIndexedValuesToNewTypeStyles)
{
    cmtest::ColorEnvironment env(true);
    RecordWriter w(54);
    CPersistentStore& s = w.store;
    // Palette name, palette id, current type index 1, then a count of 2 types. Each type that
    // follows has only a number and a name, without a style.
    s << UT_String(u"Old") << UT_Id(500) << uint32_t(1) << uint32_t(2);
    s << uint32_t(0) << UT_String(u"Day") << uint32_t(1) << UT_String(u"Night");
    s << uint32_t(2);
    for (int c = 0; c < 2; ++c) {
        s << DB_ClassId::CM_Color << int32_t(CM_Color::kSolid);
        s << uint32_t(1) << int32_t(2); // current index, value count
        // The first value belongs to type 0 and the second to type 1, matched by position. Colour
        // 600 gets red 10 for Day and 20 for Night; colour 601 gets 11 and 21.
        for (uint8_t v : {uint8_t(10 + c), uint8_t(20 + c)})
            s << uint32_t(2) << 0.0 << CM_Rgba(v, 0, 0, 255) << int32_t(1) << 1.0 << CM_Rgba(v, 0, 0, 255)
              << int32_t(2);
        s << UT_String(u"c") << UT_Id(600 + c);
    }
    auto palette = ReadBack(w.file, false, 54);
    ASSERT_EQ(palette->GetTypes().size(), 2u);
    EXPECT_EQ(palette->GetCurrentType(), 1u);
    const CM_StyleId day = palette->GetTypes()[0].m_style;
    const CM_StyleId night = palette->GetTypes()[1].m_style;
    // The old numbers 0 and 1 must not be reused as style ids, since other palettes of that
    // version number their types the same way.
    EXPECT_NE(day, UT_Id(0));
    EXPECT_NE(night, UT_Id(1));
    for (int c = 0; c < 2; ++c) {
        const auto* colour = dynamic_cast<const CM_Color*>(palette->GetColor(UT_Id(600 + c)));
        if (!colour) {
            ADD_FAILURE() << "colour " << 600 + c << " missing";
            continue;
        }
        EXPECT_EQ(colour->GetStyleCount(), 2u);
        // Position 0 must have moved to Day's new style and position 1 to Night's, for both
        // colours.
        EXPECT_EQ(colour->GetColor(day).m_red, 10 + c);
        EXPECT_EQ(colour->GetColor(night).m_red, 20 + c);
    }
}

TEST(CMPalette, DamagedRecordsAreNormalised)
{
    cmtest::ColorEnvironment env(true);
    const CM_StyleId typeStyle(42);
    // (types, current, colours written with the style list given)
    struct Case
    {
        const char* what;
        bool withType;
        uint32_t current;
        std::vector<std::vector<CM_StyleId>> colourStyles;
        std::vector<int> colourIds;
        bool foreignEntry;
        size_t expectedColours;
    };
    // Each row must load into one type with index 0 current. A missing type is made, a current
    // index of 5 is brought back to 0, and a value stored under style 3 moves to the type's style.
    // A colour without a value is dropped, while two colours sharing id 4 both stay and end up
    // with different ids.
    const Case cases[] = {
        {"no types", false, 0, {{UT_Id(7)}}, {1}, false, 1},
        {"current out of range", true, 5, {{typeStyle}}, {1}, false, 1},
        {"colour without a value for the type", true, 0, {{UT_Id(3)}}, {1}, false, 1},
        {"colour without any value", true, 0, {{}}, {1}, false, 0},
        {"duplicate ids", true, 0, {{typeStyle}, {typeStyle}}, {4, 4}, false, 2},
        {"entry of another class", true, 0, {{typeStyle}}, {1}, true, 1},
    };
    for (const Case& c : cases) {
        RecordWriter w(58);
        CPersistentStore& s = w.store;
        s << UT_String(u"P") << UT_Id(1) << c.current << uint32_t(c.withType ? 1 : 0);
        if (c.withType)
            s << uint32_t(0) << UT_String(u"T") << typeStyle;
        s << uint32_t(c.colourStyles.size() + (c.foreignEntry ? 1 : 0));
        if (c.foreignEntry) {
            CM_Palette nested(UT_String(u"N"), UT_String(u"T"));
            // Writes a whole palette where a colour is expected. The reader must skip the full
            // record, or the colour written after it would be read from the wrong place.
            s.StoreObject(&nested);
        }
        for (size_t i = 0; i < c.colourStyles.size(); ++i) {
            s << DB_ClassId::CM_Color << int32_t(0) << uint32_t(c.colourStyles[i].size());
            for (const CM_StyleId& style : c.colourStyles[i])
                s << style << uint32_t(1) << 0.0 << kRed << int32_t(1);
            s << UT_String(u"c") << UT_Id(c.colourIds[i]) << int32_t(0);
        }
        auto palette = ReadBack(w.file, false);
        EXPECT_EQ(palette->GetTypes().size(), 1u) << c.what;
        EXPECT_EQ(palette->GetCurrentType(), 0u) << c.what;
        EXPECT_EQ(palette->GetColorCount(), c.expectedColours) << c.what;
        // The checks above do not stop the test, so a row that failed them is left here before its
        // current style is used.
        if (palette->GetTypes().size() != 1u)
            continue;
        const CM_StyleId style = palette->GetCurrentStyleId();
        std::set<CM_ColorId_t> ids;
        for (const auto& colour : palette->GetColorList()) {
            EXPECT_EQ(colour->GetStyles(), std::vector<CM_StyleId> {style}) << c.what;
            // Finding each colour by its own id shows that the lookup was built after duplicate
            // ids were replaced.
            EXPECT_EQ(palette->GetColor(colour->GetColorId()), colour.get()) << c.what;
            ids.insert(colour->GetColorId());
        }
        // The set drops repeats, so its size equals the colour count only when the ids differ.
        EXPECT_EQ(ids.size(), c.expectedColours) << c.what;
    }
}

TEST(CMPalette, CopyTakesTypesAndGivesColoursNewIds)
{
    cmtest::ColorEnvironment env;
    CM_Palette source(UT_String(u"S"), UT_String(u"T"));
    source.Clone(UT_String(u"U"));
    source.AddColor(Solid(source.GetCurrentStyleId(), kRed, u"red"));
    CM_Palette target(UT_String(u"D"), UT_String(u"X"));
    // The target keeps its own name but gives up type X for the source's types, including their
    // style ids. Colours get new ids, so that source and copy do not answer to the same one.
    target.Copy(&source);
    EXPECT_EQ(target.GetName(), UT_String(u"D"));
    ASSERT_EQ(target.GetTypes().size(), 2u);
    EXPECT_EQ(target.GetTypes()[1].m_style, source.GetTypes()[1].m_style);
    ASSERT_EQ(target.GetColorCount(), 1u);
    EXPECT_NE(target.GetColorAt(0)->GetColorId(), source.GetColorAt(0)->GetColorId());
    EXPECT_EQ(target.GetColorAt(0)->GetName(), UT_String(u"red"));
    EXPECT_EQ(target.GetColorAt(0)->GetStyleCount(), 2u);
}

} // namespace

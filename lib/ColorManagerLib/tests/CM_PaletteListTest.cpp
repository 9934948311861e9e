/*
 * Checks how a palette list turns a colour id and a scene number into a colour, remembers which
 * palette type a scene has chosen, and stores and reloads both. The fixture supplies a colour
 * environment, an animation set that can send scene notices, and a list; tests fill the list with
 * palettes and then query it. A lookup returns a colour together with a style, and that style
 * shows which type the scene selected. Store tests write to a memory file and read it through a
 * second store opened with the same self-contained flag.
 */
#include "CM_PaletteList.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_TestSupport.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using cmtest::NoticeRecorder;

constexpr CM_Rgba kRed(255, 0, 0, 255);

// The colour has a single marker under the given style. With the default id of -1 the last
// constructor argument is false, so a test that looks the colour up later passes an id of its own.
// Callers hand the pointer straight to a palette's AddColor and do not delete it.
CM_Color* Solid(const CM_StyleId& style, const CM_Rgba& c, long long id = -1)
{
    auto* colour = new CM_Color(style, UT_String(u"c"), CM_Color::kSolid, id, id != -1);
    colour->AddColorMarker(style, CM_GradientData(0.0, c));
    return colour;
}

// The cast is to a reference, so a colour of another class throws std::bad_cast. The lookup must
// have produced a non-null colour, because the pointer is dereferenced first.
CM_Rgba SolidOf(const CM_StylizedColor& found)
{
    return dynamic_cast<const CM_Color&>(*found.m_color).GetColor(found.m_style);
}

class CMPaletteList : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the environment and the
    // animation set outlive the list.
    cmtest::ColorEnvironment m_env;
    cmtest::FakeAnimationSet m_set;
    CM_PaletteList m_list {true};
};

TEST_F(CMPaletteList, UnknownIdsResolveToBuiltInColours)
{
    struct Case
    {
        int id;
        CM_Rgba expected;
        const char16_t* name;
    };
    // Ids -1 and 12345 share the red fallback, while 1 and 2 each have a named built-in colour.
    const Case cases[] = {
        {-1, kRed, u"NoColor"},
        {12345, kRed, u"NoColor"},
        {1, CM_Rgba(255, 255, 255, 255), u"EraserColor"},
        {2, CM_Rgba(178, 24, 17, 255), u"DefaultColor"},
    };
    for (const Case& c : cases) {
        const CM_StylizedColor found = m_list.GetColor(0, UT_Id(c.id));
        if (!found.m_color) {
            // Recording the failure and going on lets the remaining ids still be checked; an
            // ASSERT would leave the whole test.
            ADD_FAILURE() << "no colour for id " << c.id;
            continue;
        }
        EXPECT_EQ(found.m_style, m_list.GetBuiltInStyle());
        EXPECT_EQ(SolidOf(found), c.expected) << c.id;
        EXPECT_EQ(found.m_color->GetName(), UT_String(c.name));
        // GetRealColor leaves the built-in colours out, so a null colour here tells a fallback
        // from a colour held by a palette.
        EXPECT_EQ(m_list.GetRealColor(0, UT_Id(c.id)).m_color, nullptr);
    }
    CM_Palette* palette = m_list.CreateNewPalette(UT_String(u"P"), UT_String(u"T"));
    // Id 1 gave white in the loop above, so red shows that the eraser no longer answers for it.
    palette->AddColor(Solid(palette->GetCurrentStyleId(), kRed, 1));
    EXPECT_EQ(SolidOf(m_list.GetColor(0, UT_Id(1))), kRed) << "a palette colour hides the eraser";
}

TEST_F(CMPaletteList, ScenesChooseFirstTypesAndGetTheirChoicesBack)
{
    m_list.AddNewScene(0);
    CM_Palette* palette = m_list.CreateNewPalette(UT_String(u"P"), UT_String(u"Day"));
    // Cloning makes the new type current, so Night is current when scene 1 is added below; Day can
    // then only come from the rule that a new scene starts with the first type.
    palette->Clone(UT_String(u"Night"));
    const CM_StyleId day = palette->GetTypes()[0].m_style;
    const CM_StyleId night = palette->GetTypes()[1].m_style;
    palette->AddColor(Solid(day, kRed, 50));

    m_list.AddNewScene(1);
    EXPECT_EQ(m_list.GetColor(1, UT_Id(50)).m_style, day) << "a new scene takes the first type, not the current";
    m_list.SetPaletteStyleFor(1, palette->GetPaletteId(), night);
    m_list.RemoveScene(1);
    EXPECT_EQ(m_list.GetRealColor(1, UT_Id(50)).m_style, night) << "a removed scene answers its old choice";
    EXPECT_EQ(m_list.GetRealColor(7, UT_Id(50)).m_color, nullptr) << "a scene never seen answers nothing";
    m_list.AddNewScene(1);
    EXPECT_EQ(m_list.GetColor(1, UT_Id(50)).m_style, night);

    // Moves the current type to 0 first, so the 1 read after the scene change must come from scene
    // 1's own choice of Night.
    palette->SetCurrentType(0);
    m_list.CurrentSceneChange(1);
    EXPECT_EQ(palette->GetCurrentType(), 1u);

    // Removing the chosen type falls the scene back to the current type.
    m_list.RemovePaletteClone(palette, night);
    EXPECT_EQ(m_list.GetColor(1, UT_Id(50)).m_style, day);
}

TEST_F(CMPaletteList, SceneNoticesDriveTheBookkeeping)
{
    m_list.CreateDefaultPalette();
    m_list.CreateDefaultPalette();
    ASSERT_EQ(m_list.GetPaletteCount(), 1u) << "the default palette is found again by name";
    EXPECT_EQ(m_list.GetPalette(size_t(0))->GetColorCount(), 2u) << "and receives the default colours again";
    // The notice goes out through the animation set and no list method is called, so the new entry
    // shows that the list listens for it.
    m_set.SendSceneNotice(CM_SceneNotice::kSceneAdded, 4);
    ASSERT_EQ(m_list.GetSceneStyles().count(4), 1u);
    m_set.SendSceneNotice(CM_SceneNotice::kSceneRemoved, 4);
    EXPECT_EQ(m_list.GetSceneStyles().count(4), 0u);
}

TEST_F(CMPaletteList, InsertRefusesAKnownPaletteId)
{
    auto* palette = new CM_Palette(UT_String(u"A"), UT_String(u"T"));
    EXPECT_TRUE(m_list.Insert(palette, 0));
    CM_Palette impostor(UT_String(u"B"), UT_String(u"T"));
    DB_MemFile file;
    {
        CPersistentStore store(file, true);
        palette->Store(store);
    }
    // Loading the palette's own record gives the copy the same palette id, which is what Insert
    // has to notice.
    CPersistentStore store(file, true);
    auto copy = std::make_unique<CM_Palette>();
    copy->Load(store);
    // A refused palette stays with the caller, so the unique_ptr still frees it; the accepted one
    // above is left to the list.
    EXPECT_FALSE(m_list.Insert(copy.get(), 0));
    EXPECT_EQ(m_list.GetPaletteCount(), 1u);
}

TEST_F(CMPaletteList, GetOrAddColorAddsOneAutoColourThenFindsIt)
{
    m_list.AddNewScene(0);
    CM_Palette* palette = m_list.CreateNewPalette(UT_String(u"P"), UT_String(u"T"));
    palette->Clone(UT_String(u"U"));
    // Red sits in the lowest byte, then green, then blue: 0x00808000 is red 0, green 128, blue
    // 128.
    const uint32_t teal = 0x00808000;
    const std::vector<CM_ColorId_t> first = m_list.GetOrAddColor(0, teal);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(palette->GetColorCount(), 1u);
    EXPECT_EQ(palette->GetColorAt(0)->GetName(), UT_String(u"Auto"));
    // One value per palette type: the new colour must cover T and its clone U.
    EXPECT_EQ(palette->GetColorAt(0)->GetStyleCount(), 2u);
    EXPECT_EQ(m_list.GetOrAddColor(0, teal), first);
    EXPECT_EQ(palette->GetColorCount(), 1u);
}

TEST_F(CMPaletteList, UniqueNamesCountOnFromANumberSuffix)
{
    // These names are the ones taken. "Palette" and "Palette 2" are both in use, so the first free
    // name is "Palette 3"; "Palette 7" counts on from 7 to 8. A suffix of 0 is not counted on
    // from, so "Set 0" gains a new suffix starting at 2. A free name comes back unchanged.
    for (const char16_t* n : {u"Palette", u"Palette 2", u"Palette 7", u"Set 0"})
        m_list.CreateNewPalette(UT_String(n), UT_String(u"T"));
    struct Case
    {
        const char16_t* name;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Palette", u"Palette 3"},
        {u"Palette 7", u"Palette 8"},
        {u"Set 0", u"Set 0 2"},
        {u"Fresh", u"Fresh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_list.GetUniqueName(UT_String(c.name)), UT_String(c.expected));
}

TEST_F(CMPaletteList, Key11StoresTheFirstPaletteWithEveryScenesChoices)
{
    // Replaces the fixture's setting for the length of this test.
    cmtest::ColorEnvironment key11Off(false);
    // Both scenes exist before any palette, so each palette created below has to add a choice to
    // both of them.
    m_list.AddNewScene(0);
    m_list.AddNewScene(3);
    for (const char16_t* n : {u"A", u"B", u"C"}) {
        CM_Palette* p = m_list.CreateNewPalette(UT_String(n), UT_String(u"T"));
        p->AddColor(Solid(p->GetCurrentStyleId(), kRed));
        p->AddColor(Solid(p->GetCurrentStyleId(), kRed));
    }
    // A project store keeps one palette with one colour, while a self-contained store keeps all 3
    // palettes with 2 colours each. The scene choices must come back complete either way.
    for (bool selfContained : {false, true}) {
        DB_MemFile file;
        {
            CPersistentStore store(file, selfContained);
            m_list.Store(store);
        }
        CPersistentStore store(file, selfContained);
        CM_PaletteList read(true);
        read.Load(store);
        EXPECT_EQ(read.GetPaletteCount(), selfContained ? 3u : 1u);
        EXPECT_EQ(read.GetPalette(size_t(0))->GetColorCount(), selfContained ? 2u : 1u);
        SCOPED_TRACE(selfContained ? "self-contained" : "project");
        EXPECT_EQ(read.GetSceneStyles().size(), 2u);
        // The count is tested first because at() throws for a missing scene, which would end the
        // test early.
        if (read.GetSceneStyles().count(3)) {
            EXPECT_EQ(read.GetSceneStyles().at(3).size(), 3u) << "choices of unstored palettes are kept";
        }
        EXPECT_EQ(read.GetSceneStyles(), m_list.GetSceneStyles());
    }
}

TEST_F(CMPaletteList, Version54ProjectGivesEveryScenesTheSavedCurrentType)
{
    CM_Palette source(UT_String(u"P"), UT_String(u"Day"));
    source.Clone(UT_String(u"Night"));
    DB_MemFile file;
    {
        CPersistentStore store(file, false);
        store.SetFileVersion(54);
        // This record is a palette count and one palette, with no scene choices after it. The
        // choices must therefore come from the palette's saved current type, Night, once
        // CheckIntegrity names the scenes.
        store << uint32_t(1);
        source.Store(store);
    }
    CPersistentStore store(file, false);
    store.SetFileVersion(54);
    m_list.Load(store);
    m_list.CheckIntegrity({0, 1});
    const CM_Palette* palette = m_list.GetPalette(size_t(0));
    // Read from the loaded palette and not from source, because types of a version 54 record get
    // new style ids on loading.
    const CM_StyleId night = palette->GetTypes()[1].m_style;
    for (int32_t scene : {0, 1})
        EXPECT_EQ(m_list.GetSceneStyles().at(scene).at(palette->GetPaletteId()), night);
}

TEST_F(CMPaletteList, DamagedRecordsFailCleanlyOrReadSafely)
{
    m_list.CreateNewPalette(UT_String(u"Keep"), UT_String(u"T"));
    {
        // A negative palette count is refused and the list stays.
        DB_MemFile file;
        CPersistentStore writer(file, false);
        writer << int32_t(-1);
        CPersistentStore reader(file, false);
        EXPECT_THROW(m_list.Load(reader), DB_Exception);
        EXPECT_EQ(m_list.GetPaletteCount(), 1u);
    }
    {
        // Scene choices naming unknown palettes and scenes lacking a palette
        // still resolve colours.
        CM_Palette palette(UT_String(u"P"), UT_String(u"T"));
        palette.AddColor(Solid(palette.GetCurrentStyleId(), kRed, 77));
        DB_MemFile file;
        CPersistentStore writer(file, false);
        writer << uint32_t(1);
        palette.Store(writer);
        // One scene, number 5, with one choice: palette 999 with style 1.
        writer << uint32_t(1) << AS_DopeSheetId(5) << uint32_t(1) << UT_Id(999) << UT_Id(1);
        CPersistentStore reader(file, false);
        m_list.Load(reader);
        // Scene 5 has only the choice for an unknown palette, and 6 and -1 have no entry at all.
        for (int32_t scene : {5, 6, -1}) {
            const CM_StylizedColor found = m_list.GetColor(scene, UT_Id(77));
            ASSERT_NE(found.m_color, nullptr);
            EXPECT_EQ(SolidOf(found), kRed) << scene;
        }
        // 0x0000FF is red, which colour 77 already has; a scene without an entry must still yield
        // exactly one id.
        EXPECT_EQ(m_list.GetOrAddColor(6, 0x0000FF).size(), 1u);
    }
}

TEST_F(CMPaletteList, LookupsFollowEveryChangeAtOnce)
{
    m_list.AddNewScene(0);
    CM_Palette* first = m_list.CreateNewPalette(UT_String(u"A"), UT_String(u"T"));
    first->Clone(UT_String(u"U"));
    first->AddColor(Solid(first->GetCurrentStyleId(), kRed, 90));
    EXPECT_EQ(m_list.GetColor(0, UT_Id(90)).m_color, first->GetColor(UT_Id(90)));

    m_list.SetPaletteStyleFor(0, first->GetPaletteId(), first->GetTypes()[1].m_style);
    EXPECT_EQ(m_list.GetColor(0, UT_Id(90)).m_style, first->GetTypes()[1].m_style);

    auto* second = new CM_Palette(UT_String(u"B"), UT_String(u"T"));
    second->AddColor(Solid(second->GetCurrentStyleId(), kRed, 91));
    // The second palette exists but is not in the list yet, so its colour must not be found. This
    // also makes the list answer for id 91 once before Insert, so a remembered miss would show up
    // below.
    EXPECT_EQ(m_list.GetColor(0, UT_Id(91)).m_color->GetName(), UT_String(u"NoColor"));
    m_list.Insert(second, 0);
    EXPECT_EQ(m_list.GetColor(0, UT_Id(91)).m_color, second->GetColor(UT_Id(91)));

    // The colour is removed through the palette and not through the list, so the list's lookups
    // must follow changes made behind its own methods.
    first->RemoveColor(UT_Id(90));
    EXPECT_EQ(m_list.GetColor(0, UT_Id(90)).m_color->GetName(), UT_String(u"NoColor"));
    m_list.RemovePalette(second->GetPaletteId());
    EXPECT_EQ(m_list.GetColor(0, UT_Id(91)).m_color->GetName(), UT_String(u"NoColor"));
}

} // namespace

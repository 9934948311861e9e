/*
 * Checks how colours in a recovery map return to the palettes of a list, and how that step is
 * undone and redone. A map entry joins an id to a colour, a palette name and a type name;
 * RecoverPalette finds or makes the palette by name and takes the colours over. The fixture's
 * recorder collects the notices the list sends, and the animation set holds the undo list, so
 * tests can look at palettes, notices and undo state after each step. The last test covers the
 * stored form of the map itself.
 */
#include "CM_RecoverColors.h"
#include "CM_Color.h"
#include "CM_ColorRecoveryInfo.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_TestSupport.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using cmtest::NoticeRecorder;

constexpr CM_Rgba kRed(255, 0, 0, 255);
constexpr CM_Rgba kBlue(0, 0, 255, 255);

// Without a style argument the colour gets a newly built style that belongs to no palette type, so
// recovery has to move its value to the type's style. The last constructor argument stays true
// even for an id of -1.
CM_Color* Solid(const CM_Rgba& c, long long id, const CM_StyleId& style = CM_StyleId())
{
    auto* colour = new CM_Color(style, UT_String(u"drawn"), CM_Color::kSolid, id, true);
    colour->AddColorMarker(style, CM_GradientData(0.0, c));
    return colour;
}

CM_ColorRecoveryInfo Record(CM_BaseColorObj* colour, const char16_t* palette, const char16_t* type)
{
    // Taken from the colour itself, so the record names a style for which the colour has a value.
    const CM_StyleId style = colour->GetFirstStyle();
    return CM_ColorRecoveryInfo(UT_String(palette), colour, style, UT_String(type));
}

class CMRecovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_list.AddNewScene(0);
        // Registered after the scene is added, so that step leaves no notice in the recorder.
        m_list.AddObserver(&m_notices);
    }
    // The recorder is declared after the list and destroyed before it, so it must be unregistered
    // while both still exist.
    void TearDown() override { m_list.RemoveObserver(&m_notices); }

    // Uses the lookup without built-in colours, so an absent id gives null and not the fallback
    // colour.
    const CM_Color* Find(long long id) const
    {
        return dynamic_cast<const CM_Color*>(m_list.GetRealColor(0, UT_Id::FromValue(id)).m_color);
    }

    cmtest::ColorEnvironment m_env;
    cmtest::FakeAnimationSet m_set;
    CM_PaletteList m_list {true};
    NoticeRecorder m_notices;
};

TEST_F(CMRecovery, ColoursGoBackIntoPalettesFoundOrMadeByName)
{
    CM_ColorRecoveryMap entries;
    entries[UT_Id(10)] = Record(Solid(kRed, 10), u"Lost", u"Evening");
    entries[UT_Id(11)] = Record(Solid(kBlue, 11), u"Lost", u"Evening");
    // No id and no names: the colour must take the key 12 and go to the palette and type called
    // "Recovered".
    entries[UT_Id(12)] = Record(Solid(kBlue, -1), u"", u"");
    m_list.RecoverPalette(entries, 0);

    // A null pointer shows that the list took the colour over, so the map must not free it.
    for (const auto& [id, record] : entries)
        EXPECT_EQ(record.m_color, nullptr);
    const CM_Palette* lost = m_list.GetPaletteByName(UT_String(u"Lost"));
    ASSERT_NE(lost, nullptr);
    ASSERT_EQ(lost->GetTypes().size(), 1u);
    EXPECT_EQ(lost->GetTypes()[0].m_name, UT_String(u"Evening"));
    EXPECT_EQ(lost->GetColorCount(), 2u);
    ASSERT_NE(Find(10), nullptr);
    EXPECT_EQ(Find(10)->GetColor(lost->GetCurrentStyleId()), kRed);
    EXPECT_EQ(Find(10)->GetStyles(), std::vector<CM_StyleId> {lost->GetCurrentStyleId()});

    const CM_Palette* recovered = m_list.GetPaletteByName(UT_String(u"Recovered"));
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(recovered->GetTypes()[0].m_name, UT_String(u"Recovered"));
    ASSERT_NE(Find(12), nullptr) << "a colour without id takes the entry's id";
    EXPECT_EQ(Find(12)->GetName(), UT_String(u"Deleted Color"));

    // Three colours go into two palettes, so two notices are expected and not three. Lost comes
    // first because ids 10 and 11 precede 12.
    EXPECT_EQ(m_notices.Kinds(), (std::vector<int> {6, 6})) << "one notice per palette touched";
    EXPECT_EQ(m_notices.m_notices[0].paletteId, lost->GetPaletteId());
}

TEST_F(CMRecovery, UndoTakesTheColoursAndTheEmptiedPaletteOutAndRedoRestoresThem)
{
    CM_Palette* kept = m_list.CreateNewPalette(UT_String(u"Kept"), UT_String(u"T"));
    // This colour was there before the recovery, so undo must leave it alone, and Kept with it.
    kept->AddColor(Solid(kRed, 1000, kept->GetCurrentStyleId()));
    CM_ColorRecoveryMap entries;
    entries[UT_Id(20)] = Record(Solid(kRed, 20), u"Lost", u"Evening");
    entries[UT_Id(21)] = Record(Solid(kBlue, 21), u"Lost", u"Evening");
    entries[UT_Id(22)] = Record(Solid(kBlue, 22), u"Kept", u"T");
    m_list.RecoverPalette(entries, 0);
    const CM_ColorId_t lostId = m_list.GetPaletteByName(UT_String(u"Lost"))->GetPaletteId();
    const CM_StyleId lostStyle = m_list.GetPaletteByName(UT_String(u"Lost"))->GetCurrentStyleId();
    ASSERT_FALSE(m_set.m_undo.IsUndoListEmpty());
    EXPECT_EQ(m_set.m_undo.GetUndoLabel(), UT_String(u"Recover Colors"));

    // Cleared so that the comparison below sees only what undo sends.
    m_notices.m_notices.clear();
    ASSERT_TRUE(m_set.m_undo.Undo());
    EXPECT_EQ(m_list.GetPaletteByName(UT_String(u"Lost")), nullptr);
    EXPECT_EQ(Find(20), nullptr);
    EXPECT_EQ(Find(22), nullptr);
    EXPECT_NE(Find(1000), nullptr);
    EXPECT_EQ(m_notices.Kinds(), (std::vector<int> {8, 9, 6}));
    EXPECT_EQ(m_notices.m_notices[0].paletteId, lostId);
    // The scene number given to RecoverPalette comes back on undo.
    EXPECT_EQ(m_set.m_restored, std::vector<int32_t> {0});

    m_notices.m_notices.clear();
    ASSERT_TRUE(m_set.m_undo.Redo());
    const CM_Palette* lost = m_list.GetPaletteByName(UT_String(u"Lost"));
    ASSERT_NE(lost, nullptr);
    // Redo must bring the palette back with its old id and style, not make a similar one, because
    // scene choices refer to a palette by these two ids.
    EXPECT_EQ(lost->GetPaletteId(), lostId);
    EXPECT_EQ(lost->GetTypes()[0].m_name, UT_String(u"Evening"));
    EXPECT_EQ(lost->GetCurrentStyleId(), lostStyle);
    for (long long id : {20, 21, 22})
        EXPECT_NE(Find(id), nullptr) << id;
    EXPECT_EQ(Find(21)->GetColor(lostStyle), kBlue);
    EXPECT_EQ(m_list.GetPaletteForColor(UT_Id(22)), kept);

    // And once more round: the same ids every time.
    ASSERT_TRUE(m_set.m_undo.Undo());
    EXPECT_EQ(Find(21), nullptr);
    ASSERT_TRUE(m_set.m_undo.Redo());
    EXPECT_NE(Find(21), nullptr);
    EXPECT_EQ(m_list.GetPaletteByName(UT_String(u"Lost"))->GetPaletteId(), lostId);
}

TEST_F(CMRecovery, AutomaticUpdateDecidesWhetherHeldColoursTakeTheDrawingsValue)
{
    CM_Palette* palette = m_list.CreateNewPalette(UT_String(u"P"), UT_String(u"T"));
    const CM_StyleId style = palette->GetCurrentStyleId();
    palette->AddColor(Solid(kRed, 30, style));
    {
        CM_ColorRecoveryMap entries;
        // The list holds id 30 as red and the drawing brings it as blue. With automatic update off
        // the held value wins, and since nothing changes there is neither an undo entry nor a
        // notice.
        entries[UT_Id(30)] = Record(Solid(kBlue, 30), u"P", u"T");
        m_list.RecoverPalette(entries, 0);
        EXPECT_EQ(Find(30)->GetColor(style), kRed);
        EXPECT_TRUE(m_set.m_undo.IsUndoListEmpty());
        EXPECT_TRUE(m_notices.m_notices.empty());
    }
    m_list.SetAutomaticColorUpdate(true);
    CM_ColorRecoveryMap entries;
    entries[UT_Id(30)] = Record(Solid(kBlue, 30), u"P", u"T");
    m_list.RecoverPalette(entries, 0);
    EXPECT_EQ(Find(30)->GetColor(style), kBlue);
    EXPECT_EQ(m_notices.Kinds(), std::vector<int> {6});
    ASSERT_TRUE(m_set.m_undo.Undo());
    // The colour existed before the recovery, so undo restores its red value and does not remove
    // it.
    EXPECT_EQ(Find(30)->GetColor(style), kRed);
    EXPECT_EQ(m_notices.m_notices.back().kind, 2);
    EXPECT_EQ(m_notices.m_notices.back().colorId, UT_Id(30));
    ASSERT_TRUE(m_set.m_undo.Redo());
    EXPECT_EQ(Find(30)->GetColor(style), kBlue);
}

TEST_F(CMRecovery, ListWithoutUndoRecoversWithoutAnEntry)
{
    // Built with false, this list records no undo entry. Find searches m_list, so the result is
    // asked of this list directly.
    CM_PaletteList linked(false);
    linked.AddNewScene(0);
    CM_ColorRecoveryMap entries;
    entries[UT_Id(40)] = Record(Solid(kRed, 40), u"L", u"T");
    linked.RecoverPalette(entries, 0);
    EXPECT_NE(linked.GetPaletteForColor(UT_Id(40)), nullptr);
    EXPECT_TRUE(m_set.m_undo.IsUndoListEmpty());
}

TEST_F(CMRecovery, AnUnseenSceneNeverDuplicatesAHeldId)
{
    CM_Palette* palette = m_list.CreateNewPalette(UT_String(u"P"), UT_String(u"T"));
    palette->AddColor(Solid(kRed, 50, palette->GetCurrentStyleId()));
    CM_ColorRecoveryMap entries;
    entries[UT_Id(50)] = Record(Solid(kBlue, 50), u"Other", u"T");
    // Scene 99 was never added, so a lookup through the scene finds nothing. The held id must be
    // searched for in the whole list, or a palette "Other" would appear with a second colour 50.
    m_list.RecoverPalette(entries, 99);
    EXPECT_EQ(m_list.GetPaletteCount(), 1u);
    EXPECT_EQ(palette->GetColorCount(), 1u);
}

TEST_F(CMRecovery, RecoveryMapRoundTripsAndFailsWithoutLeaking)
{
    // Id 61 goes in before 60, yet 60 comes first after reading, because the map is ordered by id.
    CM_ColorRecoveryMap entries;
    entries[UT_Id(61)] = Record(Solid(kRed, 61), u"P", u"T");
    entries[UT_Id(60)] = Record(Solid(kBlue, 60), u"Q", u"U");
    DB_MemFile file;
    {
        CPersistentStore store(file, true);
        store << entries;
    }
    // Storing does not take the colours over, so they are freed here explicitly.
    CM_DeleteRecoveryColors(entries);
    CM_ColorRecoveryMap read;
    {
        CPersistentStore store(file, true);
        store >> read;
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.begin()->first, UT_Id(60));
    EXPECT_EQ(read.begin()->second.m_paletteName, UT_String(u"Q"));
    EXPECT_EQ(read.begin()->second.m_typeName, UT_String(u"U"));
    ASSERT_NE(read.begin()->second.m_color, nullptr);
    EXPECT_EQ(read.begin()->second.m_color->GetColorId(), UT_Id(60));
    // Frees the colours that were read before the same map is used for the damaged file.
    CM_DeleteRecoveryColors(read);

    // Cut short after the first record: an error and an empty map.
    const uint32_t half = file.GetLength() - 10;
    DB_MemFile cut;
    cut.Write(file.GetBuffer(), half);
    CPersistentStore store(cut, true);
    EXPECT_THROW(store >> read, DB_Exception);
    // The first record is complete and its colour already made when the error comes, so the reader
    // must free it before leaving the map empty.
    EXPECT_TRUE(read.empty());
}

} // namespace

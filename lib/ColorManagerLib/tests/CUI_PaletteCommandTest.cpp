/*
 * Checks that the palette editor's commands undo and redo by value. A table of edits runs through
 * the undo manager, comparing the model's serialized state at every stop, while the separate tests
 * execute commands directly and follow the chain of reverses. Execute changes the list, notifies
 * the editor if one listens, and returns the command that takes the change back, or null if
 * nothing could be done. The helpers and the two-palette model come from the shared test model.
 */
#include "CUI_ColorCommands.h"
#include "CUI_CommandTestModel.h"
#include "CUI_PaletteCommands.h"
#include "UT_UndoRedoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace cuitest;

// One edit of the palette editor: `prepare` (optional) sets the scene up,
// `edit` makes the command the editor files, then changes the model the way
// the editor does, and returns the command.
struct RoundTripCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Runs before the reference state is taken, so its changes are part of what undo must return
    // to.
    void (*prepare)(Model&);
    // The returned command is a raw pointer that the test hands on to the undo manager.
    UT_Command* (*edit)(Model&);
    // The notice kinds expected from the first undo, in order; redo notices are not compared.
    std::vector<int> kinds;
};

// The order inside an edit matters. Commands that bring back old content or an old value are made
// before the change, while that value can still be read from the list. Commands that remove
// something or move it back need just ids or positions, so they are made afterwards.
const RoundTripCase kRoundTrips[] = {
    {"RemoveColour", nullptr,
        [](Model& m) -> UT_Command* {
            // Colour 103 has to be fetched for the command before RemoveColor takes it out of the
            // palette.
            auto* undo = new CUI_AddColorCommand(&m.list, m.day->GetPaletteId(), m.day->GetColor(UT_Id(103)), kScene);
            m.day->RemoveColor(UT_Id(103));
            return undo;
        },
        {6}},
    {"AddColour", nullptr,
        [](Model& m) -> UT_Command* {
            m.day->InsertColor(Solid(m.sun, kPink, 150, u"new"), 2);
            return new CUI_RemoveColorCommand(&m.list, m.day->GetPaletteId(), UT_Id(150), kScene);
        },
        {3}},
    {"EditColour", nullptr,
        [](Model& m) -> UT_Command* {
            auto* undo
                = new CUI_EditColorCommand(&m.list, m.day->GetPaletteId(), m.list.GetColor(kScene, UT_Id(102)), kScene);
            CM_BaseColorObj* colour = m.day->GetColor(UT_Id(102));
            Recolour(colour, m.sun, kPink);
            colour->SetName(UT_String(u"edited"));
            return undo;
        },
        {2}},
    {"EditTexture", nullptr,
        [](Model& m) -> UT_Command* {
            const CM_ColorId_t id = UT_Id::FromValue(kTexture);
            auto* undo = new CUI_EditColorCommand(&m.list, m.day->GetPaletteId(), m.list.GetColor(kScene, id), kScene);
            auto* texture = dynamic_cast<CM_Texture*>(m.day->GetColor(id));
            // The tiling is set on m.moon although the scene shows m.sun, so the comparison
            // reaches beyond the type on display.
            texture->SetTiling(m.moon, false);
            texture->SetName(UT_String(u"felt"));
            return undo;
        },
        {2}},
    {"DragColour", nullptr,
        [](Model& m) -> UT_Command* {
            // The drop slot 4 is counted with the dragged colour still in place, so the colour
            // from 0 ends at index 3. The command takes the target first and the source second:
            // back to 0, from 3.
            m.day->Dropped(0, 4);
            return new CUI_DragColorCommand(&m.list, m.day->GetPaletteId(), 0, 3, kScene);
        },
        {0}},
    {"RemovePalette", nullptr,
        [](Model& m) -> UT_Command* {
            // Made while the palette still exists, because undo has to rebuild all of it from this
            // command.
            auto* undo = new CUI_AddPaletteCommand(&m.list, m.day->GetPaletteId(), kScene);
            m.list.RemovePalette(m.day->GetPaletteId());
            return undo;
        },
        {7}},
    {"RemoveType", nullptr,
        [](Model& m) -> UT_Command* {
            auto* undo = new CUI_ClonePaletteCommand(&m.list, m.day->GetPaletteId(), kScene);
            // Takes away one type of the palette and keeps the palette itself. This is the one
            // edit in the table whose undo sends two notices.
            m.list.RemovePaletteClone(m.day, m.sun);
            return undo;
        },
        {8, 5}},
    {"AddPalette", nullptr,
        [](Model& m) -> UT_Command* {
            CM_Palette* dawn = m.list.CreateNewPalette(UT_String(u"Dawn"), UT_String(u"Sun"));
            dawn->AddColor(Solid(dawn->GetCurrentStyleId(), kPink, 301));
            // With false the command removes the whole palette; DuplicateType below passes true to
            // remove a single type. The notice must name the new palette here, not m.day.
            return new CUI_RemovePaletteCommand(&m.list, dawn->GetPaletteId(), false, kScene);
        },
        {9}},
    // Removing a type leaves the last one current, so the duplicate is made
    // from the last type for undo to come back to the same state.
    {"DuplicateType",
        [](Model& m) {
            m.day->SetCurrentType(1);
            m.list.SetPaletteStyleFor(kScene, m.day->GetPaletteId(), m.moon);
        },
        [](Model& m) -> UT_Command* {
            m.day->Clone(UT_String(u"Dusk"));
            // Read after Clone, so the scene follows the type that the palette holds as current by
            // then.
            m.list.SetPaletteStyleFor(kScene, m.day->GetPaletteId(), m.day->GetCurrentStyleId());
            return new CUI_RemovePaletteCommand(&m.list, m.day->GetPaletteId(), true, kScene);
        },
        {11}},
    {"RenamePalette", nullptr,
        [](Model& m) -> UT_Command* {
            auto* undo = new CUI_RenamePaletteCommand(&m.list, m.day->GetPaletteId(), kScene);
            m.day->SetName(UT_String(u"Noon"));
            return undo;
        },
        {4}},
    {"RenameType", nullptr,
        [](Model& m) -> UT_Command* {
            auto* undo = new CUI_RenameFlavourCommand(&m.list, m.day->GetPaletteId(), kScene);
            m.day->SetStyleName(UT_String(u"Bright"));
            return undo;
        },
        {10}},
    {"ChangeType", nullptr,
        [](Model& m) -> UT_Command* {
            auto* undo = new CUI_TypeChangePaletteCommand(&m.list, m.day->GetPaletteId(), kScene);
            // The palette's current type and the scene's chosen type are stored apart. Both are
            // changed, and undo must put both back.
            m.day->SetCurrentType(1);
            m.list.SetPaletteStyleFor(kScene, m.day->GetPaletteId(), m.moon);
            return undo;
        },
        {12}},
    {"Tint", nullptr,
        [](Model& m) -> UT_Command* {
            // Receives the palette itself as the source of the old colours, so it has to be made
            // before the loop recolours them.
            auto* undo = new CUI_TintPaletteCommand(&m.list, m.day->GetPaletteId(), m.day, kScene);
            for (const auto& colour : m.day->GetColorList())
                Recolour(colour.get(), m.sun, kPink);
            return undo;
        },
        {13}},
};

// GoogleTest finds this through the namespace of RoundTripCase. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class CUIPaletteRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// Undo must reach the state before the edit and redo the state after it. The second undo and redo
// run on commands that earlier executions produced, which shows that a reverse is as complete as
// the command it came from.
TEST_P(CUIPaletteRoundTrip, UndoRedoUndoRestoresTheListByValue)
{
    const RoundTripCase& c = GetParam();
    Model m;
    if (c.prepare)
        c.prepare(m);
    const std::vector<uint8_t> before = m.State();
    UT_Command* undo = c.edit(m);
    // Taken before AddUndo hands the command over, since the pointer is not used after that. The
    // reference cast throws if the command is not a CUI_BaseCommand.
    const CM_ColorId_t paletteId = dynamic_cast<CUI_BaseCommand&>(*undo).GetPaletteId();
    const std::vector<uint8_t> after = m.State();
    // An edit that changed nothing would let all the later comparisons pass without proving
    // anything.
    ASSERT_NE(before, after);
    // Drops whatever the edit itself reported, so that the kinds below come from the undo alone.
    m.editor->m_notices.clear();
    m.set.m_undo.AddUndo(undo, UT_String(u"edit"));

    ASSERT_TRUE(m.set.m_undo.Undo());
    EXPECT_EQ(m.State(), before);
    EXPECT_EQ(m.Kinds(), c.kinds);
    for (const CM_PaletteListData& notice : m.editor->m_notices)
        EXPECT_EQ(notice.m_paletteId, paletteId);
    EXPECT_EQ(m.set.m_restored, std::vector<int32_t> {kScene}) << "the command's scene is shown first";

    ASSERT_TRUE(m.set.m_undo.Redo());
    EXPECT_EQ(m.State(), after);
    ASSERT_TRUE(m.set.m_undo.Undo());
    EXPECT_EQ(m.State(), before);
    ASSERT_TRUE(m.set.m_undo.Redo());
    EXPECT_EQ(m.State(), after);
}

// The lambda replaces the default numeric suffix, so a failure reads as ending in /RemoveColour
// instead of /0.
INSTANTIATE_TEST_SUITE_P(EveryEdit, CUIPaletteRoundTrip, ::testing::ValuesIn(kRoundTrips),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(CUIPaletteCommands, ColourNoticesCarryTheColourAndTheMoveItsLandingIndex)
{
    Model m;
    const CM_ColorId_t day = m.day->GetPaletteId();
    // Target 3, source 0. The colour is taken out first and put in at 3 among the rest, which is
    // why A lands behind D.
    std::unique_ptr<UT_Command> drag(new CUI_DragColorCommand(&m.list, day, 3, 0, kScene));
    std::unique_ptr<UT_Command> back(drag->Execute());
    EXPECT_EQ(m.day->Find(UT_Id(101)), 3u) << "A B C D E becomes B C D A E";
    // The reverse swaps the two positions, so its notice carries index 0 where the first one
    // carried 3.
    std::unique_ptr<UT_Command> again(back->Execute());
    EXPECT_EQ(m.day->Find(UT_Id(101)), 0u);
    ASSERT_EQ(m.Kinds(), (std::vector<int> {0, 0}));
    EXPECT_EQ(m.editor->m_notices[0].m_index, 3);
    EXPECT_EQ(m.editor->m_notices[1].m_index, 0);

    // Cleared so that index 0 below is the removal's notice.
    m.editor->m_notices.clear();
    std::unique_ptr<UT_Command> remove(new CUI_RemoveColorCommand(&m.list, day, UT_Id(104), kScene));
    std::unique_ptr<UT_Command> add(remove->Execute());
    ASSERT_EQ(m.Kinds(), std::vector<int> {3});
    EXPECT_EQ(m.editor->m_notices[0].m_colorId, UT_Id(104));
    EXPECT_EQ(m.day->GetColorCount(), 5u) << "removed once, by the command";
    EXPECT_EQ(remove->GetSize(), 24u) << "an empty snapshot";
    EXPECT_EQ(drag->GetSize(), UT_Command::kDefaultSize);
}

TEST(CUIPaletteCommands, RemovingAColourWithNoEditorListeningStillRemovesItAndRedoNeverDuplicatesIt)
{
    // With false the model has no editor attached, so the removal cannot depend on a listener
    // doing it.
    Model m(false);
    const CM_ColorId_t day = m.day->GetPaletteId();
    std::unique_ptr<UT_Command> remove(new CUI_RemoveColorCommand(&m.list, day, UT_Id(102), kScene));
    std::unique_ptr<UT_Command> add(remove->Execute());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(m.day->GetColor(UT_Id(102)), nullptr);
    EXPECT_EQ(m.day->GetColorCount(), 5u);

    // The colour goes back in at index 1, between 101 and 103, with its first colour value. The
    // palette holds six entries again.
    std::unique_ptr<UT_Command> removeAgain(add->Execute());
    EXPECT_EQ(m.day->Find(UT_Id(102)), 1u) << "back at its old index";
    EXPECT_EQ(ColourOf(*m.day, 102, m.sun), kPalette[1]);
    // The same command runs a second time while 102 is present. It must refuse by id and return
    // null, or the palette would hold 102 twice.
    EXPECT_EQ(std::unique_ptr<UT_Command>(add->Execute()), nullptr) << "the colour is there already";
    // Continues the chain of reverses after the refused run: remove, add, and the count is six
    // again.
    std::unique_ptr<UT_Command> addAgain(removeAgain->Execute());
    std::unique_ptr<UT_Command> removeThird(addAgain->Execute());
    EXPECT_EQ(m.day->GetColorCount(), 6u) << "no second entry with the same id";
}

TEST(CUIPaletteCommands, UndoingADeletedPaletteBringsBackEveryScenesChoiceOfType)
{
    Model m;
    const CM_ColorId_t day = m.day->GetPaletteId();
    std::unique_ptr<UT_Command> remove(new CUI_RemovePaletteCommand(&m.list, day, false, kScene));
    // Removing the palette also ends the scenes' choices of its type, so the reverse has to carry
    // those along with the colours.
    std::unique_ptr<UT_Command> add(remove->Execute());
    EXPECT_EQ(m.list.GetPalette(day), nullptr);
    std::unique_ptr<UT_Command> again(add->Execute());
    const CM_Palette* back = m.list.GetPalette(day);
    ASSERT_NE(back, nullptr);
    // The palette returns to position 0, in front of the other one, and not to the end of the
    // list.
    EXPECT_EQ(m.list.GetPalette(size_t(0)), back);
    EXPECT_EQ(back->GetColorCount(), 6u) << "the snapshot kept every colour and the texture";
    // The command was issued for kScene, but kOtherScene showed m.moon and must get that back as
    // well.
    EXPECT_EQ(m.list.GetColor(kOtherScene, UT_Id(101)).m_style, m.moon);
    EXPECT_EQ(m.list.GetColor(kScene, UT_Id(101)).m_style, m.sun);
    EXPECT_EQ(m.Kinds(), (std::vector<int> {9, 7}));
}

// Inserting and removing colours shifts positions between snapshot and palette, so pairing by
// index would give colours to the wrong entries. Both directions are run, since a loop bounded by
// one side could overrun or miss entries of the other.
TEST(CUIPaletteCommands, TintPairsColoursByIdWhicheverPaletteHoldsMore)
{
    for (const bool snapshotSmaller : {true, false}) {
        SCOPED_TRACE(snapshotSmaller ? "snapshot smaller" : "snapshot larger");
        Model m;
        const CM_ColorId_t day = m.day->GetPaletteId();
        if (!snapshotSmaller)
            m.day->InsertColor(Solid(m.sun, kPink, 150), 0);
        std::unique_ptr<UT_Command> tint(new CUI_TintPaletteCommand(&m.list, day, m.day, kScene));
        // The snapshot holds 6 entries while the palette grows to 8, then drops to 7 without 103.
        // Colour 101 moves from index 0 to 1. In the other case the snapshot holds 7 and the
        // palette ends with 5.
        if (snapshotSmaller) {
            m.day->InsertColor(Solid(m.sun, kPink, 150), 0);
            m.day->InsertColor(Solid(m.sun, kPink, 151), 6);
        } else {
            m.day->RemoveColor(UT_Id(150));
        }
        // Leaves 103 in the snapshot with no partner in the palette; the loop over the ids below
        // skips it for that reason.
        m.day->RemoveColor(UT_Id(103));
        for (const auto& colour : m.day->GetColorList())
            Recolour(colour.get(), m.sun, CM_Rgba(1, 2, 3, 255));

        const auto* texture = dynamic_cast<const CM_Texture*>(m.day->GetColor(UT_Id::FromValue(kTexture)));
        // Fetched after the recolouring, so an equal pointer later means that Execute did not
        // replace the bitmap.
        const BM_Bitmap* image = texture->GetBitmap(m.sun);
        std::unique_ptr<UT_Command> reverse(tint->Execute());
        ASSERT_NE(reverse, nullptr);
        EXPECT_EQ(texture->GetBitmap(m.sun), image) << "textures are never tinted";
        // kPalette starts at id 101, so 104 is compared with kPalette[3].
        for (long long id : {101, 102, 104, 105})
            EXPECT_EQ(ColourOf(*m.day, id, m.sun), kPalette[id - 101]) << id;
        EXPECT_EQ(ColourOf(*m.day, 101, m.moon), kPink) << "other types are not touched";
        if (snapshotSmaller) {
            EXPECT_EQ(ColourOf(*m.day, 150, m.sun), CM_Rgba(1, 2, 3, 255)) << "a colour the snapshot lacks stays";
        }
        EXPECT_EQ(m.Kinds(), std::vector<int> {13});
    }
}

TEST(CUIPaletteCommands, UndoingATintBringsBackTheTypeThatWasCurrent)
{
    Model m;
    const CM_ColorId_t day = m.day->GetPaletteId();
    std::unique_ptr<UT_Command> tint(new CUI_TintPaletteCommand(&m.list, day, m.day, kScene));
    // The snapshot was made with m.sun current. Switching to m.moon before the recolouring puts
    // the new colour in a type that the undo does not restore.
    m.day->SetCurrentType(1);
    Recolour(m.day->GetColor(UT_Id(101)), m.moon, CM_Rgba(1, 2, 3, 255));
    std::unique_ptr<UT_Command> reverse(tint->Execute());
    EXPECT_EQ(m.day->GetCurrentStyleId(), m.sun);
    EXPECT_EQ(m.list.GetColor(kScene, UT_Id(101)).m_style, m.sun);
    EXPECT_EQ(ColourOf(*m.day, 101, m.moon), CM_Rgba(1, 2, 3, 255)) << "only the current type is restored";
}

// The commands are built while the palette exists, as several read from it. Execute must then look
// the palette up again by id and stop when it is gone.
TEST(CUIPaletteCommands, CommandsForAPaletteThatIsGoneChangeNothingAndGiveNoReverse)
{
    Model m;
    const CM_ColorId_t day = m.day->GetPaletteId();
    std::vector<std::unique_ptr<UT_Command>> commands;
    commands.emplace_back(new CUI_AddColorCommand(&m.list, day, m.day->GetColor(UT_Id(101)), kScene));
    commands.emplace_back(new CUI_RemoveColorCommand(&m.list, day, UT_Id(101), kScene));
    commands.emplace_back(new CUI_EditColorCommand(&m.list, day, m.list.GetColor(kScene, UT_Id(101)), kScene));
    commands.emplace_back(new CUI_DragColorCommand(&m.list, day, 1, 0, kScene));
    commands.emplace_back(new CUI_RemovePaletteCommand(&m.list, day, true, kScene));
    commands.emplace_back(new CUI_RenamePaletteCommand(&m.list, day, kScene));
    commands.emplace_back(new CUI_RenameFlavourCommand(&m.list, day, kScene));
    commands.emplace_back(new CUI_TypeChangePaletteCommand(&m.list, day, kScene));
    commands.emplace_back(new CUI_TintPaletteCommand(&m.list, day, m.day, kScene));
    m.list.RemovePalette(day);
    // Taken after the removal, so any difference below comes from the commands.
    const std::vector<uint8_t> state = m.State();
    for (auto& command : commands)
        EXPECT_EQ(std::unique_ptr<UT_Command>(command->Execute()), nullptr);
    EXPECT_EQ(m.State(), state);
    EXPECT_TRUE(m.Kinds().empty());
}

// The palette has six entries, so 0 to 5 are valid and 6 is the first index past the end. The
// pairs put one bad value at a time in the target or the source.
TEST(CUIPaletteCommands, DragOutsideThePaletteChangesNothing)
{
    Model m;
    const CM_ColorId_t day = m.day->GetPaletteId();
    const std::vector<uint8_t> state = m.State();
    for (const auto& [position, from] : std::vector<std::pair<int, int>> {{6, 0}, {0, 6}, {-1, 0}, {0, -1}}) {
        std::unique_ptr<UT_Command> drag(new CUI_DragColorCommand(&m.list, day, position, from, kScene));
        EXPECT_EQ(std::unique_ptr<UT_Command>(drag->Execute()), nullptr) << position << " " << from;
    }
    EXPECT_EQ(m.State(), state);
}

} // namespace

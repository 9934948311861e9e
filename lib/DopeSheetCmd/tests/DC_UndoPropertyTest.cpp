/*
 * Runs seeded random sequences of level and drawing commands on a small scene, undoes them all and
 * compares the scene's bytes with those taken at the start. The fixture builds the scene,
 * RandomCommand makes a command that fits its present state, and Record turns levels and tree into
 * bytes. The scene is not rebuilt between sequences, so each one relies on the one before having
 * been undone completely.
 */
#include "DC_ClearDrawingCommand.h"
#include "DC_CloneLevelCommand.h"
#include "DC_CreateEffectCommand.h"
#include "DC_CreateLevelCommand.h"
#include "DC_LockDrawingCommand.h"
#include "DC_RemoveDrawingCommand.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_RenameLevelCommand.h"
#include "DC_SetSceneVisibleCommand.h"
#include "DC_ShowLevelCommand.h"
#include "DC_SwitchLevelCommand.h"
#include "DC_TestWorld.h"

#include "AS_CellIteratorObservable.h"
#include "AS_ClonableLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DC_StoreColorContext.h"
#include "FX_Factory.h"
#include "GR_VectorDrawingObj.h"

#include <algorithm>
#include <array>
#include <memory>
#include <random>

namespace {

// Random sequences of exposure-sheet commands, undone to the start, leave
// the scene's record as it was.
class DCUndoProperty : public DC_TestWorld
{
protected:
    // Builds a peg, two ink levels and a clone of the first. Each ink level has three drawings, on
    // frames 0-1, 2-3 and 4-5, and the pivot made from frame and level id gives each drawing
    // different content, so a mix-up shows in the record.
    DCUndoProperty()
    {
        Scene()->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 3000, 12));
        for (int32_t id : {3001, 3002}) {
            Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), id));
            auto& level = dynamic_cast<AS_VectorGraphicLevelObj&>(*Scene()->GetLevelPtr(id));
            for (unsigned frame = 0; frame < 6; frame += 2) {
                const DopeSheetDrawingId drawing = level.CreateDrawing();
                auto* content = new GR_VectorDrawingObj;
                content->SetPivot(frame, id);
                level.GetDrawing(drawing)->SetDrawingObj(content);
                level.SetCellDrawingId(drawing, frame, 2);
            }
        }
        Scene()->CloneLevel(3001, -1, true);
        m_set.SetCurrentDopeSheet(Scene(kOtherScene), CAnimationSetObj::kScene);
        m_set.SetCurrentDopeSheet(Scene(), CAnimationSetObj::kScene);
        // Reading a peg's record back turns its unused loop settings into
        // the fixed-length form; one removal and re-adding of every level
        // settles that before the record is compared.
        DC_RemoveLevelCommand all(&m_set, false, kScene, LiveIds());
        // EXPECT_TRUE is used because the fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(Run(all));
        EXPECT_TRUE(Undo().Undo());
        // The tests count their own undo steps, so the history must be empty when they start.
        Undo().ClearAll();
    }

    // Runs the given writer on a store over a memory file and returns the bytes. The inner block
    // destroys the context and then the store before the buffer is read, so anything written on
    // their destruction is included.
    template <class Write> static std::vector<unsigned char> Bytes(const CDopeSheetObj& scene, Write write)
    {
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            DC_StoreColorContext context(store, scene);
            write(store);
        }
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    // The live levels in list order and the level tree. Numbers handed out
    // stay taken: the scene's level id counter is left out and each shared
    // data's clone counter is blanked.
    std::vector<unsigned char> Record()
    {
        std::vector<unsigned char> record;
        // Removed levels stay in the list with a flag and are skipped, or a level that was created
        // and then undone would still count as a difference.
        for (const auto& elem : Scene()->GetLevelList()) {
            if (elem.m_removed)
                continue;
            std::vector<unsigned char> level
                = Bytes(*Scene(), [&elem](CPersistentStore& store) { store.StoreObject(elem.m_level); });
            if (const auto* clonable = dynamic_cast<const AS_ClonableLevel*>(elem.m_level)) {
                const AS_CommonLevel* common = clonable->GetCommon();
                // Name, clone counter and id are written here just as they stand in a row inside
                // the level's bytes, so that searching for this run finds the counter's place.
                const std::vector<unsigned char> head = Bytes(*Scene(), [common](CPersistentStore& store) {
                    store << common->GetLevelName() << common->GetCloneCounter() << int32_t(common->GetId());
                });
                auto at = std::search(level.begin(), level.end(), head.begin(), head.end());
                EXPECT_NE(at, level.end());
                // The last 8 bytes of the run are the counter and the id, 4 bytes each. In a run
                // of 20 bytes, 12 to 15 are set to zero and 16 to 19, the id, are kept.
                if (at != level.end())
                    std::fill_n(at + std::ptrdiff_t(head.size() - 8), 4, 0);
            }
            record.insert(record.end(), level.begin(), level.end());
        }
        const std::vector<unsigned char> tree
            = Bytes(*Scene(), [this](CPersistentStore& store) { Scene()->GetSPCompositionOrder()->Store(store); });
        record.insert(record.end(), tree.begin(), tree.end());
        return record;
    }

    std::vector<DopeSheetLevelId> LiveIds()
    {
        std::vector<DopeSheetLevelId> ids;
        for (const auto& elem : Scene()->GetLevelList())
            if (!elem.m_removed)
                ids.push_back(elem.m_level->GetLevelId());
        return ids;
    }

    // Builds one command whose arguments come from the scene as it is now, so it has to be called
    // again after each step. A negative only leaves the choice of kind to the random numbers.
    std::unique_ptr<UT_Command> RandomCommand(std::mt19937& random, int only)
    {
        // For n of 0 or less the answer is 0 and no random number is used up, so an empty scene
        // causes no division by zero.
        auto pick = [&random](int n) { return n <= 0 ? 0 : int(random() % unsigned(n)); };
        AS_SPCompositionOrder* order = Scene()->GetSPCompositionOrder();
        const std::vector<DopeSheetLevelId> live = LiveIds();
        // With no live level left, an id that the fixture does not use is passed, so commands are
        // also tried on a level that is not there.
        const DopeSheetLevelId level = live.empty() ? DopeSheetLevelId(4242) : live[size_t(pick(int(live.size())))];
        // At least one column is assumed, which keeps columns - 1 from going negative in the
        // selection below.
        const int columns = std::max(order->GetVisibleSize(3), 1);
        AS_CellIterator cells(Scene(), order);
        const int top = pick(6), left = pick(columns);
        // The selection starts on frames 0 to 5 and is one to three frames high, so it can reach
        // frame 7, past the last drawing. Its right edge is held to the last column.
        cells.SetSelection(
            top, AS_COVisIdx(3, left), top + pick(3), AS_COVisIdx(3, std::min(left + pick(2), columns - 1)));
        cells.SetCurrentPos(top, AS_COVisIdx(3, left));
        const AS_COVisIdx reference(3, pick(columns));
        // The kind is drawn even when only overrides it, so the numbers are used up in the same
        // order either way.
        const int kind = pick(13);
        switch (only >= 0 ? only : kind) {
        case 0:
            return std::make_unique<DC_CreateLevelCommand>(&m_set, true, unsigned(1 + pick(2)), UT_String("New"),
                AS_DopeSheetLevelType(std::array {0, 2, 3, 5}[size_t(pick(4))]), reference, 12, kScene);
        case 1:
            return std::make_unique<DC_CreateLevelReparentCommand>(
                &m_set, true, UT_String("Parent"), kPegLevel, reference, 12, cells, kScene);
        case 2: {
            std::vector<DopeSheetLevelId> ids {level};
            // The second id comes from the whole live list and may repeat the first, so removal is
            // also tried with a duplicate.
            if (live.size() > 2 && pick(2))
                ids.push_back(live[size_t(pick(int(live.size())))]);
            return std::make_unique<DC_RemoveLevelCommand>(&m_set, true, kScene, ids);
        }
        case 3:
            return std::make_unique<DC_CloneLevelCommand>(&m_set, true, cells, kScene, level);
        case 4:
            return std::make_unique<DC_RenameLevelCommand>(
                &m_set, true, level, UT_String(pick(2) ? "Renamed" : " other name"), kScene);
        case 5:
            return std::make_unique<DC_ShowLevelCommand>(
                &m_set, true, std::vector<DopeSheetLevelId> {level}, pick(2) == 0, cells, kScene);
        case 6:
            return std::make_unique<DC_SetSceneVisibleCommand>(
                &m_set, true, AS_GlobalCellIteratorObservable(), pick(order->GetSize()), pick(2) == 0, kScene);
        case 7: {
            std::vector<DopeSheetLevelId> one {level};
            return std::make_unique<DC_SwitchLevelCommand>(
                &m_set, true, cells, one, pick(order->GetSize()), pick(order->GetSize()), nullptr, kScene);
        }
        case 8:
            return std::make_unique<DC_CreateEffectCommand>(
                &m_set, true, UT_String("Fx"), 1 + pick(2), FX_Factory::kClipMask, reference, kScene);
        case 9:
            return std::make_unique<DC_ClearDrawingCommand>(&m_set, true, cells, kScene);
        case 10:
            return std::make_unique<DC_RemoveDrawingCommand>(&m_set, true, cells, kScene);
        case 11:
            return std::make_unique<DC_LockDrawingCommand>(&m_set, true, pick(2) == 0, cells, kScene);
        default:
            return std::make_unique<DC_ModifyElementNoteCommand>(&m_set, UT_String("note"), level, kScene);
        }
    }
};

// Kinds 0 to 12 run alone with 8 seeds each and the mixture with 40, which makes 144 sequences of
// 25 commands. A failure message names kind and seed, enough to run that sequence again.
TEST_F(DCUndoProperty, RandomSequencesUndoneToTheStartLeaveTheRecordUnchanged)
{
    const std::vector<unsigned char> start = Record();
    // Each kind of command alone first (-1: all of them mixed).
    for (int only = 0; only <= 13; ++only)
        for (uint32_t seed = 1; seed <= (only == 13 ? 40u : 8u); ++seed) {
            SCOPED_TRACE(testing::Message() << "command kind " << (only == 13 ? -1 : only) << ", seed " << seed);
            std::mt19937 random(seed);
            int filed = 0;
            for (int step = 0; step < 25; ++step) {
                std::unique_ptr<UT_Command> command = RandomCommand(random, only == 13 ? -1 : only);
                // Only commands that ran are counted, for the undo loop below. One that did not
                // run must say that it changed nothing, or its edit could not be undone.
                if (Run(*command))
                    ++filed;
                else
                    ASSERT_TRUE(command->ChangedNothing()) << "step " << step;
            }
            for (int i = 0; i < filed; ++i)
                ASSERT_TRUE(Undo().Undo());
            // An empty list shows that each counted command filed exactly one undo step.
            EXPECT_TRUE(Undo().IsUndoListEmpty());
            // This has to be fatal, because the next seed starts from the scene left here.
            ASSERT_TRUE(Record() == start);
            Undo().ClearAll();
        }
}

} // namespace

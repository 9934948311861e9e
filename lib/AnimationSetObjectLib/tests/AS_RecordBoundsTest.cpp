// Every edit keeps a level within what its record's reader accepts: a level
// edited as far as its editing lets it go is stored and read back.
#include "AS_CameraLevelObj.h"
#include "AS_CommonPegLevel.h"
#include "AS_DopeSheetSoundCell.h"
#include "AS_EffectLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"
#include "FX_ColorTransform.h"
#include "MMX_SoundBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMaxFrame = AS_PegLevelBase::kMaxFrame;

// Stores `object` and reads it back; null when the reader refused it.
template <class T> std::unique_ptr<T> StoredAndRead(const T& object)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out.StoreObject(&object);
    }
    file.Reset();
    CPersistentStore in(file, true);
    // Only the storage error counts as a refusal; another exception would leave this function and
    // fail the test. An object of a different type also gives null.
    try {
        std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
        auto* typed = dynamic_cast<T*>(read.get());
        if (typed)
            read.release();
        return std::unique_ptr<T>(typed);
    } catch (const DB_Exception&) {
        return nullptr;
    }
}

// One edit, with the start frame and duration expected after the peg has been stored and read
// back.
struct PegCase
{
    std::string name;
    std::function<void(AS_PegLevelObj&)> edit;
    int start;
    int duration;
};

double LastRotationKey(const AS_PegLevelObj& peg)
{
    // Needs at least one key, since back() on an empty list is undefined.
    return peg.GetCommonPegLevel()->GetPegRotationAngle()->GetPointList().back()->GetFrame();
}

} // namespace

// Every case starts from a fresh peg on scene frames 10 to 19 with rotation keys at 0 and 9. The
// edit asks for more than a record may hold, or for just as much, and the value must already be
// limited when it is stored, because the reader refuses it otherwise.
TEST(RecordBounds, EditedPegIsStoredAndReadBack)
{
    const PegCase cases[] = {
        {"frames inserted past the longest peg",
            [](AS_PegLevelObj& p) { p.CreateCells(15, true, AS_CommonPegLevel::kMaxDuration); }, 10,
            AS_CommonPegLevel::kMaxDuration},
        {"frames inserted twice",
            [](AS_PegLevelObj& p) {
                // Together the two inserts ask for 1,200,010 frames, and the duration must stop at
                // the limit instead of adding up.
                p.CreateCells(15, true, 600000);
                p.CreateCells(15, true, 600000);
            },
            10, AS_CommonPegLevel::kMaxDuration},
        {"frames inserted before the peg", [](AS_PegLevelObj& p) { p.CreateCells(0, true, INT_MAX - 5); }, kMaxFrame,
            10},
        {"start moved past", [](AS_PegLevelObj& p) { p.SetStartFrame(2000000); }, kMaxFrame, 10},
        {"start moved before", [](AS_PegLevelObj& p) { p.SetStartFrame(INT_MIN); }, -kMaxFrame, 10},
        {"loop value past",
            [](AS_PegLevelObj& p) {
                p.SetStartFrame(kMaxFrame);
                p.SetLoopType(AS_PegLevelBase::kLoopLastFrame);
                // With the start at kMaxFrame, the first cycle ends nine frames past it. A loop
                // value raised to that end would exceed the limit checked below.
                p.SetLoopValue(5);
            },
            kMaxFrame, 10},
        {"duration past", [](AS_PegLevelObj& p) { p.SetPegDuration(3000000); }, 10, AS_CommonPegLevel::kMaxDuration},
        {"all keys shifted past", [](AS_PegLevelObj& p) { p.GetCommonPegLevel()->shiftAllKeyFrames(kMaxFrame); }, 10,
            10},
        {"keys shifted within", [](AS_PegLevelObj& p) { p.GetCommonPegLevel()->shiftAllKeyFrames(kMaxFrame - 9); }, 10,
            10},
    };
    for (const auto& test : cases) {
        std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 2003, 10));
        peg->SetStartFrame(10);
        peg->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 9, 90.0, true));
        test.edit(*peg);
        auto read = StoredAndRead(*peg);
        ASSERT_TRUE(read) << test.name;
        EXPECT_EQ(read->GetStartFrame(), test.start) << test.name;
        EXPECT_EQ(read->GetCommonPegLevel()->GetPegDuration(), test.duration) << test.name;
        // Compared with the edited peg, not a fixed number, so it shows that storing changes
        // nothing. The last key starts at 9: a shift of kMaxFrame - 9 puts it exactly on
        // kMaxFrame, while a shift of kMaxFrame would carry it nine frames beyond.
        EXPECT_EQ(LastRotationKey(*read), LastRotationKey(*peg)) << test.name;
        EXPECT_LE(read->GetLoopValue(), kMaxFrame) << test.name;
    }
}

namespace {

// A paste onto an effect level through the level interface.
void DropOnto(AS_EffectLevel& effect, int32_t first, CPersistentObjBase& data)
{
    // The banks, list and order are empty and last only for this call, so the outcome depends on
    // the frame and the dropped data alone.
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;
    AS_DopeSheetLevelObj& level = effect;
    level.DropSequence(first, 1, data, DD_DropMode(), banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
}

} // namespace

TEST(RecordBounds, EditedCameraAndEffectAreStoredAndReadBack)
{
    std::unique_ptr<AS_CameraLevelObj> camera(AS_CameraLevelObj::BuildLevel(UT_String("Camera"), 2003));
    // The same camera takes both extremes in turn, so the second start also replaces one that was
    // already limited.
    for (const int start : {INT_MIN, INT_MAX}) {
        camera->SetStartFrame(start);
        auto read = StoredAndRead(*camera);
        ASSERT_TRUE(read) << start;
        EXPECT_EQ(read->GetStartFrame(), start < 0 ? -AS_CameraLevelObj::kMaxRange : AS_CameraLevelObj::kMaxRange);
    }

    // These edits are checked only for a record that the reader accepts, not for the values they
    // end up with. A failure is reported by its index in this list.
    const std::function<void(AS_EffectLevel&)> edits[] = {
        [](AS_EffectLevel& e) { e.SetStartFrame(INT_MAX); },
        [](AS_EffectLevel& e) { e.SetStartFrame(INT_MIN); },
        [](AS_EffectLevel& e) { e.SetRange(INT_MAX); },
        [](AS_EffectLevel& e) { e.SetFunctionDuration(3000000); },
        [](AS_EffectLevel& e) { e.SetFunctionDuration(-5); },
        [](AS_EffectLevel& e) {
            // The drop frame and the offset are both 2,000,000, so the start must stay within
            // bounds whether they are used singly or added.
            DD_DragOffset offset(2000000);
            DropOnto(e, 2000000, offset);
        },
        [](AS_EffectLevel& e) {
            DD_DragSequence noOffset;
            DropOnto(e, INT_MIN, noOffset);
        },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        std::unique_ptr<AS_EffectLevel> effect(
            AS_EffectLevel::BuildLevel(UT_String("Effect"), 2004, new FX_ColorTransform()));
        // A start below zero makes the arithmetic harder: the distance from -10 to INT_MAX no
        // longer fits in an int.
        effect->SetStartFrame(-10);
        edits[i](*effect);
        EXPECT_TRUE(StoredAndRead(*effect)) << i;
    }
}

TEST(RecordBounds, LevelsGrowNoLongerThanTheirRecordsCarry)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String(u"Walk"), 2003));
    // Frames count from 0, so this is the last frame a list of kMaxFrames can hold. Inserting ten
    // at the front would push it past the end, and the call after that asks for the first frame
    // beyond the limit.
    level->CreateCells(AS_DrawingLevelObj::kMaxFrames - 1, false, 0);
    level->CreateCells(0, true, 10);
    level->CreateCells(AS_DrawingLevelObj::kMaxFrames, false, 0);
    auto read = StoredAndRead(*level);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->LastFrame(), level->LastFrame());

    // A clip twice as long as a record's lists may run, its lip sync set
    // past that and its in point moved earlier, which opens frames at the
    // head of the lists.
    UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
    auto* buffer = new MMX_SoundBuffer(sound);
    buffer->m_endFrame = 2 * AS_SoundLevel::kMaxFrames;
    std::vector<AS_DopeSheetSoundCell> written;
    written.emplace_back(buffer);
    // The reference stays valid because nothing more is added to the vector, which could move its
    // cells.
    AS_DopeSheetSoundCell& cell = written.front();
    // The in point has to start late so that moving it back to 0 further down has frames to open
    // at the head.
    MMX_SoundBufferDesc later = buffer->GetProperties();
    later.m_inPoint = 100.0f;
    cell.SetProperties(&later);
    cell.SetLipSyncInfo(int32_t(AS_SoundLevel::kMaxFrames) + 5, 3, false);
    cell.SetLipSyncInfo(int32_t(AS_SoundLevel::kMaxFrames) + 5, UT_String(u"a"));
    // This entry is on the last frame that fits, so frames opened before it would carry it over
    // the limit, while the entry at kMaxFrames + 5 is past it from the start.
    cell.SetLipSyncInfo(int32_t(AS_SoundLevel::kMaxFrames) - 1, 4, false);
    cell.SetLipSyncInfo(int32_t(AS_SoundLevel::kMaxFrames) - 1, UT_String(u"b"));
    MMX_SoundBufferDesc earlier = buffer->GetProperties();
    earlier.m_inPoint = 0.0f;
    cell.SetProperties(&earlier);
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        // The cells are written and read as a bare list, not as an object, so the helper above
        // does not apply and the writing store again ends before the file is reset.
        AS_StoreSoundCells(out, written);
    }
    file.Reset();
    CPersistentStore in(file, true);
    std::vector<AS_DopeSheetSoundCell> cells;
    EXPECT_NO_THROW(AS_LoadSoundCells(in, cells));
    ASSERT_EQ(cells.size(), 1u);
}

/*
 * Drives drag and drop of animation between pegs, cameras and elements. A source writes its
 * properties to a memory store, a target reads them as pending dropped data, and a later
 * DropSequence merges that data into the target's own curves and start frame. Cameras differ in
 * that their properties take effect as soon as they are read. Many tests compare whole stored
 * records byte for byte, before and after, to prove that a refused, short or empty drop changed
 * nothing.
 */
#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_CommonPegLevel.h"
#include "AS_DopeSheetId.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CCatmullCurve.h"
#include "CFunctionBase.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_RegisterObjList.h"
#include "DD_CellItrDragUtil.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "DD_DragSequence.h"
#include "DD_DropMode.h"
#include "DD_SharedCellsBankList.h"
#include "GR_Box2d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<AS_CommonPegLevel> NewCommon(int duration)
{
    return std::make_unique<AS_CommonPegLevel>(UT_String("Peg"), AS_CommonLevelId(7), duration);
}

// `source`'s shared animation as `receiver`'s dropped attributes, through
// the drag properties.
void Carry(const AS_CommonPegLevel& source, AS_CommonPegLevel& receiver)
{
    DB_MemFile file;
    {
        // The inner block ends the writing store before the file is rewound and read through a
        // second one.
        CPersistentStore out(file, true);
        source.CreateLevelProperties(out);
    }
    file.Reset();
    CPersistentStore in(file, true);
    receiver.DropLevelProperties(in, false);
}

// The stored bytes of the shared animation, used as a fingerprint: two equal results mean that
// nothing the record carries has changed.
std::vector<uint8_t> Record(const AS_CommonPegLevel& common)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        common.Store(out);
    }
    // The bytes are copied out because the file and its buffer end with this function.
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// (frame, value) of every key.
std::vector<std::pair<double, double>> Keys(const CFunctionBase* curve)
{
    std::vector<std::pair<double, double>> keys;
    for (const auto& key : curve->GetPointList())
        keys.emplace_back(key->GetFrame(), key->GetValue());
    return keys;
}

using KeyList = std::vector<std::pair<double, double>>;

// Leaves the motion path as the one chosen function, relying on a default mode that has it
// switched on.
DD_DropMode OnlyMotion()
{
    DD_DropMode mode;
    mode.m_velocity = mode.m_scaling = mode.m_rotation = mode.m_skew = mode.m_pivotPath = false;
    return mode;
}

// A default mode inserts the dropped cells and pushes the receiver's own keys back; this one
// replaces what lies in the range instead.
DD_DropMode Overwrite(DD_DropMode mode = DD_DropMode())
{
    mode.m_writeKind = DD_DropMode::kOverwriteCells;
    return mode;
}

// One row of the merge table. The two callbacks set the pegs up before the source is carried over,
// and the check looks at the receiver after the drop.
struct DropCase
{
    std::string name;
    std::function<void(AS_CommonPegLevel& source)> source;
    std::function<void(AS_CommonPegLevel& receiver)> receiver;
    DD_DropMode mode;
    // Drop and start frames count along the scene, while keys count from the peg's own start. With
    // dropStart 20 and ownStart 0, a dropped key at frame 3 lands on key frame 23.
    long dropStart;
    long length;
    // The shared animation is told its level's start frame and returns the new one, which the loop
    // compares with expectedStart.
    int ownStart;
    int startOffset;
    int expectedStart;
    std::function<void(const AS_CommonPegLevel& receiver)> check;
};

} // namespace

TEST(PegDrop, MergesTheChosenFunctionsInTheReceiversTerms)
{
    // The static angle of 30 matters as much as the keys, because an overwriting drop adds the
    // difference between the two static angles to each key.
    const auto rotation0to90 = [](AS_CommonPegLevel& s) {
        s.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
        s.SetPegStaticRotation(30.0);
    };
    const auto staticRotation10 = [](AS_CommonPegLevel& r) { r.SetPegStaticRotation(10.0); };
    const auto scale2to3 = [](AS_CommonPegLevel& s) {
        s.SetPegScaleEW(new CSpline(1.0f, 0, 2.0, 4, 3.0, true));
        s.SetPegStaticScaleEW(4.0);
    };
    const auto motionTo10 = [](AS_CommonPegLevel& s) {
        s.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
        s.SetPegMotionPath(new CCatmullCurve(C3DPoint(), 0, C3DPoint(), 4, C3DPoint(10, 0, 0), nullptr, false));
    };
    const std::vector<DropCase> cases = {
        {"rotation arrives turned by the static difference", rotation0to90, staticRotation10, Overwrite(), 0, 5, 0, 0,
            0,
            [](const AS_CommonPegLevel& r) {
                // The static difference is 30 - 10 = 20, so 0 becomes 20 and 90 becomes 110. The
                // receiver keeps its own static angle, and the total rotation matches the
                // source's.
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 20}, {4, 110}}));
                EXPECT_DOUBLE_EQ(r.GetPegStaticRotation(), 10.0);
                EXPECT_EQ(r.GetPegDuration(), 5);
            }},
        {"inserted cells bring the values as they were", rotation0to90, staticRotation10, DD_DropMode(), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                // The five dropped frames go in front, so the receiver's own keys at 0 and 4 move
                // to 5 and 9 and the duration grows from 5 to 10. No static difference is added
                // here.
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 90}, {5, 0}, {9, 0}}));
                EXPECT_EQ(r.GetPegDuration(), 10);
            }},
        {"scale values are multiplied by the static ratio", scale2to3,
            [](AS_CommonPegLevel& r) { r.SetPegStaticScaleEW(2.0); }, Overwrite(), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                // The ratio of the static scales is 4 / 2 = 2, which turns the keys 2 and 3 into 4
                // and 6.
                EXPECT_EQ(Keys(r.GetPegScaleEW()), (KeyList {{0, 4}, {4, 6}}));
            }},
        {"a static scale of 0 keeps the values", scale2to3, [](AS_CommonPegLevel& r) { r.SetPegStaticScaleEW(0.0); },
            Overwrite(), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                // A receiver's static scale of 0 gives no usable ratio, so the keys 2 and 3 arrive
                // unconverted.
                EXPECT_EQ(Keys(r.GetPegScaleEW()), (KeyList {{0, 2}, {4, 3}}));
            }},
        {"motion only leaves rotation, scale, skew and velocity", motionTo10, staticRotation10, Overwrite(OnlyMotion()),
            0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                // The source turns to 90, yet the receiver's flat rotation survives because the
                // mode leaves rotation out. The motion path's end at x = 10 shows that the drop
                // did take place.
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 0}}));
                EXPECT_EQ(Keys(r.GetPegScaleEW()), (KeyList {{0, 1}, {4, 1}}));
                EXPECT_EQ(Keys(r.GetPegVelocity()), (KeyList {{0, 0}, {4, 100}}));
                EXPECT_FLOAT_EQ(r.GetPegMotionPath()->ValueAt(4).GetX(), 10.0f);
            }},
        {"a receiver without velocity keys takes the dropped velocity", motionTo10,
            [](AS_CommonPegLevel& r) { r.SetPegVelocity(new CSpline(0.0f)); }, Overwrite(OnlyMotion()), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                // The mode has velocity switched off, but a motion path needs a velocity curve, so
                // an empty one is filled all the same.
                EXPECT_EQ(Keys(r.GetPegVelocity()), (KeyList {{0, 0}, {4, 100}}));
            }},
        {"the range is trimmed to the dropped keys",
            [](AS_CommonPegLevel& s) {
                // The peg is lengthened to 10 frames first, and its rotation is then keyed on
                // frames 3 to 6 alone, leaving unkeyed frames at both ends of the dropped range.
                s.ResequenceFunctions(10, true);
                s.SetPegRotationAngle(new CSpline(0.0f, 3, 5.0, 6, 50.0, true));
            },
            [](AS_CommonPegLevel& r) { r.ResequenceFunctions(30, true); },
            [] {
                // Builds the mode in place with rotation as the one chosen function, so the
                // trimmed range follows the rotation keys.
                DD_DropMode m = Overwrite();
                m.m_velocity = m.m_motion = m.m_scaling = m.m_skew = m.m_pivotPath = false;
                return m;
            }(),
            20, 10, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                // Dropped at 20, the keys 3 and 6 land on 23 and 26. The receiver's keys at 0 and
                // 4 lie outside the range and stay, and the duration of 30 already covers the
                // drop.
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 0}, {23, 5}, {26, 50}}));
                EXPECT_EQ(r.GetPegDuration(), 30);
            }},
        {"a drop before the receiver opens frames in front and moves its start", rotation0to90, staticRotation10,
            Overwrite(), 10, 5, 12, 0, 10,
            [](const AS_CommonPegLevel& r) {
                // The drop starts at 10 and the receiver at 12, so two frames open in front and
                // its keys 0 and 4 move to 2 and 6. The dropped frames 0 to 4 replace the first of
                // them, and the duration becomes 5 + 2 = 7.
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 20}, {4, 110}, {6, 0}}));
                EXPECT_EQ(r.GetPegDuration(), 7);
            }},
        {"an empty receiver takes the animation and the static values",
            [](AS_CommonPegLevel& s) {
                s.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
                s.SetPegStaticRotation(30.0);
                s.SetPegStaticScaleNS(3.0);
                s.SetPivotAppliesToScaling(true);
            },
            [](AS_CommonPegLevel& r) { r.InitializePegCommon(0, true); }, Overwrite(), 7, 5, 0, 0, 7,
            [](const AS_CommonPegLevel& r) {
                // The keys come over unturned because the static angle of 30 comes with them;
                // adding a difference as well would count it twice. The start becomes the drop
                // frame, 7.
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 90}}));
                EXPECT_DOUBLE_EQ(r.GetPegStaticRotation(), 30.0);
                EXPECT_DOUBLE_EQ(r.GetPegStaticScaleNS(), 3.0);
                EXPECT_TRUE(r.GetPivotAppliesToScaling());
                EXPECT_EQ(r.GetPegDuration(), 5);
                EXPECT_FALSE(r.IsEmpty());
            }},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = NewCommon(5);
        auto receiver = NewCommon(5);
        c.source(*source);
        c.receiver(*receiver);
        // Carrying has to follow both callbacks, since it writes the source as it stands at that
        // moment.
        Carry(*source, *receiver);
        const int start = receiver->DropSequence(
            c.dropStart, c.length, c.ownStart, c.startOffset, c.mode, AS_CommonPegLevel::Delta(), AS_DopeSheetId(1));
        EXPECT_EQ(start, c.expectedStart);
        c.check(*receiver);
    }
}

TEST(PegDrop, NeverLoadedOrEmptyDropsChangeNothing)
{
    auto receiver = NewCommon(5);
    receiver->SetPegStaticRotation(10.0);
    const std::vector<uint8_t> before = Record(*receiver);
    // A drop that does nothing returns the start frame it was given, 3 throughout this test.
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, 0, DD_DropMode(), {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before) << "dropped attributes never read";

    // Read, but without a key in the range dropped.
    auto source = NewCommon(10);
    // The keys sit on 8 and 9, while the drop takes in five frames from 0.
    source->SetPegRotationAngle(new CSpline(0.0f, 8, 1.0, 9, 2.0, true));
    Carry(*source, *receiver);
    // The remaining functions are switched off so that their keys cannot give the drop something
    // to merge.
    DD_DropMode rotationOnly = Overwrite();
    rotationOnly.m_velocity = rotationOnly.m_motion = rotationOnly.m_scaling = rotationOnly.m_skew
        = rotationOnly.m_pivotPath = false;
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, 0, rotationOnly, {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before) << "no dropped key within the range";
    // Values no key can hold once converted.
    auto huge = NewCommon(5);
    // A float reaches about 3.4e38, so adding a static difference near 1e39 to a key overflows it.
    // The whole drop is turned down instead of storing an infinite value.
    huge->SetPegStaticRotation(1e39);
    Carry(*huge, *receiver);
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, 0, Overwrite(), {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before) << "rotation beyond single precision";
    // Frames no record may carry.
    EXPECT_EQ(receiver->DropSequence(0, 1L << 40, 3, 0, DD_DropMode(), {}, AS_DopeSheetId(1)), 3);
    // An offset this far below zero would put the animation on frames outside the permitted range,
    // so both the start and the record must stay put.
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, -2000000000, DD_DropMode(), {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before);
}

TEST(PegDrop, VelocityFitsTheKeyedMotion)
{
    // Each curve is created with its row and handed to one peg. The changed flag is the expected
    // return value of adjustVelocity, and the path's keys lie on frames 2 and 8 in every row.
    struct Case
    {
        std::string name;
        CFunctionBase* velocity;
        bool stretch;
        bool changed;
        KeyList expected;
    };
    const std::vector<Case> cases = {
        {"an empty curve runs 0 to 100 over the path's keys", new CSpline(0.0f), false, true, {{2, 0}, {8, 100}}},
        {"keys outside the path's keys go", new CSpline(0.0f, 0, 0.0, 9, 100.0, true), false, true, {{2, 0}, {8, 100}}},
        {"stretching moves the end keys to the path's ends", new CSpline(0.0f, 3, 0.0, 6, 100.0, true), true, true,
            {{2, 0}, {8, 100}}},
        {"without stretching the end slopes are extended",
            [] {
                // The first slope is 20 per frame and the last is 10, so extending them gives -20
                // at frame 2 and 80 at frame 8. Shifting that span of 100 up by 20 makes it run
                // from 0 to 100, and the keys at 3, 6 and 7 become 20, 80 and 90.
                auto* v = new CSpline(0.0f, 3, 0.0, 6, 60.0, true);
                v->AddPoint(true, false, 7, 70.0, true);
                return v;
            }(),
            false, true, {{2, 0}, {3, 20}, {6, 80}, {7, 90}, {8, 100}}},
        {"a curve already over the path's keys stays", new CSpline(0.0f, 2, 0.0, 8, 100.0, true), false, false,
            {{2, 0}, {8, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto peg = NewCommon(10);
        peg->SetPegVelocity(c.velocity);
        peg->SetPegMotionPath(new CCatmullCurve(C3DPoint(), 2, C3DPoint(), 8, C3DPoint(4, 0, 0), nullptr, false));
        EXPECT_EQ(peg->adjustVelocity(c.stretch), c.changed);
        const KeyList keys = Keys(peg->GetPegVelocity());
        // The loop below indexes both lists together, so a difference in length has to end the
        // test here.
        ASSERT_EQ(keys.size(), c.expected.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_DOUBLE_EQ(keys[i].first, c.expected[i].first) << "key " << i;
            // Extended and rescaled values come out of floating-point arithmetic, hence the small
            // tolerance; the frames are compared more strictly.
            EXPECT_NEAR(keys[i].second, c.expected[i].second, 1e-9) << "key " << i;
        }
    }

    // Nothing to fit to: a path without keys and spline scales.
    auto peg = NewCommon(0);
    // Stretching is requested, yet the call must report no change and leave the keys at 1 and 3
    // alone.
    peg->SetPegVelocity(new CSpline(0.0f, 1, 5.0, 3, 7.0, true));
    EXPECT_FALSE(peg->adjustVelocity(true));
    EXPECT_EQ(Keys(peg->GetPegVelocity()), (KeyList {{1, 5}, {3, 7}}));
}

namespace {

// One drop into a scene's levels: the banks, the register list and the
// level tree every level's DropSequence is given.
struct Drop
{
    DD_SharedCellsBankList banks;
    DB_RegisterObjList list;
    AS_SPCompositionOrder order;

    // Successive calls on one Drop share its banks, register list and order, as the drops on two
    // clones need. Calling it on a temporary Drop() gives a drop with fresh state.
    bool Into(AS_DopeSheetLevelObj& level, int32_t first, int32_t count, CPersistentObjBase& data,
        const DD_DropMode& mode = DD_DropMode())
    {
        return level.DropSequence(
            first, count, data, mode, banks, list, false, AS_DopeSheetId(1), order, nullptr, nullptr);
    }
};

std::unique_ptr<AS_PegLevelObj> NewPeg(int duration, int start)
{
    // The raw pointer from BuildPeg is owned here at once, so each peg is freed when its test
    // ends.
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 2003, duration));
    peg->SetStartFrame(start);
    return peg;
}

// `source`'s level properties read by `target` as dropped properties.
void CarryProperties(const AS_PegLevelObj& source, AS_PegLevelObj& target)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        source.CreateLevelProperties(out);
    }
    file.Reset();
    CPersistentStore in(file, true);
    target.DropProperties(in, false);
}

// Unlike Record, this stores the whole level object, so changes to level data such as the offsets
// show up as well as changes to the shared curves.
std::vector<uint8_t> PegRecord(const AS_PegLevelObj& peg)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out.StoreObject(&peg);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

} // namespace

TEST(PegDrop, UndoSnapshotsRestoreExactly)
{
    auto peg = NewPeg(8, 7);
    peg->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
    peg->SetOffsetNS(3.25);
    peg->SetPegStaticRotation(33.0);
    DB_RegisterObjList list;
    const std::unique_ptr<CPersistentObjBase> mark
        = peg->CreateSequence(2, 20, list, DD_DragMode(true), AS_DopeSheetId(1), nullptr);
    auto* offset = dynamic_cast<DD_DragOffset*>(mark.get());
    ASSERT_NE(offset, nullptr);
    // For an undo snapshot the offset holds a marker value and not a distance, which tells
    // DropSequence to restore the level instead of merging into it.
    EXPECT_EQ(offset->GetStartOffset(), AS_PegLevelBase::UNDO_COMMAND_OFFSET);
    const auto plain = peg->CreateSequence(2, 20, list, DD_DragMode(), AS_DopeSheetId(1), nullptr);
    // An ordinary drag stores the distance from the first dragged frame to the peg's start: 7 - 2
    // = 5.
    EXPECT_EQ(dynamic_cast<DD_DragOffset&>(*plain).GetStartOffset(), 5);

    const std::vector<uint8_t> original = PegRecord(*peg);

    // Without dropped properties read there is nothing to put back.
    auto changed = NewPeg(3, 1);
    const std::vector<uint8_t> changedRecord = PegRecord(*changed);
    // The marker alone carries no animation. The call still reports success, and the record must
    // stay as it was.
    EXPECT_TRUE(Drop().Into(*changed, 2, 20, *mark));
    EXPECT_EQ(PegRecord(*changed), changedRecord);

    // The snapshot's properties, read from a plain store, put the level
    // back exactly.
    CarryProperties(*peg, *changed);
    EXPECT_TRUE(Drop().Into(*changed, 2, 20, *mark));
    // The changed peg began with another duration and start frame, so equal records show that
    // curves, offsets, static values and timing were all put back.
    EXPECT_EQ(PegRecord(*changed), original);
    EXPECT_EQ(changed->GetStartFrame(), 7);

    // Restored once: the dropped animation has moved over and a second
    // restore changes nothing.
    Drop().Into(*changed, 2, 20, *mark);
    EXPECT_EQ(PegRecord(*changed), original);
}

TEST(PegDrop, ClonesSharingTheAnimationMergeItOnce)
{
    auto source = NewPeg(5, 0);
    source->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
    source->SetOffsetEW(4.0);
    auto brother = NewPeg(5, 0);
    // The clone shares the brother's animation but keeps its own start frame, which is why the two
    // can differ in what a drop does to them.
    std::unique_ptr<AS_ClonableLevel> clone(brother->Clone(2004, true));
    auto& sister = dynamic_cast<AS_PegLevelObj&>(*clone);
    CarryProperties(*source, *brother);
    CarryProperties(*source, sister);

    Drop drop;
    DD_DragOffset offset(3);
    DD_DropMode overwrite;
    overwrite.m_writeKind = DD_DropMode::kOverwriteCells;
    // The eight frames from 0 span all five of the receiver's frames, and the new start is the
    // drop frame plus the offset, 0 + 3 = 3.
    EXPECT_TRUE(drop.Into(*brother, 0, 8, offset, overwrite));
    EXPECT_TRUE(drop.Into(sister, 0, 8, offset, overwrite));
    EXPECT_EQ(Keys(brother->GetPegRotationAngle()), (KeyList {{0, 0}, {4, 90}}));
    EXPECT_EQ(brother->GetPegDuration(), 5) << "merged once";
    EXPECT_EQ(brother->GetStartFrame(), 3);
    // The shared curves were merged by the first call, but the start frame belongs to each level
    // and still has to move here.
    EXPECT_EQ(sister.GetStartFrame(), 3) << "the second brother takes the offset";

    // A mode choosing no peg function drops nothing.
    DD_DropMode none;
    none.m_velocity = none.m_motion = none.m_scaling = none.m_rotation = none.m_skew = none.m_pivotPath = false;
    // Fresh dropped data is loaded first, so the unchanged record is due to the mode and not to a
    // lack of anything to drop.
    CarryProperties(*source, *brother);
    const std::vector<uint8_t> before = PegRecord(*brother);
    EXPECT_TRUE(Drop().Into(*brother, 10, 8, offset, none));
    EXPECT_EQ(PegRecord(*brother), before);
}

TEST(CameraDrop, SequencesCarryTheStartOffset)
{
    std::unique_ptr<AS_CameraLevelObj> camera(AS_CameraLevelObj::BuildLevel(UT_String("Camera"), 2003));
    camera->SetStartFrame(9);
    DB_RegisterObjList list;
    EXPECT_EQ(camera->CreateSequence(4, 10, list, DD_DragMode(true), AS_DopeSheetId(1), nullptr), nullptr)
        << "undo snapshots carry no offset";
    const auto offset = camera->CreateSequence(4, 10, list, DD_DragMode(), AS_DopeSheetId(1), nullptr);
    // The camera starts at 9 and the drag at 4, which leaves an offset of 5.
    EXPECT_EQ(dynamic_cast<DD_DragOffset&>(*offset).GetStartOffset(), 5);

    // Dropping at 20 with that offset places the start at 20 + 5 = 25.
    EXPECT_TRUE(Drop().Into(*camera, 20, 10, *offset));
    EXPECT_EQ(camera->GetStartFrame(), 25);
    // This sequence is no DD_DragOffset, so the drop frame 2 is added to the current start: 25 + 2
    // = 27.
    DD_DragSequence cells;
    EXPECT_TRUE(Drop().Into(*camera, 2, 10, cells));
    EXPECT_EQ(camera->GetStartFrame(), 27) << "without an offset the start moves by the drop frame";
    // The sum of 20 and this offset still fits in 32 bits, so the test is about the limit on the
    // start frame and not about integer overflow.
    DD_DragOffset far(2000000000);
    EXPECT_TRUE(Drop().Into(*camera, 20, 10, far));
    EXPECT_EQ(camera->GetStartFrame(), AS_CameraLevelObj::kMaxRange) << "kept within what a record carries";
}

TEST(PegDrop, PayloadVersionsNoReaderKnowsAreRefused)
{
    auto source = NewPeg(5, 0);
    // (The writer's names cannot be read as versions 30 and 31 read them.)
    for (const int32_t version : {29, 32, 50, 59, 10000, 10006, 51, 58, 10001, 10005}) {
        SCOPED_TRACE(version);
        // Two separate ranges are readable, 51 to 58 and 10001 to 10005. The list tries both ends
        // of each and the numbers just outside them.
        const bool known = (version >= 51 && version <= 58) || (version >= 10001 && version <= 10005);
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            out.SetFileVersion(version);
            source->CreateLevelProperties(out);
        }
        file.Reset();
        CPersistentStore in(file, true);
        // The version is set on the reading store too, so that writer and reader agree on it.
        in.SetFileVersion(version);
        auto target = NewPeg(5, 0);
        if (known) {
            EXPECT_NO_THROW(target->DropProperties(in, false));
            EXPECT_TRUE(target->GetCommonPegLevel()->HasDroppedPeg());
        } else {
            EXPECT_THROW(target->DropProperties(in, false), DB_Exception);
            // Refusal must come before anything is kept, or a later drop would merge half-read
            // data.
            EXPECT_FALSE(target->GetCommonPegLevel()->HasDroppedPeg());
        }
        file.Reset();
        std::unique_ptr<AS_CameraLevelObj> camera(AS_CameraLevelObj::BuildLevel(UT_String("Camera"), 2004));
        CPersistentStore cameraIn(file, true);
        cameraIn.SetFileVersion(version);
        // The payload was written by a peg, so for known versions nothing is claimed about what a
        // camera makes of it.
        if (!known) {
            EXPECT_THROW(camera->DropProperties(cameraIn), DB_Exception);
        }
    }
}

TEST(PegDrop, ShortPayloadsLeaveThePegAsItWas)
{
    auto source = NewPeg(6, 4);
    source->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 5, 90.0, true));
    source->SetOffsetEW(2.0);
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        source->CreateLevelProperties(out);
    }
    const std::vector<uint8_t> whole(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    auto target = NewPeg(3, 1);
    target->SetOffsetEW(-1.0);
    {
        // The record as it reads back: loading turns the loop into a fixed
        // length.
        DB_MemFile same;
        {
            CPersistentStore out(same, true);
            target->CreateLevelProperties(out);
        }
        same.Reset();
        CPersistentStore in(same, true);
        // The target reads back its own properties, which settles its record before the baseline
        // is taken. Without this step the first comparison would mix up that change with damage
        // done by a short payload.
        target->DropProperties(in, false);
    }
    const std::vector<uint8_t> before = PegRecord(*target);
    for (size_t cut = 0; cut < whole.size(); cut += 5) {
        SCOPED_TRACE(cut);
        DB_MemFile shorter;
        shorter.Write(whole.data(), static_cast<uint32_t>(cut));
        shorter.Reset();
        CPersistentStore in(shorter, true);
        // Cut 0 is an empty file, and the complete payload is left out of the loop because it
        // would not throw.
        EXPECT_THROW(target->DropProperties(in, true), DB_Exception);
        EXPECT_EQ(PegRecord(*target), before);
        // On the first pass the target still holds the dropped animation it read from itself
        // above, so a failed read also discards what an earlier one left pending.
        EXPECT_FALSE(target->GetCommonPegLevel()->HasDroppedPeg());
    }
}

namespace {

// Answers the range, drawing and hit-testing methods with zeros and empty results, so that the
// drag properties inherited from the base can be tested without a real drawing.
class DropElement : public AS_BaseLevelElement
{
public:
    DropElement()
        : AS_BaseLevelElement(nullptr, 2005, kVectorDrawingLevel)
    { }
    int Range() const override { return 0; }
    int FirstFrame() const override { return 0; }
    int LastFrame() const override { return 0; }
    void Draw(CGraphicOps&, int) override { }
    GR_Box2d GetBBox(int) const override { return GR_Box2d(); }
    bool IsIntersecting(int, const GR_BezierPath2d&) const override { return false; }
};

} // namespace

TEST(ElementDrop, DragPropertiesCarryThePegDataAndTheElement)
{
    // 58 and 10005 are the newest readable versions of their ranges, 53 is the last one without
    // peg data, and 59 must be refused.
    for (const int32_t version : {58, 10005, 53, 59}) {
        SCOPED_TRACE(version);
        DropElement source;
        source.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
        source.SetPivotPoint(C3DPoint(1, 2, 0));
        source.SetStartFrame(6);
        DD_DragDataStore data;
        // The version has to be set before the properties are written, because it decides whether
        // the peg data goes into the store.
        data.GetStore().SetFileVersion(version);
        source.CreateDragProperties(&data);
        data.GetStore().Rewind();

        DropElement target;
        if (version == 59) {
            EXPECT_THROW(target.DropProperties(&data, true), DB_Exception);
            EXPECT_FALSE(target.GetCommonPegLevel()->HasDroppedPeg());
            continue;
        }
        target.DropProperties(&data, true);
        // The pivot point travels in every readable version, with or without the peg data.
        EXPECT_FLOAT_EQ(target.GetPivotPoint().GetY(), 2.0f);
        // From version 54 the element's peg data and its transformation
        // travel too.
        const bool withPeg = version >= 54;
        EXPECT_EQ(target.GetCommonPegLevel()->HasDroppedPeg(), withPeg);
        if (withPeg) {
            EXPECT_EQ(Keys(target.GetCommonPegLevel()->GetDroppedAttributes().m_rotation.GetFunction()),
                (KeyList {{0, 0}, {4, 90}}));
            EXPECT_EQ(target.GetDroppedPegProperties().m_droppedStartFrame, 0) << "applied, not dropped";
            // The source's start frame 6 arrives in the element's own properties, while the
            // pending dropped set keeps its 0.
            EXPECT_EQ(target.GetPegProperties().m_droppedStartFrame, 6);
        }
    }
}

TEST(PegDrop, LevelPropertiesTravelInADataStore)
{
    auto source = NewPeg(6, 4);
    source->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 5, 90.0, true));
    source->SetAnnotation(UT_String("walks in"));
    source->SetScenePlanningLock(true);
    const std::unique_ptr<DD_DragDataStore> data = source->CreateLevelProperties();
    const std::vector<uint8_t> whole(data->GetBuffer(), data->GetBuffer() + data->GetStoreSize());

    // Every cut short of the whole store is the storage error and changes
    // nothing; the whole store gives the base's properties and the dropped
    // animation.
    for (size_t cut = 0; cut <= whole.size(); cut += (cut + 7 < whole.size() ? 7 : 1)) {
        // The cut grows by 7 until another such step would reach the end, then by 1, so the loop
        // always arrives at the full size. With 20 bytes it visits 0, 7, 14 and then 15 to 20.
        SCOPED_TRACE(cut);
        DD_DragDataStore received(whole.data(), static_cast<uint32_t>(cut));
        auto target = NewPeg(3, 1);
        target->SetAnnotation(UT_String("stays"));
        const std::vector<uint8_t> before = PegRecord(*target);
        UT_String name;
        int32_t common = -1;
        try {
            // ExtractProperty takes the name from the store first, and DropProperties then reads
            // the level's properties. A short store may fail in either call, so both are inside
            // the try.
            ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(&received, name, common));
            target->DropProperties(&received, true);
        } catch (const DB_Exception&) {
            // An exception is accepted for a shortened store alone; if the complete store threw,
            // this check would fail.
            EXPECT_LT(cut, whole.size());
            EXPECT_EQ(PegRecord(*target), before);
            EXPECT_EQ(target->GetAnnotation(), UT_String("stays"));
            EXPECT_FALSE(target->GetCommonPegLevel()->HasDroppedPeg());
            continue;
        }
        // Getting this far without an exception is reserved for the complete store, so a cut that
        // went unnoticed stops the test.
        ASSERT_EQ(cut, whole.size());
        EXPECT_EQ(name, UT_String("Peg"));
        EXPECT_EQ(target->GetAnnotation(), UT_String("walks in"));
        EXPECT_TRUE(target->IsScenePlanningLocked());
        EXPECT_EQ(target->GetPegProperties().m_droppedStartFrame, 4);
        EXPECT_EQ(Keys(target->GetCommonPegLevel()->GetDroppedAttributes().m_rotation.GetFunction()),
            (KeyList {{0, 0}, {5, 90}}));
    }
}

TEST(CameraDrop, PropertiesGoStraightIntoTheCamera)
{
    std::unique_ptr<AS_CameraLevelObj> source(AS_CameraLevelObj::BuildCamera(UT_String("Cam"), 2003, 12, 800, 600));
    source->SetPosition(5.0, -2.0, 7.0);
    source->SetAnnotation(UT_String("wide"));
    const std::unique_ptr<DD_DragDataStore> data = source->CreateLevelProperties();
    UT_String name;
    int32_t common = -1;
    ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(data.get(), name, common));
    std::unique_ptr<AS_CameraLevelObj> target(AS_CameraLevelObj::BuildLevel(UT_String("Other"), 2004));
    target->SetAnnotation(UT_String("kept"));
    // No DropSequence follows: the position, size and range are expected in the camera right after
    // this call.
    target->DropProperties(data.get(), true);
    EXPECT_DOUBLE_EQ(target->GetX(), 5.0);
    EXPECT_DOUBLE_EQ(target->GetWidth(), 800.0);
    EXPECT_EQ(target->GetCameraRange(), 12);
    EXPECT_EQ(target->GetAnnotation(), UT_String("kept")) << "a camera takes no dropped annotation";
}

TEST(ElementDrop, ShortStoresLeaveTheElementAsItWas)
{
    DropElement source;
    source.SetPivotPoint(C3DPoint(1, 2, 0));
    source.SetStartFrame(6);
    DD_DragDataStore data;
    source.CreateDragProperties(&data);
    const std::vector<uint8_t> whole(data.GetBuffer(), data.GetBuffer() + data.GetStoreSize());
    for (size_t cut = 0; cut < whole.size(); cut += 3) {
        SCOPED_TRACE(cut);
        DD_DragDataStore shorter(whole.data(), static_cast<uint32_t>(cut));
        DropElement target;
        // The pivot differs from the source's (1, 2, 0), so a pivot applied before the data ran
        // out would show.
        target.SetPivotPoint(C3DPoint(7, 7, 0));
        EXPECT_THROW(target.DropProperties(&shorter, true), DB_Exception);
        EXPECT_FLOAT_EQ(target.GetPivotPoint().GetX(), 7.0f);
        // The source starts at 6, so a 0 here means that its start frame was not taken over before
        // the failure.
        EXPECT_EQ(target.GetPegProperties().m_droppedStartFrame, 0);
        EXPECT_FALSE(target.GetCommonPegLevel()->HasDroppedPeg());
    }
}

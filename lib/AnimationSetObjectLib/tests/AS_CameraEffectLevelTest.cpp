/*
 * Checks camera and effect levels on their own, without a project or scene around them. Levels are
 * built by the two helpers below, changed, and then duplicated, cloned or stored and read back to
 * see which properties travel with them. The frame arithmetic is checked with tables of inputs and
 * results, because the two kinds of level count their last frame differently. Damaged camera
 * records must throw and leave the camera as it was.
 */
#include "AS_CameraLevelObj.h"
#include "AS_CommonEffect.h"
#include "AS_EffectLevel.h"
#include "AS_ParamGroupLevel.h"
#include "C3DInterpolation.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "FX_ClipEffect.h"
#include "FX_ColorTransform.h"
#include "SP_Cube.h"
#include "UT_Coordinate.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<AS_CameraLevelObj> NewCamera()
{
    return std::unique_ptr<AS_CameraLevelObj>(AS_CameraLevelObj::BuildLevel(UT_String("Camera"), 2003));
}

// Wraps the raw level from BuildLevel in a unique_ptr. The start frame is set afterwards, as
// BuildLevel takes none.
std::unique_ptr<AS_EffectLevel> NewEffect(FX_Base* effect, int start = 0)
{
    std::unique_ptr<AS_EffectLevel> level(AS_EffectLevel::BuildLevel(UT_String("Effect"), 2004, effect));
    level->SetStartFrame(start);
    return level;
}

// A test double of the scene-planning tools' camera drawing: a box of the
// frame's size around the camera's position.
void FrameCube(AS_CameraLevelObj& camera, SP_Cube& cube, int, int viewType)
{
    // Widening with viewType makes that argument visible in the result: type 0 gives half the
    // camera's width on each side, type 1 the full width.
    const float w = static_cast<float>(camera.GetWidth() / 2 * (viewType + 1));
    const float h = static_cast<float>(camera.GetHeight() / 2);
    const VS_Vector at(static_cast<float>(camera.GetX()), static_cast<float>(camera.GetY()), 0.0f);
    cube.SetFromCorners(at - VS_Vector(w, h, 0), at + VS_Vector(w, h, 0));
}

} // namespace

TEST(CameraLevel, NewCameraAndItsFieldOfView)
{
    auto camera = NewCamera();
    EXPECT_EQ(camera->GetWidth(), 640.0);
    EXPECT_EQ(camera->GetHeight(), 480.0);
    UT_Coordinate twelve;
    // The expected depth is computed from 12 fields through the same unit conversion, so the test
    // does not depend on the size of a world unit.
    twelve.SetValue(12.0, UT_Coordinate::kFrontBackFields);
    EXPECT_EQ(camera->GetZ(), twelve.GetValue(UT_Coordinate::kWorldUnits));
    EXPECT_TRUE(camera->IsConstantFOV());
    EXPECT_EQ(camera->GetFOVValueAt(3), 30.0);
    EXPECT_EQ(camera->Range(), 0);
    EXPECT_EQ(camera->LastFrame(), camera->FirstFrame());

    camera->SetStartFrame(4);
    // A varying field of view gives the camera a length: the range goes from 0 to 10, so a start
    // of 4 ends at 14.
    camera->SetConstantFOV(false);
    EXPECT_EQ(camera->Range(), 10);
    EXPECT_EQ(camera->LastFrame(), 14) << "start plus range, not minus one";
    // The curve rises from 20 at frame 0 to 200 at frame 9, 20 a frame, counted from the camera's
    // start at 4. Frame 5 is curve frame 1 and gives 40; frame 13 is curve frame 9, where 200 is
    // clipped to 150. Frame 0 lies before the start and holds 20.
    camera->GetFOVFunctionBox()->SetFunction(new CSpline(0.0f, 0, 20.0, 9, 200.0, true));
    const struct
    {
        double frame;
        double fov;
    } rows[] = {{4, 20}, {5, 40}, {13, 150}, {0, 20}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(camera->GetFOVValueAt(row.frame), row.fov) << "frame " << row.frame;
    EXPECT_EQ(AS_CameraLevelObj::ClipFOV(5), 10.0);
    EXPECT_EQ(AS_CameraLevelObj::ClipFOV(170), 150.0);
}

TEST(CameraLevel, DuplicateRecordAndCube)
{
    auto camera = NewCamera();
    // Sizes unlike the default 640 by 480, so a copy that merely kept its defaults would fail.
    camera->SetWidth(801.0);
    camera->SetHeight(333.0);
    camera->SetPosition(5, 6, 7);
    camera->SetConstantFOV(false);
    std::unique_ptr<AS_ClonableLevel> copy(camera->Duplicate(UT_String("Copy"), 2009, true));
    auto* duplicate = dynamic_cast<AS_CameraLevelObj*>(copy.get());
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->GetWidth(), 801.0);
    EXPECT_EQ(duplicate->GetHeight(), 333.0);
    EXPECT_EQ(duplicate->GetY(), 6.0);
    EXPECT_EQ(duplicate->GetLevelName(), UT_String("Copy"));
    EXPECT_NE(duplicate->GetFOVFunction(), camera->GetFOVFunction()) << "the function is copied";

    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out.StoreObject(camera.get());
    }
    // Rewinds the file after the writing store has gone out of scope, so the read starts at the
    // record's first byte.
    file.Reset();
    CPersistentStore in(file, true);
    std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
    auto* again = dynamic_cast<AS_CameraLevelObj*>(read.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetX(), 5.0);
    EXPECT_EQ(again->GetWidth(), 801.0);
    EXPECT_FALSE(again->IsConstantFOV());
    EXPECT_EQ(again->GetLevelName(), UT_String("Camera"));

    AS_CameraLevelObj::SetBoundingCubeProvider(&FrameCube);
    SP_Cube cube;
    // View type 1 doubles the half width to 801, and the half height is 166.5. Around the position
    // (5, 6) the low corner is (-796, -160.5).
    camera->GetBoundingCube(cube, 0, 1);
    // The provider is static and shared by all cameras, so it is removed before another test can
    // meet it.
    AS_CameraLevelObj::SetBoundingCubeProvider(nullptr);
    VS_Vector low;
    cube.GetMinCorner(low);
    EXPECT_EQ(low, VS_Vector(5 - 801, 6 - 166.5f, 0));
}

TEST(CameraLevel, RecordWithoutAFunctionKeepsTheDefault)
{
    auto camera = NewCamera();
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out << 1.0 << 2.0 << 3.0 << 480.0 << 640.0 << false << 45.0;
        // A stored object of another type stands where the curve belongs. The load must read past
        // it, since the start frame 2 and range 10 come after it.
        C3DInterpolation notACurve;
        out.StoreObject(&notACurve);
        out << int32_t(2) << int32_t(10);
    }
    file.Reset();
    CPersistentStore in(file, true);
    camera->DropProperties(in);
    EXPECT_EQ(camera->GetX(), 1.0);
    EXPECT_EQ(camera->FirstFrame(), 2);
    ASSERT_TRUE(camera->GetFOVFunction());
    // The 30 comes from the function the camera already had, not from the 45 in the record.
    EXPECT_EQ(camera->GetFOVValueAt(5), 30.0);

    // Each row spoils one value and keeps a real curve, so the throw is due to that value. The
    // range is the last field, so the camera can stay untouched only if nothing is assigned before
    // everything has been read.
    const struct
    {
        const char* name;
        double value;
        int32_t range;
    } damaged[] = {{"a non-finite position", std::numeric_limits<double>::infinity(), 10},
        {"a negative range", 1.0, -1}, {"a huge range", 1.0, 1 << 30}};
    for (const auto& row : damaged) {
        DB_MemFile bad;
        {
            CPersistentStore out(bad, true);
            out << row.value << 2.0 << 3.0 << 480.0 << 640.0 << false << 45.0;
            CSpline curve(30.0f);
            out.StoreObject(&curve);
            out << int32_t(0) << row.range;
        }
        bad.Reset();
        CPersistentStore badIn(bad, true);
        EXPECT_THROW(camera->DropProperties(badIn), DB_Exception) << row.name;
        EXPECT_EQ(camera->GetX(), 1.0) << "nothing taken from " << row.name;
    }
}

TEST(EffectLevel, RangeAndEffectiveFrame)
{
    auto level = NewEffect(new FX_ColorTransform);
    EXPECT_EQ(level->GetFunctionDuration(), 20);
    EXPECT_EQ(level->Range(), 20);
    EXPECT_EQ(level->FirstFrame(), 0);
    EXPECT_EQ(level->LastFrame(), 19);

    const struct
    {
        int set;
        int range;
    } ranges[] = {{15, 20}, {35, 35}, {20, 20}, {50, 50}};
    // A range below the effect's duration of 20 is raised to it, so 15 gives 20 and 35 stays. The
    // last row leaves the range at 50 for the frame table that follows.
    for (const auto& row : ranges) {
        level->SetRange(row.set);
        EXPECT_EQ(level->Range(), row.range) << "SetRange(" << row.set << ")";
        EXPECT_EQ(level->LastFrame(), row.range - 1) << "SetRange(" << row.set << ")";
    }
    // With start 10 and range 50 the level covers scene frames 10 to 59, and the 20-frame effect
    // repeats within it: 30 gives 20 mod 20 = 0, and 59 gives 49 mod 20 = 9. Past the end, 80
    // holds that 9; before the start, 5 gives -5 without wrapping.
    level->SetStartFrame(10);
    const struct
    {
        int scene;
        int effect;
    } frames[] = {{10, 0}, {29, 19}, {30, 0}, {49, 19}, {50, 0}, {59, 9}, {80, 9}, {5, -5}};
    for (const auto& row : frames)
        EXPECT_EQ(level->GetEffectiveFrameNumber(row.scene), row.effect) << "scene frame " << row.scene;

    // An effect without frames of its own shows its first one.
    level->SetFunctionDuration(0);
    EXPECT_EQ(level->GetEffectiveFrameNumber(70), 0);

    auto clip = NewEffect(new FX_ClipEffect, 6);
    EXPECT_EQ(clip->Range(), 0);
    // With a range of 0 the last frame is the start frame 6, where start plus range minus one
    // would give 5, before the level begins.
    EXPECT_EQ(clip->LastFrame(), 6);
    EXPECT_TRUE(clip->HasParameters());
    EXPECT_FALSE(clip->IsClonable());
}

TEST(EffectLevel, ClonesRecordsAndDrops)
{
    auto level = NewEffect(new FX_ColorTransform, 12);
    level->SetRange(40);
    std::unique_ptr<AS_ClonableLevel> cloned(level->Clone(2010, true));
    auto* clone = dynamic_cast<AS_EffectLevel*>(cloned.get());
    ASSERT_TRUE(clone);
    // A clone shares the effect but not the placement: start 12 and range 40 are dropped for 0 and
    // the effect's own 20.
    EXPECT_EQ(clone->GetStartFrame(), 0);
    EXPECT_EQ(clone->Range(), 20);
    EXPECT_EQ(clone->GetEffect(), level->GetEffect());
    clone->SetFunctionDuration(30);
    EXPECT_EQ(level->GetFunctionDuration(), 30) << "the duration is shared";

    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out.StoreObject(level.get());
    }
    file.Reset();
    CPersistentStore in(file, true);
    std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
    auto* again = dynamic_cast<AS_EffectLevel*>(read.get());
    ASSERT_TRUE(again);
    // Unlike a clone, a stored record keeps the start and the range. The 40 is still above the
    // duration, by now 30, so it is not raised.
    EXPECT_EQ(again->GetStartFrame(), 12);
    EXPECT_EQ(again->Range(), 40);
    ASSERT_TRUE(dynamic_cast<FX_ColorTransform*>(again->GetEffect()));

    std::unique_ptr<AS_ParamGroupLevel> group(AS_ParamGroupLevel::BuildLevel(UT_String("Mask"), 2011));
    group->SetLevelName(UT_String("Other"));
    // A group keeps the name it was built with; SetLevelName leaves it unchanged.
    EXPECT_EQ(group->GetLevelName(), UT_String("Mask"));
    EXPECT_EQ(group->Range(), 0);
}

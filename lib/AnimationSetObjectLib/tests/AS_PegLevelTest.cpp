/*
 * Checks how animated pegs and elements work out their values, matrices and boxes, how loops and
 * frame edits move them, and what their records keep across file versions. The helpers build a
 * peg, give it a simple rotation curve, and write an object to memory and read it back. A peg
 * takes scene frames, makes them relative to its start frame and reads its curves from the shared
 * level data it holds, so several tests set a value through one and check it through the other.
 * Records go through a persistent store into a memory file, which is reset before a second store
 * reads it.
 */
#include "AS_BaseLevelElement.h"
#include "AS_CommonPegLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_TestLevels.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DD_DropMode.h"
#include "GR_Box2d.h"
#include "PR_Preferences.h"
#include "SP_Utils.h"
#include "VS_Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The caller owns the peg. The start frame is set after building, so curve keys stay relative to
// the peg: with a start of 10, key frame 4 is scene frame 14.
std::unique_ptr<AS_PegLevelObj> NewPeg(int duration, int start = 0)
{
    std::unique_ptr<AS_PegLevelObj> peg(AS_PegLevelObj::BuildPeg(UT_String("Peg"), 2003, duration));
    peg->SetStartFrame(start);
    return peg;
}

// A rotation rising linearly from 0 at relative frame 0 to 90 at 4.
void RotateLinearly(AS_PegLevelObj& peg)
{
    // The peg is handed the raw pointer and nothing here deletes the curve afterwards.
    peg.SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 4, 90.0, true));
}

std::vector<uint8_t> Bytes(const DB_MemFile& file)
{
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Null means that an object of another type was read. The version is set on both the writing and
// the reading store, so both sides agree on which fields the record holds.
template <class T> std::unique_ptr<T> RoundTrip(const T& object, int32_t version)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out.SetFileVersion(version);
        out.StoreObject(&object);
    }
    file.Reset();
    CPersistentStore in(file, true);
    in.SetFileVersion(version);
    std::unique_ptr<CPersistentObjBase> read(in.LoadDynamic());
    auto* typed = dynamic_cast<T*>(read.get());
    // Ownership passes on only if the cast worked; otherwise `read` still holds the object and
    // deletes it.
    if (typed)
        read.release();
    return std::unique_ptr<T>(typed);
}

VS_Vector Apply(const VS_Matrix& m, float x, float y)
{
    return m.TransformVector(VS_Vector(x, y, 0.0f));
}

// An element whose content is a fixed 10 x 10 box.
class TestElement : public AS_TestElement
{
public:
    TestElement()
        : AS_TestElement(nullptr, 2005)
    { }
};

} // namespace

TEST(CommonPegLevel, DefaultFunctionsFollowTheDuration)
{
    const struct
    {
        int duration;
        std::size_t keys;
        // The velocity curve is asked at the duration, one frame past its last key, so this is the
        // value that holds on after the end.
        double lastVelocity;
    } rows[] = {{0, 0, 0.0}, {1, 1, 0.0}, {10, 2, 100.0}};
    for (const auto& row : rows) {
        AS_CommonPegLevel data(UT_String("Peg"), 1, row.duration);
        EXPECT_EQ(data.GetPegDuration(), row.duration);
        EXPECT_EQ(data.IsEmpty(), row.duration == 0) << row.duration;
        for (CFunctionBase* curve : {data.GetPegRotationAngle(), data.GetPegScaleNS(), data.GetPegScaleEW(),
                 data.GetPegSkewingAngle(), data.GetPegVelocity()})
            EXPECT_EQ(curve->GetPointList().size(), row.keys) << row.duration;
        EXPECT_EQ(data.GetPegMotionPath()->GetPointList().size(), row.keys) << row.duration;
        // Frame 3 has no key in any row, so these lines check the resting values: 0 for rotation,
        // 1 for both scales and the origin for the path, even where a curve has no keys at all.
        EXPECT_EQ(data.GetPegRotationAngle()->ValueAt(3), 0.0) << row.duration;
        EXPECT_EQ(data.GetPegScaleNS()->ValueAt(3), 1.0) << row.duration;
        EXPECT_EQ(data.GetPegScaleEW()->ValueAt(3), 1.0) << row.duration;
        EXPECT_EQ(data.GetPegMotionPath()->ValueAt(3), C3DPoint()) << row.duration;
        EXPECT_EQ(data.GetPegVelocity()->ValueAt(row.duration), row.lastVelocity) << row.duration;
        // With no keys there is no next one and the answer is -1; otherwise the key at frame 0
        // itself counts.
        EXPECT_EQ(data.getNextKey(0, true), row.duration == 0 ? -1 : 0) << row.duration;
    }
    AS_CommonPegLevel ten(UT_String("Peg"), 1, 10);
    // Frames count from 0, so ten frames put the closing key at 9, not 10.
    EXPECT_EQ(ten.GetPegVelocity()->GetPointList().back()->GetFrame(), 9.0);
    EXPECT_EQ(ten.getRelativeLastFrameWithKeyFrame(true), 9);
}

TEST(CommonPegLevel, PreferencesShapeNewKeys)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    // The preferences are one shared instance, so the old setting is put back for the tests that
    // follow. It can be put back before the checks because the keys take it on while the level is
    // built.
    const bool constant = prefs.m_createConstantKeyFrame;
    prefs.m_createConstantKeyFrame = true;
    AS_CommonPegLevel data(UT_String("Peg"), 1, 5);
    prefs.m_createConstantKeyFrame = constant;
    EXPECT_TRUE(data.GetPegRotationAngle()->GetPointList().front()->IsConstantKeyFrame());
    EXPECT_TRUE(data.GetPegMotionPath()->GetPointList().front()->m_constant);
    // The velocity curve does not follow the preference: its keys stay interpolated.
    EXPECT_FALSE(data.GetPegVelocity()->GetPointList().front()->IsConstantKeyFrame());
}

TEST(CommonPegLevel, DeletingFramesClosesOrClearsTheGap)
{
    AS_CommonPegLevel data(UT_String("Peg"), 1, 10);
    // The rotation now has keys at 0, 5 and 9.
    data.GetPegRotationAngle()->AddPoint(true, false, 5, 45.0, false);
    DD_DropMode close;
    close.m_eraseKind = 0;
    // Frames 3 to 6 go, so 10 - 4 = 6 remain and the last key slides from 9 to 5.
    EXPECT_EQ(data.DeleteFrames(3, 4, close), 6);
    EXPECT_EQ(data.GetPegRotationAngle()->GetPointList().back()->GetFrame(), 5.0);
    EXPECT_EQ(data.DeleteFrames(4, 20, close), 4) << "never below the first deleted frame";
    // The result is 10 although the calls above returned 6 and 4: the length is returned, not
    // stored, and each call counts from the level's unchanged duration.
    EXPECT_EQ(data.DeleteFrames(40, 2, close), 10) << "past the end nothing changes";
}

TEST(PegLevel, LoopsRepeatTheAnimationAndAddEachCycleChange)
{
    auto peg = NewPeg(5, 10);
    RotateLinearly(*peg);
    peg->SetLoopFlag(true);
    peg->SetLoopType(AS_PegLevelBase::kLoopCycles);
    peg->SetLoopValue(3);
    // A cycle starts on the last frame of the one before it, so each adds 5 - 1 = 4 frames: 3 * 4
    // + 1 = 13, which is scene frames 10 to 22.
    EXPECT_EQ(peg->PegRange(), 13);
    EXPECT_EQ(peg->Range(), 13);
    EXPECT_EQ(peg->LastFrame(), 14) << "the end of the first cycle";
    // Scene frame 30 is 20 frames after the start and is held to 12, the last relative frame of
    // the loop.
    EXPECT_EQ(peg->GetClippedFrameNumber(30, true, AS_PegLevelBase::kLoopCycles), 12.0);
    // Each finished cycle adds its change of 90. Scene frame 16 is relative frame 6: one whole
    // cycle gives 90 and two frames into the next give 45, so 135. Frame 4 lies before the start
    // and frame 40 after the loop, so they take the end values 0 and 270.
    const struct
    {
        double frame;
        double rotation;
    } rows[] = {{4, 0}, {14, 90}, {18, 180}, {16, 135}, {22, 270}, {40, 270}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(peg->GetPegRotationAngleValueAt(row.frame), row.rotation) << "scene frame " << row.frame;

    // Type 1 keeps at least the end of the first cycle.
    peg->SetLoopType(AS_PegLevelBase::kLoopLastFrame);
    // For this type the value is a scene frame. The first cycle ends at 10 + 4 = 14, so a request
    // for 12 is raised to 14.
    peg->SetLoopValue(12);
    EXPECT_EQ(peg->GetLoopValue(), 14);
    // The end frame 14 becomes a length counted from the start frame: 14 - 10 + 1 = 5.
    peg->ChangeLoopTypeToFixedLength();
    EXPECT_EQ(peg->GetLoopType(), AS_PegLevelBase::kLoopFrames);
    EXPECT_EQ(peg->GetLoopValue(), 5);

    // A one-frame animation cannot loop; the flag clears itself.
    auto single = NewPeg(1);
    single->SetLoopFlag(true);
    EXPECT_FALSE(single->GetLoopFlag());
    EXPECT_EQ(single->PegRange(), 1);

    // An emptied peg gives up its start frame of 10 as well.
    peg->SetPegDuration(0);
    EXPECT_EQ(peg->GetStartFrame(), 0);
}

TEST(PegLevel, PathBoxFollowsTheSamplesAndTheMatrix)
{
    // The box a peg gives for its path under a matrix, asked again after
    // each change, is the one the shared data works out afresh.
    auto peg = NewPeg(9);
    // Builds a new curve on every call, because the peg is handed the pointer. The path runs from
    // the origin at frame 0 to x = 16 at frame 8 and uses the peg's own velocity curve.
    const auto keyedPath = [&] {
        return new CCatmullCurve(
            C3DPoint(), 0, C3DPoint(0, 0, 0), 8, C3DPoint(16, 0, 0), peg->GetPegVelocityBox(), false);
    };
    peg->SetPegMotionPath(keyedPath());
    const VS_Matrix a = VS_Matrix::CreateTranslate(VS_Vector(5, 0, 0));
    VS_Matrix b = VS_Matrix::CreateIdentity();
    b.ScaleMatrix(2.0f, 3.0f, 1.0f);
    const auto corners = [](const SP_Cube& cube) {
        VS_Vector low;
        VS_Vector high;
        cube.GetMinCorner(low);
        cube.GetMaxCorner(high);
        return std::vector<float> {low.m_x, low.m_y, low.m_z, high.m_x, high.m_y, high.m_z};
    };
    // Compares the peg's box with the one asked straight from the shared data. Both must hold
    // something, since two empty boxes could agree without showing anything. The corners are
    // returned so that callers can compare one step with another.
    const auto check = [&](const VS_Matrix& matrix, const char* step) {
        SP_Cube ours;
        peg->GetBoundingCube(ours, matrix);
        SP_Cube fresh;
        peg->GetCommonPegLevel()->GetBoundingCube(fresh, matrix);
        EXPECT_FALSE(fresh.IsEmpty()) << step;
        EXPECT_FALSE(ours.IsEmpty()) << step;
        EXPECT_EQ(corners(ours), corners(fresh)) << step;
        return corners(ours);
    };
    const std::vector<float> first = check(a, "first");
    check(b, "another matrix");
    // Five further matrices push out the box kept for `a`, so the next check has to work it out
    // again and still get the first result.
    for (int k = 1; k <= 5; ++k)
        check(VS_Matrix::CreateTranslate(VS_Vector(float(k), 0, 0)), "more matrices than are kept");
    EXPECT_EQ(check(a, "the first matrix again"), first);

    // These edits reach the path by different routes, and after each one a box kept from before
    // must no longer be used. They run in order on the same peg, each starting from the path the
    // previous one left.
    const struct
    {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a key moved",
            [&] {
                double frame = 8.0;
                peg->GetPegMotionPath()->MovePoint(1, C3DPoint(0, 16, 0), frame);
            }},
        {"a key written in place and the path marked",
            [&] {
                peg->GetPegMotionPath()->GetPointList().back()->m_position = C3DPoint(-7, 3, 0);
                // Writing a key's position directly does not pass through the path, so the path
                // has to be told that its samples are out of date.
                peg->GetPegMotionPath()->MakeDirty();
            }},
        {"a key written in place and the path sampled again",
            [&] {
                peg->GetPegMotionPath()->GetPointList().back()->m_position = C3DPoint(9, -9, 0);
                peg->GetPegMotionPath()->DiscretizeCurve(true);
            }},
        {"the path replaced", [&] { peg->SetPegMotionPath(keyedPath()); }},
        {"the path offset", [&] { peg->GetPegMotionPath()->OffsetFunction(C3DPoint(1, 2, 0)); }},
    };
    for (const auto& row : edits) {
        // Asking first makes sure a box for the old path has been worked out. The later check that
        // it differs matters because two equally stale boxes would still agree with each other.
        const std::vector<float> before = check(a, row.name);
        row.edit();
        EXPECT_NE(check(a, row.name), before) << row.name << ": the box did not move";
    }
}

TEST(PegLevel, PathBoxOfNoPointOrOnePointIsTheSamplesBox)
{
    // A path of no samples or of samples all at one point gives its box
    // without the kept boxes; it must still be the box the shared data
    // works out, bit for bit, under every matrix and after the path turns
    // into more points and back.
    auto peg = NewPeg(9);
    // A turn, a mirrored and uneven scale and an offset together, so the box corners change places
    // and cannot be carried over from the untransformed box one by one.
    VS_Matrix turned = VS_Matrix::CreateIdentity();
    turned.RotateZMatrix(0.3f);
    turned.ScaleMatrix(-2.0f, 0.5f, 1.0f);
    turned.m[3][0] = 7.25f;
    VS_Matrix projective = VS_Matrix::CreateIdentity();
    // Offsets sit in row 3, so this entry makes w depend on x and the matrix is no longer affine.
    projective.m[0][3] = 0.01f;
    std::vector<VS_Matrix> matrices {VS_Matrix::CreateIdentity(), turned, projective};
    for (int k = 1; k <= 6; ++k)
        matrices.push_back(VS_Matrix::CreateTranslate(VS_Vector(float(k), -0.5f * float(k), 0)));
    // Comparing the raw bits tells 0.0 from -0.0, which a float comparison would not. The two
    // corners fill the first six words and the empty flag the seventh, which relies on VS_Vector
    // being exactly three floats.
    const auto bits = [](const SP_Cube& cube) {
        VS_Vector corners[2];
        cube.GetMinCorner(corners[0]);
        cube.GetMaxCorner(corners[1]);
        std::vector<uint32_t> out(7);
        std::memcpy(out.data(), corners, sizeof corners);
        out[6] = cube.IsEmpty();
        return out;
    };
    const auto checkAll = [&](const char* step) {
        for (std::size_t m = 0; m < matrices.size(); ++m) {
            SP_Cube ours;
            // The cube starts with a far point in it, while `fresh` starts empty. They can only
            // match if the call replaces what the cube held and does not extend it.
            ours.ExtendToInclude(VS_Vector(99, 99, 99));
            peg->GetBoundingCube(ours, matrices[m]);
            SP_Cube fresh;
            peg->GetCommonPegLevel()->GetBoundingCube(fresh, matrices[m]);
            EXPECT_EQ(bits(ours), bits(fresh)) << step << ", matrix " << m;
        }
    };
    const auto oneKey
        = [&] { return new CCatmullCurve(C3DPoint(), 0, C3DPoint(3, -4, 0.5), peg->GetPegVelocityBox()); };
    // The order matters: moving the second key needs the two-key path from the step before, and
    // moving it back returns that same path to a single point.
    const struct
    {
        const char* name;
        std::function<void()> edit;
    } steps[] = {
        {"no path", [&] { peg->SetPegMotionPath(nullptr); }},
        {"one key", [&] { peg->SetPegMotionPath(oneKey()); }},
        {"two keys at one point",
            [&] {
                peg->SetPegMotionPath(new CCatmullCurve(
                    C3DPoint(), 0, C3DPoint(1, 1, 0), 8, C3DPoint(1, 1, 0), peg->GetPegVelocityBox(), false));
            }},
        {"the second key moved away",
            [&] {
                double frame = 8.0;
                peg->GetPegMotionPath()->MovePoint(1, C3DPoint(0, 16, 0), frame);
            }},
        {"moved back onto the first",
            [&] {
                peg->GetPegMotionPath()->GetPointList().back()->m_position = C3DPoint(1, 1, 0);
                peg->GetPegMotionPath()->MakeDirty();
            }},
        {"one key again", [&] { peg->SetPegMotionPath(oneKey()); }},
        {"its key written in place",
            [&] {
                peg->GetPegMotionPath()->GetPointList().front()->m_position = C3DPoint(-6, 2, 0);
                peg->GetPegMotionPath()->DiscretizeCurve(true);
            }},
    };
    for (const auto& step : steps) {
        step.edit();
        checkAll(step.name);
        checkAll(step.name); // asked again at the same revision
    }
}

TEST(PegLevel, PivotServesScalingOrRotationNeverBoth)
{
    auto peg = NewPeg(5);
    // The pivot lies on the x axis at 10, so the point (10, 0) shows directly whether an operation
    // turns or grows about it.
    peg->GetCommonPegLevel()->SetConstantPivot(C3DPoint(10, 0, 0));
    peg->SetPegStaticRotation(90.0);
    VS_Matrix m;
    peg->GetMatrix(m, 0);
    VS_Vector p = Apply(m, 10, 0);
    EXPECT_NEAR(p.m_x, 10.0f, 1e-4) << "rotation turns about the pivot";
    EXPECT_NEAR(p.m_y, 0.0f, 1e-4);

    // Now the rotation works about the origin instead. A positive quarter turn takes +x to -y, so
    // (10, 0) lands on (0, -10).
    peg->SetPivotAppliesToScaling(true);
    peg->GetMatrix(m, 0);
    p = Apply(m, 10, 0);
    EXPECT_NEAR(p.m_x, 0.0f, 1e-4) << "rotation turns about the position";
    EXPECT_NEAR(p.m_y, -10.0f, 1e-4);

    peg->SetPegStaticRotation(0.0);
    // About the pivot, x stays at 10 + (10 - 10) * 2 = 10; about the position it becomes 10 * 2 =
    // 20.
    peg->SetPegStaticScaleEW(2.0);
    peg->GetMatrix(m, 0);
    EXPECT_NEAR(Apply(m, 10, 0).m_x, 10.0f, 1e-4) << "scaling grows from the pivot";
    peg->SetPivotAppliesToScaling(false);
    peg->GetMatrix(m, 0);
    EXPECT_NEAR(Apply(m, 10, 0).m_x, 20.0f, 1e-4) << "scaling grows from the position";

    peg->SetPegStaticScaleEW(0.0);
    peg->GetMatrix(m, 0);
    // The static rotation is back at 0, so this element holds the x scale alone.
    EXPECT_FLOAT_EQ(m.m[0][0], 0.001f) << "a zero scale is drawn tiny, never singular";
}

TEST(PegLevel, StandardMatrixInverseUndoesIt)
{
    const struct
    {
        float sx;
        double rotation;
        double skew;
    } rows[] = {{1.0f, 0.0, 0.0}, {2.5f, 370.0, 15.0}, {0.0f, -45.0, 30.0}};
    // The rows cover a plain case, an angle past a full turn with skew, and a zero x scale with a
    // negative angle. The last can be undone only because a zero scale is replaced by a tiny one.
    for (const auto& row : rows) {
        const VS_Vector position(3, -7, 2), scale(row.sx, 0.5f, 0), scalePivot(1, 2, 0), pivot(-4, 5, 0);
        VS_Matrix forward, inverse;
        SP_Utils::ComposeStandardMatrix(forward, position, row.rotation, row.skew, scale, scalePivot, pivot);
        SP_Utils::ComposeStandardMatrixInverse(inverse, position, row.rotation, row.skew, scale, scalePivot, pivot);
        const VS_Vector back = inverse.TransformVector(forward.TransformVector(VS_Vector(6, -3, 0)));
        // The tolerance is wide because undoing a scale of 0.001 multiplies by 1000 and enlarges
        // float rounding with it.
        EXPECT_NEAR(back.m_x, 6.0f, 1e-2) << row.sx << " " << row.rotation;
        EXPECT_NEAR(back.m_y, -3.0f, 1e-2) << row.sx << " " << row.rotation;
    }
}

TEST(PegLevel, MatrixAtEveryFrameIsTheStandardMatrixOfTheValuesThere)
{
    // A peg turning all along, skewing only in its second half, moving,
    // flat in scale and pivot; and one flat in every curve.
    auto moving = NewPeg(9, 2);
    moving->SetPegRotationAngle(new CSpline(0.0f, 0, 0.0, 8, 80.0, false));
    // The skew stays at 5 up to relative frame 4 and climbs to 20 at 8. With the peg starting at
    // 2, it changes only between scene frames 6 and 10.
    auto* skew = new CSpline(0.0f, 0, 5.0, 4, 5.0, true);
    skew->AddPoint(true, false, 8.0, 20.0, false);
    moving->SetPegSkewingAngle(skew);
    moving->SetPegScaleEW(new CSpline(1.0f, 0, 1.5, 8, 1.5, false));
    moving->SetPegMotionPath(
        new CCatmullCurve(C3DPoint(), 0, C3DPoint(0, 0, 0), 8, C3DPoint(16, 4, 0), moving->GetPegVelocityBox(), false));
    moving->SetPegPivotPoint(new C3DInterpolation(C3DPoint(), 0, C3DPoint(1, 2, 0), 8, C3DPoint(1, 2, 0), false));
    auto still = NewPeg(9);
    still->SetOffsetEW(3.0);
    still->SetPegRotationAngle(new CSpline(0.0f, 0, 30.0, 8, 30.0, false));
    still->SetPegMotionPath(
        new CCatmullCurve(C3DPoint(), 0, C3DPoint(2, 5, 0), 8, C3DPoint(2, 5, 0), still->GetPegVelocityBox(), false));
    // Forward, back, between frames and past the ends, so that kept values
    // are found and missed in turn; then played through more frames than
    // are kept, long enough that the kept ones are no longer searched every
    // time, and a strip of fewer frames, which finds them again.
    std::vector<double> frames = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 9, 7, 5, 3, 1, 2.5, 6.25, -3, 40};
    // Eight frames repeated over 300 requests, followed by four frames repeated over 48.
    for (int i = 0; i < 300; ++i)
        frames.push_back(i % 8);
    for (int i = 0; i < 48; ++i)
        frames.push_back(2 + i % 4);
    for (AS_PegLevelObj* peg : {moving.get(), still.get()}) {
        for (const double frame : frames) {
            const C3DPoint at = peg->GetPegMotionPathValueAt(frame);
            const C3DPoint pivot = peg->GetPegPivotPointValueAt(frame, false);
            // The steps of this arithmetic count, because the result is compared bit for bit: each
            // offset is narrowed to float before it is added, while the scales are multiplied as
            // doubles and narrowed afterwards.
            const VS_Vector position(at.GetX() + static_cast<float>(peg->GetOffsetEW()),
                at.GetY() + static_cast<float>(peg->GetOffsetNS()), at.GetZ() + static_cast<float>(peg->GetOffsetFB()));
            const VS_Vector scale(static_cast<float>(peg->GetPegStaticScaleEW() * peg->GetPegScaleEWValueAt(frame)),
                static_cast<float>(peg->GetPegStaticScaleNS() * peg->GetPegScaleNSValueAt(frame)), 0.0f);
            VS_Matrix expected;
            SP_Utils::ComposeStandardMatrix(expected, position,
                peg->GetPegStaticRotation() + peg->GetPegRotationAngleValueAt(frame),
                peg->GetPegStaticSkewing() + peg->GetPegSkewingAngleValueAt(frame), scale, VS_Vector(),
                VS_Vector(pivot.GetX(), pivot.GetY(), pivot.GetZ()));
            VS_Matrix m;
            peg->GetMatrix(m, frame);
            // A byte comparison allows no tolerance, so a matrix put together from kept values
            // must equal the freshly composed one down to the last bit and the sign of zero.
            EXPECT_EQ(std::memcmp(m.m, expected.m, sizeof m.m), 0) << (peg == still.get() ? "still " : "") << frame;
        }
    }
}

TEST(PegLevel, InsertedAndDeletedCellsShiftTheAnimation)
{
    auto peg = NewPeg(10, 5);
    peg->CreateCells(2, true, 3);
    EXPECT_EQ(peg->GetStartFrame(), 8) << "cells before the start move it later";
    EXPECT_EQ(peg->GetPegDuration(), 10);
    // The peg now covers scene frames 8 to 17, so frame 10 is inside it: the duration grows by 4
    // and the closing velocity key moves from 9 to 13.
    peg->CreateCells(10, true, 4);
    EXPECT_EQ(peg->GetPegDuration(), 14) << "cells inside open frames";
    EXPECT_EQ(peg->GetPegVelocity()->GetPointList().back()->GetFrame(), 13.0);

    DD_DropMode close;
    close.m_eraseKind = 0;
    // Both deleted frames lie before the peg, so only its start moves, from 8 to 6. The next call
    // starts on that first frame and reaches past the end, so nothing is left.
    peg->DeleteCells(0, 2, close);
    EXPECT_EQ(peg->GetStartFrame(), 6);
    peg->DeleteCells(6, 100, close);
    EXPECT_EQ(peg->GetPegDuration(), 0);
    EXPECT_EQ(peg->GetStartFrame(), 0) << "deleted down to nothing";
}

TEST(PegLevel, RecordAcrossVersions)
{
    // Names are 8-bit text before version 41, so whole levels round-trip from
    // version 51 on; the loop value of versions 30 and 31 is below.
    const int32_t versions[] = {51, 52, 53, 56, 57, 58};
    for (const int32_t version : versions) {
        auto peg = NewPeg(6, 4);
        RotateLinearly(*peg);
        peg->SetOffsetEW(1.5);
        peg->SetSplineOffsetFB(-2.0);
        peg->SetLoopFlag(true);
        peg->SetLoopType(AS_PegLevelBase::kLoopCycles);
        peg->SetLoopValue(3);
        peg->SetPegStaticSkewing(12.0);
        // This curve ends at frame 2 while the peg has six frames, which makes it one of the
        // curves that older records do not bring back.
        peg->SetPegSkewingAngle(new CSpline(0.0f, 0, 0.0, 2, 8.0, false));
        auto again = RoundTrip(*peg, version);
        ASSERT_TRUE(again) << version;
        EXPECT_EQ(again->GetStartFrame(), 4) << version;
        EXPECT_EQ(again->GetOffsetEW(), 1.5) << version;
        EXPECT_EQ(again->GetSplineOffsetFB(), -2.0) << version;
        EXPECT_EQ(again->GetLoopType(), AS_PegLevelBase::kLoopFrames) << "loaded pegs loop by length, " << version;
        // Three cycles of a six-frame peg are 3 * 5 + 1 = 16 frames.
        EXPECT_EQ(again->GetLoopValue(), 16) << version;
        // Scene frame 6 is relative frame 2, halfway up the rise from 0 to 90.
        EXPECT_DOUBLE_EQ(again->GetPegRotationAngleValueAt(6), 45.0) << version;
        const bool skewKept = version >= 54;
        EXPECT_EQ(again->GetPegStaticSkewing(), version >= 52 ? 12.0 : 0.0) << version;
        EXPECT_EQ(again->GetPegSkewingAngle()->ValueAt(2), skewKept ? 8.0 : 0.0)
            << "older skew curves of another length become flat, " << version;
        // The flat replacement spans the whole peg, so its last key sits at 6 - 1 = 5.
        EXPECT_EQ(again->GetPegSkewingAngle()->GetPointList().back()->GetFrame(), skewKept ? 2.0 : 5.0) << version;
    }
}

TEST(PegLevel, OldRecordsKeepTheLoopValueAsADouble)
{
    for (const int32_t version : {30, 31}) {
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            // The fields in the order they are read: the start frame, six offsets as doubles, the
            // loop flag, the loop type, the loop value as a double and a closing integer. The
            // fraction in 3.7 is dropped, leaving three cycles.
            out << int32_t(2);
            for (int i = 0; i < 6; ++i)
                out << 0.0;
            out << true << int32_t(AS_PegLevelBase::kLoopCycles) << 3.7 << int32_t(0);
        }
        file.Reset();
        auto peg = NewPeg(5);
        CPersistentStore in(file, true);
        in.SetFileVersion(version);
        peg->PegPropertyLoad(in, false, true);
        EXPECT_EQ(peg->GetStartFrame(), 2) << version;
        EXPECT_EQ(peg->GetLoopValue(), 13) << "three cycles of four frames, as a length, " << version;
        // Nothing may be left over: a loop value read as a four-byte integer would leave part of
        // the double behind and shift the field after it.
        EXPECT_EQ(in.Remaining(), 0u) << version;
    }
}

TEST(PegLevel, DamagedRecordsGiveTheStorageError)
{
    auto peg = NewPeg(5);
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        out.StoreObject(peg.get());
    }
    std::vector<uint8_t> bytes = Bytes(file);
    // The last fields are the loop flag, type, value and reserved word;
    // before them six offsets. Poison the last spline offset with a NaN.
    const std::size_t nanAt = bytes.size() - 4 - 4 - 4 - 1 - 8;
    const double nan = std::nan("");
    std::memcpy(bytes.data() + nanAt, &nan, 8);
    DB_MemFile damaged;
    damaged.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    damaged.Reset();
    CPersistentStore in(damaged, true);
    // The unique_ptr frees the object if the load returns one and does not throw.
    EXPECT_THROW(std::unique_ptr<CPersistentObjBase>(in.LoadDynamic()), DB_Exception);
}

TEST(PegLevel, UndoRestoreIsExact)
{
    auto peg = NewPeg(8, 7);
    RotateLinearly(*peg);
    peg->SetOffsetNS(3.25);
    peg->SetLoopFlag(true);
    peg->SetLoopType(AS_PegLevelBase::kLoopFrames);
    peg->SetLoopValue(20);
    peg->SetPegStaticRotation(33.0);
    // The snapshot holds the properties that undo brings back, while `before` is the full record,
    // used only for the comparison at the end.
    DB_MemFile snapshot;
    {
        CPersistentStore out(snapshot, true);
        peg->CreateLevelProperties(out);
    }
    DB_MemFile before;
    {
        CPersistentStore out(before, true);
        out.StoreObject(peg.get());
    }

    // The changes touch both the peg's own fields and the shared data, so a restore that brought
    // back only one of them would fail the byte comparison.
    peg->SetStartFrame(1);
    peg->SetOffsetNS(0);
    peg->SetLoopFlag(false);
    peg->SetPegStaticRotation(0);
    peg->SetPegRotationAngle(new CSpline(0.0f));
    peg->GetCommonPegLevel()->ResequenceFunctions(3, true);

    snapshot.Reset();
    CPersistentStore in(snapshot, true);
    peg->DropProperties(in, false);
    EXPECT_EQ(peg->GetStartFrame(), 1) << "dropped properties wait for the drop";
    peg->RestoreDroppedPeg();
    DB_MemFile after;
    {
        CPersistentStore out(after, true);
        out.StoreObject(peg.get());
    }
    EXPECT_EQ(Bytes(after), Bytes(before));
    // Relative frame 2 from the restored start of 7, so the start frame and the curve must both be
    // back.
    EXPECT_DOUBLE_EQ(peg->GetPegRotationAngleValueAt(9), 45.0);
}

TEST(PegLevel, ParentMatrixWalksPegsUpToTheStop)
{
    auto scene = std::make_unique<CDopeSheetObj>();
    scene->Initialize(1, UT_String("Scene"), nullptr);
    AS_PegLevelObj* outer = AS_PegLevelObj::BuildPeg(UT_String("Outer"), 2003, 5);
    AS_PegLevelObj* inner = AS_PegLevelObj::BuildPeg(UT_String("Inner"), 2004, 5);
    AS_PegLevelObj* leaf = AS_PegLevelObj::BuildPeg(UT_String("Leaf"), 2005, 5);
    scene->AddLevel(outer);
    scene->AddLevel(inner);
    scene->AddLevel(leaf);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // ChangeParent takes positions in the order, not level ids, so each id is looked up at the
    // time of the call. The result is leaf under inner under outer.
    ASSERT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(2004), order->GetIdxFromLevelId(2003)));
    ASSERT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(2005), order->GetIdxFromLevelId(2004)));
    outer->SetOffsetEW(100);
    inner->SetOffsetNS(10);
    inner->SetPegStaticRotation(90);

    VS_Matrix m;
    SP_Utils::GetParentMatrix(order, 0, 2003, SP_Utils::kFullMatrix, m, -1);
    EXPECT_EQ(Apply(m, 1, 2), Apply(VS_Matrix::CreateIdentity(), 1, 2)) << "a level at the root";

    // The point (1, 0) is turned by inner to (0, -1), moved by inner's offset to (0, 9), then by
    // outer's to (100, 9). A stop of -1 names no level, so the walk reaches the root.
    SP_Utils::GetParentMatrix(order, 0, 2005, SP_Utils::kFullMatrix, m, -1);
    VS_Vector p = Apply(m, 1, 0);
    EXPECT_NEAR(p.m_x, 100.0f, 1e-4) << "inner turns, then both offsets apply";
    EXPECT_NEAR(p.m_y, 9.0f, 1e-4);

    // The stop level itself still counts: inner's turn and offset are applied and outer's 100 is
    // not.
    SP_Utils::GetParentMatrix(order, 0, 2005, SP_Utils::kFullMatrix, m, 2004);
    p = Apply(m, 1, 0);
    EXPECT_NEAR(p.m_x, 0.0f, 1e-4) << "the stop leaves the outer peg out";
    EXPECT_NEAR(p.m_y, 9.0f, 1e-4);

    VS_Matrix inverse;
    SP_Utils::GetParentMatrix(order, 0, 2005, SP_Utils::kTranslationRotation, m, -1);
    SP_Utils::GetParentMatrix(order, 0, 2005, SP_Utils::kInverseTranslationRotation, inverse, -1);
    p = inverse.TransformVector(m.TransformVector(VS_Vector(4, 5, 0)));
    EXPECT_NEAR(p.m_x, 4.0f, 1e-3) << "the inverse chain undoes the forward one";
    EXPECT_NEAR(p.m_y, 5.0f, 1e-3);
}

TEST(BaseLevelElement, MatrixAndElementProperties)
{
    TestElement element;
    EXPECT_EQ(element.GetCommonPegLevel()->GetLevelName(), UT_String("Animated Element Peg"));
    element.SetPivotPoint(C3DPoint(5, 5, 0));
    element.SetElementRotationAngle(180.0);
    VS_Matrix m;
    element.GetMatrix(m, 0);
    const VS_Vector p = Apply(m, 5, 5);
    EXPECT_NEAR(p.m_x, 5.0f, 1e-4) << "content turns about its pivot";
    EXPECT_NEAR(p.m_y, 5.0f, 1e-4);
    // Half a turn about the centre of the 10 x 10 box maps the box onto itself, so its corners
    // stay at 0 and 10.
    const GR_Box2d box = element.GetTransformedBBox(0, m);
    EXPECT_NEAR(box.m_min.m_x, 0.0, 1e-4);
    EXPECT_NEAR(box.m_max.m_y, 10.0, 1e-4);

    TestElement copy;
    element.SetThirdPoint(C3DPoint(1, 1, 1));
    element.SetElementType(AS_BaseLevelElement::kElementType1);
    element.CloneData(&copy);
    EXPECT_EQ(copy.GetPivotPoint(), C3DPoint(5, 5, 0));
    // CloneData copies the pivot and the element type but leaves the target's third point at its
    // default.
    EXPECT_EQ(copy.GetThirdPoint(), C3DPoint()) << "the third point stays";
    EXPECT_EQ(copy.GetElementType(), AS_BaseLevelElement::kElementType1);
}

TEST(BaseLevelElement, LegacyValuesFoldIntoTheTransformation)
{
    // Written by hand: the element properties with a legacy rotation of 10
    // and a legacy proportional switch set.
    auto write = [](CPersistentStore& out, const TestElement& source) {
        for (int i = 0; i < 4; ++i)
            C3DPoint().Store(out);
        out << int32_t(0) << 10.0 << 1.0 << 2.0 << int32_t(1) << true;
        // The writer follows the version set on the store, so SetFileVersion has to come before
        // this call.
        if (out.GetFileVersion() >= 54)
            source.PegPropertyStore(out);
    };
    for (const int32_t version : {53, 58}) {
        TestElement source;
        source.SetOffsetEW(4.0);
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            out.SetFileVersion(version);
            write(out, source);
        }
        file.Reset();
        TestElement element;
        // These values are set before loading to show what the load adds to or replaces: the
        // static rotation of 5 and the legacy 10 add up to 15.
        element.SetPegStaticRotation(5.0);
        element.SetProportionalScaling(false);
        CPersistentStore in(file, true);
        in.SetFileVersion(version);
        element.PropertyLoad(in, false, true);
        EXPECT_EQ(element.GetPegStaticRotation(), 15.0) << version;
        EXPECT_EQ(element.GetPegStaticScaleEW(), 2.0) << version;
        EXPECT_EQ(element.GetElementType(), AS_BaseLevelElement::kElementType1) << version;
        EXPECT_EQ(element.GetOffsetEW(), version >= 54 ? 4.0 : 0.0) << version;
        // The legacy switch only speaks for records without the
        // transformation; later ones keep the user's.
        EXPECT_EQ(element.GetProportionalScaling(), version < 54) << version;
    }
}

TEST(BaseLevelElement, RecordKeepsItsPegDataFromVersion54)
{
    for (const int32_t version : {53, 54, 58}) {
        TestElement source;
        source.GetCommonPegLevel()->SetPegStaticRotation(30.0);
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            out.SetFileVersion(version);
            source.Store(out);
        }
        file.Reset();
        TestElement element;
        // Kept only to compare addresses. From version 54 the load puts other shared data in its
        // place, so the pointer must not be followed afterwards.
        const AS_CommonPegLevel* built = element.GetCommonPegLevel();
        CPersistentStore in(file, true);
        in.SetFileVersion(version);
        element.Load(in);
        EXPECT_EQ(element.GetCommonPegLevel() == built, version < 54) << version;
        EXPECT_EQ(element.GetCommonPegLevel()->GetLevelName(), UT_String("Animated Element Peg")) << version;
        // Version 53 records carry no peg data, so the element keeps what it was built with and
        // its rotation stays 0.
        EXPECT_EQ(element.GetPegStaticRotation(), version < 54 ? 0.0 : 30.0) << version;
    }
}

/*
 * Checks motion paths in space: C3DInterpolation, which runs straight between its keys, and
 * CCatmullCurve, which is bent by tangents and timed by a velocity curve. Sampling a CCatmullCurve
 * first lays samples along its shape and then places one point per frame by the velocity; ValueAt
 * reads from these. After a tension or resolution is changed in place, MakeDirty or
 * DiscretizeCurve(true) has to come before the next read. Further tests cover the stored record
 * and the edits of the time axis, which must keep the keys in order and correctly numbered.
 */
#include "C3DFunctionAdapter.h"
#include "C3DFunctionBox.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CFunctionBox.h"
#include "CInterpolation.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "CVelocityFunctionAdapter.h"
#include "CurveTestSupport.h"
#include "DB_Exception.h"
#include "PR_Preferences.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

std::vector<double> Frames(const C3DFunction& path)
{
    std::vector<double> frames;
    for (const auto& key : path.GetPointList())
        frames.push_back(key->m_frame);
    return frames;
}

// A straight 0-to-100 velocity over [0, last].
struct Velocity
{
    // The value is the percentage of the way covered, so this curve moves the path at an even pace
    // from frame 0 to last.
    explicit Velocity(int16_t last)
        : curve(0.0f, 0, 0.0, last, 100.0, true)
        , box(&curve)
    { }
    // Declared before the box that points to it, so the box is destroyed first and can hand the
    // curve back while it still exists.
    CSpline curve;
    spo_test::BorrowedBox box;
};

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on with
// the key missing.
void AddKey(C3DFunction& path, double frame, C3DPoint p, bool locked = true, bool constant = false)
{
    int16_t number = 0;
    ASSERT_TRUE(path.AddPoint(constant, p, frame, number, locked, false, 0.0));
}

// Compares each axis on its own, so the tolerance is not a distance.
bool Near(const C3DPoint& a, const C3DPoint& b, double tolerance = 1e-4)
{
    return std::fabs(a.GetX() - b.GetX()) <= tolerance && std::fabs(a.GetY() - b.GetY()) <= tolerance
        && std::fabs(a.GetZ() - b.GetZ()) <= tolerance;
}

} // namespace

TEST(C3DFunction, LookupsAndLocking)
{
    C3DInterpolation path;
    EXPECT_EQ(path.GetDuration(), 0);
    // Without keys the path answers the origin, its default value.
    EXPECT_EQ(path.ValueAt(3.0), C3DPoint());
    AddKey(path, 7, {1, 0, 0});
    AddKey(path, 8, {2, 0, 0});
    AddKey(path, 12, {3, 0, 0});
    EXPECT_EQ(path.GetKeyPointNumber(7.5), -1);
    EXPECT_EQ(path.GetKeyPointNumber(7.0), 0);
    EXPECT_EQ(path.GetPreviousPoint(7.5), 0);
    EXPECT_EQ(path.GetNextPoint(7.5), 1);
    // The next key must lie strictly after the frame, so the last key has none and the answer is
    // -1.
    EXPECT_EQ(path.GetNextPoint(12.0), -1);

    C3DInterpolation unlocked;
    AddKey(unlocked, 3.0, {0, 0, 0});
    // A key locked in space keeps a fractional frame. Locking it in time puts it on a whole frame
    // by dropping the fraction, so 7.9 becomes 7.
    unlocked.SetLockedInSpace(0, 7.9, true);
    EXPECT_EQ(unlocked.GetPointList()[0]->m_frame, 7.9);
    unlocked.SetLockedInTime(0, 7.9, true);
    EXPECT_EQ(unlocked.GetPointList()[0]->m_frame, 7.0);

    // The keys after the removed one move up and must be renumbered.
    path.RemovePoint(1);
    ASSERT_EQ(path.GetPointList().size(), 2u);
    EXPECT_EQ(path.GetPointList()[1]->GetPointNumber(), 1);
}

TEST(C3DFunction, RecordVersionGates)
{
    CCatmullCurve path;
    AddKey(path, 0, {1, 2, 3});
    AddKey(path, 10, {4, 5, 6});
    path.SetConstantZ(true);
    path.setDefaultValue({7, 8, 9});
    CCatmullCurve loaded;
    spo_test::RoundTrip([&](CPersistentStore& s) { path.Store(s); }, [&](CPersistentStore& s) { loaded.Load(s); });
    EXPECT_EQ(Frames(loaded), (std::vector<double> {0, 10}));
    EXPECT_TRUE(loaded.IsConstantZ());
    EXPECT_EQ(loaded.getDefaultValue(), C3DPoint(7, 8, 9));

    // Version 31: no constant byte, two dropped 32-bit values and no
    // resolution, a double to skip, no default and no constant Z.
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        // The count, then the key: position, a 16-bit value, the frame as a double and two flags.
        // The constant flag of later versions would come next.
        out << uint32_t(1) << 1.0f << 2.0f << 3.0f << int16_t(0) << 4.0 << true << true;
        // The three floats close the key, as every CCatmullCurve key carries them. After them come
        // the depth lock, the two values that are dropped and the double that is skipped.
        out << 0.0f << 0.0f << 0.0f << true << uint32_t(5) << uint32_t(6) << 1.5;
    }
    file.Reset();
    CPersistentStore in(file, true);
    in.SetFileVersion(31);
    CCatmullCurve old;
    old.Load(in);
    // Nothing may be left over, which shows that the dropped fields were read past at their full
    // size.
    EXPECT_EQ(in.Remaining(), 0u);
    // The record holds no resolution, so the path reports 40.
    EXPECT_EQ(old.GetFunctionResolution(), 40);
    EXPECT_TRUE(old.IsDepthLocked());
    EXPECT_FALSE(old.IsConstantZ());
    EXPECT_EQ(old.GetPointList()[0]->m_frame, 4.0);
}

TEST(C3DFunction, DamagedRecordsRaiseStorageErrorOrAreRepaired)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double frame : {nan, 1e9}) {
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            // The record is complete apart from the frame, so nothing else can be the cause of the
            // exception.
            out << uint32_t(1) << 0.0f << 0.0f << 0.0f << int16_t(0) << frame << true << true << false;
            out << true << int16_t(40) << 0.0f << 0.0f << 0.0f;
        }
        file.Reset();
        CPersistentStore in(file, true);
        C3DInterpolation path;
        EXPECT_THROW(path.Load(in), DB_Exception);
    }
    DB_MemFile huge;
    {
        CPersistentStore out(huge, true);
        // A count this large with no keys behind it must end in DB_Exception. Trying to make room
        // for that many keys first would fail in another way.
        out << uint32_t(0xffffffff);
    }
    huge.Reset();
    CPersistentStore in(huge, true);
    C3DInterpolation path;
    EXPECT_THROW(path.Load(in), DB_Exception);

    DB_MemFile unsorted;
    {
        CPersistentStore out(unsorted, true);
        out << uint32_t(3);
        // Both keys on 9 count as locked in time, so one of them is dropped. The rest are sorted
        // and renumbered.
        for (double frame : {9.0, 2.0, 9.0})
            out << 0.0f << 0.0f << 0.0f << int16_t(0) << frame << false << true << false;
        out << false << int16_t(1) << 0.0f << 0.0f << 0.0f;
    }
    unsorted.Reset();
    CPersistentStore in2(unsorted, true);
    C3DInterpolation repaired;
    repaired.Load(in2);
    EXPECT_EQ(Frames(repaired), (std::vector<double> {2, 9}));
    EXPECT_EQ(repaired.GetPointList()[1]->GetPointNumber(), 1);
}

// Keys not locked in time may share a frame (sampling puts those after a
// constant key on its frame): a stored path reads back with all of them. Of
// the keys locked in time on one frame only the first is kept.
TEST(C3DFunction, KeysSharingAFrameReadBack)
{
    Velocity v(9);
    CCatmullCurve sampled(C3DPoint(), &v.box);
    AddKey(sampled, 0, {0, 0, 0});
    AddKey(sampled, 5, {5, 0, 0}, true, true);
    AddKey(sampled, 6, {6, 3, 0}, false);
    AddKey(sampled, 7, {7, 3, 0}, false);
    AddKey(sampled, 9, {9, 0, 0});
    // Sampling puts the loose keys from 6 and 7 on frame 5, where the constant key holds the path
    // still.
    sampled.DiscretizeCurve(true);
    ASSERT_EQ(Frames(sampled), (std::vector<double> {0, 5, 5, 5, 9}));
    CCatmullCurve reloaded;
    spo_test::RoundTrip([&](CPersistentStore& s) { sampled.Store(s); }, [&](CPersistentStore& s) { reloaded.Load(s); });
    EXPECT_EQ(Frames(reloaded), Frames(sampled));

    struct Key
    {
        double frame;
        bool locked;
    };
    struct Row
    {
        const char* name;
        std::vector<Key> keys;
        std::vector<double> loaded;
    };
    // In the second row the later of the two locked keys on 4 is dropped, while the loose key
    // between them stays, so five keys become four.
    const Row rows[] = {
        {"unlocked before a locked key", {{0, true}, {4, false}, {4, true}, {9, true}}, {0, 4, 4, 9}},
        {"two locked keys", {{0, true}, {4, true}, {4, false}, {4, true}, {9, true}}, {0, 4, 4, 9}},
        {"all unlocked", {{2, false}, {2, false}}, {2, 2}},
    };
    for (const Row& row : rows) {
        CCatmullCurve path;
        // AddPoint refuses a frame that is already taken, so the keys go in on frames 0, 1, 2 and
        // so on, and get their shared frames afterwards.
        for (size_t i = 0; i < row.keys.size(); ++i)
            AddKey(path, static_cast<double>(i), {static_cast<float>(i), 0, 0}, row.keys[i].locked);
        for (size_t i = 0; i < row.keys.size(); ++i)
            path.GetPointList()[i]->m_frame = row.keys[i].frame;
        CCatmullCurve loaded;
        spo_test::RoundTrip([&](CPersistentStore& s) { path.Store(s); }, [&](CPersistentStore& s) { loaded.Load(s); });
        EXPECT_EQ(Frames(loaded), row.loaded) << row.name;
    }
}

TEST(C3DInterpolation, Table)
{
    C3DInterpolation path({0, 0, 0}, 0, {0, 0, 0}, 10, {10, 20, 0}, false);
    // Frame 4 is four tenths of the way to (10, 20, 0).
    EXPECT_EQ(path.ValueAt(4), C3DPoint(4, 8, 0));
    EXPECT_EQ(path.ValueAt(10), C3DPoint(10, 20, 0));
    EXPECT_EQ(path.ValueAt(12), C3DPoint(10, 20, 0));
    int16_t number = 0;
    // A negative frame is refused, and so is a frame that already has a key.
    EXPECT_FALSE(path.AddPoint(false, {0, 0, 0}, -1, number, true, false, 0));
    EXPECT_FALSE(path.AddPoint(false, {0, 0, 0}, 10, number, true, false, 0));
    EXPECT_TRUE(path.AddPoint(false, {5, 5, 5}, 5, number, true, false, 0));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(path.GetPointList()[2]->GetPointNumber(), 2);
    double frame = 0;
    path.MovePoint(9, {1, 1, 1}, frame);
    // There is no key 9, which MovePoint reports by setting the frame to -1.
    EXPECT_EQ(frame, -1.0);
    // With the first key constant, its position holds until the next key.
    path.GetPointList()[0]->m_constant = true;
    EXPECT_EQ(path.ValueAt(4), C3DPoint(0, 0, 0));

    C3DInterpolation stretch;
    for (double f : {0.0, 3.0, 4.0, 10.0})
        AddKey(stretch, f, {float(f), 0, 0});
    // The last key goes to frame 5, so frames are halved: 3 becomes 1.5 and rounds to 2, where 4
    // lands as well. One of the two is dropped.
    stretch.ChangeDuration(6);
    EXPECT_EQ(Frames(stretch), (std::vector<double> {0, 2, 5}));
    EXPECT_EQ(stretch.GetPointList()[2]->GetPointNumber(), 2);

    C3DInterpolation late({0, 0, 0}, 3, {1, 2, 3});
    // The key on 3 gives one sample, and another leads in from frame 0.
    EXPECT_EQ(late.GetDiscretizedCurve().GetSampleCount(), 2);
    AddKey(late, 5, {2, 2, 2});
    EXPECT_EQ(late.GetDiscretizedCurve().GetSampleCount(), 3);
    // A linear path has one frame point per sample, not one per frame.
    EXPECT_EQ(late.GetDiscretizedCurve().GetFramePointCount(), 3);
    C3DInterpolation one({0, 0, 0}, 0, {1, 2, 3});
    ASSERT_EQ(one.GetDiscretizedCurve().GetFramePointCount(), 1);
    // With a single sample there is none after it, so the index has to stay at 0 and not run past
    // the end.
    EXPECT_EQ(one.GetDiscretizedCurve().GetFramePointAfter(0), 0u);
}

TEST(CCatmullCurve, SamplingStepsPerSegment)
{
    const struct
    {
        int16_t gap;
        // A segment of 10 frames is sampled in 20 steps and one of 30 frames in 40. A segment of n
        // steps has n - 1 samples between its two end samples.
        int samples;
    } cases[] = {{10, 1 + 19 + 1}, {30, 1 + 39 + 1}};
    for (const auto& c : cases) {
        Velocity v(c.gap);
        CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, c.gap, {100, 0, 0}, &v.box, false);
        path.DiscretizeCurve(true);
        EXPECT_EQ(path.GetDiscretizedCurve().GetSampleCount(), c.samples) << c.gap;
        // Frame points do not depend on the number of samples: there is one for each whole frame,
        // both ends included.
        EXPECT_EQ(path.GetDiscretizedCurve().GetFramePointCount(), c.gap + 1);
    }
}

TEST(CCatmullCurve, LeadInHoldsFirstKeyPosition)
{
    Velocity v(10);
    // The path starts at frame 4 while the velocity starts at 0, so frames 0 to 4 have to be
    // filled with the first key's position.
    CCatmullCurve path({0, 0, 0}, 4, {5, 6, 7}, 10, {50, 0, 0}, &v.box, false);
    path.DiscretizeCurve(true);
    C3DPoint p;
    for (int f = 0; f <= 4; ++f) {
        path.GetDiscretizedCurve().GetFramePoint(f, p);
        EXPECT_EQ(p, C3DPoint(5, 6, 7)) << f;
    }
    EXPECT_EQ(path.GetDiscretizedCurve().GetFramePointCount(), 11);
    EXPECT_TRUE(Near(path.ValueAt(10), {50, 0, 0}));
    C3DPoint before;
    C3DPoint after;
    // The neighbouring points are written even in the lead-in, where they equal the held position.
    EXPECT_EQ(path.ValueAt(1.5, false, &before, &after), C3DPoint(5, 6, 7));
    EXPECT_EQ(before, C3DPoint(5, 6, 7));
}

// With T = C = B = 0 and equal chords, the tangent at an inner key is half
// the chord from its predecessor to its successor; the end tangents are
// zero; tension 1 straightens a segment.
TEST(CCatmullCurve, TcbTangents)
{
    Velocity v(20);
    CCatmullCurve path(C3DPoint(), &v.box);
    for (auto [frame, p] :
        {std::pair {0.0, C3DPoint(0, 0, 0)}, {10.0, C3DPoint(10, 10, 0)}, {20.0, C3DPoint(20, 0, 0)}}) {
        auto key = std::make_unique<CCatmullPoint>(true, true, 0.0f, 0.0f, 0.0f);
        key->m_frame = frame;
        key->m_position = p;
        // Goes straight into the list past AddPoint, so the test itself has to number the keys
        // with Resequence and mark the samples out of date with MakeDirty.
        path.GetPointList().push_back(std::move(key));
    }
    path.Resequence();
    path.MakeDirty();
    path.DiscretizeCurve(true);
    const auto& samples = path.GetDiscretizedCurve().Samples();
    // 20 steps per segment: the samples next to the middle key (index 20)
    // lie along its tangent (10, 0, 0) / 20 per step, up to the curvature.
    EXPECT_NEAR(samples[21].position.GetY() - samples[19].position.GetY(), 0.0, 1e-3);
    // The two samples are two steps apart, and one step along the tangent is 10 / 20, so the
    // difference is about 1.
    EXPECT_NEAR(samples[21].position.GetX() - samples[19].position.GetX(), 2.0 * 10.0 / 20.0, 0.05);
    // Zero tangent at the first key: the first step is second order, far
    // shorter than a twentieth of the chord (0.71).
    EXPECT_LT(samples[1].position.Distance(&samples[0].position), 0.2);

    // Full tension takes the tangents away, so the first segment becomes the chord from (0, 0) to
    // (10, 10), where X equals Y at every sample.
    for (const auto& key : path.GetPointList())
        static_cast<CCatmullPoint*>(key.get())->SetTension(1.0f);
    path.MakeDirty();
    path.DiscretizeCurve(true);
    for (int i = 0; i <= 20; ++i)
        EXPECT_NEAR(path.GetDiscretizedCurve().Samples()[i].position.GetX(),
            path.GetDiscretizedCurve().Samples()[i].position.GetY(), 1e-4);
}

TEST(CCatmullCurve, ConstantStretchHoldsUntilNextLockedKey)
{
    Velocity v(9);
    CCatmullCurve path(C3DPoint(), &v.box);
    AddKey(path, 0, {0, 0, 0});
    AddKey(path, 5, {5, 0, 0}, true, true);
    // This loose key lies inside the constant stretch, so it does not end the hold.
    AddKey(path, 7, {6, 3, 0}, false);
    AddKey(path, 9, {9, 0, 0});
    path.DiscretizeCurve(true);
    C3DPoint p;
    path.GetDiscretizedCurve().GetFramePoint(5, p);
    EXPECT_TRUE(Near(p, {5, 0, 0}));
    for (int f = 6; f <= 8; ++f) {
        path.GetDiscretizedCurve().GetFramePoint(f, p);
        EXPECT_EQ(p, C3DPoint(5, 0, 0)) << f;
    }
    path.GetDiscretizedCurve().GetFramePoint(9, p);
    // The next locked key ends the hold exactly on its own frame.
    EXPECT_EQ(p, C3DPoint(9, 0, 0));
    // Sampling has changed the key itself: the loose key moved from 7 to the constant key's frame.
    EXPECT_EQ(path.GetPointList()[2]->m_frame, 5.0);
}

TEST(CCatmullCurve, VelocityTimesTheFramePoints)
{
    Velocity linear(10);
    CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, 10, {100, 0, 0}, &linear.box, false);
    path.GetPointList()[0]->SetLockInTime(true);
    // Straight path: tension 1 on both keys.
    for (const auto& key : path.GetPointList())
        static_cast<CCatmullPoint*>(key.get())->SetTension(1.0f);
    path.MakeDirty();
    // At frame f the velocity stands at 10 * f percent of a path 100 long. The tolerance allows
    // for frame points that are found between samples.
    for (int f = 0; f <= 10; ++f)
        EXPECT_NEAR(path.ValueAt(f).GetX(), 10.0 * f, 0.6) << f;

    // Flat from frame 3 to 6: the peg stands still there.
    CSpline stepped(0.0f, 0, 0.0, 3, 30.0, true);
    // The velocity is 30 on frame 3 and again on 6, so no distance is covered between them.
    stepped.AddPoint(true, false, 6.0, 30.0, false);
    stepped.AddPoint(true, false, 10.0, 100.0, false);
    spo_test::BorrowedBox box(&stepped);
    path.SetVelocity(&box);
    path.MakeDirty();
    EXPECT_NEAR(path.ValueAt(3).GetX(), path.ValueAt(6).GetX(), 0.6);
    EXPECT_NEAR(path.ValueAt(4.5).GetX(), path.ValueAt(3).GetX(), 0.6);
}

// A velocity curve whose values come from another curve (a velocity-based
// curve's reference, an adapter's wrapped curve, another path's axis): an
// edit of that other curve in place re-times the path at its next read, as
// a path sampled after the edit is timed.
TEST(CCatmullCurve, VelocityReadThroughAnotherCurveRetimesThePath)
{
    CSpline inner(0.0f, 0, 0.0, 10, 100.0, true);
    // The key that the edits change. At 20 on frame 5 it bends the curve away from an even pace.
    inner.AddPoint(true, false, 5.0, 20.0, false);
    spo_test::BorrowedBox innerBox(&inner);
    CVelocityBased based;
    based.AddPoint(true, false, 0.0, 0.0, false);
    based.AddPoint(true, false, 10.0, 100.0, false);
    based.SetReferenceFunction(&innerBox);
    CVelocityFunctionAdapter adapter(&innerBox);
    // Its X runs from 0 to 100, and the axis adapter below passes that on as a velocity.
    CCatmullCurve axisPath({0, 0, 0}, 0, {0, 0, 0}, 10, {100, 0, 0}, &innerBox, false);
    spo_test::Borrowed3DBox axisBox(&axisPath);
    C3DFunctionAdapter axis(&axisBox, false, C3DFunctionAdapter::eX);

    const struct
    {
        const char* name;
        CFunctionBase* velocity;
        // Changes the underlying curve in place, without a call to the path or to the velocity
        // curve it holds.
        std::function<void()> edit;
    } rows[] = {
        {"a velocity-based curve's reference", &based, [&] { inner.GetKeyPoint(1)->SetValue(70.0); }},
        {"the curve an adapter wraps", &adapter, [&] { inner.GetKeyPoint(1)->SetFrame(2.0); }},
        {"another path's axis", &axis,
            [&] {
                double frame = 0.0;
                axisPath.MovePoint(1, {40, 0, 0}, frame);
            }},
    };
    for (const auto& row : rows) {
        // Undoes the edits of the rows before, since all rows share the inner curve and the axis
        // path.
        inner.GetKeyPoint(1)->SetPoint(5.0, 20.0);
        double frame = 0.0;
        axisPath.MovePoint(1, {100, 0, 0}, frame);
        spo_test::BorrowedBox box(row.velocity);
        CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, 10, {100, 0, 0}, &box, false);
        std::vector<double> before;
        // Reading every frame makes the path sample itself with the old timing, so the later reads
        // have something outdated to replace.
        for (int f = 0; f <= 10; ++f)
            before.push_back(path.ValueAt(f).GetX());
        row.edit();
        // Built after the edit, so it has no earlier samples and shows the timing that the first
        // path must reach.
        CCatmullCurve fresh({0, 0, 0}, 0, {0, 0, 0}, 10, {100, 0, 0}, &box, false);
        std::vector<double> after;
        for (int f = 0; f <= 10; ++f) {
            after.push_back(fresh.ValueAt(f).GetX());
            EXPECT_EQ(path.ValueAt(f), fresh.ValueAt(f)) << row.name << ", frame " << f;
        }
        // An edit that left the timing alone would let the comparison above pass without proving
        // anything.
        EXPECT_NE(before, after) << row.name << ": the edit does not change the timing";
    }
}

TEST(CCatmullCurve, ConstantZKeepsStretchDepth)
{
    Velocity v(10);
    CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, 10, {10, 0, 50}, &v.box, false);
    path.SetConstantZ(true);
    path.DiscretizeCurve(true);
    const auto& fps = path.GetDiscretizedCurve().FramePoints();
    // Between the keys the depth does not run from 0 to 50: it stays at the first key's 0 through
    // frame 9 and changes on the last key's own frame.
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(fps[static_cast<size_t>(f)].position.GetZ(), 0.0f) << f;
    EXPECT_EQ(fps[10].position.GetZ(), 50.0f);
}

TEST(CCatmullCurve, AddPointRefusals)
{
    Velocity v(10);
    CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, 10, {10, 0, 0}, &v.box, false);
    int16_t number = 0;
    EXPECT_FALSE(path.AddPoint(false, {1, 1, 1}, 10, number, true, false, 0));
    // A point the path already passes through at that frame. With the check on and a tolerance of
    // 0.01 it adds nothing and is refused, while (5, 9, 0) lies off the path and is taken.
    const C3DPoint there = path.ValueAt(5);
    EXPECT_FALSE(path.AddPoint(false, there, 5, number, true, true, 0.01));
    EXPECT_TRUE(path.AddPoint(false, {5, 9, 0}, 5, number, true, true, 0.01));
    EXPECT_EQ(number, 1);
    // The old end key has been renumbered from 1 to 2.
    EXPECT_EQ(path.GetPointList()[2]->GetPointNumber(), 2);
}

TEST(MotionPathTimeAxis, StretchTable)
{
    const struct
    {
        // The frame of each key and whether it is locked.
        std::vector<std::pair<double, bool>> keys;
        int16_t duration;
        std::vector<double> expected;
    } cases[] = {
        {{{0, true}, {3, true}, {5, false}, {10, true}}, 11, {0, 3, 5, 10}},
        {{{0, true}, {3, true}, {5, false}, {10, true}}, 21, {0, 6, 10, 20}},
        {{{0, true}, {3, true}, {10, true}}, 10, {0, 3, 9}},
        {{{0, true}, {1, true}, {2, true}, {10, true}}, 4, {0, 1, 3}},
    };
    for (const auto& c : cases) {
        CCatmullCurve path;
        for (auto [frame, locked] : c.keys)
            AddKey(path, frame, {float(frame), 0, 0}, locked);
        path.ChangeDuration(c.duration, true, false);
        EXPECT_EQ(Frames(path), c.expected) << c.duration;
    }
}

TEST(MotionPathTimeAxis, ExtendOffsetClear)
{
    Velocity v(10);
    CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, 10, {10, 0, 0}, &v.box, false);
    AddKey(path, 7, {7, 5, 0});
    AddKey(path, 8, {8, 5, 0});
    AddKey(path, 9, {9, 5, 0});
    // The copy is shortened on its own, so the path keeps its keys for the longer case below.
    CCatmullCurve copy;
    copy.MakeCopy(&path);
    copy.SetVelocity(&v.box);
    // Shortening to 8 frames does not scale: the keys on 8, 9 and 10 go, and the one on 7 is now
    // the last.
    copy.ExtendDuration(8, false);
    EXPECT_EQ(Frames(copy), (std::vector<double> {0, 7}));

    Velocity longer(14);
    path.SetVelocity(&longer.box);
    path.ExtendDuration(15, false);
    // Lengthening keeps every key on its frame and adds one on the new last frame, 14.
    EXPECT_EQ(Frames(path), (std::vector<double> {0, 7, 8, 9, 10, 14}));
    EXPECT_EQ(path.GetPointList()[4]->m_position, C3DPoint(10, 0, 0));

    CCatmullCurve offset;
    for (double f : {0.0, 5.0, 6.0, 7.0})
        AddKey(offset, f, {0, 0, 0});
    // Taking two frames out at 5 brings the key from 7 to 5, and a single key remains there.
    offset.OffsetPoints(5, -2);
    EXPECT_EQ(Frames(offset), (std::vector<double> {0, 5}));
    EXPECT_EQ(offset.ClearPoints(3, 0), 6);
}

TEST(MotionPathTimeAxis, LooseKeysAreLockedWithOneWarning)
{
    struct Handler : UT_MessageHandler
    {
        int HandleMessage(MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&,
            const UT_String&) override
        {
            ++count;
            return 0;
        }
        int count = 0;
    } handler;
    // Declared after the handler it points to, so it is destroyed first.
    UT_MsgHandlerSetter setter(&handler);
    CCatmullCurve path;
    AddKey(path, 0.5, {0, 0, 0}, false);
    // The loose ends move outward to whole frames, 0.5 down to 0 and 9.4 up to 10, so the path
    // does not get shorter.
    AddKey(path, 9.4, {1, 0, 0}, false);
    int last = 0;
    EXPECT_TRUE(path.fixMotionPathLooseKeys(last, 0));
    EXPECT_EQ(last, 10);
    EXPECT_EQ(Frames(path), (std::vector<double> {0, 10}));
    // Two keys were moved, but the user is warned once.
    EXPECT_EQ(handler.count, 1);
    // All keys are locked on whole frames now, so the second call changes nothing, reports false
    // and stays silent.
    EXPECT_FALSE(path.fixMotionPathLooseKeys(last, 0));
    EXPECT_EQ(handler.count, 1);
}

TEST(MotionPathTimeAxis, FixFunctionEnds)
{
    CCatmullCurve path;
    AddKey(path, 0, {0, 0, 0});
    AddKey(path, 8.3, {1, 0, 0}, false);
    // The last key is loose on 8.3, so a locked key is added on the next whole frame, 9, which is
    // still within the 11 frames.
    path.FixFunctionEnds(11);
    EXPECT_EQ(Frames(path), (std::vector<double> {0, 8.3, 9}));
    EXPECT_TRUE(path.GetPointList()[2]->GetLockedInTime());

    CCatmullCurve exact;
    AddKey(exact, 0, {0, 0, 0});
    // A loose key that already stands on a whole frame needs no end key after it.
    AddKey(exact, 9.0, {1, 0, 0}, false);
    exact.FixFunctionEnds(11);
    EXPECT_EQ(Frames(exact), (std::vector<double> {0, 9}));
}

// A path longer than the new duration: the locked end key goes in frame
// order and every lookup by frame still finds its key.
TEST(MotionPathTimeAxis, FixFunctionEndsKeepsKeysOrdered)
{
    CCatmullCurve path;
    AddKey(path, 0, {0, 0, 0});
    AddKey(path, 6, {1, 0, 0});
    // Rounded up this would give 15, which is beyond the last frame of the new duration. The end
    // key goes on 10, before this key and not after it.
    AddKey(path, 14.5, {2, 0, 0}, false);
    path.FixFunctionEnds(11);
    path.Resequence();
    const std::vector<double> frames = Frames(path);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(frames, (std::vector<double> {0, 6, 10, 14.5}));
    EXPECT_EQ(path.GetKeyPointNumber(6.0), 1);
    EXPECT_EQ(path.GetKeyPointNumber(10.0), 2);

    CCatmullCurve onKey;
    AddKey(onKey, 0, {0, 0, 0});
    // Already stands on the last frame, so no second key is added there.
    AddKey(onKey, 10, {1, 0, 0});
    AddKey(onKey, 14.5, {2, 0, 0}, false);
    onKey.FixFunctionEnds(11);
    EXPECT_EQ(Frames(onKey), (std::vector<double> {0, 10, 14.5}));
}

TEST(MotionPathTimeAxis, InsertFunctionRangeAddsEndKeysFromSourceValues)
{
    Velocity v(20);
    CCatmullCurve source({0, 0, 0}, 0, {0, 0, 0}, 20, {20, 40, 0}, &v.box, false);
    CCatmullCurve target;
    AddKey(target, 0, {0, 0, 0});
    // Copies five frames, 5 to 9, to frame 30. The source has no key among them, so keys are made
    // for both ends, on 30 and 34, with the positions the source has on 5 and 9.
    target.InsertFunctionRange(&source, 5, 5, 30, true, false, 0, 0, 0);
    target.Resequence();
    EXPECT_EQ(Frames(target), (std::vector<double> {0, 30, 34}));
    EXPECT_EQ(target.GetPointList()[1]->m_position, source.ValueAt(5));
    EXPECT_EQ(target.GetPointList()[2]->m_position, source.ValueAt(9));
}

TEST(CCatmullCurve, FractionalValueAt)
{
    Velocity v(10);
    CCatmullCurve path({0, 0, 0}, 0, {0, 0, 0}, 10, {10, 30, 0}, &v.box, false);
    // One step per segment: every frame point is bracketed by the two key
    // samples, so 4.5 interpolates frame points 4 and 5.
    path.SetFunctionResolution(1);
    path.DiscretizeCurve(true);
    const auto& curve = path.GetDiscretizedCurve();
    // The samples around the two frame points are direct neighbours, which is the condition for
    // interpolating between the frame points.
    ASSERT_EQ(curve.GetFramePointAfter(5) - curve.GetFramePointBefore(4), 1u);
    C3DPoint p4;
    C3DPoint p5;
    curve.GetFramePoint(4, p4);
    curve.GetFramePoint(5, p5);
    const C3DPoint mid = path.ValueAt(4.5);
    EXPECT_FLOAT_EQ(mid.GetX(), p4.GetX() + (p5.GetX() - p4.GetX()) * 0.5f);
    EXPECT_FLOAT_EQ(mid.GetY(), p4.GetY() + (p5.GetY() - p4.GetY()) * 0.5f);

    // Finer sampling: the value comes from the samples around 4.5 and lies
    // between the whole frames.
    path.SetFunctionResolution(40);
    // The path was sampled at a resolution of 1, and those samples have to be replaced before the
    // new resolution shows.
    path.MakeDirty();
    const C3DPoint fine = path.ValueAt(4.5);
    EXPECT_GT(fine.GetX(), path.ValueAt(4).GetX());
    EXPECT_LT(fine.GetX(), path.ValueAt(5).GetX());
}

TEST(CCatmullCurve, ConstantZByteFollowsTheFunctionRecordFromVersion52)
{
    for (int32_t version : {51, 52}) {
        DB_MemFile file;
        {
            CPersistentStore out(file, true);
            // An empty path: no keys, the depth lock and the resolution. Neither version has a
            // default value at the end.
            out << uint32_t(0) << false << int16_t(40);
            if (version >= 52)
                out << true;
        }
        file.Reset();
        CPersistentStore in(file, true);
        in.SetFileVersion(version);
        CCatmullCurve path;
        path.Load(in);
        // With version 51 the extra byte is not expected, with version 52 it must be read; either
        // mistake shows here.
        EXPECT_EQ(in.Remaining(), 0u) << version;
        EXPECT_EQ(path.IsConstantZ(), version >= 52);
    }
}

TEST(C3DFunction, DuplicatePointCopiesPositionIntoLockedKey)
{
    C3DInterpolation path({0, 0, 0}, 0, {0, 0, 0}, 10, {10, 20, 0}, false);
    // Frame 5 has no key yet, so one is made there first, locked, at the (5, 10, 0) the path
    // passes through. Its position is then used for the new key on 8.
    path.DuplicatePoint(5, 8, true);
    EXPECT_EQ(Frames(path), (std::vector<double> {0, 5, 8, 10}));
    EXPECT_EQ(path.GetPointList()[2]->m_position, C3DPoint(5, 10, 0));
    EXPECT_TRUE(path.GetPointList()[1]->GetLockedInTime());

    CCatmullCurve copy;
    Velocity v(10);
    copy.MakeCopyFromPoints({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 4, 3, &v.box);
    EXPECT_EQ(Frames(copy), (std::vector<double> {4, 5, 6}));
    // The path keeps the pointer it was given, and its duplicate points to the same box.
    EXPECT_EQ(copy.GetVelocityBox(), &v.box);
    std::unique_ptr<C3DFunction> dup(copy.Duplicate(true));
    EXPECT_EQ(Frames(*dup), Frames(copy));
    EXPECT_EQ(static_cast<CCatmullCurve*>(dup.get())->GetVelocityBox(), &v.box);
}

// Chords between coordinates near the float limit overflow to infinity; the
// shape keys between locked keys must still get finite frames.
TEST(CCatmullCurve, OverflowingChordsKeepFramesFinite)
{
    Velocity v(10);
    CCatmullCurve path(C3DPoint(), &v.box);
    AddKey(path, 0, {-3e38f, 0, 0});
    // Loose, so its frame is worked out from the chord lengths. Each chord is 6e38 long, more than
    // a float can hold, and dividing one infinity by another would give NaN.
    AddKey(path, 4, {3e38f, 0, 0}, false);
    AddKey(path, 10, {-3e38f, 0, 0});
    path.DiscretizeCurve(true);
    for (const auto& key : path.GetPointList())
        EXPECT_TRUE(std::isfinite(key->m_frame));
    // The sampling still has to deliver a point for every frame from 0 to 10.
    EXPECT_EQ(path.GetDiscretizedCurve().GetFramePointCount(), 11);
}

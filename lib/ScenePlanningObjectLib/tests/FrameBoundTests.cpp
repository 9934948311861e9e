// Every edit that adds or moves keys keeps them on frames a curve record
// may carry: what is stored is read back whole.
#include "CCatmullCurve.h"
#include "CInterpolation.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "CurveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The largest frame as an int, so the tables can build frames on it, one short of it and one past
// it.
constexpr int kBound = static_cast<int>(CFunctionBase::kMaxFrame);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Frames(const CFunctionBase& curve)
{
    std::vector<double> frames;
    for (const auto& key : curve.GetPointList())
        frames.push_back(key->GetFrame());
    return frames;
}

std::vector<double> Frames(const C3DFunction& path)
{
    std::vector<double> frames;
    for (const auto& key : path.GetPointList())
        frames.push_back(key->m_frame);
    return frames;
}

// One edit to a curve with keys on 0 and 10. The frames listed must hold twice: after the edit,
// and again after storing and loading.
struct CurveCase
{
    std::string name;
    std::function<void(CSpline&)> edit;
    std::vector<double> frames;
};

// The same for a motion path, which also starts with keys on 0 and 10.
struct PathCase
{
    std::string name;
    std::function<void(CCatmullCurve&)> edit;
    std::vector<double> frames;
};

} // namespace

TEST(CurveFrameBound, EditedCurveIsStoredAndReadBack)
{
    // Pasted by some of the edits. Its 11 frames put at frame 5 bring keys to 5 and 15 and push
    // the old key from 10 to 21; put at kBound - 5 they would end at kBound + 5, so the paste is
    // refused.
    CSpline source(0.0f, 0, 1.0, 10, 2.0, false);
    // An edit of existing keys that would carry one past the bound is refused as a whole, which
    // leaves {0, 10}; landing exactly on the bound is allowed. Shifting by kBound - 9 would put
    // the key from 10 on kBound + 1, so neither key moves, while kBound - 10 just fits.
    const CurveCase cases[] = {
        {"add past the bound", [](CSpline& c) { c.AddPoint(false, false, kBound + 1.0, 3.0, false); }, {0, 10}},
        {"add on the bound", [](CSpline& c) { c.AddPoint(false, false, -kBound, 3.0, false); }, {-kBound, 0, 10}},
        {"add on a NaN", [](CSpline& c) { c.AddPoint(false, false, kNaN, 3.0, false); }, {0, 10}},
        {"shift all past", [](CSpline& c) { c.shiftAllKeyFrames(kBound - 9); }, {0, 10}},
        {"shift all before", [](CSpline& c) { c.shiftAllKeyFrames(-kBound - 1); }, {0, 10}},
        {"shift all to the bound", [](CSpline& c) { c.shiftAllKeyFrames(kBound - 10); }, {kBound - 10.0, kBound}},
        {"insert frames past", [](CSpline& c) { c.OffsetPoints(5, kBound); }, {0, 10}},
        {"insert frames to the bound", [](CSpline& c) { c.OffsetPoints(5, kBound - 10); }, {0, kBound}},
        {"paste past", [&](CSpline& c) { c.InsertFunctionRange(&source, 0, 11, kBound - 5, false, false, 0, 1); },
            {0, 10}},
        {"paste pushing later keys past",
            [&](CSpline& c) { c.InsertFunctionRange(&source, 0, kBound, 5, true, true, 0, 1); }, {0, 10}},
        {"paste pushing later keys to the bound",
            [&](CSpline& c) { c.InsertFunctionRange(&source, 0, 11, 5, false, true, 0, 1); }, {0, 5, 15, 21}},
        {"stretch past",
            [](CSpline& c) {
                // Brings the keys close to the bound first, so the stretch has no room. It is
                // refused, and the keys stay where this shift left them.
                c.shiftAllKeyFrames(kBound - 20);
                c.StretchDuration(100);
            },
            {kBound - 20.0, kBound - 10.0}},
        {"fix ends past", [](CSpline& c) { c.FixFunctionEnds(kBound + 100, true); }, {0, 10, kBound}},
        {"copy from values past",
            [](CSpline& c) {
                // Five values from kBound - 1 would reach kBound + 3. Unlike a shift, this copy is
                // cut short: the two keys that fit are kept.
                std::vector<double> values(5, 1.0);
                c.MakeCopyFromValues(values, kBound - 1, 5, true);
            },
            {kBound - 1.0, kBound}},
    };
    for (const auto& test : cases) {
        CSpline curve(0.0f, 0, 1.0, 10, 2.0, false);
        test.edit(curve);
        curve.Resequence();
        EXPECT_EQ(Frames(curve), test.frames) << test.name;
        CSpline loaded;
        // Load throws on a frame out of range, so a key that an edit let slip past the bound shows
        // up here.
        EXPECT_NO_THROW(spo_test::RoundTrip(
            [&](CPersistentStore& s) { curve.Store(s); }, [&](CPersistentStore& s) { loaded.Load(s); }))
            << test.name;
        // Load may also repair a record by dropping keys without throwing, so the frames are
        // compared once more.
        EXPECT_EQ(Frames(loaded), test.frames) << test.name;
    }
}

TEST(CurveFrameBound, FullCurvesTakeNoMoreKeys)
{
    std::vector<double> values(CFunctionBase::kMaxKeys, 1.0);
    CInterpolation interpolation;
    CVelocityBased velocity;
    CSpline spline;
    for (CFunctionBase* curve : std::initializer_list<CFunctionBase*> {&interpolation, &velocity, &spline}) {
        curve->MakeCopyFromValues(values, 0, CFunctionBase::kMaxKeys, true);
        // Covers a curve type that takes no keys from MakeCopyFromValues: it is filled one key at
        // a time, on frames 0 to kMaxKeys - 1.
        if (curve->GetPointList().empty())
            for (int i = 0; i < CFunctionBase::kMaxKeys; ++i)
                curve->AddPoint(false, false, i, 1.0, false);
        ASSERT_EQ(curve->GetPointList().size(), size_t(CFunctionBase::kMaxKeys));
        // No key stands on frame -1, so a refusal here comes from the full count and not from a
        // frame already taken.
        curve->AddPoint(false, false, -1.0, 1.0, false);
        curve->AddPoint(false, false, 40000.0, 1.0, false);
        EXPECT_EQ(curve->GetPointList().size(), size_t(CFunctionBase::kMaxKeys));
    }
}

TEST(CurveFrameBound, ValuesBeyondSinglePrecisionAreStoredAtItsLargest)
{
    // Both values are beyond the largest float, about 3.4e38. They have to be limited before they
    // are narrowed, because converting a double outside the float range is undefined in C++.
    CSpline curve(0.0f, 0, 1e39, 10, -1e300, true);
    CSpline loaded;
    ASSERT_NO_THROW(spo_test::RoundTrip(
        [&](CPersistentStore& s) { curve.Store(s); }, [&](CPersistentStore& s) { loaded.Load(s); }));
    EXPECT_EQ(loaded.GetKeyPoint(0)->GetValue(), double(std::numeric_limits<float>::max()));
    EXPECT_EQ(loaded.GetKeyPoint(1)->GetValue(), -double(std::numeric_limits<float>::max()));
}

TEST(PathFrameBound, EditedPathIsStoredAndReadBack)
{
    const auto make = [](CCatmullCurve& path) {
        // AddPoint takes this by reference and writes the new key's index into it; the index is
        // not needed here.
        int16_t number = 0;
        path.AddPoint(false, C3DPoint(0, 0, 0), 0.0, number, true, false, 0.0);
        path.AddPoint(false, C3DPoint(1, 1, 1), 10.0, number, true, false, 0.0);
    };
    CCatmullCurve source;
    make(source);
    // The rules are those of the curve table. The two lock calls belong here because they also
    // take a frame and move the key to it: past the bound, or with a NaN, the key stays on 10.
    const PathCase cases[] = {
        {"shift all past", [](CCatmullCurve& p) { p.shiftAllKeyFrames(kBound - 9); }, {0, 10}},
        {"shift all to the bound", [](CCatmullCurve& p) { p.shiftAllKeyFrames(-kBound); }, {-kBound, -kBound + 10.0}},
        {"insert frames past", [](CCatmullCurve& p) { p.OffsetPoints(5, kBound); }, {0, 10}},
        {"insert frames to the bound", [](CCatmullCurve& p) { p.OffsetPoints(5, kBound - 10); }, {0, kBound}},
        {"paste past",
            [&](CCatmullCurve& p) { p.InsertFunctionRange(&source, 0, 11, kBound - 5, false, false, 0, 0, 0); },
            {0, 10}},
        {"paste pushing later keys past",
            [&](CCatmullCurve& p) { p.InsertFunctionRange(&source, 0, kBound, 5, true, true, 0, 0, 0); }, {0, 10}},
        {"lock in time past", [](CCatmullCurve& p) { p.SetLockedInTime(1, kBound + 1.0, true); }, {0, 10}},
        {"lock in space on a NaN", [](CCatmullCurve& p) { p.SetLockedInSpace(1, kNaN, true); }, {0, 10}},
        {"copy from points past",
            [](CCatmullCurve& p) { p.MakeCopyFromPoints(std::vector<C3DPoint>(5), kBound - 1, 5, nullptr); },
            {kBound - 1.0, kBound}},
    };
    for (const auto& test : cases) {
        // Each case gets a new path, so one edit cannot affect the next.
        CCatmullCurve path;
        make(path);
        test.edit(path);
        path.Resequence();
        EXPECT_EQ(Frames(path), test.frames) << test.name;
        CCatmullCurve loaded;
        EXPECT_NO_THROW(spo_test::RoundTrip(
            [&](CPersistentStore& s) { path.Store(s); }, [&](CPersistentStore& s) { loaded.Load(s); }))
            << test.name;
        EXPECT_EQ(Frames(loaded), test.frames) << test.name;
    }
}

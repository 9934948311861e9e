#include "AS_CommonPegLevel.h"
#include "AS_DopeSheetId.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CCatmullCurve.h"
#include "CFunctionBase.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "DB_MemFile.h"
#include "DD_DropMode.h"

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
        CPersistentStore out(file, true);
        source.CreateLevelProperties(out);
    }
    file.Reset();
    CPersistentStore in(file, true);
    receiver.DropLevelProperties(in, false);
}

std::vector<uint8_t> Record(const AS_CommonPegLevel& common)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        common.Store(out);
    }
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

DD_DropMode OnlyMotion()
{
    DD_DropMode mode;
    mode.m_velocity = mode.m_scaling = mode.m_rotation = mode.m_skew = mode.m_pivotPath = false;
    return mode;
}

DD_DropMode Overwrite(DD_DropMode mode = DD_DropMode())
{
    mode.m_writeKind = DD_DropMode::kOverwriteCells;
    return mode;
}

struct DropCase
{
    std::string name;
    std::function<void(AS_CommonPegLevel& source)> source;
    std::function<void(AS_CommonPegLevel& receiver)> receiver;
    DD_DropMode mode;
    long dropStart;
    long length;
    int ownStart;
    int startOffset;
    int expectedStart;
    std::function<void(const AS_CommonPegLevel& receiver)> check;
};

} // namespace

TEST(PegDrop, MergesTheChosenFunctionsInTheReceiversTerms)
{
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
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 20}, {4, 110}}));
                EXPECT_DOUBLE_EQ(r.GetPegStaticRotation(), 10.0);
                EXPECT_EQ(r.GetPegDuration(), 5);
            }},
        {"inserted cells bring the values as they were", rotation0to90, staticRotation10, DD_DropMode(), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 90}, {5, 0}, {9, 0}}));
                EXPECT_EQ(r.GetPegDuration(), 10);
            }},
        {"scale values are multiplied by the static ratio", scale2to3,
            [](AS_CommonPegLevel& r) { r.SetPegStaticScaleEW(2.0); }, Overwrite(), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                EXPECT_EQ(Keys(r.GetPegScaleEW()), (KeyList {{0, 4}, {4, 6}}));
            }},
        {"a static scale of 0 keeps the values", scale2to3, [](AS_CommonPegLevel& r) { r.SetPegStaticScaleEW(0.0); },
            Overwrite(), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                EXPECT_EQ(Keys(r.GetPegScaleEW()), (KeyList {{0, 2}, {4, 3}}));
            }},
        {"motion only leaves rotation, scale, skew and velocity", motionTo10, staticRotation10, Overwrite(OnlyMotion()),
            0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 0}}));
                EXPECT_EQ(Keys(r.GetPegScaleEW()), (KeyList {{0, 1}, {4, 1}}));
                EXPECT_EQ(Keys(r.GetPegVelocity()), (KeyList {{0, 0}, {4, 100}}));
                EXPECT_FLOAT_EQ(r.GetPegMotionPath()->ValueAt(4).GetX(), 10.0f);
            }},
        {"a receiver without velocity keys takes the dropped velocity", motionTo10,
            [](AS_CommonPegLevel& r) { r.SetPegVelocity(new CSpline(0.0f)); }, Overwrite(OnlyMotion()), 0, 5, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                EXPECT_EQ(Keys(r.GetPegVelocity()), (KeyList {{0, 0}, {4, 100}}));
            }},
        {"the range is trimmed to the dropped keys",
            [](AS_CommonPegLevel& s) {
                s.ResequenceFunctions(10, true);
                s.SetPegRotationAngle(new CSpline(0.0f, 3, 5.0, 6, 50.0, true));
            },
            [](AS_CommonPegLevel& r) { r.ResequenceFunctions(30, true); },
            [] {
                DD_DropMode m = Overwrite();
                m.m_velocity = m.m_motion = m.m_scaling = m.m_skew = m.m_pivotPath = false;
                return m;
            }(),
            20, 10, 0, 0, 0,
            [](const AS_CommonPegLevel& r) {
                EXPECT_EQ(Keys(r.GetPegRotationAngle()), (KeyList {{0, 0}, {4, 0}, {23, 5}, {26, 50}}));
                EXPECT_EQ(r.GetPegDuration(), 30);
            }},
        {"a drop before the receiver opens frames in front and moves its start", rotation0to90, staticRotation10,
            Overwrite(), 10, 5, 12, 0, 10,
            [](const AS_CommonPegLevel& r) {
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
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, 0, DD_DropMode(), {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before) << "dropped attributes never read";

    // Read, but without a key in the range dropped.
    auto source = NewCommon(10);
    source->SetPegRotationAngle(new CSpline(0.0f, 8, 1.0, 9, 2.0, true));
    Carry(*source, *receiver);
    DD_DropMode rotationOnly = Overwrite();
    rotationOnly.m_velocity = rotationOnly.m_motion = rotationOnly.m_scaling = rotationOnly.m_skew
        = rotationOnly.m_pivotPath = false;
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, 0, rotationOnly, {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before) << "no dropped key within the range";
    // Frames no record may carry.
    EXPECT_EQ(receiver->DropSequence(0, 1L << 40, 3, 0, DD_DropMode(), {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(receiver->DropSequence(0, 5, 3, -2000000000, DD_DropMode(), {}, AS_DopeSheetId(1)), 3);
    EXPECT_EQ(Record(*receiver), before);
}

TEST(PegDrop, VelocityFitsTheKeyedMotion)
{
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
        ASSERT_EQ(keys.size(), c.expected.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_DOUBLE_EQ(keys[i].first, c.expected[i].first) << "key " << i;
            EXPECT_NEAR(keys[i].second, c.expected[i].second, 1e-9) << "key " << i;
        }
    }

    // Nothing to fit to: a path without keys and spline scales.
    auto peg = NewCommon(0);
    peg->SetPegVelocity(new CSpline(0.0f, 1, 5.0, 3, 7.0, true));
    EXPECT_FALSE(peg->adjustVelocity(true));
    EXPECT_EQ(Keys(peg->GetPegVelocity()), (KeyList {{1, 5}, {3, 7}}));
}

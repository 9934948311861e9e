// Loads arbitrary bytes as one of the five curve records, then uses the
// curve as the program does: evaluation, sampling, the inverse lookup and a
// duration change. The first byte picks the class, the second the file
// version, the third the new duration. Every failure must be a DB_Exception;
// a crash, a hang or a huge allocation is a finding.
//
// The same bytes are loaded twice. Both curves are read at a spread of
// frames (the last bytes pick some), in opposite orders and each frame twice,
// before and after an edit the input picks and the duration change: every
// read must give the same bits whatever the curve kept from earlier reads,
// the same as the read from the keys, and the one value a curve says it
// holds at every frame.
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDiscretizedCurve.h"
#include "CFunctionBox.h"
#include "CInterpolation.h"
#include "CPersistentStore.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "DB_BufferFile.h"
#include "DB_Exception.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The same bits, or both a NaN.
bool Same(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
}

bool Same(const C3DPoint& a, const C3DPoint& b)
{
    return Same(a.GetX(), b.GetX()) && Same(a.GetY(), b.GetY()) && Same(a.GetZ(), b.GetZ());
}

// What the input asks besides the record: frames and one edit, taken from
// its last bytes.
struct Asks
{
    double m_frames[4] = {};
    uint8_t m_edit[4] = {};
};

Asks ReadAsks(const uint8_t* data, size_t size)
{
    Asks asks;
    uint8_t tail[12] = {};
    const size_t n = std::min(size, sizeof tail);
    std::memcpy(tail + sizeof tail - n, data + size - n, n);
    for (int i = 0; i < 4; ++i) {
        int16_t raw;
        std::memcpy(&raw, tail + 2 * i, sizeof raw);
        asks.m_frames[i] = raw / 64.0;
    }
    std::memcpy(asks.m_edit, tail + 8, sizeof asks.m_edit);
    return asks;
}

// The keys' frames (the first few), the frames between them, frames just
// outside the ends, a spread over the whole length (a segment read at many
// frames is read through its table) and the frames asked.
std::vector<double> ReadFrames(const std::vector<double>& keys, const Asks& asks)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> frames {-kInf, -1.0, 0.0, 0.5, kInf};
    for (double f : asks.m_frames)
        frames.push_back(f);
    for (size_t i = 0; i < keys.size() && i < 8; ++i) {
        frames.push_back(keys[i]);
        if (i + 1 < keys.size())
            frames.push_back(keys[i] + (keys[i + 1] - keys[i]) * 0.375);
    }
    if (!keys.empty()) {
        const double first = keys.front();
        const double last = keys.back();
        frames.push_back(first - 0.5);
        frames.push_back(last + 0.5);
        for (int k = 1; k < 24; ++k)
            frames.push_back(first + (last - first) * k / 24.0);
    }
    return frames;
}

void CheckReads(const CFunctionBase& curve, const CFunctionBase& copy, const Asks& asks)
{
    std::vector<double> keys;
    for (const auto& key : curve.GetPointList())
        keys.push_back(key->GetFrame());
    const std::vector<double> frames = ReadFrames(keys, asks);
    double constant = 0.0;
    const bool flat = curve.IsConstantInTime(constant);
    std::vector<double> values;
    for (double f : frames) {
        const double v = curve.ValueAt(f);
        Check(Same(v, curve.ValueAt(f)) && Same(v, curve.ValueFromKeys(f)));
        Check(!flat || Same(v, constant));
        values.push_back(v);
    }
    for (size_t i = frames.size(); i-- > 0;)
        Check(Same(values[i], copy.ValueAt(frames[i])));
}

void CheckReads(C3DFunction& path, C3DFunction& copy, const Asks& asks)
{
    std::vector<double> keys;
    for (const auto& key : path.GetPointList())
        keys.push_back(key->m_frame);
    const std::vector<double> frames = ReadFrames(keys, asks);
    C3DPoint constant;
    const bool flat = path.IsConstantInTime(constant);
    // Asking takes the samples, and until they are taken a read at the frame
    // of a key locked in time gives the key's own position: the copy is
    // asked too.
    C3DPoint unused;
    copy.IsConstantInTime(unused);
    std::vector<C3DPoint> values;
    for (double f : frames) {
        const C3DPoint v = path.ValueAt(f);
        Check(Same(v, path.ValueAt(f)));
        Check(!flat || Same(v, constant));
        values.push_back(v);
    }
    for (size_t i = frames.size(); i-- > 0;)
        Check(Same(values[i], copy.ValueAt(frames[i])));
}

void Edit(CFunctionBase& curve, const Asks& asks)
{
    const int16_t number = static_cast<int16_t>(asks.m_edit[1] % 8);
    switch (asks.m_edit[0] % 5) {
    case 0:
        curve.AddPoint(asks.m_edit[1] & 1, asks.m_edit[1] & 2, asks.m_frames[0], asks.m_frames[1], asks.m_edit[1] & 4);
        break;
    case 1:
        curve.RemovePoint(number);
        break;
    case 2:
        curve.SetConstantKeyFrame(number, asks.m_edit[2] & 1);
        break;
    case 3:
        curve.OffsetFunction(asks.m_frames[2]);
        break;
    default: {
        double value = asks.m_frames[3];
        double frame = 0.0;
        curve.MovePoint(number, value, frame);
        break;
    }
    }
}

void Edit(C3DFunction& path, CFunctionBox& velocity, const Asks& asks)
{
    int16_t number = static_cast<int16_t>(asks.m_edit[1] % 8);
    const C3DPoint at(static_cast<float>(asks.m_frames[1]), static_cast<float>(asks.m_frames[2]), 0.0f);
    switch (asks.m_edit[0] % 5) {
    case 0:
        path.AddPoint(asks.m_edit[1] & 1, at, asks.m_frames[0], number, asks.m_edit[1] & 2, false, 0.0);
        break;
    case 1:
        path.RemovePoint(number);
        break;
    case 2: {
        double frame = asks.m_frames[0];
        path.MovePoint(number, at, frame);
        break;
    }
    case 3:
        path.OffsetFunction(at);
        break;
    default:
        // The path's timing comes from its velocity curve.
        Edit(*velocity.GetFunction(), asks);
        break;
    }
}

void Exercise1D(CFunctionBase& curve, int16_t duration)
{
    const double end = curve.GetDuration();
    for (double f : {-1.0, 0.0, 0.5, end / 3.0, end - 0.25, end + 2.0})
        curve.ValueAt(f);
    CDiscretizedCurve samples;
    curve.DiscretizeCurve(samples, 35);
    CDiscretizedCurve lookup;
    for (double v : {0.0, 50.0, 100.0})
        curve.FrameFromValue(lookup, v, 0.0);
    curve.ChangeDuration(duration, false, false, false);
    curve.ValueAt(duration / 2.0);
    curve.ChangeDuration(duration, false, true, false);
    curve.FixFunctionEnds(duration, true);
    curve.FixVelocityScale();
}

void Exercise3D(C3DFunction& path, int16_t duration)
{
    const double end = path.GetDuration();
    for (double f : {-1.0, 0.0, 0.5, end / 3.0, end - 0.25, end + 2.0})
        path.ValueAt(f);
    path.ChangeDuration(duration, false, false);
    path.ValueAt(duration / 2.0 + 0.5);
    path.ChangeDuration(duration, true, false);
    path.FixFunctionEnds(duration);
    path.Resequence();
    path.DiscretizeCurve(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int kind = data[0] % 5;
    const int32_t version = 50 + data[1] % 9;
    const int16_t duration = static_cast<int16_t>(data[2]);

    const Asks asks = ReadAsks(data, size);
    const auto load = [&](CPersistentObjBase& object) {
        DB_BufferFile file;
        file.SetBuffer(const_cast<unsigned char*>(data + 3), static_cast<uint32_t>(size - 3), false);
        CPersistentStore store(file, true);
        store.SetFileVersion(version);
        object.Load(store);
    };
    const auto use1D = [&](CFunctionBase& curve, CFunctionBase& copy) {
        load(curve);
        load(copy);
        CheckReads(curve, copy, asks);
        Edit(curve, asks);
        Edit(copy, asks);
        CheckReads(copy, curve, asks);
        Exercise1D(curve, duration);
        Exercise1D(copy, duration);
        CheckReads(curve, copy, asks);
    };
    const auto use3D = [&](C3DFunction& path, C3DFunction& copy, CFunctionBox& velocity, CFunctionBox& copyVelocity) {
        load(path);
        load(copy);
        CheckReads(path, copy, asks);
        Edit(path, velocity, asks);
        Edit(copy, copyVelocity, asks);
        CheckReads(copy, path, asks);
        Exercise3D(path, duration);
        Exercise3D(copy, duration);
        CheckReads(path, copy, asks);
    };

    CFunctionBox velocityBox(new CSpline(0.0f, 0, 0.0, 100, 100.0, false));
    CFunctionBox copyVelocityBox(new CSpline(0.0f, 0, 0.0, 100, 100.0, false));
    try {
        switch (kind) {
        case 0: {
            CSpline curve, copy;
            use1D(curve, copy);
            break;
        }
        case 1: {
            CVelocityBased curve, copy;
            curve.SetReferenceFunction(&velocityBox);
            copy.SetReferenceFunction(&copyVelocityBox);
            use1D(curve, copy);
            break;
        }
        case 2: {
            CInterpolation curve, copy;
            use1D(curve, copy);
            break;
        }
        case 3: {
            CCatmullCurve path, copy;
            path.SetVelocity(&velocityBox);
            copy.SetVelocity(&copyVelocityBox);
            use3D(path, copy, velocityBox, copyVelocityBox);
            break;
        }
        default: {
            C3DInterpolation path, copy;
            use3D(path, copy, velocityBox, copyVelocityBox);
            break;
        }
        }
    } catch (const DB_Exception&) { }
    return 0;
}

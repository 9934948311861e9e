// Loads arbitrary bytes as one of the five curve records, then uses the
// curve as the program does: evaluation, sampling, the inverse lookup and a
// duration change. The first byte picks the class, the second the file
// version, the third the new duration. Every failure must be a DB_Exception;
// a crash, a hang or a huge allocation is a finding.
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

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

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

    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 3), static_cast<uint32_t>(size - 3), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);

    CFunctionBox velocityBox(new CSpline(0.0f, 0, 0.0, 100, 100.0, false));
    try {
        switch (kind) {
        case 0: {
            CSpline curve;
            curve.Load(store);
            Exercise1D(curve, duration);
            break;
        }
        case 1: {
            CVelocityBased curve;
            curve.SetReferenceFunction(&velocityBox);
            curve.Load(store);
            Exercise1D(curve, duration);
            break;
        }
        case 2: {
            CInterpolation curve;
            curve.Load(store);
            Exercise1D(curve, duration);
            break;
        }
        case 3: {
            CCatmullCurve path;
            path.SetVelocity(&velocityBox);
            path.Load(store);
            Exercise3D(path, duration);
            break;
        }
        default: {
            C3DInterpolation path;
            path.Load(store);
            Exercise3D(path, duration);
            break;
        }
        }
    } catch (const DB_Exception&) { }
    return 0;
}

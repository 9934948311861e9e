/*
 * Keeps eight animated functions, four multipliers and then four addends, and evaluates them at a
 * frame into colour factors. The functions are indexed by channel number and stored in that order,
 * so reordering the channels would change both the lookups and the record. Two channels speak for
 * the rest: the red multiplier answers for keys and range, and the red addend's duration bounds
 * the frame that is read.
 */
#include "FX_ColorTransform.h"

#include "CInterpolation.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "SPO_ScenePreferences.h"
#include "SP_AnimationRevision.h"
#include "UT_LoadString.h"

#include <algorithm>
#include <limits>

template <> const uint16_t CPersistentType<FX_ColorTransform>::s_id = DB_ClassId::FX_ColorTransform;
static CPersistentType<FX_ColorTransform> s_colorTransformType(DB_ClassName::FX_ColorTransform);

namespace {
// The composite flag joined the record with this file version.
constexpr int32_t kCompositeVersion = 54;
} // namespace

FX_ColorTransform::FX_ColorTransform()
{
    for (int i = 0; i < kChannelCount; ++i) {
        const bool multiplier = i < kRedAdd;
        const double value = multiplier ? 1.0 : 0.0;
        // Two keys, at frames 0 and 19, hold the same value, so a new effect leaves colours
        // unchanged at every frame.
        m_functions[i] = std::make_unique<CInterpolation>(static_cast<float>(value), 0, value, 19, value);
    }
    NeverCreateConstantKeyFrames();
}

FX_ColorTransform::~FX_ColorTransform()
{
    // Factors kept under the animation revision are named by the effect's
    // address: one made there later must not pass for this one.
    SP_AnimationRevision::Raise();
}

void FX_ColorTransform::NeverCreateConstantKeyFrames()
{
    for (auto& function : m_functions)
        function->SetNeverCreateConstantKeyFrame(true);
}

UT_String FX_ColorTransform::GetEffectName()
{
    return UT_LoadString(UT_String("IDS_FX_COLOR_TRANS"), kEffectStringTable);
}

void FX_ColorTransform::GetColorTransform(float* multipliers, float* addends, int frame) const
{
    int f = std::max(frame, 0);
    const int32_t duration = m_functions[kRedAdd]->GetDuration();
    if (f > duration)
        f = duration - 1;
    // The offsets rely on both groups of four running red, green, blue, alpha: i = 3 reads
    // kAlphaMul and kAlphaAdd.
    for (int i = 0; i < 4; ++i) {
        multipliers[i] = static_cast<float>(m_functions[kRedMul + i]->ValueAt(f));
        addends[i] = static_cast<float>(m_functions[kRedAdd + i]->ValueAt(f));
    }
}

bool FX_ColorTransform::IsConstantInTime(float* multipliers, float* addends) const
{
    // Values are gathered here first, so that a later channel that fails leaves the caller's
    // arrays untouched.
    double values[kChannelCount];
    for (int i = 0; i < kChannelCount; ++i) {
        if (!m_functions[i]->IsConstantInTimeCheaply(values[i]))
            return false;
    }
    // Each channel is read at a whole frame, never a NaN.
    for (int i = 0; i < 4; ++i) {
        multipliers[i] = static_cast<float>(values[kRedMul + i]);
        addends[i] = static_cast<float>(values[kRedAdd + i]);
    }
    return true;
}

void FX_ColorTransform::Update(Channel channel, CFunctionBase* function)
{
    SP_AnimationRevision::Raise();
    // A null function fails the cast too and leaves the channel as it is.
    if (auto* interpolation = dynamic_cast<CInterpolation*>(function))
        m_functions[channel].reset(interpolation);
}

void FX_ColorTransform::AddKeyFrame(int frame)
{
    const bool linear = SPO_ScenePreferences::UseLinearSpline();
    for (auto& function : m_functions)
        if (!function->IsKeyPoint(frame))
            function->AddPoint(linear, false, frame, function->ValueAt(frame), true);
}

void FX_ColorTransform::RemoveKeyFrame(int frame)
{
    // RemovePoint takes a key's number, not its frame, so the frame is checked and translated
    // first.
    for (auto& function : m_functions)
        if (function->IsKeyPoint(frame))
            function->RemovePoint(function->GetKeyPointNumber(frame));
}

bool FX_ColorTransform::IsKeyFrame(int frame)
{
    return m_functions[kRedMul]->IsKeyPoint(frame);
}

int32_t FX_ColorTransform::Range()
{
    return m_functions[kRedMul]->GetDuration();
}

void FX_ColorTransform::SetAllFunctionDuration(int duration)
{
    // Read before the loop changes the durations: going from 20 frames to 40, the former last
    // frame is 19.
    const int32_t last = m_functions[kRedMul]->GetDuration() - 1;
    const int points = static_cast<int>(m_functions[kRedMul]->GetPointList().size());
    // Durations are 16-bit in the functions: a larger count must not wrap.
    const auto clamped = static_cast<int16_t>(std::clamp(duration, 0, int(std::numeric_limits<int16_t>::max())));
    bool grew = false;
    for (auto& function : m_functions) {
        // Set again here because a function handed in through Update did not get the setting
        // there.
        function->SetNeverCreateConstantKeyFrame(true);
        function->ChangeDuration(clamped, false, false, false);
        grew = grew || static_cast<int>(function->GetPointList().size()) > points;
    }
    if (grew)
        AddKeyFrame(last);
}

void FX_ColorTransform::LoadFunction(CPersistentStore& store, CInterpolation** function)
{
    SP_AnimationRevision::Raise();
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    if (auto* interpolation = dynamic_cast<CInterpolation*>(object.get())) {
        // Ownership moves to the caller's pointer. An object of another class stays with the smart
        // pointer and is destroyed on return.
        object.release();
        delete *function;
        *function = interpolation;
    }
}

void FX_ColorTransform::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    for (auto& function : m_functions) {
        // LoadFunction may delete and replace what the pointer names, so the channel gives up
        // ownership for the call and takes back whichever function results.
        CInterpolation* raw = function.release();
        try {
            LoadFunction(store, &raw);
        } catch (...) {
            // If reading throws, the channel gets its function back, so none is left null or
            // leaked; channels read earlier keep their new functions.
            function.reset(raw);
            throw;
        }
        function.reset(raw);
    }
    // Cleared first, so an older record without the flag also resets an effect that had it set.
    m_composite = false;
    if (store.GetFileVersion() >= kCompositeVersion)
        store >> m_composite;
    NeverCreateConstantKeyFrames();
}

void FX_ColorTransform::Store(CPersistentStore& store) const
{
    // Load must read in this same order and with the same version test, or the rest of the record
    // is misread.
    for (const auto& function : m_functions)
        store.StoreObject(function.get());
    if (store.GetFileVersion() >= kCompositeVersion)
        store << m_composite;
}

#pragma once

#include "FX_Base.h"

#include <array>
#include <memory>

class CFunctionBase;
class CInterpolation;

// Animated colour factors: per channel a multiplier (1 leaves the channel
// unchanged) and an addend (0 to 255 units). With the composite flag the
// levels below are drawn as one flattened group. Every change of the factors
// (a function replaced or read from a record, an edit of a function, the
// effect's end) raises the animation revision, so factors read at a frame
// can be kept while it stands.
class FX_ColorTransform : public FX_Base
{
public:
    // Channel order of the functions, also their record order.
    enum Channel : int
    {
        kRedMul,
        kGreenMul,
        kBlueMul,
        kAlphaMul,
        kRedAdd,
        kGreenAdd,
        kBlueAdd,
        kAlphaAdd,
        kChannelCount
    };

    FX_ColorTransform();
    ~FX_ColorTransform() override;
    FX_ColorTransform(const FX_ColorTransform&) = delete;
    FX_ColorTransform& operator=(const FX_ColorTransform&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    std::vector<UT_String> GetParamList() override { return {}; }
    void Draw(CGraphicOps&, int) override { }
    void Apply(CGraphicOps&, int) override { }
    bool IsComposite() override { return m_composite; }
    void SetComposite(bool composite) { m_composite = composite; }
    UT_String GetEffectName() override;
    bool IsEffectDynamic() override { return true; }
    // Every channel gets `duration` frames; a key at the former last frame
    // is kept on all eight when the change added points to any.
    void SetAllFunctionDuration(int duration) override;
    int32_t GetEffectType() override { return kColorTransformEffect; }
    // The red multiplier's duration.
    int32_t Range() override;
    // Whether the red multiplier has a key at the frame.
    bool IsKeyFrame(int frame) override;
    bool IsClonable() const override { return true; }

    // Red, green, blue, alpha multipliers and addends at the frame: frames
    // below 0 read frame 0, frames past the red addend's duration its last.
    void GetColorTransform(float* multipliers, float* addends, int frame) const;
    // Whether GetColorTransform gives the same factors, the same bits, at
    // every frame: every channel holds one value. The factors go into
    // `multipliers` and `addends` only when it does.
    bool IsConstantInTime(float* multipliers, float* addends) const;

    // A function that is no linear interpolation is ignored (and stays the
    // caller's); else it replaces the channel's function, owned from now on.
    void UpdateRedMultiplicative(CFunctionBase* function) { Update(kRedMul, function); }
    void UpdateGreenMultiplicative(CFunctionBase* function) { Update(kGreenMul, function); }
    void UpdateBlueMultiplicative(CFunctionBase* function) { Update(kBlueMul, function); }
    void UpdateAlphaMultiplicative(CFunctionBase* function) { Update(kAlphaMul, function); }
    void UpdateRedAdditive(CFunctionBase* function) { Update(kRedAdd, function); }
    void UpdateGreenAdditive(CFunctionBase* function) { Update(kGreenAdd, function); }
    void UpdateBlueAdditive(CFunctionBase* function) { Update(kBlueAdd, function); }
    void UpdateAlphaAdditive(CFunctionBase* function) { Update(kAlphaAdd, function); }

    // Gives every function without a key at the frame one holding its value.
    void AddKeyFrame(int frame);
    // Removes the key at the frame from every function that has one.
    void RemoveKeyFrame(int frame);

    CInterpolation* GetFunction(Channel channel) const { return m_functions[channel].get(); }

    // Reads one framed object into `*function` when it is a linear
    // interpolation; anything else is dropped and the function kept.
    static void LoadFunction(CPersistentStore& store, CInterpolation** function);

private:
    void Update(Channel channel, CFunctionBase* function);
    void NeverCreateConstantKeyFrames();

    std::array<std::unique_ptr<CInterpolation>, kChannelCount> m_functions;
    bool m_composite = false;
};
